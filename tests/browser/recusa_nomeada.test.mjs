// A refused save or deletion told in its own words: a deletion that meets
// another user's save of the record at the same moment (that save held
// between its write and its commit, so the deletion certainly meets it) is
// told as a deletion; a visit whose procedure still names an agent another
// user deleted names that agent and that procedure, and how to mend it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, mensagem, reescreve } from './modulo.mjs';

// Two browsers: two sessions that share nothing.
const rig = testRig({ server: 'TOLV_FBSERVER_TEST_SERVER', browsers: 2 });

// A registry searched by `texto` and the row `nome` made current.
const consulta = async (page, menu, aba, nome, texto, linha) => {
  const form = await abre(page, menu, aba, nome);
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="edNome"]').fill(texto);
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"]').getByText(linha, { exact: true }).click();
  return form;
};

const exclui = async (page, form) => {
  await page.waitForFunction(enabled, 'btnExcluir');
  await form.locator('[data-name="btnExcluir"]').click();
  await page.locator('.tv-dialog').getByRole('button', { name: 'Sim' }).click();
};

const PROVIDENCIAS = [['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.01. Providências'], 'Cad. Providências',
  'frmProvidencias'];

test('a deletion that meets a save of the record at the same moment is told as a deletion', async () => {
  const [salva, apaga] = [await entra(rig.browsers[0], rig.server), await entra(rig.browsers[1], rig.server)];
  const editada = await consulta(salva, ...PROVIDENCIAS, 'multa', 'MULTA');
  await salva.waitForFunction(enabled, 'btnAlterar');
  await editada.locator('[data-name="btnAlterar"]').click();
  await salva.waitForFunction(enabled, 'dbePV_DESCRI');
  await reescreve(salva, editada.locator('[data-name="dbePV_DESCRI"]'), 'MULTA GRAVE');
  const excluida = await consulta(apaga, ...PROVIDENCIAS, 'multa', 'MULTA');

  // The save is held after its write, at its audit row; the deletion then
  // waits for that write, and meets it once the save commits.
  await rig.server.command('trava-log');
  await editada.locator('[data-name="btnSalvar"]').click();
  await rig.server.command('espera INTO LOG');
  await exclui(apaga, excluida);
  await rig.server.command('espera DELETE FROM "ZQ_TBPROV"');
  await rig.server.command('solta');
  assert.equal(await mensagem(salva), 'Registro salvo com sucesso!');
  assert.equal(await mensagem(apaga), 'Este registro foi alterado por outro usuário depois de consultado e não foi '
    + 'excluído. Consulte o registro novamente antes de excluí-lo.');

  // The record stays, as the save left it.
  await excluida.locator('[data-name="btnPesquisa"]').click();
  await excluida.locator('[data-name="dbgLista"]').getByText('MULTA GRAVE', { exact: true }).waitFor();
  for (const page of [salva, apaga]) await page.close();
});

test('a procedure naming an agent deleted meanwhile is named, and mended by adding it again', async () => {
  const [visitante, outro] = [await entra(rig.browsers[0], rig.server), await entra(rig.browsers[1], rig.server)];
  const AGENTES = [['01. Cadastros', '01.02. Agentes'], 'Cad. Agentes', 'frmAgentes'];

  // Agent 87, made for the trial.
  const agentes = await abre(outro, ...AGENTES);
  await agentes.locator('[data-name="btnIncluir"]').click();
  await outro.waitForFunction(enabled, 'dbeNOME');
  const codigo = agentes.locator('[data-name="dbeCD_AGENTE"]');
  await codigo.click();
  await codigo.press('Control+A');
  await codigo.press('Delete');
  await codigo.pressSequentially('87');
  await agentes.locator('[data-name="dbeNOME"]').fill('agente de passagem');
  await agentes.locator('[data-name="btnSalvar"]').click();
  assert.equal(await mensagem(outro), 'Registro salvo com sucesso!');

  // His visit, with procedure 1.
  const visita = await abre(visitante, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await visita.locator('[data-name="btnIncluir"]').click();
  await visitante.waitForFunction(enabled, 'dbeCD_AGENTE');
  await visita.locator('[data-name="dbeCD_AGENTE"]').fill('87');
  await visita.locator('[data-name="dbeCD_ESTABELECIMENTO"]').fill('138');
  await visita.locator('[data-name="dbeCD_ESTABELECIMENTO"]').press('Tab');
  await visitante.waitForFunction(() => document.querySelector('[data-name="dbeAGENTE"]')?.value === 'AGENTE DE PASSAGEM');
  const procedimento = async () => {
    await visita.locator('[data-name="btnIncluirVisProd"]').click();
    const lookup = visitante.locator('[data-name="frmPesquisa_Simples"]');
    await lookup.locator('[data-name="btncancel"]').click();
    await lookup.waitFor({ state: 'hidden' });
    await visita.locator('[data-name="dbgVisProd"] input:focus').waitFor();
    await visitante.keyboard.type('1');
    await visitante.keyboard.press('Enter');
    await visita.locator('[data-name="dbgVisProd"] .tabulator-row').first().locator('.tabulator-cell').nth(1)
      .filter({ hasText: /\S/ }).waitFor();
  };
  await visita.locator('.tv-tab', { hasText: '.: Relatório da Visita :.' }).click();
  await procedimento();

  // The other user deletes agent 87.
  await agentes.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await agentes.locator('[data-name="edNome"]').fill('agente de passagem');
  await agentes.locator('[data-name="btnPesquisa"]').click();
  await agentes.locator('[data-name="dbgLista"]').getByText('AGENTE DE PASSAGEM', { exact: true }).click();
  await exclui(outro, agentes);
  await agentes.locator('[data-name="dbgLista"]').getByText('AGENTE DE PASSAGEM', { exact: true })
    .waitFor({ state: 'detached' });

  // The visit's own agent is named; then, another agent typed, the procedure's.
  await visita.locator('[data-name="btnSalvar"]').click();
  assert.equal(await mensagem(visitante), 'O agente 87 informado neste registro não existe mais (foi excluído por '
    + 'outro usuário). O registro não foi gravado: informe outro agente e tente novamente.');
  await visita.locator('.tv-tab', { hasText: '.: Dados da Visita :.' }).click();
  await reescreve(visitante, visita.locator('[data-name="dbeCD_AGENTE"]'), '02');
  await visita.locator('[data-name="btnSalvar"]').click();
  assert.equal(await mensagem(visitante), 'O agente 87 do procedimento 1 não existe mais (foi excluído por outro '
    + 'usuário). O registro não foi gravado: exclua o procedimento 1 e inclua-o de novo, para que ele receba os dados '
    + 'atuais da visita.');

  // As told: the procedure taken out and added again, the visit is saved.
  await visita.locator('.tv-tab', { hasText: '.: Relatório da Visita :.' }).click();
  await visita.locator('[data-name="dbgVisProd"] .tabulator-row').first().click();
  await visita.locator('[data-name="btnExcluirVisProd"]').click();
  await visita.locator('[data-name="dbgVisProd"] .tabulator-row').first().waitFor({ state: 'detached' });
  await procedimento();
  await visita.locator('[data-name="btnSalvar"]').click();
  assert.equal(await mensagem(visitante), 'Registro salvo com sucesso!');
  for (const page of [visitante, outro]) await page.close();
});
