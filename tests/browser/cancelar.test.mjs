// "Cancelar" abandons the edit at the first click, whatever is still typed
// in the box or grid cell it left: a wrong code there is not looked up, so
// no message comes, and the form leaves the edit (a dialog closes).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { abre, enabled, digita, inserindo, percorreSaidas, ESTABELECIMENTOS } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });


// "Incluir" of a detail grid offers its lookup; cancelled, the user types
// the code in the new row's cell.
const digitaNaNovaLinha = async (page, form, grade, lookup, codigo) => {
  await form.locator(`[data-name="btnIncluir${grade}"]`).click();
  const janela = page.locator(`[data-name="${lookup.janela}"]`);
  await janela.locator(`[data-name="${lookup.cancelar}"]`).click();
  await janela.waitFor({ state: 'hidden' });
  await form.locator(`[data-name="dbg${grade}"] input:focus`).waitFor();
  await page.keyboard.type(codigo);
};

// Out of the edit: Inserir live again, Salvar greyed out. A dialog closes.
const cancela = (nome = 'btnCancelar') => ({ como: nome, controle: (page, janela) => janela.locator(`[data-name="${nome}"]`),
  saiu: async (page, janela) => (await janela.locator('[data-name="btnIncluir"]').isEnabled()) &&
    (await janela.locator('[data-name="btnSalvar"]').isDisabled()) });
const fechaDialogo = (nome) => ({ como: nome, controle: (page, janela) => janela.locator(`[data-name="${nome}"]`),
  saiu: (page, janela) => janela.isHidden() });

// Each case leaves a wrong code typed and returns the window Cancelar is in.
const CASOS = [
  {
    caso: 'subgrupo do CNAE',
    prepara: async (page) => {
      const form = await inserindo(page, ['01. Cadastros', '01.05. Tabelas Auxiliares',
        '01.05.04. Atividades Econômicas (CNAE)'], 'Cad. CNAE', 'frmCNAE', 'dbeCN_CODIGO');
      await digita(page, form, 'dbeCN_CODIGO', '7654329');
      await digita(page, form, 'dbeSG_CODIGO', '999');
      return form;
    },
    saida: cancela(),
  },
  {
    caso: 'logradouro do estabelecimento',
    prepara: async (page) => {
      const form = await inserindo(page, ...ESTABELECIMENTOS, 'dbeNOME_FANTASIA');
      await digita(page, form, 'dbeCD_LOGRADOURO', '99999');
      return form;
    },
    saida: cancela(),
  },
  {
    caso: 'agente da produção diária',
    prepara: async (page) => {
      const form = await inserindo(page, ['02. Lançamentos', '02.01. Produção Diária'], 'Produção Diária',
                                   'frmProducao', 'dbeCD_AGENTE');
      await digita(page, form, 'dbeCD_AGENTE', '99');
      return form;
    },
    saida: cancela(),
  },
  {
    caso: 'estabelecimento da visita',
    prepara: async (page) => {
      const form = await inserindo(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita',
                                   'frmVisitas', 'dbeCD_ESTABELECIMENTO');
      await digita(page, form, 'dbeCD_ESTABELECIMENTO', '99999');
      return form;
    },
    saida: cancela(),
  },
  {
    caso: 'técnico numa linha nova',
    prepara: async (page) => {
      const form = await abre(page, ...ESTABELECIMENTOS);
      await form.locator('[data-name="edNome"]').fill('hotel');
      await form.locator('[data-name="btnPesquisa"]').click();
      await form.locator('[data-name="dbgLista"]').getByText('HOTEL PRINCESA DO SUL', { exact: true }).dblclick();
      await form.locator('[data-name="btnAlterar"]').click();
      await page.waitForFunction(enabled, 'dbeTEL');
      await form.locator('.tv-tab', { hasText: 'Técnicos/Responsáveis' }).click();
      await form.locator('[data-name="dbgEstRes"] .tabulator-row').first().waitFor();
      await digitaNaNovaLinha(page, form, 'EstRes', { janela: 'frmPesquisa_Simples', cancelar: 'btncancel' }, '999');
      return form;
    },
    saida: cancela(),
  },
  {
    caso: 'atividade numa linha nova',
    prepara: async (page) => {
      const form = await inserindo(page, ...ESTABELECIMENTOS, 'dbeNOME_FANTASIA');
      await form.locator('.tv-tab', { hasText: 'Atividades Econômicas' }).click();
      await digitaNaNovaLinha(page, form, 'EstCna', { janela: 'frmPesq_CNAE', cancelar: 'btnCancelar' }, '9999999');
      return form;
    },
    saida: cancela(),
  },
  {
    caso: 'estabelecimento do relatório',
    prepara: async (page) => {
      await page.getByRole('menuitem', { name: '04. Relatórios' }).click();
      await page.getByRole('menuitem', { name: '04.01. Estabelecimentos' }).click();
      const dialogo = page.locator('[data-name="frmRel_Estabelecimentos"]');
      await dialogo.locator('[data-name="edEstabelecimento"]').waitFor();
      await digita(page, dialogo, 'edEstabelecimento', '99999');
      return dialogo;
    },
    saida: fechaDialogo('btnSair'),
  },
  {
    caso: 'agente da agenda',
    prepara: async (page) => {
      const agenda = await abre(page, ['03. Visitas', '03.02. Agendamento'], 'Agendamentos Visitas', 'frmAgenda_Visitas');
      await digita(page, agenda, 'edAgente', '99');
      return agenda;
    },
    saida: fechaDialogo('btnSair'),
  },
];

test('one click on Cancelar abandons the edit, whatever wrong code was left in a box or a cell', async () => {
  assert.deepEqual(await percorreSaidas(rig.browser, rig.server, CASOS), []);
});
