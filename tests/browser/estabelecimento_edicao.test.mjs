// The establishment register shows and saves what the user typed: the
// phone box clears a short number and shows a saved one as stored; a CNPJ
// takes all its 14 characters, a wrong check digit stops the save and the
// same alphanumeric CNPJ is not saved twice; a new establishment without
// activities is exempt at once; a search after a save uses the boxes as
// they read; the address lookups work while editing; the establishment
// picker opens empty each time; a refused CNPJ never keeps "Cancelar"
// from discarding the edit; a technician's code typed in the grid is
// judged as its cell is left.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, quieta, reescreve } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const valor = (page, nome) => page.locator(`[data-name="${nome}"]`).first().inputValue();

// Waits for the message and answers it.
const ok = async (page, texto) => {
  await page.getByText(texto, { exact: true }).waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
};

// One error, one message: a box left with a wrong value and a button clicked
// at once tell it once; the focus goes back to the box.
const umaMensagem = async (page, texto, caixa) => {
  await ok(page, texto);
  await page.waitForFunction((n) => document.activeElement?.closest('[data-name]')?.dataset.name === n, caixa);
  await quieta(page);  // what the click might still bring has come
  assert.equal(await page.locator('.tv-dialog-overlay').count(), 0, 'a second message for the same error');
};

// Types into a masked box as a user does: the old text selected and replaced.
const cadastro = (page) => abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                                'frmEstabelecimento');

// A new company: name, street by its code, number.
const novo = async (page, form, nome) => {
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
  await form.locator('[data-name="dbeNOME_FANTASIA"]').fill(nome);
  await form.locator('[data-name="dbeCD_LOGRADOURO"]').fill('1');
  await form.locator('[data-name="dbeNUMERO"]').click();
  await page.waitForFunction(() => document.querySelector('[data-name="dbeENDERECO"]').value === 'TIRADENTES');
  await form.locator('[data-name="dbeNUMERO"]').fill('15');
};

test('a new establishment keeps its phone, CNPJ and flags as typed and derived', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await cadastro(page);
  await novo(page, form, 'padaria alfanumérica');

  // A phone of 1 to 7 digits is cleared when the box is left, on a new record too.
  const tel = form.locator('[data-name="dbeTEL"]');
  await reescreve(page, tel, '1234567');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.querySelector('[data-name="dbeTEL"]').value === '');
  // Eleven digits show as they are stored.
  await reescreve(page, tel, '35999887766');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.querySelector('[data-name="dbeTEL"]').value === '(35)99988-7766');

  // Every character of an alphanumeric CNPJ is taken; a letter among the
  // check digits makes it invalid, and the save says so instead of saving.
  const cnpj = form.locator('[data-name="dbeCNPJ"]');
  await reescreve(page, cnpj, '12ABC34501DEA5');
  assert.equal(await cnpj.inputValue(), '12.ABC.345/01DE-A5');
  await form.locator('[data-name="btnSalvar"]').click();
  await umaMensagem(page, 'CNPJ inválido! Verifique.', 'dbeCNPJ');
  assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), false);
  // A numeric CNPJ with a wrong check digit alike.
  await reescreve(page, cnpj, '11222333000182');
  await form.locator('[data-name="btnSalvar"]').click();
  await umaMensagem(page, 'CNPJ inválido! Verifique.', 'dbeCNPJ');
  assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), false);

  await reescreve(page, cnpj, '12ABC34501DE35');
  await form.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  await page.waitForFunction(enabled, 'btnIncluir');
  assert.equal(await valor(page, 'dbeCNPJ'), '12.ABC.345/01DE-35');
  assert.equal(await valor(page, 'dbeTEL'), '(35)99988-7766');
  const matricula = await valor(page, 'dbeCD_ESTABELECIMENTO');
  assert.match(matricula, /^[1-9]\d*$/);
  // No activity: exempt, as the save leaves it.
  await form.locator('.tv-tab', { hasText: 'Outras Informações' }).click();
  assert.equal(await form.locator('[data-name="ckIsento"] input').isChecked(), true);

  // The list: the saved key is in "Matrícula"; a CNPJ typed afterwards is
  // what the next search uses, and it stays in its box.
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  const lista = form.locator('[data-name="dbgLista"]');
  await reescreve(page, form.locator('[data-name="edCNPJ"]'), '58069665000131');
  await form.locator('[data-name="btnPesquisa"]').click();
  await lista.getByText('LIVRARIA CULTURA LAVRENSE', { exact: true }).waitFor();
  assert.equal(await lista.locator('.tabulator-row').count(), 1);
  assert.equal(await valor(page, 'edCNPJ'), '58.069.665/0001-31');
  assert.equal(await valor(page, 'edEstabelecimento'), '');
  // The exempt ones by that name: the new one is among them.
  await reescreve(page, form.locator('[data-name="edCNPJ"]'), '');
  await form.locator('[data-name="edNome"]').fill('padaria alfa');
  await form.locator('[data-name="cmbCondicao"] select').selectOption({ label: 'Isento' });
  await form.locator('[data-name="btnPesquisa"]').click();
  await lista.getByText('PADARIA ALFANUMÉRICA', { exact: true }).waitFor();

  // The same CNPJ typed without its mask is the same company.
  await novo(page, form, 'padaria repetida');
  await reescreve(page, cnpj, '12ABC34501DE35');
  await form.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Já existe um(a) estabelecimento/pessoa [ PADARIA ALFANUMÉRICA ] cadastrado com o mesmo CNPJ/CPF!');
  await form.locator('[data-name="btnCancelar"]').click();
  await page.waitForFunction(enabled, 'btnIncluir');

  // A stored phone of ten digits reads as stored too.
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="cmbCondicao"] select').selectOption({ label: 'Todas' });
  await form.locator('[data-name="edNome"]').fill('padaria alfa');
  await form.locator('[data-name="btnPesquisa"]').click();
  await lista.getByText('PADARIA ALFANUMÉRICA', { exact: true }).dblclick();
  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, 'dbeTEL');
  await reescreve(page, tel, '3538211234');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => document.querySelector('[data-name="dbeTEL"]').value === '(35) 3821-1234');
  await form.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  await page.waitForFunction(enabled, 'btnIncluir');
  assert.equal(await valor(page, 'dbeTEL'), '(35) 3821-1234');
  await page.close();
});

