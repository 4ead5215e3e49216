// The establishment register in a real browser: opened from its menu entry,
// searched, a new establishment with an activity picked in the CNAE picker
// and a technician picked in the lookup, saved, then found by its matrícula;
// a new company filled from the company registry (the server's stand-in).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, adicionaLivraria } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

test('searches, and saves an establishment with an activity and a technician', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  const lista = form.locator('[data-name="dbgLista"]');

  await form.locator('[data-name="edNome"]').fill('supermercado bom j');
  await form.locator('[data-name="btnPesquisa"]').click();
  await lista.getByText('SUPERMERCADO BOM JESUS', { exact: true }).waitFor();
  await form.locator('[data-name="lblRegistro"]', { hasText: '1/1' }).waitFor();

  // A new company: name, street by its code (the lookup fills the rest), number.
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
  await form.locator('[data-name="dbeNOME_FANTASIA"]').fill('empório da serra');
  await form.locator('[data-name="dbeCD_LOGRADOURO"]').fill('1');
  await form.locator('[data-name="dbeNUMERO"]').click();
  await page.waitForFunction(() => document.querySelector('[data-name="dbeENDERECO"]').value === 'TIRADENTES');
  await form.locator('[data-name="dbeNUMERO"]').fill('77');

  // An activity through the CNAE picker.
  await adicionaLivraria(page, form);
  const atividades = form.locator('[data-name="dbgEstCna"]');
  await atividades.getByText('4761-0/01', { exact: true }).waitFor();
  await atividades.getByText('COMÉRCIO VAREJISTA DE LIVROS', { exact: true }).waitFor();

  // A technician through the lookup.
  await form.locator('.tv-tab', { hasText: 'Técnicos/Responsáveis' }).click();
  await form.locator('[data-name="btnIncluirEstRes"]').click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="edConteudo"]').fill('márcia');
  await lookup.locator('[data-name="btnPesquisa"]').click();
  await lookup.locator('[data-name="dbgLista"]').getByText('MÁRCIA DOS SANTOS TEIXEIRA', { exact: true }).dblclick();
  await lookup.waitFor({ state: 'hidden' });
  await form.locator('[data-name="dbgEstRes"]').getByText('MÁRCIA DOS SANTOS TEIXEIRA').waitFor();

  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await page.waitForFunction(enabled, 'btnIncluir');
  const matricula = await form.locator('[data-name="dbeCD_ESTABELECIMENTO"]').inputValue();
  assert.match(matricula, /^\d+$/);
  assert.notEqual(matricula, '0');
  assert.equal(await form.locator('[data-name="btnIncluirEstCna"]').isDisabled(), true);

  // Found again by its matrícula alone.
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="edEstabelecimento"]').fill(matricula);
  await form.locator('[data-name="btnPesquisa"]').click();
  await lista.getByText('EMPÓRIO DA SERRA', { exact: true }).waitFor();
  assert.equal(await lista.locator('.tabulator-row').count(), 1);
  await page.close();
});

test('fills a new company from the company registry', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
  await form.locator('[data-name="btnBuscaSERPRO"]').click();
  const busca = page.locator('[data-name="frmEstabelecimento_Importar_Novo"]');
  await busca.locator('[data-name="edCNPJ"]').fill('11222333000181');
  await busca.locator('[data-name="btnPesquisar"]').click();
  await page.waitForFunction(() => document.querySelector('[data-name="edRazaoSocial"]')?.value === 'PADARIA BOM PAO LTDA');
  assert.equal(await busca.locator('[data-name="edCNPJ"]').inputValue(), '11.222.333/0001-81');
  await busca.locator('[data-name="btnImportar"]').click();
  await busca.waitFor({ state: 'hidden' });
  // The street of the reply is a registered one: its code, name and district come from the register.
  await page.waitForFunction(() => document.querySelector('[data-name="dbeRAZAO_SOCIAL"]').value === 'PADARIA BOM PAO LTDA');
  assert.equal(await form.locator('[data-name="dbeCD_LOGRADOURO"]').inputValue(), '1');
  assert.equal(await form.locator('[data-name="dbeENDERECO"]').inputValue(), 'TIRADENTES');
  assert.equal(await form.locator('[data-name="dbeNUMERO"]').inputValue(), '120');
  await form.locator('[data-name="btnCancelar"]').click();
  await page.waitForFunction(enabled, 'btnIncluir');
  await page.close();
});
