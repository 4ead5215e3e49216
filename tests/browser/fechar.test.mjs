// A close is a way out like "Cancelar": a tab's ×, a window's ×, the
// attachments' "Fechar" and a window's "Sair" leave at the first click,
// whatever wrong code was left typed in a box or a new grid cell. The code is not looked up, so no
// message refuses it; a record with changes asks first whether to drop them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { abre, abreAnexos, quieta, digita, inserindo, reescreve, percorreSaidas, novoAgendamento, ESTABELECIMENTOS } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const DESCARTA = 'Há alterações não salvas nesta tela. Deseja fechá-la e descartar as alterações?';

const VISITAS = [['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas'];

// The attachments of a hotel, another establishment's code typed over its own.
const anexosCom99999 = async (page) => {
  const anexos = await abreAnexos(page, 'hotel', 'HOTEL PRINCESA DO SUL');
  // A click into the box clears it, and the hotel with it.
  await anexos.locator('[data-name="edEstabelecimento"]').click();
  await quieta(page);
  await page.keyboard.type('99999');
  return anexos;
};

// The ways out: the tab's ×, the window's ×, a button.
const pelaAba = (aba) => ({ como: `× da aba ${aba}`,
  controle: (page) => page.locator('.tv-tab', { hasText: aba }).locator('.tv-tab-close'),
  saiu: async (page) => (await page.getByRole('tab', { name: aba }).count()) === 0 });
const pelaJanela = { como: '× da janela', controle: (page, janela) => janela.locator(':scope > .tv-window-caption .tv-window-close'),
  saiu: (page, janela) => janela.isHidden() };
const peloBotao = (nome) => ({ como: nome, controle: (page, janela) => janela.locator(`[data-name="${nome}"]`),
  saiu: (page, janela) => janela.isHidden() });

// 04.01, and the window its button opens.
const dialogoDoRelatorio = async (page, botao, nome) => {
  await page.getByRole('menuitem', { name: '04. Relatórios' }).click();
  await page.getByRole('menuitem', { name: '04.01. Estabelecimentos' }).click();
  const dialogo = page.locator('[data-name="frmRel_Estabelecimentos"]');
  await dialogo.locator(`[data-name="${botao}"]`).click();
  const janela = page.locator(`[data-name="${nome}"]`);
  await janela.locator('[data-name="btnSair"]').waitFor();
  return janela;
};

// Each case leaves a wrong code typed and returns the window it is in.
const CASOS = [
  {
    caso: '01.01, logradouro',
    prepara: async (page) => {
      const form = await inserindo(page, ...ESTABELECIMENTOS, 'dbeNOME_FANTASIA');
      await digita(page, form, 'dbeCD_LOGRADOURO', '99999');
      return form;
    },
    saida: pelaAba('Cad. Estabelecimentos'),
  },
  {
    caso: '03.01, agente',
    prepara: async (page) => {
      const form = await inserindo(page, ...VISITAS, 'dbeCD_AGENTE');
      await digita(page, form, 'dbeCD_AGENTE', '99');
      return form;
    },
    saida: pelaAba('Registro Visita'),
  },
  {
    caso: '03.01, data',
    prepara: async (page) => {
      const form = await inserindo(page, ...VISITAS, 'dbeCD_AGENTE');
      await form.locator('[data-name="dtpDT_VISITA"] input').click();
      await page.keyboard.press('Control+A');
      await page.keyboard.press('Backspace');
      await page.keyboard.type('31022020');
      return form;
    },
    saida: pelaAba('Registro Visita'),
  },
  {
    caso: '03.01, finalidade numa linha nova',
    prepara: async (page) => {
      const form = await inserindo(page, ...VISITAS, 'btnIncluirVisFin');
      await form.locator('[data-name="btnIncluirVisFin"]').click();
      const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
      await lookup.locator('[data-name="btncancel"]').click();
      await lookup.waitFor({ state: 'hidden' });
      await form.locator('[data-name="dbgVisFin"] input:focus').waitFor();
      await page.keyboard.type('999');
      return form;
    },
    saida: pelaAba('Registro Visita'),
  },
  {
    caso: '04.01, estabelecimento do relatório',
    prepara: async (page) => {
      await page.getByRole('menuitem', { name: '04. Relatórios' }).click();
      await page.getByRole('menuitem', { name: '04.01. Estabelecimentos' }).click();
      const dialogo = page.locator('[data-name="frmRel_Estabelecimentos"]');
      await dialogo.locator('[data-name="edEstabelecimento"]').waitFor();
      await digita(page, dialogo, 'edEstabelecimento', '99999');
      return dialogo;
    },
    saida: pelaJanela,
  },
  {
    caso: '03.02, agente do dia',
    prepara: async (page) => {
      const dia = await novoAgendamento(page);
      await digita(page, dia, 'dbeCD_AGENTE', '99');
      return dia;
    },
    saida: pelaJanela,
  },
  { caso: 'anexos, estabelecimento', prepara: anexosCom99999, saida: peloBotao('btnFechar') },
  { caso: 'anexos, estabelecimento', prepara: anexosCom99999, saida: pelaJanela },
  {
    caso: '03.03, data',
    prepara: async (page) => {
      const controle = await abre(page, ['03. Visitas', '03.03. Controle de Visitas Agendadas'],
                                  'Controle Visitas Agendadas', 'frmControle_Visitas');
      await reescreve(page, controle.locator('[data-name="edData1"] input').first(), '31022020');
      return controle;
    },
    saida: peloBotao('btnSair'),
  },
  // The print windows hold nothing typed: their Sair is marked a way out as
  // every other is.
  { caso: '04.01, prévia', prepara: (page) => dialogoDoRelatorio(page, 'btnImprimir', 'frmImpressao'),
    saida: peloBotao('btnSair') },
  { caso: '04.01, layouts', prepara: (page) => dialogoDoRelatorio(page, 'btnLayout', 'frmRelatorios'),
    saida: peloBotao('btnSair') },
  {
    caso: '05.01, impressão',
    login: 'admin',
    prepara: async (page) => {
      const usuarios = await abre(page, ['05. Utilitários', '05.01. Usuários'], 'Cad. Usuários', 'frmUsuarios');
      await usuarios.locator('[data-name="dbgLista"]').getByText('mfernandes', { exact: true }).waitFor();
      await usuarios.locator('[data-name="btnImprimir"]').click();
      const imprimir = page.locator('[data-name="fimpUsuarios"]');
      await imprimir.getByText('Listagem dos Usuários').waitFor();
      return imprimir;
    },
    saida: peloBotao('BitSair'),
  },
];

test('one close leaves, whatever wrong code was left in a box or a cell', async () => {
  assert.deepEqual(await percorreSaidas(rig.browser, rig.server, CASOS, { pergunta: DESCARTA }), []);
});
