// The connection to the server lost under a save (01.05.01, Inserir,
// Salvar): the page keeps the form and sends the save again, telling the
// user meanwhile; the server answers a post it already ran with the answer
// it gave, so the row is stored once and the user is told it was saved.
// Out of reach past the page's bound, the page ends saying the connection
// was lost and that the save is not known to have gone through, or that it
// was not done when the server refused every try before beginning it. A
// retry that finds the program started again (its sessions gone) is the
// connection lost too: the save may have gone through, and the user is told
// to check it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const offline = (on) => rig.browser.context.setOffline(on);

const providencias = (page) => abre(page, ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.01. Providências'],
                                    'Cad. Providências', 'frmProvidencias');

// Inserir with the description typed, Salvar not yet pressed.
async function novaProvidencia(page, form, descricao) {
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbePV_DESCRI');
  await form.locator('[data-name="dbePV_DESCRI"]').fill(descricao);
}

// The click on Salvar reaches the server, whose answer is lost with the
// connection: the browser goes offline as the answer comes.
async function perdeARespostaDoSalvar(page) {
  let cortada = false;
  await page.route('**/_ev', async (route) => {
    if (cortada || route.request().postDataJSON().event !== 'click') return route.continue();
    cortada = true;
    await route.fetch();
    await offline(true);
    await route.abort('internetdisconnected');
  });
}

// The measures listed under `descricao` by the registry's search.
async function quantasListadas(page, form, descricao) {
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="edNome"]').fill(descricao);
  await form.locator('[data-name="btnPesquisa"]').click();
  const linhas = form.locator('[data-name="dbgLista"] .tabulator-row', { hasText: descricao.toUpperCase() });
  await linhas.first().waitFor();
  await quieta(page);
  return linhas.count();
}

const AVISO = 'Conexão perdida. Tentando reconectar...';

test('a save whose answer is lost, or sent offline, goes through once when the connection comes back', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await providencias(page);
  const casos = [
    { caso: 'answer lost after the save', descricao: 'reenvio resposta perdida', corta: perdeARespostaDoSalvar },
    { caso: 'offline before the click', descricao: 'reenvio sem rede', corta: () => offline(true) },
  ];
  try {
    for (const c of casos) {
      await novaProvidencia(page, form, c.descricao);
      await c.corta(page);
      await form.locator('[data-name="btnSalvar"]').click();
      // The page lives, says it is trying again and keeps what was typed.
      await page.getByRole('status').filter({ hasText: AVISO }).waitFor();
      assert.equal((await form.locator('[data-name="dbePV_DESCRI"]').inputValue()).toUpperCase(),
                   c.descricao.toUpperCase(), c.caso);
      assert.equal(await page.locator('.tv-ended').count(), 0, c.caso);
      await offline(false);
      await page.locator('.tv-dialog-text', { hasText: 'Registro salvo com sucesso!' }).waitFor();
      await page.getByRole('button', { name: 'OK' }).click();
      await page.getByRole('status').filter({ hasText: AVISO }).waitFor({ state: 'detached' });
      await page.unroute('**/_ev');
      await page.waitForFunction(enabled, 'btnIncluir');
      assert.equal(await quantasListadas(page, form, c.descricao), 1, c.caso);
    }
  } finally {
    await offline(false);
  }
  await page.close();
});

test('out of reach past the bound, the page ends saying the connection was lost and the save is not known', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await providencias(page);
  const descricao = 'reenvio sem volta';
  await novaProvidencia(page, form, descricao);
  await perdeARespostaDoSalvar(page);
  try {
    await form.locator('[data-name="btnSalvar"]').click();
    await page.getByRole('status').filter({ hasText: AVISO }).waitFor();
    const fim = page.locator('.tv-ended-message');
    await fim.waitFor();
    const texto = await fim.textContent();
    assert.match(texto, /^A conexão com o servidor foi perdida\. /);
    assert.match(texto, /Não se sabe se a última ação foi concluída no servidor/);
    assert.doesNotMatch(texto, /Servidor inativo/);
  } finally {
    await offline(false);
  }
  await page.close();
  // The save had gone through, once.
  const outra = await entra(rig.browser, rig.server);
  assert.equal(await quantasListadas(outra, await providencias(outra), descricao), 1);
  await outra.close();
});

test('a save refused by a stopping server at every try ends the page saying it was not done', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await providencias(page);
  await novaProvidencia(page, form, 'reenvio recusado');
  // The server's own refusal of what it has not begun, as during a stop.
  await page.route('**/_ev', (route) => (route.request().postDataJSON().event === 'click'
    ? route.fulfill({ status: 503, contentType: 'text/plain; charset=utf-8', body: 'Servidor inativo tente mais tarde.' })
    : route.continue()));
  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByRole('status').filter({ hasText: AVISO }).waitFor();
  const fim = page.locator('.tv-ended-message');
  await fim.waitFor();
  assert.match(await fim.textContent(), /^A conexão com o servidor foi perdida\. A última ação não foi feita no servidor/);
  await page.close();
});

// Last in this file: the server starts again, and every session ends.
test('a save whose answer is lost as the program starts again ends saying to check it', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await providencias(page);
  const descricao = 'reenvio reiniciado';
  await novaProvidencia(page, form, descricao);
  // The save is stored, then the program stops and starts before its answer goes.
  let cortada = false;
  await page.route('**/_ev', async (route) => {
    if (cortada || route.request().postDataJSON().event !== 'click') return route.continue();
    cortada = true;
    await route.fetch();
    await rig.server.command('reinicia');
    await route.abort('connectionreset');
  });
  await form.locator('[data-name="btnSalvar"]').click();
  const fim = page.locator('.tv-ended-message');
  await fim.waitFor();
  const texto = await fim.textContent();
  assert.match(texto, /^A conexão com o servidor foi perdida\. Não se sabe se a última ação foi concluída no servidor: ao entrar de novo, confira se ela foi gravada\.$/);
  assert.doesNotMatch(texto, /Sessão inválida/);
  await page.close();
  const outra = await entra(rig.browser, rig.server);
  assert.equal(await quantasListadas(outra, await providencias(outra), descricao), 1);
  await outra.close();
});
