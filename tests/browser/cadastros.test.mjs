// The measures registry in a real browser: a user comes in through the
// portal stand-in, opens "Providências" from the main menu, searches,
// inserts a measure, sees it listed and prints the listing into the preview.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra as entraNoModulo, abre, enabled } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const entra = () => entraNoModulo(rig.browser, rig.server);

test('searches, inserts a measure, lists it and prints the listing', async () => {
  const page = await entra();
  const form = await abre(page, ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.01. Providências'],
                          'Cad. Providências', 'frmProvidencias');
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
  const pdf = await page.request.get(rig.server.url + src.replace(/#.*$/, ''));
  assert.equal(pdf.status(), 200);
  assert.equal(pdf.headers()['content-type'], 'application/pdf');
  assert.equal((await pdf.body()).subarray(0, 5).toString(), '%PDF-');
  await page.locator('[data-name="btnSair"]').last().click();
  await frame.waitFor({ state: 'detached' });
  await page.close();
});

// Agents, technicians and CNAE activities: each opened from the menu,
// searched and saved once, in one page.
test('agents, technicians and activities open from the menu, search and save', async () => {
  const page = await entra();

  const salva = async (form) => {
    await form.locator('[data-name="btnSalvar"]').click();
    await page.getByText('Registro salvo com sucesso!').waitFor();
    await page.getByRole('button', { name: 'OK' }).click();
    await form.locator('[data-name="btnIncluir"]:enabled').waitFor();
  };
  const pesquisa = async (form, texto, achado) => {
    await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
    await form.locator('[data-name="edNome"]').fill(texto);
    await form.locator('[data-name="btnPesquisa"]').click();
    await form.locator('[data-name="dbgLista"]').getByText(achado).waitFor();
  };

  // Agents: a new one left at "00" gets the next two-digit code.
  let form = await abre(page, ['01. Cadastros', '01.02. Agentes'], 'Cad. Agentes', 'frmAgentes');
  await pesquisa(form, 'souza', 'ANA PAULA DE SOUZA');
  await form.locator('[data-name="btnIncluir"]').click();
  await form.locator('[data-name="dbeNOME"]:enabled').waitFor();
  assert.equal(await form.locator('[data-name="dbeCD_AGENTE"]').inputValue(), '00');
  await form.locator('[data-name="dbeNOME"]').fill('paulo souza lima');
  await salva(form);
  assert.equal(await form.locator('[data-name="dbeCD_AGENTE"]').inputValue(), '07');

  // Technicians: a name is enough.
  form = await abre(page, ['01. Cadastros', '01.03. Técnicos e Responsáveis'], 'Cad. Responsáveis', 'frmResponsaveis');
  await form.locator('[data-name="btnIncluir"]').click();
  await form.locator('[data-name="dbeNOME"]:enabled').waitFor();
  await form.locator('[data-name="dbeNOME"]').fill('helena de castro');
  await salva(form);
  await pesquisa(form, 'castro', 'HELENA DE CASTRO');

  // Activities: a new one shows "N/C" and "Isento".
  form = await abre(page, ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.04. Atividades Econômicas (CNAE)'],
    'Cad. CNAE', 'frmCNAE');
  await pesquisa(form, 'supermercados', '4711-3/02');
  await form.locator('[data-name="btnIncluir"]').click();
  await form.locator('[data-name="dbeCN_CODIGO"]:enabled').waitFor();
  await form.locator('[data-name="dbcCN_COMPLE"]', { hasText: 'N/C' }).waitFor();
  await form.locator('[data-name="dbcCN_LICFSN"]', { hasText: 'Isento' }).waitFor();
  await form.locator('[data-name="dbeCN_CODIGO"]').fill('9609-2/99');
  await form.locator('[data-name="dbeCN_DESCRI"]').fill('outras atividades de estética');
  await salva(form);
  await pesquisa(form, 'estética', '9609-2/99');
  await page.close();
});

// Inspection procedures: an inactive one is listed in grey; a new one saves.
test('procedures open from the menu, grey the inactive ones and save', async () => {
  const page = await entra();
  const form = await abre(page, ['01. Cadastros', '01.04. Procedimentos'], 'Cad. Procedimentos', 'frmProcedimento');
  const grid = form.locator('[data-name="dbgLista"]');

  await form.locator('[data-name="edNome"]').fill('processo');
  await form.locator('[data-name="btnPesquisa"]').click();
  const inativo = grid.locator('.tabulator-row', { hasText: 'CONCLUSÃO DE PROCESSO ADMINISTRATIVO' });
  await inativo.waitFor();
  const cor = (row) => row.evaluate((e) => getComputedStyle(e).color);
  assert.equal(await cor(inativo), 'rgb(110, 110, 110)');
  assert.equal(await cor(grid.locator('.tabulator-row', { hasText: 'INSTAURAÇÃO' })), 'rgb(0, 0, 0)');

  await form.locator('[data-name="btnIncluir"]').click();
  await form.locator('[data-name="dbePR_DESCRI"]:enabled').waitFor();
  await form.locator('[data-name="dbePR_DESCRI"]').fill('palestra educativa');
  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="edNome"]').fill('palestra');
  await form.locator('[data-name="btnPesquisa"]').click();
  await grid.getByText('PALESTRA EDUCATIVA').waitFor();
  await page.close();
});
