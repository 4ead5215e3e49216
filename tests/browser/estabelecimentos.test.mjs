// The establishment register in a real browser: opened from its menu entry,
// searched, a new establishment with an activity picked in the CNAE picker
// and a technician picked in the lookup, saved, then found by its matrícula;
// a new company filled from the company registry (the server's stand-in);
// the attachments of a listed establishment, one uploaded and one taken
// with Chromium's fake camera (the attach window's new-type button shows its
// picture).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { entra, abre, abreAnexos, enabled, TELA } from './modulo.mjs';

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

// A PDF's text as pdftotext lays it out.
function textoDoPdf(corpo) {
  const pasta = mkdtempSync(join(tmpdir(), 'tolv-lista-'));
  try {
    writeFileSync(join(pasta, 'lista.pdf'), corpo);
    return execFileSync('pdftotext', ['-layout', join(pasta, 'lista.pdf'), '-'], { encoding: 'utf8' });
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
}

let server, browser;
before(async () => {
  server = await startServer(process.env.TOLV_PORTAL_TEST_SERVER);
  browser = await startBrowser(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream']);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// Adds an activity to the establishment being edited, through the CNAE
// picker as a clerk does.
async function adicionaAtividade(page, form, busca, descricao) {
  await form.locator('.tv-tab', { hasText: 'Atividades Econômicas' }).click();
  await form.locator('[data-name="btnIncluirEstCna"]').click();
  const cnae = page.locator('[data-name="frmPesq_CNAE"]');
  await cnae.locator('[data-name="edPesquisa"]').fill(busca);
  await cnae.locator('[data-name="btnPesquisa"]').click();
  await cnae.locator('[data-name="dbgLista"]').getByText(descricao, { exact: true }).dblclick();
  await cnae.waitFor({ state: 'hidden' });
}
// The bookshop (4761-0/01): exempt, no CEVS.
const adicionaLivraria = (page, form) =>
  adicionaAtividade(page, form, 'comércio varejista de liv', 'COMÉRCIO VAREJISTA DE LIVROS');

test('searches, and saves an establishment with an activity and a technician', async () => {
  const page = await entra(browser, server);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  const lista = form.locator('[data-name="dbgLista"]');

  await form.locator('[data-name="edNome"]').fill('supermercado bom j');
  await form.locator('[data-name="btnPesquisa"]').click();
  await lista.getByText('SUPERMERCADO BOM JESUS', { exact: true }).waitFor();
  await form.locator('[data-name="lblRegistro"]', { hasText: '1/1' }).waitFor();

  // A new company: name, street by its code (the lookup fills the rest), number.
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
  await form.locator('[data-name="dbeNOME_FANTASIA"]').fill('empório da serra');
  await form.locator('[data-name="dbeCD_LOGRADOURO"]').fill('1');
  await form.locator('[data-name="dbeNUMERO"]').click();
  await page.waitForFunction(() => document.querySelector('[data-name="dbeENDERECO"]').value === 'TIRADENTES');
  await form.locator('[data-name="dbeNUMERO"]').fill('77');

  // An activity through the CNAE picker.
  await adicionaLivraria(page, form);
  const atividades = form.locator('[data-name="dbgEstCna"]');
  await atividades.getByText('4761-0/01', { exact: true }).waitFor();
  await atividades.getByText('COMÉRCIO VAREJISTA DE LIVROS', { exact: true }).waitFor();

  // A technician through the lookup.
  await form.locator('.tv-tab', { hasText: 'Técnicos/Responsáveis' }).click();
  await form.locator('[data-name="btnIncluirEstRes"]').click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="edConteudo"]').fill('márcia');
  await lookup.locator('[data-name="btnPesquisa"]').click();
  await lookup.locator('[data-name="dbgLista"]').getByText('MÁRCIA DOS SANTOS TEIXEIRA', { exact: true }).dblclick();
  await lookup.waitFor({ state: 'hidden' });
  await form.locator('[data-name="dbgEstRes"]').getByText('MÁRCIA DOS SANTOS TEIXEIRA').waitFor();

  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await page.waitForFunction(enabled, 'btnIncluir');
  const matricula = await form.locator('[data-name="dbeCD_ESTABELECIMENTO"]').inputValue();
  assert.match(matricula, /^\d+$/);
  assert.notEqual(matricula, '0');
  assert.equal(await form.locator('[data-name="btnIncluirEstCna"]').isDisabled(), true);

  // Found again by its matrícula alone.
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="edEstabelecimento"]').fill(matricula);
  await form.locator('[data-name="btnPesquisa"]').click();
  await lista.getByText('EMPÓRIO DA SERRA', { exact: true }).waitFor();
  assert.equal(await lista.locator('.tabulator-row').count(), 1);
  await page.close();
});

test('fills a new company from the company registry', async () => {
  const page = await entra(browser, server);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
  await form.locator('[data-name="btnBuscaSERPRO"]').click();
  const busca = page.locator('[data-name="frmEstabelecimento_Importar_Novo"]');
  await busca.locator('[data-name="edCNPJ"]').fill('11222333000181');
  await busca.locator('[data-name="btnPesquisar"]').click();
  await page.waitForFunction(() => document.querySelector('[data-name="edRazaoSocial"]')?.value === 'PADARIA BOM PAO LTDA');
  assert.equal(await busca.locator('[data-name="edCNPJ"]').inputValue(), '11.222.333/0001-81');
  await busca.locator('[data-name="btnImportar"]').click();
  await busca.waitFor({ state: 'hidden' });
  // The street of the reply is a registered one: its code, name and district come from the register.
  await page.waitForFunction(() => document.querySelector('[data-name="dbeRAZAO_SOCIAL"]').value === 'PADARIA BOM PAO LTDA');
  assert.equal(await form.locator('[data-name="dbeCD_LOGRADOURO"]').inputValue(), '1');
  assert.equal(await form.locator('[data-name="dbeENDERECO"]').inputValue(), 'TIRADENTES');
  assert.equal(await form.locator('[data-name="dbeNUMERO"]').inputValue(), '120');
  await form.locator('[data-name="btnCancelar"]').click();
  await page.waitForFunction(enabled, 'btnIncluir');
  await page.close();
});

test('attaches an uploaded picture and a camera photograph to the selected establishment', async () => {
  const page = await entra(browser, server);
  const lista = await abreAnexos(page, 'hotel', 'HOTEL PRINCESA DO SUL');
  assert.equal(await lista.locator('[data-name="edEstabelecimento"]').inputValue(), '4');
  // A click in the code box starts another choice: the code, the name and the list are cleared;
  // the code typed again brings them back.
  const codigo = lista.locator('[data-name="edEstabelecimento"]');
  await codigo.click({ timeout: 5000 });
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

test('the activities grid masks the CEVS and validity it edits, locks them for an exempt activity, names a wrong date once and keeps the focus in the form', async () => {
  const page = await entra(browser, server);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
  // The drinks shop (4723-7/00) needs a licence: its row takes a CEVS.
  await adicionaAtividade(page, form, 'comércio varejista de beb', 'COMÉRCIO VAREJISTA DE BEBIDAS');
  const linha = form.locator('[data-name="dbgEstCna"] .tabulator-row', { hasText: '4723-7/00' });
  const celula = (i) => linha.locator(`.tabulator-cell[tabulator-field="c${i}"]`);
  const noFormulario = () => page.evaluate(() => !!document.activeElement?.closest('[data-name="frmEstabelecimento"]'));

  // CEVS: the digits typed take the design's mask; Tab leaves the cell and the focus stays in the form.
  await celula(3).click();
  await celula(3).locator('input').pressSequentially('123456789012345678901');
  assert.equal(await celula(3).locator('input').inputValue(), '123456789-012-345678-9-0');
  await page.keyboard.press('Tab');
  await page.waitForFunction(() => [...document.querySelectorAll('[data-name="dbgEstCna"] .tabulator-cell[tabulator-field="c3"]')]
    .some((c) => c.textContent === '123456789-012-345678-9-0'));
  await page.waitForTimeout(300);
  assert.ok(await noFormulario(), 'the focus is in the form after Tab');

  // Validity: eight digits become a date.
  await celula(4).click();
  await celula(4).locator('input').pressSequentially('31122027');
  assert.equal(await celula(4).locator('input').inputValue(), '31/12/2027');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => [...document.querySelectorAll('[data-name="dbgEstCna"] .tabulator-cell[tabulator-field="c4"]')]
    .some((c) => c.textContent === '31/12/2027'));

  // A date that is none: one message, in Portuguese, naming the column; OK leaves the focus in the form.
  await celula(4).click();
  await celula(4).locator('input').press('Control+a');
  await celula(4).locator('input').pressSequentially('99999999');
  await page.keyboard.press('Enter');
  const caixa = page.locator('.tv-dialog-overlay .tv-dialog');
  await caixa.waitFor();
  assert.equal(await caixa.count(), 1);
  assert.equal(await caixa.locator('.tv-dialog-text').innerText(),
               'Data ou número inválido! Verifique.\n\nCampo "Validade": "99/99/9999" não é uma data válida.');
  await caixa.getByRole('button', { name: 'OK' }).click();
  await caixa.waitFor({ state: 'detached' });
  await page.waitForTimeout(500);
  assert.equal(await caixa.count(), 0, 'one message only');
  assert.ok(await noFormulario(), 'the focus is in the form after OK');

  // An exempt activity keeps no CEVS: its two cells are shown locked and a
  // click opens no box to type into; the other row's stay open.
  await adicionaLivraria(page, form);
  const isenta = form.locator('[data-name="dbgEstCna"] .tabulator-row', { hasText: '4761-0/01' });
  await isenta.waitFor();
  for (const i of [3, 4]) {
    const c = isenta.locator(`.tabulator-cell[tabulator-field="c${i}"]`);
    await c.click();
    await page.waitForTimeout(300);
    assert.equal(await c.locator('input').count(), 0, `column ${i} of the exempt row opened an editor`);
    assert.equal(await c.getAttribute('aria-readonly'), 'true');
    assert.equal(await celula(i).getAttribute('aria-readonly'), null);
  }
  await celula(3).click();
  await celula(3).locator('input').waitFor();
  await page.close();
});

// The search list of a registry as its user reads it: the counter's numbers,
// the names of the rows in view and the current one; the pager.
function grade(lista, titulo) {
  const contador = lista.locator('.tabulator-page-counter');
  const mostra = async () => {
    const campo = await titulo.getAttribute('tabulator-field');
    return lista.evaluate((g, campo) => {
      const m = /Mostrando (\d+)-(\d+) de (\d+) registros/.exec(g.querySelector('.tabulator-page-counter').textContent);
      const nomes = [...g.querySelectorAll(`.tabulator-row .tabulator-cell[tabulator-field="${campo}"]`)].map((c) => c.textContent);
      const atual = g.querySelector('.tabulator-row.tv-current');
      const corpo = g.querySelector('.tabulator-tableholder');
      return { de: +m[1], ate: +m[2], total: +m[3], nomes, cabe: corpo.scrollHeight <= corpo.clientHeight + 1,
               atual: atual?.querySelector(`[tabulator-field="${campo}"]`).textContent ?? null };
    }, campo);
  };
  // The grid is busy while a page it asked for has not come.
  const quieta = () => lista.locator('.tv-grid-table:not([aria-busy])').waitFor();
  const paginaDe = async (de) => {
    await contador.filter({ hasText: new RegExp(`Mostrando ${de}-`) }).waitFor();
    await quieta();
    return mostra();
  };
  const vaiPara = async (qual) => {
    const botao = lista.locator(`.tabulator-page[data-page="${qual}"]`);
    if (!(await botao.isDisabled())) await botao.click();
  };
  // The names of every row of the search, page after page from the first.
  const todos = async () => {
    await vaiPara('first');
    let p = await paginaDe(1);
    const nomes = [...p.nomes];
    while (p.ate < p.total) {
      await vaiPara('next');
      p = await paginaDe(p.ate + 1);
      nomes.push(...p.nomes);
    }
    return nomes;
  };
  return { contador, mostra, quieta, paginaDe, vaiPara, todos };
}

test('the whole list comes a page at a time: pager, title order and the saved one on its page', async () => {
  const page = await entra(browser, server);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  const lista = form.locator('[data-name="dbgLista"]');
  const titulo = lista.locator('.tabulator-col', { hasText: 'Nome/Nome Fantasia' });
  const { mostra, paginaDe, vaiPara } = grade(lista, titulo);

  // Every establishment: only a page of them reaches the page.
  await form.locator('[data-name="btnPesquisa"]').click();
  const p1 = await paginaDe(1);
  assert.ok(p1.total >= 300, `${p1.total} establishments`);
  // As many as the grid's height takes, no more.
  assert.ok(p1.nomes.length > 1 && p1.nomes.length === p1.ate && p1.cabe, JSON.stringify(p1));
  const tamanho = p1.nomes.length;

  // The pager asks for the next rows.
  await vaiPara('next');
  const p2 = await paginaDe(tamanho + 1);
  assert.equal(p2.nomes.length, tamanho);
  assert.ok(p2.cabe);
  assert.ok(!p2.nomes.includes(p1.nomes[0]));

  // A record of the third page, saved, is shown current on its page.
  await lista.locator('.tabulator-page[data-page="3"]').click();
  const p3 = await paginaDe(2 * tamanho + 1);
  await lista.locator('.tabulator-row').nth(1).click();
  await lista.locator('.tabulator-row.tv-current').nth(0).waitFor();
  assert.equal((await mostra()).atual, p3.nomes[1]);
  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, 'btnSalvar');
  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await page.waitForFunction(enabled, 'btnIncluir');
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  const salvo = await paginaDe(p3.de);
  assert.equal(salvo.atual, p3.nomes[1]);
  assert.equal(salvo.total, p1.total);

  // A title click orders the whole list: the last name of all comes first the other way round.
  await titulo.click();
  await titulo.and(lista.locator('.tv-sort-asc')).waitFor();
  await vaiPara('last');
  const ultima = await paginaDe(Math.floor((p1.total - 1) / tamanho) * tamanho + 1);
  const maior = ultima.nomes[ultima.nomes.length - 1];
  await titulo.click();
  await titulo.and(lista.locator('.tv-sort-desc')).waitFor();
  await vaiPara('first');
  const desc = await paginaDe(1);
  assert.equal(desc.nomes[0], maior);
  assert.ok(desc.nomes.length <= tamanho);
  await page.close();
});

// At the users' screen size a click on the middle of a row, where two
// columns meet, makes that row the one Alterar edits. The names follow the
// Portuguese alphabet (Ç beside C, É beside E) in the search's own order,
// in a title's both ways and in the printed list.
test('a click anywhere on a row picks it; names sort as Portuguese readers expect, on screen and printed', async () => {
  const page = await entra(browser, server, TELA);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  const lista = form.locator('[data-name="dbgLista"]');
  const titulo = lista.locator('.tabulator-col', { hasText: 'Nome/Nome Fantasia' });
  const { contador, quieta, mostra, todos } = grade(lista, titulo);
  // A search, waited for until its count replaces the one before.
  const pesquisa = async (nome) => {
    const antes = (await contador.count()) ? await contador.textContent() : null;
    await form.locator('[data-name="edNome"]').fill(nome);
    await form.locator('[data-name="btnPesquisa"]').click();
    await (antes ? contador.filter({ hasNotText: antes }) : contador).waitFor();
    await quieta();
  };
  // A title click, waited for until the title shows the way it orders.
  const ordena = async (sentido) => {
    await titulo.click();
    await titulo.and(lista.locator(`.tv-sort-${sentido}`)).waitFor();
    await quieta();
  };
  // Every name beginning with `antes` comes before every one beginning with `depois`.
  const precede = (nomes, antes, depois) => {
    const a = nomes.map((n, i) => (n.startsWith(antes) ? i : -1)).filter((i) => i >= 0);
    const d = nomes.map((n, i) => (n.startsWith(depois) ? i : -1)).filter((i) => i >= 0);
    return a.length > 0 && d.length > 0 && Math.max(...a) < Math.min(...d);
  };
  const confere = async (antes, depois) => {
    const nomes = await todos();
    assert.ok(precede(nomes, antes, depois), `${antes} before ${depois}: ${nomes.join(' | ')}`);
  };

  // The click on a row's middle, then Alterar: the record that opens is that row's.
  await pesquisa('a');
  const { nomes } = await mostra();
  await lista.locator('.tabulator-row').nth(3).click();
  await form.locator('[data-name="btnAlterar"]').click();
  await page.waitForFunction(enabled, 'btnSalvar');
  assert.equal(await form.locator('[data-name="dbeNOME_FANTASIA"]').inputValue(), nomes[3]);
  await form.locator('[data-name="btnCancelar"]').click();
  await page.waitForFunction(enabled, 'btnIncluir');
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();

  // The search's own order; a title's both ways; a new search keeps the
  // title's order.
  await confere('AÇOUGUE', 'ARMAZÉM');
  await pesquisa('s');
  await confere('SÉRGIO', 'SUPERMERCADO');
  await ordena('asc');
  await confere('SÉRGIO', 'SUPERMERCADO');
  await ordena('desc');
  await confere('SUPERMERCADO', 'SÉRGIO');
  await pesquisa('a');
  await confere('ARMAZÉM', 'AÇOUGUE');
  await ordena('asc');
  await confere('AÇOUGUE', 'ARMAZÉM');

  // The printed list, in the order on screen.
  await form.locator('[data-name="btnImprimir"]').click();
  const frame = page.locator('[data-name="fmeRelatorio"]');
  await frame.waitFor();
  const src = await frame.getAttribute('src');
  const pdf = await page.request.get(server.url + src.replace(/#.*$/, ''));
  const texto = textoDoPdf(await pdf.body());
  const impressos = texto.split('\n').map((l) => l.trim().replace(/^\d+\s+/, ''));
  assert.ok(precede(impressos, 'AÇOUGUE', 'ARMAZÉM'), texto);
  await page.locator('[data-name="btnSair"]').last().click();
  await frame.waitFor({ state: 'detached' });
  await page.close();
});
