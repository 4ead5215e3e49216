// The activities grid of an establishment being added: the CEVS and validity
// it edits take their masks, an exempt activity's cells are locked, a wrong
// date is named once, and the focus stays in the form.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, adicionaAtividade, adicionaLivraria, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

test('the activities grid masks the CEVS and validity it edits, locks them for an exempt activity, names a wrong date once and keeps the focus in the form', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
  // The drinks shop (4723-7/00) needs a licence: its row takes a CEVS.
  await adicionaAtividade(page, form, 'comércio varejista de beb', 'COMÉRCIO VAREJISTA DE BEBIDAS');
  const linha = form.locator('[data-name="dbgEstCna"] .tabulator-row', { hasText: '4723-7/00' });
  const celula = (i) => linha.locator(`.tabulator-cell[tabulator-field="c${i}"]`);
  const noFormulario = () => page.evaluate(() => !!document.activeElement?.closest('[data-name="frmEstabelecimento"]'));

  // CEVS: the digits typed take the design's mask; Tab leaves the cell and the focus stays in the form.
  await celula(3).click();
  await celula(3).locator('input').pressSequentially('123456789012345678901');
  assert.equal(await celula(3).locator('input').inputValue(), '123456789-012-345678-9-0');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => [...document.querySelectorAll('[data-name="dbgEstCna"] .tabulator-cell[tabulator-field="c3"]')]
    .some((c) => c.textContent === '123456789-012-345678-9-0'));
  await quieta(page);
  assert.ok(await noFormulario(), 'the focus is in the form after Tab');

  // Validity: eight digits become a date.
  await celula(4).click();
  await celula(4).locator('input').pressSequentially('31122027');
  assert.equal(await celula(4).locator('input').inputValue(), '31/12/2027');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => [...document.querySelectorAll('[data-name="dbgEstCna"] .tabulator-cell[tabulator-field="c4"]')]
    .some((c) => c.textContent === '31/12/2027'));

  // A date that is none: one message, in Portuguese, naming the column; OK leaves the focus in the form.
  await celula(4).click();
  await celula(4).locator('input').press('Control+a');
  await celula(4).locator('input').pressSequentially('99999999');
  await page.keyboard.press('Enter');
  const caixa = page.locator('.tv-dialog-overlay .tv-dialog');
  await caixa.waitFor();
  assert.equal(await caixa.count(), 1);
  assert.equal(await caixa.locator('.tv-dialog-text').innerText(),
               'Data ou número inválido! Verifique.\n\nCampo "Validade": "99/99/9999" não é uma data válida.');
  await caixa.getByRole('button', { name: 'OK' }).click();
  await caixa.waitFor({ state: 'detached' });
  await quieta(page);
  assert.equal(await caixa.count(), 0, 'one message only');
  assert.ok(await noFormulario(), 'the focus is in the form after OK');

  // An exempt activity keeps no CEVS: its two cells are shown locked and a
  // click opens no box to type into; the other row's stay open.
  await adicionaLivraria(page, form);
  const isenta = form.locator('[data-name="dbgEstCna"] .tabulator-row', { hasText: '4761-0/01' });
  await isenta.waitFor();
  for (const i of [3, 4]) {
    const c = isenta.locator(`.tabulator-cell[tabulator-field="c${i}"]`);
    await c.click();
    await quieta(page);
    assert.equal(await c.locator('input').count(), 0, `column ${i} of the exempt row opened an editor`);
    assert.equal(await c.getAttribute('aria-readonly'), 'true');
    assert.equal(await celula(i).getAttribute('aria-readonly'), null);
  }
  await celula(3).click();
  await celula(3).locator('input').waitFor();
  await page.close();
});