test('the address lookups work while editing; the picker opens empty', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await cadastro(page);
  const lista = form.locator('[data-name="dbgLista"]');
  await form.locator('[data-name="edNome"]').fill('hotel');
  await form.locator('[data-name="btnPesquisa"]').click();
  await lista.getByText('HOTEL PRINCESA DO SUL', { exact: true }).dblclick();
  for (const b of ['btnBuscaLogradouro', 'btnBuscaBairro', 'btnBuscaMunicipio'])
    assert.equal(await form.locator(`[data-name="${b}"]`).isDisabled(), true, b);

  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, 'dbeCD_LOGRADOURO');
  for (const b of ['btnBuscaLogradouro', 'btnBuscaBairro', 'btnBuscaMunicipio'])
    assert.equal(await form.locator(`[data-name="${b}"]`).isDisabled(), false, b);
  // The street picker: the street, its district and municipality come with it.
  await form.locator('[data-name="btnBuscaLogradouro"]').click();
  const ruas = page.locator('[data-name="frmPesq_Logradouro"]');
  await ruas.locator('[data-name="edConteudo"]').fill('sete de set');
  await ruas.locator('[data-name="btnPesquisa"]').click();
  await ruas.locator('[data-name="dbgLista"]').getByText('SETE DE SETEMBRO', { exact: true }).first().dblclick();
  await ruas.waitFor({ state: 'hidden' });
  await page.waitForFunction(() => document.querySelector('[data-name="dbeENDERECO"]').value.includes('SETE DE SETEMBRO'));
  assert.notEqual(await valor(page, 'dbeBAIRRO'), '');
  // The district picker.
  await form.locator('[data-name="btnBuscaBairro"]').click();
  const bairros = page.locator('[data-name="frmPesq_Bairro"]');
  await bairros.locator('[data-name="btnPesquisa"]').click();
  await bairros.locator('[data-name="dbgLista"] .tabulator-row').first().dblclick();
  await bairros.waitFor({ state: 'hidden' });
  // The municipality lookup.
  await form.locator('[data-name="btnBuscaMunicipio"]').click();
  const municipios = page.locator('[data-name="frmPesquisa_Simples"]');
  await municipios.locator('[data-name="edConteudo"]').fill('lavras');
  await municipios.locator('[data-name="btnPesquisa"]').click();
  await municipios.locator('[data-name="dbgLista"]').getByText('LAVRAS', { exact: true }).dblclick();
  await municipios.waitFor({ state: 'hidden' });
  assert.equal(await valor(page, 'dbeMUNICIPIO'), 'LAVRAS');
  await form.locator('[data-name="btnCancelar"]').click();
  await page.waitForFunction(enabled, 'btnIncluir');

  // The picker, searched by company name containing a word, then closed...
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  const picker = page.locator('[data-name="frmPesq_Estabelecimento"]');
  await form.locator('[data-name="btnBuscaAvancada"]').click();
  await picker.locator('[data-name="cbPesquisa"] select').selectOption({ label: 'Razão Social' });
  await picker.locator('[data-name="cbOpcao"] select').selectOption({ label: 'Contendo' });
  await picker.locator('[data-name="edConteudo"]').fill('hotelaria');
  await picker.locator('[data-name="btnPesquisa"]').click();
  await picker.locator('[data-name="dbgLista"]').getByText('HOTEL PRINCESA DO SUL', { exact: true }).waitFor();
  await picker.locator('[data-name="btnCancelar"]').click();
  await picker.waitFor({ state: 'hidden' });
  // ...opens again as designed: first field and option, no text, no rows.
  await form.locator('[data-name="btnBuscaAvancada"]').click();
  await picker.waitFor();
  const escolhido = (nome) => picker.locator(`[data-name="${nome}"] select`)
    .evaluate((s) => s.options[s.selectedIndex]?.text);
  assert.equal(await escolhido('cbPesquisa'), 'Nome Fantasia');
  assert.equal(await escolhido('cbOpcao'), 'Começando');
  assert.equal(await picker.locator('[data-name="edConteudo"]').inputValue(), '');
  assert.equal(await picker.locator('[data-name="dbgLista"] .tabulator-row').count(), 0);
  assert.equal(await picker.locator('[data-name="btnOk"]').isDisabled(), true);
  await picker.locator('[data-name="pnRecNo"]', { hasText: '0/0' }).waitFor();
  await picker.locator('[data-name="btnCancelar"]').click();
  await picker.waitFor({ state: 'hidden' });
  await page.close();
});

