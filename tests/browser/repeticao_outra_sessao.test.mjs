// Two users change the same record at once, each adding the same detail
// row: the first saves; the second's Salvar names the row in Portuguese
// before anything reaches the database, and his edit stays open, so he takes
// the row out and saves the rest.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled } from './modulo.mjs';

// Two browsers: two sessions that share nothing.
const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER', browsers: 2 });

const ok = async (page, texto) => {
  await page.getByText(texto, { exact: true }).waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
};

// 01.01: the hotel, changed.
const alteraHotel = async (page) => {
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="edNome"]').fill('hotel princesa');
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"]').getByText('HOTEL PRINCESA DO SUL', { exact: true }).dblclick();
  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, 'dbeTEL');
  return form;
};

// 03.01: visit 1, changed.
const alteraVisita = async (page) => {
  const form = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="edNumero"]').fill('1');
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="lblRegistro"]', { hasText: '1/1' }).waitFor();
  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, 'dbmRELATO');
  return form;
};

// "Incluir", the CNAE picker searched and a row double-clicked.
const cnae = (busca, descricao) => async (page, form) => {
  await form.locator('[data-name="btnIncluirEstCna"]').click();
  const picker = page.locator('[data-name="frmPesq_CNAE"]');
  await picker.locator('[data-name="edPesquisa"]').fill(busca);
  await picker.locator('[data-name="btnPesquisa"]').click();
  await picker.locator('[data-name="dbgLista"]').getByText(descricao, { exact: true }).dblclick();
  await picker.waitFor({ state: 'hidden' });
};

// "Incluir", the lookup left, the code typed into the new row.
const digitado = (grade, codigo) => async (page, form) => {
  await form.locator(`[data-name="btnIncluir${grade}"]`).click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="btncancel"]').click();
  await lookup.waitFor({ state: 'hidden' });
  await form.locator(`[data-name="dbg${grade}"] input:focus`).waitFor();
  await page.keyboard.type(codigo);
  await page.keyboard.press('Enter');
};

// The screens, each with the grids whose rows both users add, in the order
// the save judges them.
const TELAS = [
  { abre: alteraHotel, grades: [
    { grade: 'EstCna', aba: 'Atividades Econômicas',
      repetida: cnae('comércio varejista de liv', 'COMÉRCIO VAREJISTA DE LIVROS'),
      nome: 'COMÉRCIO VAREJISTA DE LIVROS',
      outra: cnae('comércio varejista de art', 'COMÉRCIO VAREJISTA DE ARTIGOS DO VESTUÁRIO E ACESSÓRIOS'),
      outroNome: 'COMÉRCIO VAREJISTA DE ARTIGOS DO VESTUÁRIO E ACESSÓRIOS',
      mensagem: 'CNAE 4761-0/01 já foi incluído por outro usuário.' },
    { grade: 'EstRes', aba: 'Técnicos/Responsáveis',
      repetida: digitado('EstRes', '5'), nome: 'SANDRA NUNES SANTOS',
      outra: digitado('EstRes', '1'), outroNome: 'ADRIANA VERÔNICA MENDES',
      mensagem: 'Técnico 5 já foi incluído por outro usuário.' },
  ] },
  { abre: alteraVisita, grades: [
    { grade: 'VisFin', aba: '.: Dados da Visita :.',
      repetida: digitado('VisFin', '1'), nome: 'INSPEÇÃO SANITÁRIA',
      outra: digitado('VisFin', '3'), outroNome: 'RENOVAÇÃO DE ALVARÁ',
      mensagem: 'Finalidade 1 já foi incluída por outro usuário.' },
  ] },
];

const linhas = (form, grade, nome) => form.locator(`[data-name="dbg${grade}"] .tabulator-row`, { hasText: nome });

test('a row another session saved meanwhile is named at Salvar, and the rest is saved without it', async () => {
  const [pagina1, pagina2] = [await entra(rig.browsers[0], rig.server), await entra(rig.browsers[1], rig.server)];
  for (const tela of TELAS) {
    // Both open the record and add the same rows; the second one more in each grid.
    const [form1, form2] = [await tela.abre(pagina1), await tela.abre(pagina2)];
    for (const c of tela.grades) {
      for (const [page, form] of [[pagina1, form1], [pagina2, form2]]) {
        await form.locator('.tv-tab', { hasText: c.aba }).click();
        await c.repetida(page, form);
        await linhas(form, c.grade, c.nome).waitFor();
      }
      await c.outra(pagina2, form2);
      await linhas(form2, c.grade, c.outroNome).waitFor();
    }
    await form1.locator('[data-name="btnSalvar"]').click();
    await ok(pagina1, 'Registro salvo com sucesso!');

    // Each repeat: one message, in Portuguese, naming the row; the edit stays
    // open, the row is its grid's current one, and "Excluir" takes it out.
    for (const c of tela.grades) {
      await form2.locator('[data-name="btnSalvar"]').click();
      await pagina2.getByText(c.mensagem, { exact: true }).waitFor();
      assert.deepEqual(await pagina2.locator('.tv-dialog-text').allTextContents(), [c.mensagem], c.grade);
      await ok(pagina2, c.mensagem);
      assert.equal(await form2.locator('[data-name="btnSalvar"]').isDisabled(), false, c.grade);
      await form2.locator('.tv-tab', { hasText: c.aba }).click();
      await form2.locator(`[data-name="btnExcluir${c.grade}"]`).click();
      await linhas(form2, c.grade, c.nome).waitFor({ state: 'detached' });
    }
    // The rest is saved. Read back: the first user's rows once, the second's other rows.
    await form2.locator('[data-name="btnSalvar"]').click();
    await ok(pagina2, 'Registro salvo com sucesso!');
    await pagina2.waitForFunction((f) => !f.querySelector('[data-name="btnAlterar"]').disabled,
                                  await form2.elementHandle());
    await form2.locator('.tv-tab', { hasText: 'Cadastro' }).click();
    for (const c of tela.grades) {
      await form2.locator('.tv-tab', { hasText: c.aba }).click();
      await linhas(form2, c.grade, c.outroNome).waitFor();
      assert.equal(await linhas(form2, c.grade, c.nome).count(), 1, c.grade);
    }
  }
  await pagina1.close();
  await pagina2.close();
});
