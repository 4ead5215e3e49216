// Imprimir with nothing to print says so, as the report dialogs do: a
// registry's empty list and the documents dialog with no document ticked
// answer "Nada a Imprimir!" and show no preview. At 1366×768, device scale 1.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, quieta, TELA } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

// Imprimir in `janela`: the one message it gives, answered; no preview opened.
async function imprimeNada(page, janela) {
  await janela.locator('[data-name="btnImprimir"]').click();
  const caixa = page.locator('.tv-dialog-overlay');
  await caixa.waitFor();
  assert.equal((await caixa.locator('.tv-dialog-text').innerText()).trim(), 'Nada a Imprimir!');
  await caixa.getByRole('button', { name: 'OK' }).click();
  await caixa.waitFor({ state: 'detached' });
  assert.equal(await page.locator('[data-name="fmeRelatorio"]').count(), 0);
}

test('02.01 Produção Diária: Imprimir before a search and with an empty list says "Nada a Imprimir!"', async () => {
  const page = await entra(rig.browser, rig.server, TELA);
  const form = await abre(page, ['02. Lançamentos', '02.01. Produção Diária'], 'Produção Diária', 'frmProducao');
  await quieta(page);
  await imprimeNada(page, form);
  await form.locator('[data-name="edNumero"]').fill('999999');
  await form.locator('[data-name="edNumero"]').press('Enter');
  await form.locator('[data-name="lblRegistro"]').waitFor({ state: 'hidden' });
  await quieta(page);
  assert.equal(await form.locator('[data-name="dbgLista"] .tabulator-row').count(), 0);
  await imprimeNada(page, form);
  await page.close();
});

test('Documentos with neither the sheet nor a document ticked says "Nada a Imprimir!"', async () => {
  const page = await entra(rig.browser, rig.server, TELA);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('[data-name="edNome"]').fill('hotel');
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"]').getByText('HOTEL PRINCESA DO SUL', { exact: true }).click();
  await form.locator('[data-name="btnDocumentos"]').click();
  const docs = page.locator('[data-name="frmDocumentos"]');
  await docs.locator('[data-name="chkFichaCad"]').waitFor();
  await quieta(page);
  const ficha = docs.locator('[data-name="chkFichaCad"] input');
  if (await ficha.isChecked()) await ficha.click();
  assert.equal(await docs.locator('[data-name="dbgLista"] .tv-tick-on').count(), 0);
  await imprimeNada(page, docs);
  await docs.locator('[data-name="btnCancelar"]').click();
  await docs.waitFor({ state: 'hidden' });
  await page.close();
});
