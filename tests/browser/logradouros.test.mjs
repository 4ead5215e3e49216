// The streets registry in a real browser, opened as a registry of its own:
// a street is searched by name, and a new one is inserted from its postcode,
// filled by the postcode service's stand-in, and saved; two streets are merged.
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
  await server?.stop();
});

test('searches a street and inserts one filled from its postcode', async () => {
  const page = await browser.context.newPage();
  await page.goto(`${server.url}/pesquisa`);
  await page.locator('[data-name="btnLogradouros"]').click();
  const form = page.locator('[data-name="frmLogradouros"]');
  await form.getByText('.: Cadastro de Logradouros').waitFor();
  const grid = form.locator('[data-name="dbgLista"]');

  // Search by part of the name.
  await form.locator('[data-name="edNome"]').fill('menicucci');
  await form.locator('[data-name="btnPesquisa"]').click();
  await grid.getByText('DR. SYLVIO MENICUCCI').waitFor();
  assert.equal(await grid.locator('.tabulator-row').count(), 1);

  // Insert: the postcode first; leaving it asks the service, which fills the street.
  await form.locator('[data-name="btnIncluir"]').click();
  const cep = form.locator('[data-name="dbeSIGEP"]');
  await cep.waitFor();
  await cep.click();
  await cep.pressSequentially('37200999');
  await page.keyboard.press('Tab');
  await page.waitForFunction(
    () => document.querySelector('[data-name="dbeNOME"]')?.value === 'AVENIDA DR. SILVIO MENICUCCI');
  assert.equal(await form.locator('[data-name="dbeMUNICIPIO"]').inputValue(), 'LAVRAS');
  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await form.locator('[data-name="btnIncluir"]:enabled').waitFor();

  // Saved under its postcode, and listed.
  assert.equal(await form.locator('[data-name="dbeCD_LOGRADOURO"]').inputValue(), '37200999');
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="edNome"]').fill('menicucci');
  await form.locator('[data-name="btnPesquisa"]').click();
  await grid.getByText('AVENIDA DR. SILVIO MENICUCCI').waitFor();
  assert.equal(await grid.locator('.tabulator-row').count(), 2);
  await page.close();
});

test('merges two streets: the one clicked first goes, the one clicked last stays', async () => {
  const page = await browser.context.newPage();
  await page.goto(`${server.url}/pesquisa`);
  await page.locator('[data-name="btnLogradouros"]').click();
  const form = page.locator('[data-name="frmLogradouros"]');
  await form.getByText('.: Cadastro de Logradouros').waitFor();
  const grid = form.locator('[data-name="dbgLista"]');
  await form.locator('[data-name="edNome"]').fill('an');  // SANTANA and COMANDANTE NELSON, a list that fits
  await form.locator('[data-name="btnPesquisa"]').click();
  await grid.getByText('COMANDANTE NELSON').waitFor();

  await grid.locator('.tabulator-row', { hasText: 'SANTANA' }).click();
  await grid.locator('.tabulator-row', { hasText: 'COMANDANTE NELSON' }).click({ modifiers: ['Control'] });
  await form.locator('[data-name="btnUnificar"]').click();
  await page.getByText('Substituir o cadastro:').waitFor();
  await page.getByRole('button', { name: 'Sim' }).click();
  await page.getByText('Logradouro unificado').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();

  await grid.getByText('COMANDANTE NELSON').waitFor();
  assert.equal(await grid.locator('.tabulator-row', { hasText: 'SANTANA' }).count(), 0);
  await page.close();
});
