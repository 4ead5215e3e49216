// Attachments of an establishment in a real browser, reached as a user
// reaches them (01.01, the establishment picked, "Anexos"): a picture
// uploaded from the computer, a file of another kind refused, and a
// photograph taken with Chromium's fake camera through the standard camera
// interface; both saved, listed and viewed again. A photograph saved past
// the list's first page is shown current on its page. A picture left waiting is
// asked about before the window or the page goes. A click in the window's
// code box starts another choice, and the attach window's new-type button
// shows its picture.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abreAnexos, pedeAoSair, quieta } from './modulo.mjs';

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER', args: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'] });

async function escolheTipo(anexo, texto) {
  await anexo.locator('[data-name="cbTipo"] select').selectOption({ label: texto });
}

test('uploads a picture, refuses another kind, captures a photograph and lists both', async () => {
  const page = await entra(rig.browser, rig.server);
  const lista = await abreAnexos(page, 'livraria', 'LIVRARIA CULTURA LAVRENSE');
  const grid = lista.locator('[data-name="dbgLista"]');

  // An upload from the computer.
  await lista.locator('[data-name="btnIncluir"]').click();
  const anexo = page.locator('[data-name="frmAnexar_Documento"]');
  await anexo.getByText('.: Anexando documentos').waitFor();
  await escolheTipo(anexo, 'CONTRATO SOCIAL');
  await anexo.locator('[data-name="mmObservacao"]').fill('Contrato enviado');
  const input = anexo.locator('[data-name="btnArquivo"] input[type=file]');
  await input.setInputFiles({ name: 'planilha.txt', mimeType: 'text/plain', buffer: Buffer.from('a;b;c') });
  await page.getByText('O formato do arquivo escolhido não é suportado!').waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await input.setInputFiles({ name: 'contrato.png', mimeType: 'image/png', buffer: PNG });
  await page.waitForFunction(() => document.querySelector('[data-name="imgAnexo"] img')?.getAttribute('src')?.includes('/_file/'));
  await anexo.locator('[data-name="btnSalvar"]').click();
  await anexo.waitFor({ state: 'hidden' });
  await grid.getByText('CONTRATO SOCIAL').waitFor();

  // A photograph from the camera.
  await lista.locator('[data-name="btnIncluir"]').click();
  await anexo.getByText('.: Anexando documentos').waitFor();
  await escolheTipo(anexo, 'LAUDO TÉCNICO');
  await anexo.locator('[data-name="btnWebCam"]').click();
  const cam = page.locator('[data-name="frmWebCam"]');
  await cam.getByText('Capturar imagem usando WebCam').waitFor();
  // The fake camera plays: the video has frames before the picture is taken.
  await page.waitForFunction(() => {
    const v = document.querySelector('[data-name="camWebCam"] video');
    return v && v.readyState >= 2 && v.videoWidth > 0;
  });
  await cam.getByRole('button', { name: 'Tirar foto' }).click();
  await cam.waitFor({ state: 'hidden' });
  await page.waitForFunction(() => document.querySelector('[data-name="imgAnexo"] img')?.getAttribute('src')?.includes('.jpg'));
  // What the page shows is what the server stored: a JPEG.
  const src = await anexo.locator('[data-name="imgAnexo"] img').getAttribute('src');
  const resposta = await page.request.get(new URL(src, rig.server.url).href);
  const corpo = await resposta.body();
  assert.equal(corpo[0], 0xFF);
  assert.equal(corpo[1], 0xD8);
  assert.ok(corpo.length > 1000, `a real picture, ${corpo.length} bytes`);
  await anexo.locator('[data-name="btnSalvar"]').click();
  await anexo.waitFor({ state: 'hidden' });
  await grid.getByText('LAUDO TÉCNICO').waitFor();
  assert.equal(await grid.locator('.tabulator-row').count(), 2);

  // Viewed again: read-only, the picture back from the photo database.
  await grid.getByText('LAUDO TÉCNICO').click();
  await lista.locator('[data-name="btnVisualizar"]').click();
  await anexo.getByText('.: Documento anexo').waitFor();
  await page.waitForFunction(() => document.querySelector('[data-name="imgAnexo"] img')?.getAttribute('src')?.includes('.jpg'));
  assert.equal(await anexo.locator('[data-name="btnSalvar"]').isVisible(), false);
  await anexo.locator('[data-name="btnCancelar"]').click();
  await anexo.waitFor({ state: 'hidden' });
  await page.close();
});

