// A close is a way out like "Cancelar": a tab's ×, a window's × and the
// attachments' "Fechar" leave at the first click, whatever wrong code was
// left typed in a box or a new grid cell. The code is not looked up, so no
// message refuses it; a record with changes asks first whether to drop them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';
import { entra, abre, abreAnexos, quieta, anyEnabled, contaMensagens, mensagensVistas, digita, inserindo, ESTABELECIMENTOS } from './modulo.mjs';

let server, browser;
before(async () => {
  server = await startServer(process.env.TOLV_PORTAL_TEST_SERVER);
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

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
const pelaAba = (aba) => ({ como: `× da aba ${aba}`, fecha: (page) => page.locator('.tv-tab', { hasText: aba }).locator('.tv-tab-close').click(),
  saiu: async (page) => (await page.getByRole('tab', { name: aba }).count()) === 0 });
const pelaJanela = { como: '× da janela', fecha: (page, janela) => janela.locator(':scope > .tv-window-caption .tv-window-close').click(),
  saiu: (page, janela) => janela.isHidden() };
const peloBotao = (nome) => ({ como: nome, fecha: (page, janela) => janela.locator(`[data-name="${nome}"]`).click(),
  saiu: (page, janela) => janela.isHidden() });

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
      const agenda = await abre(page, ['03. Visitas', '03.02. Agendamento'], 'Agendamentos Visitas', 'frmAgenda_Visitas');
      await agenda.locator('[data-name="btnCalendario"]').click();
      await agenda.locator('.ec-day.ec-today .ec-day-head').click();
      const dia = page.locator('[data-name="frmVisitas_Agendadas"]');
      await dia.locator('[data-name="btnIncluir"]').click();
      await page.waitForFunction(anyEnabled, 'dbeCD_AGENTE');
      await digita(page, dia, 'dbeCD_AGENTE', '99');
      return dia;
    },
    saida: pelaJanela,
  },
  { caso: 'anexos, estabelecimento', prepara: anexosCom99999, saida: peloBotao('btnFechar') },
  { caso: 'anexos, estabelecimento', prepara: anexosCom99999, saida: pelaJanela },
];

// Each case on a page of its own; every case that fails is named.
test('one close leaves, whatever wrong code was left in a box or a cell', async () => {
  const falhas = [];
  for (const c of CASOS) {
    const page = await entra(browser, server);
    try {
      await contaMensagens(page);
      const janela = await c.prepara(page);
      await quieta(page);
      assert.deepEqual(await mensagensVistas(page), [], 'a message before the close');
      await c.saida.fecha(page, janela);
      await quieta(page);
      const vistas = await mensagensVistas(page);
      // Changes not saved are asked about: the proper way out.
      if (vistas.length === 1 && vistas[0] === DESCARTA) {
        await page.locator('.tv-dialog').getByRole('button', { name: 'Sim' }).click();
        await quieta(page);
      }
      assert.deepEqual((await mensagensVistas(page)).filter((m) => m !== DESCARTA), [],
                       'messages after the close');
      assert.equal(await c.saida.saiu(page, janela), true, 'still open');
    } catch (e) {
      falhas.push(`${c.caso} (${c.saida.como}): ${e.message.split('\n')[0]}`);
    }
    await page.close();
  }
  assert.deepEqual(falhas, []);
});
