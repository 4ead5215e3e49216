// A record deleted after another user saved it with a row more: the deletion
// is refused saying the record was changed by another user (not that it is
// in use somewhere), and once it is consulted again it is deleted.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, adicionaLivraria } from './modulo.mjs';

// Two browsers: two sessions that share nothing.
const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER', browsers: 2 });

// Only its own activities and technicians refer to it.
const NOME = 'RESTAURANTE DO HOTEL';

// 01.01 searched for the restaurant and its row picked.
const consulta = async (page) => {
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="edNome"]').fill('restaurante do hotel');
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"]').getByText(NOME, { exact: true }).click();
  await page.waitForFunction((nome) => document.querySelector('[data-name="dbeNOME_FANTASIA"]')?.value === nome, NOME);
  return form;
};

const exclui = async (page, form) => {
  await form.locator('[data-name="btnExcluir"]').click();
  await page.getByText(`${NOME} ?`, { exact: false }).waitFor();
  await page.getByRole('button', { name: 'Sim' }).click();
};

test('a deletion after another user added a row says the record was changed, and goes once consulted again', async () => {
  const [pagina1, pagina2] = [await entra(rig.browsers[0], rig.server), await entra(rig.browsers[1], rig.server)];
  const form1 = await consulta(pagina1);

  // The other user adds an activity and saves.
  const form2 = await consulta(pagina2);
  await form2.locator('[data-name="btnAlterar"]').click();
  await pagina2.waitForFunction(enabled, 'dbeTEL');
  await adicionaLivraria(pagina2, form2);
  await form2.locator('[data-name="btnSalvar"]').click();
  await pagina2.getByText('Registro salvo com sucesso!', { exact: true }).waitFor();
  await pagina2.getByRole('button', { name: 'OK', exact: true }).click();

  // The first deletes the record as he read it.
  await exclui(pagina1, form1);
  const caixa = pagina1.locator('.tv-dialog-text');
  await caixa.waitFor();
  assert.deepEqual(await caixa.allInnerTexts(), [
    'Este registro foi alterado por outro usuário depois de consultado e não foi excluído.\n'
    + 'Consulte o registro novamente antes de excluí-lo.']);
  await pagina1.getByRole('button', { name: 'OK', exact: true }).click();
  await pagina1.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });

  // Consulted again, it is deleted with the other user's activity.
  await form1.locator('[data-name="btnPesquisa"]').click();
  await form1.locator('[data-name="dbgLista"]').getByText(NOME, { exact: true }).click();
  await exclui(pagina1, form1);
  await form1.locator('[data-name="dbgLista"]').getByText(NOME, { exact: true }).waitFor({ state: 'detached' });
  assert.equal(await pagina1.locator('.tv-dialog-text').count(), 0);
  await pagina1.close();
  await pagina2.close();
});
