// An answer later than the page's time limit: the user is told in
// Portuguese, the wait mask goes, the late answer still arrives and the
// session goes on working.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';

const rig = testRig({ env: { TOLV_TEST_AJAX_TIMEOUT: '1500' } });

test('a late answer is told, unmasked, and still applied', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.server.url}/teste?user=ana`);
  await page.locator('[data-name="edNome"]').waitFor();
  const status = page.locator('[data-name="lblStatus"]');

  await page.locator('[data-name="btnDemorar"]').click();
  await page.locator('.tv-mask').first().waitFor();
  await page.getByText('O servidor está demorando a responder.', { exact: false }).waitFor();
  assert.equal(await page.locator('.tv-mask').count(), 0);
  await page.getByRole('button', { name: 'OK' }).click();
  await page.waitForFunction(() => document.querySelector('[data-name="lblStatus"]')?.textContent === 'Concluído');

  // The session is whole: the next event runs as usual.
  await page.locator('[data-name="btnSalvar"]').click();
  await page.getByText('O nome é obrigatório!').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  assert.equal(await status.textContent(), 'Concluído');
  await page.close();
});
