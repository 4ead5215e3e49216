// The company import of a new establishment with a street the register does
// not hold (as a reply gives it, or as typed over it): no registered street
// is taken and the address is imported as it came. One longer than its box
// is cut to it and the clerk is told so, in Portuguese; no message of the
// database's shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const CORTADO = 'Dados da empresa maiores que os campos do cadastro foram cortados: Endereço (50 caracteres).\n'
  + 'Confira-os antes de salvar.';
const RUAS = [
  { rua: 'RUA DOUTOR JOSE ALVES DE FIGUEIREDO', avisos: [] },
  { rua: 'AVENIDA PROFESSOR DOUTOR JOAQUIM MANUEL DE MACEDO SOUSA F', avisos: [CORTADO] },                  // 57 characters
  { rua: 'RUA DESEMBARGADOR ANTONIO CARLOS DE ANDRADA E SILVA RIBEIRO DOS SANTOS NETO', avisos: [CORTADO] }, // 75
];

test('a street the register lacks is imported as it came, and one longer than its box is cut and told', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  for (const { rua, avisos } of RUAS) {
    await form.locator('[data-name="btnIncluir"]').click();
    await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
    await form.locator('[data-name="btnBuscaSERPRO"]').click();
    const busca = page.locator('[data-name="frmEstabelecimento_Importar_Novo"]');
    await busca.locator('[data-name="edCNPJ"]').fill('11222333000181');
    await busca.locator('[data-name="btnPesquisar"]').click();
    await page.waitForFunction(() => document.querySelector('[data-name="edRazaoSocial"]')?.value === 'PADARIA BOM PAO LTDA');
    await busca.locator('[data-name="edEndereco"]').fill(rua);
    await busca.locator('[data-name="btnImportar"]').click();
    await busca.waitFor({ state: 'hidden' });
    await page.waitForFunction(() => document.querySelector('[data-name="dbeRAZAO_SOCIAL"]').value === 'PADARIA BOM PAO LTDA');
    await quieta(page);
    assert.deepEqual(await page.locator('.tv-dialog-text').allInnerTexts(), avisos, rua);
    if (avisos.length) {
      await page.getByRole('button', { name: 'OK', exact: true }).click();
      await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
    }
    assert.equal(await form.locator('[data-name="dbeCD_LOGRADOURO"]').inputValue(), '', rua);
    assert.equal(await form.locator('[data-name="dbeENDERECO"]').inputValue(), rua.slice(0, 50), rua);
    assert.equal(await form.locator('[data-name="dbeNUMERO"]').inputValue(), '120', rua);
    await form.locator('[data-name="btnCancelar"]').click();
    await page.waitForFunction(enabled, 'btnIncluir');
  }
  await page.close();
});
