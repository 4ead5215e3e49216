// The measures registry in a real browser: a user comes in through the
// portal stand-in, opens "Providências" from the main menu, searches,
// inserts a measure, sees it listed and prints the listing into the preview.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';

let server, browser;
before(async () => {
  server = await startServer(process.env.TOLV_PORTAL_TEST_SERVER);
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

const enabled = (name) => document.querySelector(`[data-name="${name}"]`) && !document.querySelector(`[data-name="${name}"]`).disabled;

test('searches, inserts a measure, lists it and prints the listing', async () => {
  const page = await browser.context.newPage();
  page.on('dialog', (d) => d.dismiss());
  await page.goto(`${server.url}/`);
  await page.locator('a[data-usuario="mfernandes"]').click();
  const chooser = page.locator('[data-name="frmEscolhe_Unidade"]');
  await chooser.getByText('VIGILÂNCIA SANITÁRIA MUNICIPAL').click();
  await chooser.locator('[data-name="btnok"]').click();
  await chooser.waitFor({ state: 'hidden' });
  await page.getByRole('menuitem', { name: '01. Cadastros' }).click();
  await page.getByRole('menuitem', { name: '01.05. Tabelas Auxiliares' }).click();
  await page.getByRole('menuitem', { name: '01.05.01. Providências' }).click();
  await page.getByRole('tab', { name: 'Cad. Providências' }).waitFor();
  const form = page.locator('[data-name="frmProvidencias"]');
  const grid = form.locator('[data-name="dbgLista"]');

  // Search: upper-cased, two demo measures.
  await form.locator('[data-name="edNome"]').fill('interdição');
  await form.locator('[data-name="btnPesquisa"]').click();
  await grid.getByText('INTERDIÇÃO TOTAL').waitFor();
  assert.equal(await grid.locator('.tabulator-row').count(), 2);
  await form.locator('[data-name="lblRegistro"]', { hasText: '1/2' }).waitFor();

  // Insert: the edit page opens with the code at 0; save and see it listed.
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbePV_DESCRI');
  assert.equal(await form.locator('[data-name="btnIncluir"]').isDisabled(), true);
  assert.equal(await form.locator('[data-name="dbePV_CODIGO"]').inputValue(), '0');
  await form.locator('[data-name="dbePV_DESCRI"]').fill('interdição cautelar');
  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await page.waitForFunction(enabled, 'btnIncluir');
  assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), true);
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await grid.getByText('INTERDIÇÃO CAUTELAR').waitFor();
  assert.equal(await grid.locator('.tabulator-row').count(), 3);
  await form.locator('[data-name="lblRegistro"]', { hasText: '3/3' }).waitFor();

  // Print: the preview page shows the session's PDF.
  await form.locator('[data-name="btnImprimir"]').click();
  const frame = page.locator('[data-name="fmeRelatorio"]');
  await frame.waitFor();
  const src = await frame.getAttribute('src');
  assert.match(src, /\/Providencias_\d{6}\.\d{3}\.pdf/);
  const pdf = await page.request.get(server.url + src.replace(/#.*$/, ''));
  assert.equal(pdf.status(), 200);
  assert.equal(pdf.headers()['content-type'], 'application/pdf');
  assert.equal((await pdf.body()).subarray(0, 5).toString(), '%PDF-');
  await page.locator('[data-name="btnSair"]').last().click();
  await frame.waitFor({ state: 'detached' });
  await page.close();
});
