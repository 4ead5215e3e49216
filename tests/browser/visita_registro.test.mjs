// The visit record acts on the visit it shows: a visit saved while the list
// holds a search by another code is the one printed and given photos; its
// receipt (read through pdftotext) prints every field in its place; a photo
// waiting on the photo page survives an establishment's attachments opened
// meanwhile in another tab; the control prints the entry's visit form with
// each item whole, and a visit launched from it says it was saved before it
// closes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { testRig } from './harness.mjs';
import { entra, abre, abreAnexos, enabled, pedeAoSair, agendaDoAgente06 } from './modulo.mjs';

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

// Some control of that name (a modal copy of a form repeats its names) is enabled.
const anyEnabled = (name) => [...document.querySelectorAll(`[data-name="${name}"]`)].some((e) => !e.disabled);

const ok = async (page, texto) => {
  await page.getByText(texto, { exact: true }).waitFor();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
};

// The text of the PDF the preview shows, line by line as laid out.
const textoDaPrevia = async (page) => {
  const frame = page.locator('[data-name="fmeRelatorio"]');
  await frame.waitFor();
  const src = await frame.getAttribute('src');
  const pdf = await page.request.get(rig.server.url + src.replace(/#.*$/, ''));
  assert.equal(pdf.status(), 200);
  const pasta = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'comprovante-'));
  try {
    const arquivo = join(pasta, 'comprovante.pdf');
    writeFileSync(arquivo, await pdf.body());
    return execFileSync('pdftotext', ['-layout', arquivo, '-'], { encoding: 'utf8' }).split('\n');
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
};

test('a visit saved over another search is the one shown, printed and given photos', async () => {
  const page = await entra(rig.browser, rig.server);
  const registro = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  const lista = registro.locator('[data-name="dbgLista"]');
  await registro.locator('[data-name="edNumero"]').fill('31');
  await registro.locator('[data-name="edNumero"]').press('Enter');
  await lista.getByText('CONSULTÓRIO MÉDICO LAVRENSE').waitFor();

  await registro.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(anyEnabled, 'dbeCD_AGENTE');
  await registro.locator('[data-name="dbeCD_AGENTE"]').fill('02');
  await registro.locator('[data-name="dbeCD_ESTABELECIMENTO"]').fill('138');
  await registro.getByRole('tab', { name: '.: Relatório da Visita :.' }).click();
  await registro.locator('[data-name="dbmRELATO"]').fill('Primeira linha do relato.\nSegunda linha do relato.');
  await registro.getByRole('tab', { name: '.: Considerações Finais :.' }).click();
  await registro.locator('[data-name="dbePRAZO_ADEQUACAO"]').fill('15');
  await registro.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  await page.waitForFunction(enabled, 'btnIncluir');

  // The list holds the saved visit, as the page does.
  await registro.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await lista.getByText('DISTRIBUIDORA DE BEBIDAS POPULAR').waitFor();
  assert.equal(await lista.getByText('CONSULTÓRIO MÉDICO LAVRENSE').count(), 0);
  const codigo = await registro.locator('[data-name="edNumero"]').inputValue();
  assert.match(codigo, /^[1-9]\d*$/);
  assert.notEqual(codigo, '31');

  // Its receipt, field by field.
  await registro.locator('[data-name="btnImprimir"]').click();
  const linhas = await textoDaPrevia(page);
  const linha = (re) => linhas.find((l) => re.test(l));
  assert.match(linha(/Nome\/Nome Fantasia:/) ?? '', /Nome\/Nome Fantasia:\s+DISTRIBUIDORA DE BEBIDAS POPULAR\s*$/);
  assert.equal(linha(/CONSULTÓRIO MÉDICO LAVRENSE/), undefined);
  assert.match(linha(/Situação constatada:/) ?? '', /Situação constatada:\s+Primeira linha do relato\.\s*$/);
  assert.match(linha(/Segunda linha do relato/) ?? '', /^\s*Segunda linha do relato\.\s*$/);
  assert.match(linha(/Visita Compartilhada:/) ?? '', /^\s*Visita Compartilhada:\s+Não\s*$/);
  assert.match(linha(/Número de dias para adequação/) ?? '',
               /Número de dias para adequação do estabelecimento:\s+15\s*$/);
  const previa = page.locator('[data-name="frmImpressao"]');
  await previa.locator('[data-name="btnSair"]').click();
  await previa.waitFor({ state: 'hidden' });

  // Its photo page: the saved visit's code; a photo uploaded and left waiting.
  await registro.locator('[data-name="btnAnexar"]').click();
  await registro.getByText('Imagens Anexadas à Visita').waitFor();
  assert.equal(await registro.locator('[data-name="edFotoVisita"]').inputValue(), codigo);
  await registro.locator('[data-name="btnAdicionarImagem"] input[type=file]')
    .setInputFiles({ name: 'fachada.png', mimeType: 'image/png', buffer: PNG });
  await page.waitForFunction(() => document.querySelector('[data-name="dbgFotos"] .tv-grid-picture img')?.naturalWidth > 0);

  // Meanwhile, in another tab, an establishment's attachments are opened and closed.
  const anexos = await abreAnexos(page, 'hotel', 'HOTEL PRINCESA DO SUL');
  await anexos.locator('[data-name="btnFechar"]').click();
  await anexos.waitFor({ state: 'hidden' });

  // Back on the visit: the photo is still there, and stays once saved.
  await page.getByRole('tab', { name: 'Registro Visita' }).click();
  await registro.locator('[data-name="dbgFotos"] .tv-grid-picture img').first().waitFor();
  await registro.locator('[data-name="btnVoltarVisitas"]').click();
  await page.waitForFunction(enabled, 'btnAnexar');
  await registro.locator('[data-name="btnAnexar"]').click();
  await page.waitForFunction(() => document.querySelector('[data-name="dbgFotos"] .tv-grid-picture img')?.naturalWidth > 0);
  assert.equal(await registro.locator('[data-name="dbgFotos"] .tv-grid-picture img').count(), 1);
  await registro.locator('[data-name="btnVoltarVisitas"]').click();
  await page.waitForFunction(enabled, 'btnAnexar');
  await page.close();
});

test('the control prints the visit form; a visit launched from it says it was saved, then closes', async () => {
  const page = await entra(rig.browser, rig.server);
  const controle = await agendaDoAgente06(page, rig.server);
  const lista = controle.locator('[data-name="dbgLista"]');
  await lista.getByText('DISTRIBUIDORA DE BEBIDAS POPULAR').first().click();

  // Its visit form: a checkbox item of two lines prints its second line
  // under its text, not over the first.
  await controle.locator('[data-name="btnEmitir"]').click();
  const linhas = await textoDaPrevia(page);
  const i = linhas.findIndex((l) => /Educação\/Comunicação/.test(l));
  assert.match(linhas[i] ?? '', /^\s*\[\s*\] Educação\/Comunicação\s*$/);
  assert.match(linhas[i + 1] ?? '', /^\s*em Tolvarinda Sanitária\s*$/);
  const coluna = (l) => l.search(/\S/);
  assert.ok(coluna(linhas[i + 1]) > coluna(linhas[i]), linhas.slice(i, i + 2).join('\n'));
  const previa = page.locator('[data-name="frmImpressao"]');
  await previa.locator('[data-name="btnSair"]').click();
  await previa.waitFor({ state: 'hidden' });

  await controle.locator('[data-name="btnLancar"]').click();
  const visita = page.locator('[data-name="frmVisitas"]').last();
  await page.waitForFunction(anyEnabled, 'dbmRELATO');
  await visita.locator('[data-name="btnSalvar"]').click();
  await ok(page, 'Registro salvo com sucesso!');
  await page.locator('[data-name="frmVisitas"]').waitFor({ state: 'detached' });
  await lista.getByText('DISTRIBUIDORA DE BEBIDAS POPULAR').first().waitFor({ state: 'detached' });
  await page.close();
});

test('a photo waiting on the visit is asked about before its tab or the page goes', async () => {
  const page = await entra(rig.browser, rig.server);
  const menu = ['03. Visitas', '03.01. Registro de Visita'];
  const fotos = (registro) => registro.locator('[data-name="dbgFotos"] .tv-grid-picture img');
  const paginaDeFotos = async () => {
    const registro = await abre(page, menu, 'Registro Visita', 'frmVisitas');
    await registro.locator('[data-name="edNumero"]').fill('31');
    await registro.locator('[data-name="edNumero"]').press('Enter');
    await registro.locator('[data-name="dbgLista"]').getByText('CONSULTÓRIO MÉDICO LAVRENSE').click();
    await page.waitForFunction(enabled, 'btnAnexar');
    await registro.locator('[data-name="btnAnexar"]').click();
    await registro.getByText('Imagens Anexadas à Visita').waitFor();
    return registro;
  };
  const fecha = () => page.locator('.tv-tab', { hasText: 'Registro Visita' }).locator('.tv-tab-close').click();
  const pergunta = page.locator('.tv-dialog', {
    hasText: 'Há alterações não salvas nesta tela. Deseja fechá-la e descartar as alterações?' });

  let registro = await paginaDeFotos();
  const antes = await fotos(registro).count();
  await registro.locator('[data-name="btnAdicionarImagem"] input[type=file]')
    .setInputFiles({ name: 'fachada.png', mimeType: 'image/png', buffer: PNG });
  await page.waitForFunction((n) => document.querySelectorAll('[data-name="dbgFotos"] .tv-grid-picture img').length > n, antes);

  // The browser asks before the page is left, and the page stays.
  assert.equal(await pedeAoSair(page), true);
  // The tab's close button asks; "Não" keeps the tab and the photo.
  await fecha();
  await pergunta.getByRole('button', { name: 'Não' }).click();
  await pergunta.waitFor({ state: 'detached' });
  assert.equal(await fotos(registro).count(), antes + 1);
  // "Sim" drops the photo with the tab.
  await fecha();
  await pergunta.getByRole('button', { name: 'Sim' }).click();
  await page.getByRole('tab', { name: 'Registro Visita' }).waitFor({ state: 'detached' });
  registro = await paginaDeFotos();
  await page.waitForFunction((n) => document.querySelectorAll('[data-name="dbgFotos"] .tv-grid-picture img').length === n, antes);
  await registro.locator('[data-name="btnVoltarVisitas"]').click();
  await page.waitForFunction(enabled, 'btnAnexar');
  // Nothing waits: the page closes without asking.
  assert.equal(await pedeAoSair(page), false);
  assert.equal(page.isClosed(), true);
});
