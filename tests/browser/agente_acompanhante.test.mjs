// A shared visit's further agents: the visit's own agent, or one the grid
// already holds, is refused whether its code is typed into the new row or
// chosen in the lookup, and the visit is saved without it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';
import { entra, abre, enabled, reescreve } from './modulo.mjs';

let server, browser;
before(async () => {
  server = await startServer(process.env.TOLV_PORTAL_TEST_SERVER);
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const ok = async (page, texto) => {
  await page.getByText(texto, { exact: true }).waitFor();
  assert.deepEqual(await page.locator('.tv-dialog-text').allTextContents(), [texto]);
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
};

// "Incluir", the lookup left, the code typed into the new row.
const digitado = (codigo) => async (page, lookup) => {
  await lookup.locator('[data-name="btncancel"]').click();
  await lookup.waitFor({ state: 'hidden' });
  await page.locator('[data-name="dbgVisProf"] input:focus').waitFor();
  await page.keyboard.type(codigo);
  await page.keyboard.press('Enter');
};

// "Incluir", the agent searched by name in the lookup and double-clicked.
const escolhido = (busca, nome) => async (page, lookup) => {
  await lookup.locator('[data-name="edConteudo"]').fill(busca);
  await lookup.locator('[data-name="btnPesquisa"]').click();
  await lookup.locator('[data-name="dbgLista"]').getByText(nome, { exact: true }).dblclick();
  await lookup.waitFor({ state: 'hidden' });
};

const JOSE = 'JOSÉ ANTÔNIO RIBEIRO';
const MARIANA = 'MARIANA FERNANDES DA SILVA';
const CASOS = [
  { caso: 'another agent, typed', inclui: digitado('01'), fica: JOSE },
  { caso: 'the visit\'s own agent, typed', inclui: digitado('02'), recusa: true },
  { caso: 'the visit\'s own agent, chosen', inclui: escolhido('mariana', MARIANA), recusa: true },
  { caso: 'an agent the grid holds, typed', inclui: digitado('01'), recusa: true },
];

test('the visit\'s own agent and an agent already listed are refused as further agents, typed or chosen', async () => {
  const page = await entra(browser, server);
  const form = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeCD_AGENTE');
  await form.locator('[data-name="dbeCD_AGENTE"]').fill('02');
  await form.locator('[data-name="dbeCD_ESTABELECIMENTO"]').fill('138');
  await form.locator('[data-name="chkCompartilhada"]').click();
  await form.locator('.tv-tab', { hasText: '.: Visita Compartilhada :.' }).click();
  const grade = form.locator('[data-name="dbgVisProf"]');
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  for (const c of CASOS) {
    await form.locator('[data-name="btnIncluirVisProf"]').click();
    await lookup.locator('[data-name="btncancel"]').waitFor();
    await c.inclui(page, lookup);
    if (c.recusa) await ok(page, 'Agente já foi selecionado!');
    else await grade.getByText(c.fica, { exact: true }).waitFor();
    // The grid keeps the one agent.
    await page.waitForFunction(() => document.querySelectorAll('[data-name="dbgVisProf"] .tabulator-row').length === 1);
    assert.equal((await grade.locator('.tabulator-row').textContent()).includes(JOSE), true, c.caso);
  }
  await form.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  // Read back from the database: the visit's agent is not her own companion.
  await page.waitForFunction(enabled, 'btnAlterar');
  await form.locator('.tv-tab', { hasText: 'Cadastro' }).click();
  await form.locator('.tv-tab', { hasText: '.: Visita Compartilhada :.' }).click();
  await grade.getByText(JOSE, { exact: true }).waitFor();
  assert.equal(await grade.getByText(MARIANA, { exact: true }).count(), 0);
  assert.equal(await grade.locator('.tabulator-row').count(), 1);
  await page.close();
});

// The visit's agent changed to one the grid holds after a refused row: the
// save judges the whole set and refuses it, naming the repeat; with the
// companion taken out the visit is saved.
test('a visit whose agent became one of its further agents is refused at Salvar', async () => {
  const page = await entra(browser, server);
  const form = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeCD_AGENTE');
  await form.locator('[data-name="dbeCD_AGENTE"]').fill('02');
  await form.locator('[data-name="dbeCD_ESTABELECIMENTO"]').fill('138');
  await form.locator('[data-name="chkCompartilhada"]').click();
  await form.locator('.tv-tab', { hasText: '.: Visita Compartilhada :.' }).click();
  const grade = form.locator('[data-name="dbgVisProf"]');
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  for (const c of [{ codigo: '01' }, { codigo: '02', recusa: true }]) {
    await form.locator('[data-name="btnIncluirVisProf"]').click();
    await lookup.locator('[data-name="btncancel"]').waitFor();
    await digitado(c.codigo)(page, lookup);
    if (c.recusa) await ok(page, 'Agente já foi selecionado!');
    else await grade.getByText(JOSE, { exact: true }).waitFor();
  }
  await page.waitForFunction(() => document.querySelectorAll('[data-name="dbgVisProf"] .tabulator-row').length === 1);
  await form.locator('.tv-tab', { hasText: '.: Dados da Visita :.' }).click();
  await reescreve(page, form.locator('[data-name="dbeCD_AGENTE"]'), '01');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.querySelector('[data-name="dbeAGENTE"]').value === 'JOSÉ ANTÔNIO RIBEIRO');
  await form.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Agente já foi selecionado!');
  assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), false);
  // The companion taken out, the visit is saved with agent 01 alone.
  await form.locator('.tv-tab', { hasText: '.: Visita Compartilhada :.' }).click();
  await form.locator('[data-name="btnExcluirVisProf"]').click();
  await page.waitForFunction(() => document.querySelectorAll('[data-name="dbgVisProf"] .tabulator-row').length === 0);
  await form.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  await page.close();
});
