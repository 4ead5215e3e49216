// A row added to a detail grid: its code is typed at once when the lookup is
// left (the visit's procedures too), and a row left without its code names
// that column at Salvar instead of stopping the save without a word.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, novaVisita } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const ok = async (page, texto) => {
  await page.getByText(texto, { exact: true }).waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
};

test('the procedures grid opens the new row\'s code for typing once its lookup is left', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await novaVisita(page);
  await form.locator('.tv-tab', { hasText: '.: Relatório da Visita :.' }).click();
  await form.locator('[data-name="btnIncluirVisProd"]').click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="btncancel"]').click();
  await lookup.waitFor({ state: 'hidden' });
  // Typed as the user goes on: the keys reach the new row's cell.
  await form.locator('[data-name="dbgVisProd"] input:focus').waitFor();
  await page.keyboard.type('3');
  await page.keyboard.press('Enter');
  const linha = form.locator('[data-name="dbgVisProd"] .tabulator-row', { hasText: 'LICENCIAMENTO SANITÁRIO' });
  await linha.waitFor();
  assert.equal((await linha.locator('.tabulator-cell').first().textContent()).trim(), '3');
  assert.equal(await lookup.isVisible(), false);
  await form.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  await page.close();
});

// 01.01: the hotel, changed.
const alteraHotel = async (page) => {
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('[data-name="edNome"]').fill('hotel princesa');
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"]').getByText('HOTEL PRINCESA DO SUL', { exact: true }).dblclick();
  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, 'dbeTEL');
  return form;
};

// A new visit that is shared, so its further agents are offered too.
const visitaCompartilhada = async (page) => {
  const form = await novaVisita(page);
  await form.locator('[data-name="chkCompartilhada"]').click();
  await form.locator('.tv-tab', { hasText: '.: Visita Compartilhada :.' }).waitFor();
  return form;
};

// The screens and their grids, with the rows each shows before.
const TELAS = [
  { abre: visitaCompartilhada, grades: [
    { nome: 'VisFin', aba: '.: Dados da Visita :.', coluna: 'Finalidade', linhas: 0 },
    { nome: 'VisProd', aba: '.: Relatório da Visita :.', coluna: 'Procedimento', linhas: 0 },
    { nome: 'VisProv', aba: '.: Providências Tomadas :.', coluna: 'Providência', linhas: 0 },
    { nome: 'VisProf', aba: '.: Visita Compartilhada :.', coluna: 'Agente', linhas: 0 },
  ] },
  { abre: alteraHotel, grades: [
    { nome: 'EstCna', aba: 'Atividades Econômicas', coluna: 'CNAE', linhas: 1, lookup: 'frmPesq_CNAE',
      cancela: 'btnCancelar' },
    { nome: 'EstRes', aba: 'Técnicos/Responsáveis', coluna: 'Técnico', linhas: 1 },
  ] },
];

// The grid shows this many rows.
const linhas = (page, grade, n) => page.waitForFunction(
  ([g, n]) => document.querySelectorAll(`[data-name="dbg${g}"] .tabulator-row`).length === n, [grade, n]);

test('a detail row left without its code names its column at Salvar, and the edit stays', async () => {
  const page = await entra(rig.browser, rig.server);
  for (const tela of TELAS) {
    const form = await tela.abre(page);
    for (const g of tela.grades) {
      const lookup = page.locator(`[data-name="${g.lookup ?? 'frmPesquisa_Simples'}"]`);
      await form.locator('.tv-tab', { hasText: g.aba }).click();
      await linhas(page, g.nome, g.linhas);
      // "Incluir", the lookup left, the new row's editor left with Escape.
      await form.locator(`[data-name="btnIncluir${g.nome}"]`).click();
      await lookup.locator(`[data-name="${g.cancela ?? 'btncancel'}"]`).click();
      await lookup.waitFor({ state: 'hidden' });
      await page.keyboard.press('Escape');
      await linhas(page, g.nome, g.linhas + 1);
      const mensagem = `O campo '${g.coluna}' deve ser preenchido!`;
      await form.locator('[data-name="btnSalvar"]').click();
      await page.getByText(mensagem, { exact: true }).waitFor();
      assert.deepEqual(await page.locator('.tv-dialog-text').allTextContents(), [mensagem], g.nome);
      await ok(page, mensagem);
      assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), false, g.nome);
      // The row taken out, the grid is as it was.
      await form.locator(`[data-name="btnExcluir${g.nome}"]`).click();
      await linhas(page, g.nome, g.linhas);
    }
    await form.locator('[data-name="btnCancelar"]').click();
    await page.waitForFunction((f) => !f.querySelector('[data-name="btnIncluir"]').disabled,
                               await form.elementHandle());
  }
  await page.close();
});