// A PDF whose name has dots in a row is taken (the name the server made for
// it is a plain one) and shown; a page that only mentions "%PDF-" is refused
// with the format message.
test('names with dots are taken and each kind is told by its first bytes', async () => {
  const page = await entra(rig.browser, rig.server);
  const lista = await abreAnexos(page, 'livraria', 'LIVRARIA CULTURA LAVRENSE');
  await lista.locator('[data-name="btnIncluir"]').click();
  const anexo = page.locator('[data-name="frmAnexar_Documento"]');
  await anexo.getByText('.: Anexando documentos').waitFor();
  await escolheTipo(anexo, 'CONTRATO SOCIAL');
  const input = anexo.locator('[data-name="btnArquivo"] input[type=file]');
  const recusado = async () => {
    await page.getByText('O formato do arquivo escolhido não é suportado!').waitFor();
    await page.getByRole('button', { name: 'OK', exact: true }).click();
  };

  const html = `<html><head><title>x</title></head><body>${' '.repeat(300)}%PDF-1.4 citado</body></html>`;
  await input.setInputFiles({ name: 'pagina.pdf', mimeType: 'application/pdf', buffer: Buffer.from(html) });
  await recusado();

  const pdf = '%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n';
  await input.setInputFiles({ name: 'contrato..assinado.pdf', mimeType: 'application/pdf', buffer: Buffer.from(pdf) });
  // Accepted: the window shows it, its frame on the file the server kept.
  const frame = anexo.locator('iframe[data-name="frmPDF"]');
  await frame.and(page.locator('[src*=".pdf"]')).waitFor();
  assert.equal(await frame.isVisible(), true);
  const src = await frame.getAttribute('src');
  const servido = await page.request.get(new URL(src, rig.server.url).href);
  assert.equal((await servido.body()).toString(), pdf);

  await anexo.locator('[data-name="btnSalvar"]').click();
  await anexo.waitFor({ state: 'hidden' });
  // Listed beside the contract the first test saved.
  await lista.locator('[data-name="dbgLista"]').getByText('CONTRATO SOCIAL').nth(1).waitFor();
  await page.close();
});

