// What the page shows is what the server holds, typing as a user types: a
// code box left with the mouse looks its code up at once, and a code refused
// as its box is left ends the click that left it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

test('a code box left with the mouse looks its code up at once', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await abre(page, ['02. Lançamentos', '02.01. Produção Diária'], 'Produção Diária', 'frmProducao');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="dbeCD_AGENTE"]').disabled);
  const caixas = [
    { codigo: 'dbeCD_AGENTE', valor: '02', nome: 'dbeAGENTE', texto: 'MARIANA FERNANDES DA SILVA' },
    { codigo: 'dbeCD_PROCEDIMENTO', valor: '3', nome: 'dbePR_DESCRI', texto: 'LICENCIAMENTO SANITÁRIO' },
    { codigo: 'dbeCD_ESTABELECIMENTO', valor: '1', nome: 'dbeNOME_FANTASIA', texto: 'SUPERMERCADO BOM PREÇO' },
  ];
  const qtd = form.locator('[data-name="dbeQTD"]');
  for (const c of caixas) {
    const codigo = form.locator(`[data-name="${c.codigo}"]`);
    // Typed, then a click into another box: no key, no button.
    await codigo.click();
    await codigo.pressSequentially(c.valor);
    await qtd.click();
    await page.waitForFunction(([n, t]) => document.querySelector(`[data-name="${n}"]`).value === t, [c.nome, c.texto]);
  }
  await page.close();
});

// One action, one answer: a code refused as its box is left (by a click on
// "Salvar") is told alone, and the click that left the box does not save.
test('a code refused as its box is left ends the click that left it', async () => {
  const casos = [
    { menu: ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.04. Atividades Econômicas (CNAE)'], aba: 'Cad. CNAE',
      form: 'frmCNAE', antes: { dbeCN_CODIGO: '1234567', dbeCN_DESCRI: 'atividade de teste' },
      caixa: 'dbeSG_CODIGO', codigo: '999', mensagem: 'Subgrupo não encontrado!' },
    { menu: ['01. Cadastros', '01.01. Estabelecimentos'], aba: 'Cad. Estabelecimentos',
      form: 'frmEstabelecimento', antes: { dbeNOME_FANTASIA: 'padaria sem rua' },
      caixa: 'dbeCD_LOGRADOURO', codigo: '99999', mensagem: 'Logradouro não encontrado!' },
  ];
  const page = await entra(rig.browser, rig.server);
  for (const c of casos) {
    const form = await abre(page, c.menu, c.aba, c.form);
    await form.locator('[data-name="btnIncluir"]').click();
    await page.waitForFunction(enabled, c.caixa);
    for (const [nome, texto] of Object.entries(c.antes)) {
      await form.locator(`[data-name="${nome}"]`).click();
      await page.keyboard.type(texto);
    }
    await form.locator(`[data-name="${c.caixa}"]`).click();
    await page.keyboard.type(c.codigo);
    await form.locator('[data-name="btnSalvar"]').click();
    await page.getByText(c.mensagem, { exact: true }).waitFor();
    await quieta(page);  // what the click might still bring has come
    assert.deepEqual(await page.locator('.tv-dialog-text').allTextContents(), [c.mensagem], c.form);
    await page.getByRole('button', { name: 'OK', exact: true }).click();
    // Not saved: still editing, the code cleared.
    await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
    assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), false, c.form);
    assert.equal(await form.locator(`[data-name="${c.caixa}"]`).inputValue(), '', c.form);
    await form.locator('[data-name="btnCancelar"]').click();
    await page.waitForFunction(enabled, 'btnIncluir');
    await page.locator('.tv-tab', { hasText: c.aba }).locator('.tv-tab-close').click();
    await form.waitFor({ state: 'detached' });
  }
  await page.close();
});
