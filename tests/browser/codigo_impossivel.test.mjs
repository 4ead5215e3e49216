// A code box of a lookup given a code its column cannot hold (longer than
// the column, a number beyond its range): the code is simply not found, told
// in that box's own words, never the engine's or a range of numbers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

// The window, in insertion when it is a registry's.
const producao = async (page) => {
  const form = await abre(page, ['02. Lançamentos', '02.01. Produção Diária'], 'Produção Diária', 'frmProducao');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeCD_AGENTE');
  return form;
};
const visita = async (page) => {
  const form = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeCD_AGENTE');
  return form;
};
const agenda = (page) => abre(page, ['03. Visitas', '03.02. Agendamento'], 'Agendamentos Visitas', 'frmAgenda_Visitas');

const CASOS = [
  { tela: '02.01', abre: producao, caixa: 'dbeCD_AGENTE', codigo: '999', mensagem: 'Agente não encontrado!' },
  { tela: '03.02', abre: agenda, caixa: 'edAgente', codigo: '999', mensagem: 'Agente não encontrado!' },
  { tela: '03.02', abre: agenda, caixa: 'edUnidade', codigo: '99999999999', mensagem: 'Unidade não encontrada!' },
  { tela: '03.01', abre: visita, caixa: 'dbeCD_AGENTE', codigo: '999', mensagem: 'Agente não encontrado!' },
  { tela: '02.01', abre: producao, caixa: 'dbeCD_ESTABELECIMENTO', codigo: '99999999999',
    mensagem: 'Estabelecimento não encontrado!' },
  { tela: '02.01', abre: producao, caixa: 'dbeCD_PROCEDIMENTO', codigo: '99999999999',
    mensagem: 'Procedimento não encontrado!' },
  { tela: '03.01', abre: visita, caixa: 'dbeCD_ESTABELECIMENTO', codigo: '99999999999',
    mensagem: 'Estabelecimento não encontrado!' },
];

test('a code its column cannot hold is not found, in the box\'s own words', async () => {
  const falhas = [];
  for (const c of CASOS) {
    const nome = `${c.tela} ${c.caixa} ${c.codigo}`;
    const page = await entra(rig.browser, rig.server);
    try {
      const form = await c.abre(page);
      const caixa = form.locator(`[data-name="${c.caixa}"]`);
      await caixa.click();
      await caixa.pressSequentially(c.codigo);
      await caixa.press('Tab');
      const texto = page.locator('.tv-dialog-text');
      await texto.waitFor();
      assert.deepEqual(await texto.allTextContents(), [c.mensagem]);
      await page.getByRole('button', { name: 'OK', exact: true }).click();
      await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
      // The code goes, as any code not found does.
      assert.equal(await caixa.inputValue(), '');
    } catch (e) {
      falhas.push(`${nome}: ${e.message.split('\n')[0]}`);
    }
    await page.close();
  }
  assert.deepEqual(falhas, []);
});
