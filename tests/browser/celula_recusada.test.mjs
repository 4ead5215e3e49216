// A cell edit the server refuses leaves on the page what the server holds,
// not the text typed: here a post forged on its way to name the locked CEVS
// of an exempt activity instead of the row the user typed into.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';
import { entra, novoEstabelecimento, adicionaAtividade, adicionaLivraria, quieta } from './modulo.mjs';

let server, browser;
before(async () => {
  server = await startServer(process.env.TOLV_PORTAL_TEST_SERVER);
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test('a refused cell edit shows again what the server holds', async () => {
  const page = await entra(browser, server);
  const form = await novoEstabelecimento(page);
  // The bookshop is exempt (its CEVS locked), the drinks shop needs a licence (its CEVS open).
  await adicionaLivraria(page, form);
  await adicionaAtividade(page, form, 'comércio varejista de beb', 'COMÉRCIO VAREJISTA DE BEBIDAS');
  const grade = form.locator('[data-name="dbgEstCna"]');
  await grade.locator('.tabulator-row', { hasText: '4723-7/00' }).waitFor();
  const cevs = (codigo) => grade.locator('.tabulator-row', { hasText: codigo }).locator('.tabulator-cell[tabulator-field="c3"]');
  await quieta(page);
  const isenta = await grade.locator('.tabulator-row').evaluateAll((rs) => rs.findIndex((r) => r.textContent.includes('4761-0/01')));
  assert.ok(isenta >= 0);

  // The CEVS typed into the drinks shop's row goes out naming the bookshop's.
  await page.route('**/_ev', async (route) => {
    const corpo = JSON.parse(route.request().postData());
    if (corpo.event !== 'edit') return route.continue();
    corpo.params.row = isenta;
    return route.continue({ postData: JSON.stringify(corpo) });
  });
  const recusa = page.waitForResponse((r) => r.url().endsWith('/_ev') && r.status() === 422);
  await cevs('4723-7/00').click();
  await cevs('4723-7/00').locator('input').pressSequentially('999999999123123456111');
  await page.keyboard.press('Enter');
  await recusa;
  await quieta(page);
  assert.equal((await cevs('4723-7/00').textContent()).trim(), '', 'the refused text stays in the cell');
  assert.equal((await cevs('4761-0/01').textContent()).trim(), '');
  await page.unroute('**/_ev');

  // Typed again without the forgery, the CEVS is taken.
  await cevs('4723-7/00').click();
  await cevs('4723-7/00').locator('input').pressSequentially('123456789012345678901');
  await page.keyboard.press('Enter');
  await page.waitForFunction((e) => e.textContent === '123456789-012-345678-9-0', await cevs('4723-7/00').elementHandle());
  await page.close();
});