// The attach window's close button: nothing changed, it just closes; a
// picture waiting is asked about ("Não" keeps it, "Sim" drops it), and
// while it waits the browser asks before the page is left.
test('a picture waiting in the attach window is asked about before it or the page goes', async () => {
  const page = await entra(rig.browser, rig.server);
  const lista = await abreAnexos(page, 'livraria', 'LIVRARIA CULTURA LAVRENSE');
  const linhas = lista.locator('[data-name="dbgLista"] .tabulator-row');
  const anexo = page.locator('[data-name="frmAnexar_Documento"]');
  const fecha = () => anexo.locator('.tv-window-close').click();
  const pergunta = page.locator('.tv-dialog', {
    hasText: 'Há alterações não salvas nesta tela. Deseja fechá-la e descartar as alterações?' });
  await lista.locator('[data-name="dbgLista"]').getByText('CONTRATO SOCIAL').first().waitFor();
  const antes = await linhas.count();

  await lista.locator('[data-name="btnIncluir"]').click();
  await anexo.getByText('.: Anexando documentos').waitFor();
  await fecha();
  await anexo.waitFor({ state: 'hidden' });

  await lista.locator('[data-name="btnIncluir"]').click();
  await anexo.getByText('.: Anexando documentos').waitFor();
  await escolheTipo(anexo, 'LAUDO TÉCNICO');
  await anexo.locator('[data-name="btnArquivo"] input[type=file]')
    .setInputFiles({ name: 'laudo.png', mimeType: 'image/png', buffer: PNG });
  await page.waitForFunction(() => document.querySelector('[data-name="imgAnexo"] img')?.getAttribute('src')?.includes('/_file/'));
  assert.equal(await pedeAoSair(page), true);
  await fecha();
  await pergunta.getByRole('button', { name: 'Não' }).click();
  await pergunta.waitFor({ state: 'detached' });
  assert.equal(await anexo.isVisible(), true);
  assert.match(await anexo.locator('[data-name="imgAnexo"] img').getAttribute('src'), /\/_file\//);
  await fecha();
  await pergunta.getByRole('button', { name: 'Sim' }).click();
  await anexo.waitFor({ state: 'hidden' });
  assert.equal(await linhas.count(), antes);
  // Nothing waits now: the page closes without asking.
  assert.equal(await pedeAoSair(page), false);
});

test('attaches an uploaded picture and a camera photograph to the selected establishment', async () => {
  const page = await entra(rig.browser, rig.server);
  const lista = await abreAnexos(page, 'hotel', 'HOTEL PRINCESA DO SUL');
  assert.equal(await lista.locator('[data-name="edEstabelecimento"]').inputValue(), '4');
  // A click in the code box starts another choice: the code, the name and the list are cleared;
  // the code typed again brings them back.
  const codigo = lista.locator('[data-name="edEstabelecimento"]');
  await codigo.click();
  await lista.getByText('HOTEL PRINCESA DO SUL').waitFor({ state: 'detached' });
  assert.equal(await codigo.inputValue(), '');
  await codigo.fill('4');
  await codigo.press('Enter');
  await lista.getByText('HOTEL PRINCESA DO SUL').waitFor();
  const grid = lista.locator('[data-name="dbgLista"]');
  const anexo = page.locator('[data-name="frmAnexar_Documento"]');

  await lista.locator('[data-name="btnIncluir"]').click();
  await anexo.getByText('.: Anexando documentos').waitFor();
  // The button beside the type list is named and shows its picture whole, inside it.
  const novoTipo = anexo.getByRole('button', { name: 'Novo tipo de documento', exact: true });
  const botao = await novoTipo.boundingBox();
  const icone = await novoTipo.locator('.tv-ico').boundingBox();
  assert.ok(icone && icone.width === 16 && icone.height === 16 && icone.x >= botao.x
            && icone.x + icone.width <= botao.x + botao.width, JSON.stringify({ botao, icone }));
  await anexo.locator('[data-name="cbTipo"] select').selectOption({ label: 'CONTRATO SOCIAL' });
  await anexo.locator('[data-name="btnArquivo"] input[type=file]')
    .setInputFiles({ name: 'contrato.png', mimeType: 'image/png', buffer: PNG });
  await page.waitForFunction(() => document.querySelector('[data-name="imgAnexo"] img')?.getAttribute('src')?.includes('/_file/'));
  await anexo.locator('[data-name="btnSalvar"]').click();
  await anexo.waitFor({ state: 'hidden' });
  await grid.getByText('CONTRATO SOCIAL').waitFor();

  await lista.locator('[data-name="btnIncluir"]').click();
  await anexo.getByText('.: Anexando documentos').waitFor();
  await anexo.locator('[data-name="cbTipo"] select').selectOption({ label: 'LAUDO TÉCNICO' });
  await anexo.locator('[data-name="btnWebCam"]').click();
  const cam = page.locator('[data-name="frmWebCam"]');
  await page.waitForFunction(() => {
    const v = document.querySelector('[data-name="camWebCam"] video');
    return v && v.readyState >= 2 && v.videoWidth > 0;
  });
  await cam.getByRole('button', { name: 'Tirar foto' }).click();
  await cam.waitFor({ state: 'hidden' });
  await page.waitForFunction(() => document.querySelector('[data-name="imgAnexo"] img')?.getAttribute('src')?.includes('.jpg'));
  await anexo.locator('[data-name="btnSalvar"]').click();
  await anexo.waitFor({ state: 'hidden' });
  await grid.getByText('LAUDO TÉCNICO').waitFor();
  assert.equal(await grid.locator('.tabulator-row').count(), 2);
  await lista.locator('[data-name="btnFechar"]').click();
  await lista.waitFor({ state: 'hidden' });
  await page.close();
});

// Nine contracts fill the list's first page; the photograph taken next
// sorts after them, and once saved its page is the one shown, its row the
// current one.
test('a photograph saved past the first page of the list is shown current on its page', async () => {
  const page = await entra(rig.browser, rig.server);
  const lista = await abreAnexos(page, 'drogaria santa', 'DROGARIA SANTA LUZIA - FILIAL CENTRO');
  const grid = lista.locator('[data-name="dbgLista"]');
  const anexo = page.locator('[data-name="frmAnexar_Documento"]');
  for (let i = 1; i <= 9; i++) {
    await lista.locator('[data-name="btnIncluir"]').click();
    await anexo.getByText('.: Anexando documentos').waitFor();
    await escolheTipo(anexo, 'CONTRATO SOCIAL');
    await anexo.locator('[data-name="mmObservacao"]').fill(`Contrato ${i}`);
    await anexo.locator('[data-name="btnArquivo"] input[type=file]')
      .setInputFiles({ name: `contrato${i}.png`, mimeType: 'image/png', buffer: PNG });
    await page.waitForFunction(() => document.querySelector('[data-name="imgAnexo"] img')?.getAttribute('src')?.includes('/_file/'));
    await anexo.locator('[data-name="btnSalvar"]').click();
    await anexo.waitFor({ state: 'hidden' });
    await grid.getByText(`Contrato ${i}`, { exact: true }).waitFor();
  }

  await lista.locator('[data-name="btnIncluir"]').click();
  await anexo.getByText('.: Anexando documentos').waitFor();
  await escolheTipo(anexo, 'LAUDO TÉCNICO');
  await anexo.locator('[data-name="mmObservacao"]').fill('Foto da cozinha');
  await anexo.locator('[data-name="btnWebCam"]').click();
  const cam = page.locator('[data-name="frmWebCam"]');
  await page.waitForFunction(() => {
    const v = document.querySelector('[data-name="camWebCam"] video');
    return v && v.readyState >= 2 && v.videoWidth > 0;
  });
  await cam.getByRole('button', { name: 'Tirar foto' }).click();
  await cam.waitFor({ state: 'hidden' });
  await page.waitForFunction(() => document.querySelector('[data-name="imgAnexo"] img')?.getAttribute('src')?.includes('.jpg'));
  await anexo.locator('[data-name="btnSalvar"]').click();
  await anexo.waitFor({ state: 'hidden' });
  await quieta(page);
  const atual = grid.locator('.tabulator-row.tv-current');
  assert.equal(await atual.count(), 1);
  assert.match(await atual.innerText(), /LAUDO TÉCNICO\s*Foto da cozinha/);
  const [, de, ate] = /Mostrando (\d+)-(\d+) de 10 registros/.exec(await grid.locator('.tabulator-page-counter').innerText());
  assert.ok(+de > 1 && +ate === 10, `rows ${de}-${ate} shown`);
  await page.close();
});
