// An upload through a lost connection (01.01, an establishment, Anexos,
// Inserir, a type and a note, then the file) takes the path of any click:
// the page keeps the window and the note, says it is trying again and sends
// the file again; the server knows the file sent again by its post's number
// and stores it once. A proxy's 502 or 504 is tried again the same way;
// another failure (a 500) is told in Portuguese and the window stays. Out
// of reach past the bound, the page ends saying the connection was lost and
// that the last action is not known to have been done.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { basename, join } from 'node:path';
import { testRig } from './harness.mjs';
import { entra, abreAnexos } from './modulo.mjs';

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const AVISO = 'Conexão perdida. Tentando reconectar...';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const offline = (on) => rig.browser.context.setOffline(on);
const ehEnvio = (url) => url.pathname === '/_up';
const recebido = () => document.querySelector('[data-name="imgAnexo"] img')?.getAttribute('src')?.includes('/_file/');

// The attach window of a new attachment, its type chosen and `nota` typed.
async function novoAnexo(lista, nota) {
  await lista.locator('[data-name="btnIncluir"]').click();
  const anexo = lista.page().locator('[data-name="frmAnexar_Documento"]');
  await anexo.getByText('.: Anexando documentos').waitFor();
  await anexo.locator('[data-name="cbTipo"] select').selectOption({ label: 'CONTRATO SOCIAL' });
  await anexo.locator('[data-name="mmObservacao"]').fill(nota);
  return anexo;
}

const escolhe = (anexo, nome) => anexo.locator('[data-name="btnArquivo"] input[type=file]')
  .setInputFiles({ name: nome, mimeType: 'image/png', buffer: PNG });

// The page lives, says it is trying again, and keeps the window and the note.
async function esperaComONota(page, anexo, nota) {
  await page.getByRole('status').filter({ hasText: AVISO }).waitFor();
  assert.equal(await anexo.locator('[data-name="mmObservacao"]').inputValue(), nota);
  assert.equal(await page.locator('.tv-ended').count(), 0);
}

// Files stored for the page's session that no form took: an upload stored
// twice leaves one.
async function soltos(page) {
  const sessao = await page.evaluate(() => document.body.dataset.session);
  const pasta = rig.server.log().match(/^PASTA (.+)$/m)[1];
  return readdirSync(pasta, { recursive: true })
    .filter((f) => f.split('/').includes(sessao) && basename(f).startsWith('upload-'));
}

// Saved, the attachment is listed once with its note.
async function salvaEConfere(page, lista, anexo, nota) {
  await page.waitForFunction(recebido);
  await page.getByRole('status').filter({ hasText: AVISO }).waitFor({ state: 'detached' });
  assert.deepEqual(await soltos(page), [], nota);
  await anexo.locator('[data-name="btnSalvar"]').click();
  await anexo.waitFor({ state: 'hidden' });
  const grid = lista.locator('[data-name="dbgLista"]');
  await grid.getByText(nota).waitFor();
  assert.equal(await grid.getByText(nota).count(), 1, nota);
}

// The file reaches the server, which stores it; its answer is lost with the connection.
async function perdeARespostaDoEnvio(page) {
  let cortada = false;
  await page.route(ehEnvio, async (route) => {
    if (cortada) return route.continue();
    cortada = true;
    await route.fetch();
    await offline(true);
    await route.abort('internetdisconnected');
  });
}

test('a file chosen offline, or whose answer is lost, is kept with the note and stored once', async () => {
  const page = await entra(rig.browser, rig.server);
  const lista = await abreAnexos(page, 'hotel', 'HOTEL PRINCESA DO SUL');
  const casos = [
    { nota: 'Contrato enviado sem rede', corta: () => offline(true) },
    { nota: 'Contrato de resposta perdida', corta: perdeARespostaDoEnvio },
  ];
  try {
    for (const c of casos) {
      const anexo = await novoAnexo(lista, c.nota);
      await c.corta(page);
      await escolhe(anexo, 'contrato.png');
      await esperaComONota(page, anexo, c.nota);
      await offline(false);
      await salvaEConfere(page, lista, anexo, c.nota);
      await page.unroute(ehEnvio);
    }
  } finally {
    await offline(false);
  }
  await page.close();
});

test("a proxy's 502 or 504 to a file is tried again, and its 500 is told with the window kept", async () => {
  const page = await entra(rig.browser, rig.server);
  const lista = await abreAnexos(page, 'hotel', 'HOTEL PRINCESA DO SUL');
  for (const status of [500, 502, 504]) {
    const nota = `Contrato após ${status}`;
    const anexo = await novoAnexo(lista, nota);
    // The proxy's page answers until the test lets the file through.
    let solta = false;
    await page.route(ehEnvio, (route) => (solta ? route.continue() : route.fulfill({
      status, contentType: 'text/html', body: `<html><body><h1>${status} Gateway</h1></body></html>` })));
    await escolhe(anexo, 'contrato.png');
    if (status === 500) {
      await page.locator('.tv-dialog-text', { hasText: 'O arquivo enviado não pôde ser recebido. Envie-o novamente.' }).waitFor();
      await page.getByRole('button', { name: 'OK', exact: true }).click();
      assert.equal(await anexo.locator('[data-name="mmObservacao"]').inputValue(), nota);
      assert.equal(await page.locator('.tv-ended').count(), 0);
      solta = true;
      await escolhe(anexo, 'contrato.png');
    } else {
      await esperaComONota(page, anexo, nota);
      solta = true;
    }
    await salvaEConfere(page, lista, anexo, nota);
    await page.unroute(ehEnvio);
  }
  await page.close();
});

test('a file out of reach past the bound ends the page saying the connection was lost', async () => {
  const page = await entra(rig.browser, rig.server);
  const lista = await abreAnexos(page, 'hotel', 'HOTEL PRINCESA DO SUL');
  const anexo = await novoAnexo(lista, 'Contrato sem volta');
  await page.route(ehEnvio, (route) => route.fulfill({ status: 504, contentType: 'text/html', body: '<h1>504</h1>' }));
  await escolhe(anexo, 'contrato.png');
  await esperaComONota(page, anexo, 'Contrato sem volta');
  const fim = page.locator('.tv-ended-message');
  await fim.waitFor();
  const texto = await fim.textContent();
  assert.match(texto, /^A conexão com o servidor foi perdida\. Não se sabe se a última ação foi concluída no servidor/);
  assert.doesNotMatch(texto, /Servidor inativo/);
  await page.close();
});
