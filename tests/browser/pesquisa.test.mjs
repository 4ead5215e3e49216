// The generic lookup in a real browser: a screen opens it for a
// municipality code, searches with "Contendo", picks a row with a double
// click (and again with Enter) and sees the code and its name filled; a
// district missing from the district picker is added through its "Novo".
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

test('a municipality the lookup lacks is added through Novo and picked', async () => {
  const page = await browser.context.newPage();
  await page.goto(`${server.url}/pesquisa`);
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  const registro = page.locator('[data-name="frmMunicipios"]');

  await page.locator('[data-name="btnBuscaMunicipio"]').click();
  await lookup.getByText('.: Pesquisando Municípios').waitFor();
  await lookup.locator('[data-name="btnnovo"]').click();
  await registro.getByText('.: Cadastro de Municípios').waitFor();
  await registro.locator('[data-name="dbeCD_MUNICIPIO"]').fill('1721000');
  await registro.locator('[data-name="dbeMUNICIPIO"]').fill('palmas');
  await registro.locator('[data-name="btnSalvar"]').click();
  await page.getByText('A unidade federativa (UF) do município é obrigatória!').waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await registro.locator('[data-name="dbeUF"]').fill('to');
  await registro.locator('[data-name="btnSalvar"]').click();
  await registro.waitFor({ state: 'hidden' });

  // The lookup searched again: the new municipality is there to pick.
  const grid = lookup.locator('[data-name="dbgLista"]');
  await grid.getByText('PALMAS').waitFor();
  await grid.getByText('PALMAS').dblclick();
  await lookup.waitFor({ state: 'hidden' });
  await page.waitForFunction(() => document.querySelector('[data-name="dbeMUNICIPIO"]')?.value === 'PALMAS');
  assert.equal(await page.locator('[data-name="dbeCD_MUNICIPIO"]').first().inputValue(), '1721000');
  await page.close();
});

test('a district the picker lacks is added through Novo in the districts registry and picked', async () => {
  const page = await browser.context.newPage();
  await page.goto(`${server.url}/pesquisa`);
  const picker = page.locator('[data-name="frmPesq_Bairro"]');
  const registro = page.locator('[data-name="frmBairros"]');

  await page.locator('[data-name="btnBuscaBairro"]').click();
  await picker.getByText('Localizando Bairros').waitFor();
  await picker.locator('[data-name="cmbOpcao"] select').selectOption({ label: 'Contendo' });
  await picker.locator('[data-name="edConteudo"]').fill('planalto');
  await picker.locator('[data-name="edConteudo"]').press('Enter');
  await picker.locator('[data-name="pnRecNo"]', { hasText: '0/0' }).waitFor();
  await picker.locator('[data-name="btnNovo"]').click();
  await registro.getByText('.: Cadastro de Bairros').waitFor();
  await registro.locator('[data-name="dbeDESCRICAO"]').fill('jardim planalto');
  await registro.locator('[data-name="dbeCD_MUNICIPIO"]').fill('3170701');
  await registro.locator('[data-name="btnSalvar"]').click();
  await registro.waitFor({ state: 'hidden' });

  // The picker searched again: the new district is there to pick.
  const grid = picker.locator('[data-name="dbgLista"]');
  await grid.getByText('JARDIM PLANALTO').waitFor();
  await picker.locator('[data-name="pnRecNo"]', { hasText: '1/1' }).waitFor();
  await grid.getByText('JARDIM PLANALTO').dblclick();
  await picker.waitFor({ state: 'hidden' });
  await page.waitForFunction(() => /^\d{5}$/.test(document.querySelector('[data-name="frmTesteLookup"] [data-name="dbeCD_BAIRRO"]')?.value ?? ''));
  await page.close();
});
