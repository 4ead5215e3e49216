// The lookups of a new street, reached as a clerk reaches them: 01.01,
// Inserir, the street lookup and its Novo, whose streets registry picks the
// municipality through the generic lookup (searched with "Contendo", picked
// with a double click and again with Enter; a municipality it lacks added
// through its "Novo") and the district through the district picker (a
// district it lacks added through its "Novo").
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, novoEstabelecimento, pesquisaLogradouro, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

// The streets registry adding a street, its postcode left blank: the
// district and municipality are for the user to pick.
async function novoLogradouro() {
  const page = await entra(rig.browser, rig.server);
  const form = await novoEstabelecimento(page);
  const picker = await pesquisaLogradouro(page, form, '');
  await picker.locator('[data-name="btnNovo"]').click();
  const registro = page.locator('[data-name="frmLogradouros"]');
  await registro.getByText('.: Cadastro de Logradouros').waitFor();
  const campo = (nome) => registro.locator(`[data-name="${nome}"]`);
  const valor = (nome, v) => page.waitForFunction(
    ([n, v]) => document.querySelector(`[data-name="frmLogradouros"] [data-name="${n}"]`)?.value === v, [nome, v]);
  return { page, registro, campo, valor };
}

test('searches a municipality containing a text and picks it into the field', async () => {
  const { page, campo, valor } = await novoLogradouro();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');

  // Double click on the one row that contains the text.
  await campo('btnBuscaMunicipio').click();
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
  await valor('dbeCD_MUNICIPIO', '3170701');
  assert.equal(await campo('dbeMUNICIPIO').inputValue(), 'VARGINHA');

  // Again: the option is remembered; Enter in the search box searches, Enter in the list picks.
  await campo('btnBuscaMunicipio').click();
  await lookup.getByText('.: Pesquisando Municípios').waitFor();
  assert.equal(await lookup.locator('[data-name="cmbOpcao"] select').evaluate((s) => s.options[s.selectedIndex].text), 'Contendo');
  await lookup.locator('[data-name="edConteudo"]').fill('lavr');
  await lookup.locator('[data-name="edConteudo"]').press('Enter');
  await grid.getByText('LAVRAS').waitFor();
  await grid.getByText('LAVRAS').click();
  await page.keyboard.press('Enter');
  await lookup.waitFor({ state: 'hidden' });
  await valor('dbeCD_MUNICIPIO', '3138203');
  assert.equal(await campo('dbeMUNICIPIO').inputValue(), 'LAVRAS');
  await page.close();
});

test("a double click whose second press meets the answer to the first still picks the row", async () => {
  const { page, campo, valor } = await novoLogradouro();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await campo('btnBuscaMunicipio').click();
  await lookup.getByText('.: Pesquisando Municípios').waitFor();
  await lookup.locator('[data-name="edConteudo"]').fill('');
  await lookup.locator('[data-name="btnPesquisa"]').click();
  const linha = lookup.locator('[data-name="dbgLista"]').getByText('CAMPINAS', { exact: true });
  await linha.waitFor();
  await quieta(page);
  // A slow server: the first click's answer comes while the second press is held.
  const caixa = await linha.boundingBox();
  await page.mouse.move(caixa.x + caixa.width / 2, caixa.y + caixa.height / 2);
  const escolha = page.waitForResponse((r) => r.url().endsWith('/_ev') && r.request().postData().includes('"select"'));
  await page.mouse.down();
  await page.mouse.up();
  await page.mouse.down({ clickCount: 2 });
  await escolha;
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.mouse.up({ clickCount: 2 });
  await lookup.waitFor({ state: 'hidden' });
  await valor('dbeMUNICIPIO', 'CAMPINAS');
  await page.close();
});

test('a municipality the lookup lacks is added through Novo and picked', async () => {
  const { page, campo, valor } = await novoLogradouro();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  const municipios = page.locator('[data-name="frmMunicipios"]');

  await campo('btnBuscaMunicipio').click();
  await lookup.getByText('.: Pesquisando Municípios').waitFor();
  await lookup.locator('[data-name="btnnovo"]').click();
  await municipios.getByText('.: Cadastro de Municípios').waitFor();
  await municipios.locator('[data-name="dbeCD_MUNICIPIO"]').fill('1721000');
  await municipios.locator('[data-name="dbeMUNICIPIO"]').fill('palmas');
  await municipios.locator('[data-name="btnSalvar"]').click();
  await page.getByText('A unidade federativa (UF) do município é obrigatória!').waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await municipios.locator('[data-name="dbeUF"]').fill('to');
  await municipios.locator('[data-name="btnSalvar"]').click();
  await municipios.waitFor({ state: 'hidden' });

  // The lookup searched again: the new municipality is there to pick.
  const grid = lookup.locator('[data-name="dbgLista"]');
  await grid.getByText('PALMAS').waitFor();
  await grid.getByText('PALMAS').dblclick();
  await lookup.waitFor({ state: 'hidden' });
  await valor('dbeMUNICIPIO', 'PALMAS');
  assert.equal(await campo('dbeCD_MUNICIPIO').inputValue(), '1721000');
  assert.equal(await campo('dbeUF').inputValue(), 'TO');
  await page.close();
});

test('a district the picker lacks is added through Novo in the districts registry and picked', async () => {
  const { page, campo, valor } = await novoLogradouro();
  const picker = page.locator('[data-name="frmPesq_Bairro"]');
  const bairros = page.locator('[data-name="frmBairros"]');

  await campo('btnBuscaBairro').click();
  await picker.getByText('Localizando Bairros').waitFor();
  await picker.locator('[data-name="cmbOpcao"] select').selectOption({ label: 'Contendo' });
  await picker.locator('[data-name="edConteudo"]').fill('planalto');
  await picker.locator('[data-name="edConteudo"]').press('Enter');
  await picker.locator('[data-name="pnRecNo"]', { hasText: '0/0' }).waitFor();
  await picker.locator('[data-name="btnNovo"]').click();
  await bairros.getByText('.: Cadastro de Bairros').waitFor();
  await bairros.locator('[data-name="dbeDESCRICAO"]').fill('jardim planalto');
  await bairros.locator('[data-name="dbeCD_MUNICIPIO"]').fill('3170701');
  await bairros.locator('[data-name="btnSalvar"]').click();
  await bairros.waitFor({ state: 'hidden' });

  // The picker searched again: the new district is there to pick, with its municipality.
  const grid = picker.locator('[data-name="dbgLista"]');
  await grid.getByText('JARDIM PLANALTO').waitFor();
  await picker.locator('[data-name="pnRecNo"]', { hasText: '1/1' }).waitFor();
  await grid.getByText('JARDIM PLANALTO').dblclick();
  await picker.waitFor({ state: 'hidden' });
  await valor('dbeBAIRRO', 'JARDIM PLANALTO');
  assert.match(await campo('dbeCD_BAIRRO').inputValue(), /^\d{5}$/);
  assert.equal(await campo('dbeMUNICIPIO').inputValue(), 'VARGINHA');
  await page.close();
});
