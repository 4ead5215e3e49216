// A window that closes once its save is done stays open when the save is
// refused, with what the user typed, so that a second Salvar stores it:
// the attach window of the loser of two saves of one attachment at the
// same moment (the first save held between its write and its commit, so
// the second certainly meets it), and a registry opened by a lookup's
// "Novo" whose code is taken.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, abreAnexos, enabled, anyEnabled, quieta, mensagem } from './modulo.mjs';

// Two browsers: two sessions that share nothing.
const rig = testRig({ server: 'TOLV_FBSERVER_TEST_SERVER', browsers: 2 });

const ALTERADO = 'Atenção!!! Este registro foi alterado ou excluído por outro usuário. A operação será cancelada. '
  + 'Consulte o registro novamente e refaça a alteração.';

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

// 01.01 → the hotel → Anexos.
const anexosDoHotel = (page) => abreAnexos(page, 'hotel princesa', 'HOTEL PRINCESA DO SUL');
const janelaDeAnexo = async (page) => {
  const anexo = page.locator('[data-name="frmAnexar_Documento"]');
  await anexo.getByText('.: Anexando documentos').waitFor();
  await quieta(page);
  return anexo;
};

// Its first attachment → Alterar: the attach window.
const alteraAnexo = async (page, lista) => {
  await lista.locator('[data-name="dbgLista"] .tabulator-row').first().click();
  await lista.locator('[data-name="btnAlterar"]').click();
  return { lista, anexo: await janelaDeAnexo(page) };
};

test('the loser of two saves of one attachment at the same moment keeps his window and his note', async () => {
  const paginas = [await entra(rig.browsers[0], rig.server), await entra(rig.browsers[1], rig.server)];
  // The hotel's first attachment, a picture.
  const lista = await anexosDoHotel(paginas[0]);
  await lista.locator('[data-name="btnIncluir"]').click();
  const novo = await janelaDeAnexo(paginas[0]);
  await novo.locator('[data-name="cbTipo"] select').selectOption({ label: 'LAUDO TÉCNICO' });
  await novo.locator('[data-name="btnArquivo"] input[type=file]')
    .setInputFiles({ name: 'fachada.png', mimeType: 'image/png', buffer: PNG });
  await paginas[0].waitForFunction(() => document.querySelector('[data-name="imgAnexo"] img')?.getAttribute('src')?.includes('/_file/'));
  await novo.locator('[data-name="btnSalvar"]').click();
  await novo.waitFor({ state: 'hidden' });
  await lista.locator('[data-name="dbgLista"]').getByText('LAUDO TÉCNICO').waitFor();

  const [a, b] = [await alteraAnexo(paginas[0], lista), await alteraAnexo(paginas[1], await anexosDoHotel(paginas[1]))];
  await a.anexo.locator('[data-name="mmObservacao"]').fill('Nota de quem salvou primeiro');
  await b.anexo.locator('[data-name="mmObservacao"]').fill('Nota de quem salvou depois');

  // The first save is held after its write, at its audit row; the second
  // then waits for that write, and meets it once the first commits.
  await rig.server.command('trava-log');
  await a.anexo.locator('[data-name="btnSalvar"]').click();
  await rig.server.command('espera INTO LOG');
  await b.anexo.locator('[data-name="btnSalvar"]').click();
  await rig.server.command('espera UPDATE "DOCUMENTO_ANEXO"');
  await rig.server.command('solta');
  await a.anexo.waitFor({ state: 'hidden' });

  assert.equal(await mensagem(paginas[1]), ALTERADO);
  assert.equal(await b.anexo.isVisible(), true, 'the window is still open');
  assert.equal(await b.anexo.locator('[data-name="mmObservacao"]').inputValue(), 'Nota de quem salvou depois');
  await b.anexo.locator('[data-name="btnSalvar"]').click();
  await b.anexo.waitFor({ state: 'hidden' });
  await b.lista.locator('[data-name="dbgLista"]').getByText('Nota de quem salvou depois').waitFor();
  for (const page of paginas) await page.close();
});

test('a registry opened by a lookup\'s "Novo" stays open when its code is taken, and closes once saved', async () => {
  const page = await entra(rig.browsers[0], rig.server);
  const visita = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await visita.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeCD_AGENTE');
  await visita.locator('.tv-tab', { hasText: '.: Providências Tomadas :.' }).click();
  await visita.locator('[data-name="btnIncluirVisProv"]').click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="btnnovo"]').click();
  const cadastro = page.locator('[data-name="frmProvidencias"]');
  await page.waitForFunction(anyEnabled, 'dbePV_DESCRI');

  // Code 3 is taken.
  const codigo = cadastro.locator('[data-name="dbePV_CODIGO"]');
  await codigo.click();
  await codigo.press('Control+A');
  await codigo.press('Delete');
  await codigo.pressSequentially('3');
  await cadastro.locator('[data-name="dbePV_DESCRI"]').fill('notificação de reforma');
  await cadastro.locator('[data-name="btnSalvar"]').click();
  assert.equal(await mensagem(page), 'Código 3 já está cadastrado. A operação foi cancelada.');
  assert.equal(await cadastro.isVisible(), true, 'the registry is still open');
  assert.equal((await cadastro.locator('[data-name="dbePV_DESCRI"]').inputValue()).toUpperCase(), 'NOTIFICAÇÃO DE REFORMA');

  // Left at 0, the code is drawn: saved, the registry closes.
  await codigo.click();
  await codigo.press('Control+A');
  await codigo.press('Delete');
  await codigo.pressSequentially('0');
  await cadastro.locator('[data-name="btnSalvar"]').click();
  assert.equal(await mensagem(page), 'Registro salvo com sucesso!');
  await cadastro.waitFor({ state: 'hidden' });
  await lookup.locator('[data-name="edConteudo"]').fill('notificação');
  await lookup.locator('[data-name="btnPesquisa"]').click();
  await lookup.locator('[data-name="dbgLista"]').getByText('NOTIFICAÇÃO DE REFORMA', { exact: true }).waitFor();
  await page.close();
});
