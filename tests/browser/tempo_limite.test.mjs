// An answer later than the page's time limit: the user is told in
// Portuguese, the wait mask goes, the late answer still arrives and the
// session goes on working.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';

let server, browser;
before(async () => {
  process.env.TOLV_TEST_AJAX_TIMEOUT = '1500';
  server = await startServer();
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test('a late answer is told, unmasked, and still applied', async () => {
  const page = await browser.context.newPage();
  await page.goto(`${server.url}/teste?user=ana`);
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
