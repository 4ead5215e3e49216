// The generic lookup in a real browser: a screen opens it for a
// municipality code, searches with "Contendo", picks a row with a double
// click (and again with Enter) and sees the code and its name filled.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';

let server, browser;
before(async () => {
  server = await startServer(process.env.TOLV_LOOKUP_SERVER);
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

test('searches a municipality containing a text and picks it into the field', async () => {
  const page = await browser.context.newPage();
  await page.goto(`${server.url}/pesquisa`);
  const codigo = page.locator('[data-name="dbeCD_MUNICIPIO"]');
  const nome = page.locator('[data-name="dbeMUNICIPIO"]');
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');

  // Double click on the one row that contains the text.
  await page.locator('[data-name="btnBuscaMunicipio"]').click();
  await lookup.getByText('.: Pesquisando Municípios').waitFor();
  await lookup.locator('[data-name="cmbOpcao"] select').selectOption({ label: 'Contendo' });
  await lookup.locator('[data-name="edConteudo"]').fill('ginh');
  await lookup.locator('[data-name="btnPesquisa"]').click();
  const grid = lookup.locator('[data-name="dbgLista"]');
  await grid.getByText('VARGINHA').waitFor();
  assert.equal(await grid.locator('.tabulator-row').count(), 1);
  await lookup.locator('[data-name="pnRecNo"]', { hasText: '1/1' }).waitFor();
  await grid.getByText('VARGINHA').dblclick();
  await lookup.waitFor({ state: 'hidden' });
  await page.waitForFunction(() => document.querySelector('[data-name="dbeCD_MUNICIPIO"]')?.value === '3170701');
  assert.equal(await nome.inputValue(), 'VARGINHA');

  // Again: the option is remembered; Enter in the search box searches, Enter in the list picks.
  await page.locator('[data-name="btnBuscaMunicipio"]').click();
  await lookup.getByText('.: Pesquisando Municípios').waitFor();
  assert.equal(await lookup.locator('[data-name="cmbOpcao"] select').evaluate((s) => s.options[s.selectedIndex].text), 'Contendo');
  await lookup.locator('[data-name="edConteudo"]').fill('lavr');
  await lookup.locator('[data-name="edConteudo"]').press('Enter');
  await grid.getByText('LAVRAS').waitFor();
  await grid.getByText('LAVRAS').click();
  await page.keyboard.press('Enter');
  await lookup.waitFor({ state: 'hidden' });
  await page.waitForFunction(() => document.querySelector('[data-name="dbeCD_MUNICIPIO"]')?.value === '3138203');
  assert.equal(await codigo.inputValue(), '3138203');
  assert.equal(await nome.inputValue(), 'LAVRAS');
  await page.close();
});
