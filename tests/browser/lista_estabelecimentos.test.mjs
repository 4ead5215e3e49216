// The establishments' list as a clerk reads it: the whole list comes a page
// at a time (pager, title order, the saved record shown on its page), a
// click anywhere on a row picks it, and names sort in the Portuguese
// alphabet on screen and printed (the PDF read through pdftotext).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { entra, abre, enabled, grade, TELA } from './modulo.mjs';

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

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

test('the whole list comes a page at a time: pager, title order and the saved one on its page', async () => {
  const page = await entra(rig.browser, rig.server);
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
  const page = await entra(rig.browser, rig.server, TELA);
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
  // A title click, waited for until the title shows the way it orders;
  // assistive technology is told that way, of that title alone.
  const ordena = async (sentido) => {
    await titulo.click();
    await titulo.and(lista.locator(`.tv-sort-${sentido}`)).waitFor();
    await quieta();
    assert.equal(await titulo.getAttribute('aria-sort'), sentido === 'asc' ? 'ascending' : 'descending');
    assert.equal(await lista.locator('.tabulator-col:not([aria-sort="none"])').count(), 1);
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
  const pdf = await page.request.get(rig.server.url + src.replace(/#.*$/, ''));
  const texto = textoDoPdf(await pdf.body());
  const impressos = texto.split('\n').map((l) => l.trim().replace(/^\d+\s+/, ''));
  assert.ok(precede(impressos, 'AÇOUGUE', 'ARMAZÉM'), texto);
  await page.locator('[data-name="btnSair"]').last().click();
  await frame.waitFor({ state: 'detached' });
  await page.close();
});
