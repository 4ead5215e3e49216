// The company import of a new establishment with a street longer than the
// register's street names (as a reply gives it, or as typed over it): no
// registered street is taken, the address is imported as it came (cut to
// its box) and no message of the database's shows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';
import { entra, abre, enabled, quieta } from './modulo.mjs';

let server, browser;
before(async () => {
  server = await startServer(process.env.TOLV_PORTAL_TEST_SERVER);
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const RUAS = [
  'AVENIDA PROFESSOR DOUTOR JOAQUIM MANUEL DE MACEDO SOUSA F',                  // 57 characters
  'RUA DESEMBARGADOR ANTONIO CARLOS DE ANDRADA E SILVA RIBEIRO DOS SANTOS NETO', // 75
];

test('a street longer than the register holds is imported as it came, with no message', async () => {
  const page = await entra(browser, server);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  for (const rua of RUAS) {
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
    assert.deepEqual(await page.locator('.tv-dialog-text').allTextContents(), [], rua);
    assert.equal(await form.locator('[data-name="dbeCD_LOGRADOURO"]').inputValue(), '', rua);
    assert.equal(await form.locator('[data-name="dbeENDERECO"]').inputValue(), rua.slice(0, 50), rua);
    assert.equal(await form.locator('[data-name="dbeNUMERO"]').inputValue(), '120', rua);
    await form.locator('[data-name="btnCancelar"]').click();
    await page.waitForFunction(enabled, 'btnIncluir');
  }
  await page.close();
});
