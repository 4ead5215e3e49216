// The main page's navigation as a user meets it: the side tree keeps one
// group open, a tab (or the page) closed while editing asks first and comes back clean,
// and a registry opened from a lookup's "Novo" opens from the menu as usual.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, pedeAoSair, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const ok = async (page, texto) => {
  await page.getByText(texto).waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
};

const fecha = (page, aba) => page.locator('.tv-tab', { hasText: aba }).locator('.tv-tab-close').click();

test('a group clicked in the side tree opens alone', async () => {
  const page = await entra(rig.browser, rig.server);
  const tree = page.locator('[data-name="menuLateral"]');
  const folha = (texto) => tree.locator('.tv-tree-text', { hasText: new RegExp(`^${texto}$`) });
  // Built fully open.
  for (const f of ['Estabelecimentos', 'Produção Diária', 'Registro de Visita']) await folha(f).waitFor();
  for (const [grupo, aberta, fechadas] of [
    ['Visitas', 'Registro de Visita', ['Estabelecimentos', 'Produção Diária', 'Perfis de Usuários']],
    ['Cadastros', 'Estabelecimentos', ['Registro de Visita', 'Produção Diária', 'Perfis de Usuários']],
    // Clicked again, it stays open.
    ['Cadastros', 'Agentes', ['Registro de Visita', 'Produção Diária']],
  ]) {
    await folha(grupo).click();
    await folha(aberta).waitFor();
    for (const f of fechadas) await folha(f).waitFor({ state: 'detached' });
  }
  // A leaf still opens its tab.
  await folha('Agentes').click();
  await page.getByRole('tab', { name: 'Cad. Agentes' }).waitFor();
  await page.close();
});

test('closing a tab while editing asks first; reopened, the screen starts clean', async () => {
  const page = await entra(rig.browser, rig.server);
  const menu = ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.02. Origens das Visitas'];
  let form = await abre(page, menu, 'Cad. Origem Visitas', 'frmOrigem');
  await form.locator('[data-name="btnIncluir"]').click();
  const descricao = form.locator('[data-name="dbeOR_DESCRI"]');
  await page.waitForFunction(() => !document.querySelector('[data-name="dbeOR_DESCRI"]').disabled);
  await descricao.fill('visita de cortesia');
  // "Não" keeps the tab and what was typed.
  await fecha(page, 'Cad. Origem Visitas');
  await page.getByText('Há alterações não salvas nesta tela. Deseja fechá-la e descartar as alterações?').waitFor();
  await page.getByRole('button', { name: 'Não' }).click();
  assert.equal(await descricao.inputValue(), 'VISITA DE CORTESIA');
  assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), false);
  // Leaving the page asks too, and the page stays.
  assert.equal(await pedeAoSair(page), true);
  // "Sim" drops the edit and the tab.
  await fecha(page, 'Cad. Origem Visitas');
  await page.getByRole('button', { name: 'Sim' }).click();
  await page.getByRole('tab', { name: 'Cad. Origem Visitas' }).waitFor({ state: 'detached' });
  // Reopened: browsing, nothing of the dropped edit, and a new one works.
  form = await abre(page, menu, 'Cad. Origem Visitas', 'frmOrigem');
  await form.getByRole('tab', { name: 'Cadastro' }).click();
  assert.equal(await descricao.inputValue(), '');
  assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), true);
  assert.equal(await form.locator('[data-name="btnCancelar"]').isDisabled(), true);
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="dbeOR_DESCRI"]').disabled);
  await descricao.fill('visita de cortesia');
  await form.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  // Browsing closes without a question, and so does the page.
  await fecha(page, 'Cad. Origem Visitas');
  await page.getByRole('tab', { name: 'Cad. Origem Visitas' }).waitFor({ state: 'detached' });
  assert.equal(await pedeAoSair(page), false);
});

test('a registry opened by a lookup\'s "Novo" opens from the menu in its normal state', async () => {
  const page = await entra(rig.browser, rig.server);
  const visita = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await visita.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="btnIncluirVisFin"]').disabled);
  await visita.locator('[data-name="btnIncluirVisFin"]').click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="btnnovo"]').click();
  // The registry inserts at once and closes after its save.
  let cadastro = page.locator('[data-name="frmFinalidade"]');
  await page.waitForFunction(() => !document.querySelector('[data-name="dbeFI_DESCRI"]')?.disabled);
  await cadastro.locator('[data-name="dbeFI_DESCRI"]').fill('vistoria de reforma');
  await cadastro.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  await cadastro.waitFor({ state: 'hidden' });
  await lookup.locator('[data-name="btncancel"]').click();
  await lookup.waitFor({ state: 'hidden' });

  // From the menu: the list page, browsing; a save keeps the tab open.
  cadastro = await abre(page, ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.03. Finalidades das Visitas'],
    'Cad. Finalidades Visitas', 'frmFinalidade');
  await cadastro.locator('[data-name="edNome"]').waitFor();
  assert.equal(await cadastro.locator('[data-name="btnSalvar"]').isDisabled(), true);
  assert.equal(await cadastro.locator('[data-name="btnIncluir"]').isDisabled(), false);
  await cadastro.locator('[data-name="edNome"]').fill('vistoria');
  await cadastro.locator('[data-name="btnPesquisa"]').click();
  await cadastro.locator('[data-name="dbgLista"]').getByText('VISTORIA DE REFORMA', { exact: true }).waitFor();
  await cadastro.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="dbeFI_DESCRI"]').disabled);
  await cadastro.locator('[data-name="dbeFI_DESCRI"]').fill('vistoria noturna');
  await cadastro.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  await quieta(page);
  assert.equal(await page.getByRole('tab', { name: 'Cad. Finalidades Visitas' }).count(), 1);
  assert.equal(await cadastro.locator('[data-name="btnSalvar"]').isDisabled(), true);
  await page.close();
});
