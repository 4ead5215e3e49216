// A shared visit's further agents: the visit's own agent, or one the grid
// already holds, is refused whether its code is typed into the new row or
// chosen in the lookup, and the visit is saved without it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, enabled, reescreve, responde as ok, novaVisita } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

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

// A new shared visit of agent 02, on its page of further agents.
const acompanhantes = async (page) => {
  const form = await novaVisita(page, { compartilhada: true });
  await form.locator('.tv-tab', { hasText: '.: Visita Compartilhada :.' }).click();
  return { form, grade: form.locator('[data-name="dbgVisProf"]'), lookup: page.locator('[data-name="frmPesquisa_Simples"]') };
};

// "Incluir" on the further agents, then `inclui` in its lookup.
const incluiAcompanhante = async (page, form, lookup, inclui) => {
  await form.locator('[data-name="btnIncluirVisProf"]').click();
  await lookup.locator('[data-name="btncancel"]').waitFor();
  await inclui(page, lookup);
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
  const page = await entra(rig.browser, rig.server);
  const { form, grade, lookup } = await acompanhantes(page);
  for (const c of CASOS) {
    await incluiAcompanhante(page, form, lookup, c.inclui);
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
  const page = await entra(rig.browser, rig.server);
  const { form, grade, lookup } = await acompanhantes(page);
  for (const c of [{ codigo: '01' }, { codigo: '02', recusa: true }]) {
    await incluiAcompanhante(page, form, lookup, digitado(c.codigo));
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