test('a refused CNPJ does not keep Cancelar from discarding the edit', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await cadastro(page);
  const cnpj = form.locator('[data-name="dbeCNPJ"]');
  const novo = async () => {
    await form.locator('[data-name="btnIncluir"]').click();
    await page.waitForFunction(enabled, 'dbeCNPJ');
    await reescreve(page, cnpj, '11222333000100');
  };
  const descartado = async () => {
    await page.waitForFunction(enabled, 'btnIncluir');
    assert.equal(await page.locator('.tv-dialog-overlay').count(), 0);
    assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), true);
  };
  // Told on leaving the box by Tab: once answered, one click on Cancelar discards the edit.
  await novo();
  await page.keyboard.press('Tab');
  await umaMensagem(page, 'CNPJ inválido! Verifique.', 'dbeCNPJ');
  await form.locator('[data-name="btnCancelar"]').click();
  await descartado();
  // Left by the click on Cancelar itself: the box is not judged, the edit goes at once.
  await novo();
  await form.locator('[data-name="btnCancelar"]').click();
  await descartado();
  await quieta(page);  // a late message would show by now
  assert.equal(await page.locator('.tv-dialog-overlay').count(), 0);
  await page.close();
});

test('a technician typed in the grid is judged as its cell is left', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await cadastro(page);
  await form.locator('[data-name="edNome"]').fill('hotel');
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"]').getByText('HOTEL PRINCESA DO SUL', { exact: true }).dblclick();
  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, 'dbeTEL');
  await form.locator('.tv-tab', { hasText: 'Técnicos/Responsáveis' }).click();
  const grade = form.locator('[data-name="dbgEstRes"]');
  // The hotel's own technician is drawn as its page shows; count the rows after it.
  await grade.locator('.tabulator-row').first().waitFor();
  const linhas = await grade.locator('.tabulator-row').count();
  // "Incluir" offers the lookup; cancelled, the new row's code is typed at once.
  await form.locator('[data-name="btnIncluirEstRes"]').click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="btncancel"]').click();
  await lookup.waitFor({ state: 'hidden' });
  await grade.locator('input:focus').waitFor();
  await page.keyboard.type('999');
  await page.keyboard.press('Tab');
  // Told as the cell is left, alone; the code cleared.
  await umaMensagem(page, 'Técnico/Responsável não encontrado!', 'dbgEstRes');
  const codigo = grade.locator('.tabulator-row').nth(linhas).locator('.tabulator-cell').first();
  assert.equal((await codigo.textContent()).trim(), '');
  // A known code, left by Enter, stays with its name, and is saved.
  await codigo.click();
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await grade.locator('.tabulator-row').nth(linhas).getByText('ADRIANA VERÔNICA MENDES').waitFor();
  assert.equal((await codigo.textContent()).trim(), '1');
  await form.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  await page.waitForFunction(enabled, 'btnIncluir');
  assert.equal(await page.locator('.tv-dialog-overlay').count(), 0);
  await form.locator('.tv-tab', { hasText: 'Cadastro' }).click();
  await form.locator('.tv-tab', { hasText: 'Técnicos/Responsáveis' }).click();
  await grade.getByText('ADRIANA VERÔNICA MENDES').waitFor();
  await page.close();
});
