// The streets registry as a clerk reaches it: 01.01, Inserir, the street
// lookup, whose Novo opens the registry to add one street from its postcode
// (the postcode service's stand-in). A street the service knows is saved,
// listed by the picker and picked; the same postcode saved again is refused
// in Portuguese; a postcode of a municipality the register lacks is told
// once and, cancelled, leaves no district behind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, novoEstabelecimento, pesquisaLogradouro, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

// The picker's Novo, a postcode typed and left: the registry once the lookup is done.
async function novoComCep(page, picker, cep, nome) {
  await picker.locator('[data-name="btnNovo"]').click();
  const registro = page.locator('[data-name="frmLogradouros"]');
  await registro.getByText('.: Cadastro de Logradouros').waitFor();
  const campo = registro.locator('[data-name="dbeSIGEP"]');
  await campo.click();
  await campo.pressSequentially(cep);
  await page.keyboard.press('Tab');
  await page.waitForFunction(
    (n) => document.querySelector('[data-name="frmLogradouros"] [data-name="dbeNOME"]')?.value === n, nome);
  return registro;
}

const caixa = (page) => page.locator('.tv-dialog-overlay .tv-dialog');

test('a street from its postcode is added through the picker and picked; the same one again is refused', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await novoEstabelecimento(page);
  let picker = await pesquisaLogradouro(page, form, 'menicucci');
  const grid = picker.locator('[data-name="dbgLista"]');
  await grid.getByText('DR. SYLVIO MENICUCCI').waitFor();
  await picker.locator('[data-name="pnRecNo"]', { hasText: '1/1' }).waitFor();

  const registro = await novoComCep(page, picker, '37200999', 'AVENIDA DR. SILVIO MENICUCCI');
  assert.equal(await registro.locator('[data-name="dbeMUNICIPIO"]').inputValue(), 'LAVRAS');
  assert.equal(await registro.locator('[data-name="dbeBAIRRO"]').inputValue(), 'JARDIM NOVA ERA');
  await registro.locator('[data-name="btnSalvar"]').click();
  await registro.waitFor({ state: 'hidden' });

  // The picker searched again: the new street is there to pick, with its district.
  await grid.getByText('AVENIDA DR. SILVIO MENICUCCI').waitFor();
  assert.equal(await grid.locator('.tabulator-row').count(), 2);
  await grid.getByText('AVENIDA DR. SILVIO MENICUCCI').dblclick();
  await picker.waitFor({ state: 'hidden' });
  await page.waitForFunction(
    () => document.querySelector('[data-name="frmEstabelecimento"] [data-name="dbeCD_LOGRADOURO"]')?.value === '37200999');
  assert.equal(await form.locator('[data-name="dbeENDERECO"]').inputValue(), 'AVENIDA DR. SILVIO MENICUCCI');
  assert.equal(await form.locator('[data-name="dbeBAIRRO"]').inputValue(), 'JARDIM NOVA ERA');

  // The same postcode again: the street there is named, and the user may cancel.
  picker = await pesquisaLogradouro(page, form, 'menicucci');
  await novoComCep(page, picker, '37200999', 'AVENIDA DR. SILVIO MENICUCCI');
  await registro.locator('[data-name="btnSalvar"]').click();
  await caixa(page).waitFor();
  assert.equal(await caixa(page).count(), 1);
  assert.equal(await caixa(page).locator('.tv-dialog-text').innerText(),
               'Já existe rua com esse código!\n\nAVENIDA DR. SILVIO MENICUCCI');
  await caixa(page).getByRole('button', { name: 'OK' }).click();
  await caixa(page).waitFor({ state: 'detached' });
  await quieta(page);
  assert.equal(await caixa(page).count(), 0, 'one message only');
  await registro.locator('[data-name="btnCancelar"]').click();
  await registro.waitFor({ state: 'hidden' });
  assert.equal(await grid.locator('.tabulator-row').count(), 2);
  await picker.locator('[data-name="btnCancelar"]').click();
  await picker.waitFor({ state: 'hidden' });
  await page.close();
});

test('a postcode of a municipality the register lacks is told once and, cancelled, adds no district', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await novoEstabelecimento(page);
  const picker = await pesquisaLogradouro(page, form, 'cerrado');
  await picker.locator('[data-name="pnRecNo"]', { hasText: '0/0' }).waitFor();
  for (let vez = 0; vez < 2; ++vez) {
    const registro = await novoComCep(page, picker, '77999000', 'RUA DO CERRADO');
    await caixa(page).first().waitFor();
    await quieta(page);
    assert.equal(await caixa(page).count(), 1, 'one message only');
    assert.equal(await caixa(page).locator('.tv-dialog-text').innerText(), 'Município não encontrado!');
    await caixa(page).getByRole('button', { name: 'OK' }).click();
    await caixa(page).waitFor({ state: 'detached' });
    assert.equal(await registro.locator('[data-name="dbeCD_MUNICIPIO"]').inputValue(), '');
    await registro.locator('[data-name="btnCancelar"]').click();
    await registro.waitFor({ state: 'hidden' });
  }
  await picker.locator('[data-name="btnCancelar"]').click();
  await picker.waitFor({ state: 'hidden' });

  // The district picker of the establishment lists no district of that name.
  await form.locator('[data-name="btnBuscaBairro"]').click();
  const bairros = page.locator('[data-name="frmPesq_Bairro"]');
  await bairros.getByText('Localizando Bairros').waitFor();
  await bairros.locator('[data-name="cmbOpcao"] select').selectOption({ label: 'Começando' });
  await bairros.locator('[data-name="edConteudo"]').fill('no');
  await bairros.locator('[data-name="edConteudo"]').press('Enter');
  const lista = bairros.locator('[data-name="dbgLista"]');
  await lista.getByText('NOSSA SENHORA DE LOURDES').waitFor();
  assert.equal(await lista.locator('.tabulator-row').count(), 1);
  await bairros.locator('[data-name="btnCancelar"]').click();
  await bairros.waitFor({ state: 'hidden' });
  await page.close();
});
