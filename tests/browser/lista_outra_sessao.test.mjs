// Two clerks on 01.01 over more establishments than a list sorts at once,
// so its pages in name order are read along the name's index. While one
// reads the page before the last, the other deletes the three that sort
// first: the first clerk's next page goes on from the last name he saw, none
// repeated and none passed over, with the new count; a name he then changes
// and saves is shown current on its page of the whole list. While he reads
// the third page, the other adds names that sort first and deletes one
// before his page: his walk on and back to the first page shows every name
// up to the last one he saw, each page's range, where told, where its names
// now are. On 01.02, a list short enough to be sorted for each page, the
// same holds in the order of a title clicked; after a delete before the
// page in view the step back shows only the rows before it, and the walk on
// to the end and back tells every page's range and numbers only the pages
// of the whole list.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, enabled, grade } from './modulo.mjs';

// The server's fixture: six "00 LISTA n" that sort first, the others
// "ZZ LISTA 0001" on, which sort last.
const TOTAL = 711;

// Two browsers: two sessions that share nothing.
const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER',
                     env: { TOLV_ESTABELECIMENTOS: String(TOTAL), TOLV_AGENTES: '90' }, browsers: 2 });

// 01.01, every establishment, in name order, from the name `primeiro`.
async function listaPorNome(navegador, primeiro) {
  const page = await entra(navegador, rig.server);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  const lista = form.locator('[data-name="dbgLista"]');
  const titulo = lista.locator('.tabulator-col', { hasText: 'Nome/Nome Fantasia' });
  const g = grade(lista, titulo);
  await form.locator('[data-name="btnPesquisa"]').click();
  await g.paginaDe(1);
  await titulo.click();
  await titulo.and(lista.locator('.tv-sort-asc')).waitFor();
  await lista.locator('.tabulator-row').first().getByText(primeiro, { exact: true }).waitFor();
  return { page, form, lista, g };
}

// The other clerk deletes these rows of his list, one by one, and leaves.
async function apaga(b, nomes) {
  for (const nome of nomes) {
    await b.lista.getByText(nome, { exact: true }).click();
    await b.lista.locator('.tabulator-row.tv-current', { hasText: nome }).waitFor();
    await b.form.locator('[data-name="btnExcluir"]').click();
    await b.page.getByRole('button', { name: 'Sim' }).click();
    await b.lista.getByText(nome, { exact: true }).waitFor({ state: 'detached' });
  }
  await b.page.close();
}

const numero = (nome) => Number(/^ZZ LISTA (\d{4})$/.exec(nome)?.[1]);

test('a page turned after another session deleted rows goes on from the rows shown', async () => {
  const a = await listaPorNome(rig.browsers[0], '00 LISTA 1');
  const primeira = await a.g.mostra();
  assert.equal(primeira.total, TOTAL);
  const tamanho = primeira.nomes.length;
  await a.g.vaiPara('last');
  const ultima = await a.g.paginaDe(Math.floor((TOTAL - 1) / tamanho) * tamanho + 1);
  await a.g.vaiPara('prev');
  const vista = await a.g.paginaDe(ultima.de - tamanho);
  assert.ok(vista.nomes.every((n) => numero(n) > 0), JSON.stringify(vista.nomes));

  // The other clerk deletes the three that sort first.
  const b = await listaPorNome(rig.browsers[1], '00 LISTA 1');
  await apaga(b, ['00 LISTA 1', '00 LISTA 2', '00 LISTA 3']);

  // The next page: the names after the last one seen, to the end, and the new count.
  const seguinte = await a.g.apos('next');
  const ultimoVisto = numero(vista.nomes[vista.nomes.length - 1]);
  const total = TOTAL - 3;
  assert.deepEqual(seguinte.nomes.map(numero), seguinte.nomes.map((_, i) => ultimoVisto + 1 + i),
                   JSON.stringify({ vista: vista.nomes, seguinte: seguinte.nomes }));
  assert.equal(seguinte.total, total);
  assert.equal(seguinte.ate, total);

  // A name of that page changed and saved: current on its page, in the whole list.
  const mudado = seguinte.nomes[1];
  await a.lista.getByText(mudado, { exact: true }).click();
  await a.lista.locator('.tabulator-row.tv-current', { hasText: mudado }).waitFor();
  await a.form.locator('[data-name="btnAlterar"]').click();
  await a.page.waitForFunction(enabled, 'btnSalvar');
  await a.form.locator('[data-name="dbeNOME_FANTASIA"]').fill('ZZ LISTA 0005A');
  await a.form.locator('[data-name="btnSalvar"]').click();
  await a.page.getByText('Registro salvo com sucesso!').waitFor();
  await a.page.getByRole('button', { name: 'OK' }).click();
  await a.page.waitForFunction(enabled, 'btnIncluir');
  await a.form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await a.lista.locator('.tabulator-row.tv-current', { hasText: 'ZZ LISTA 0005A' }).waitFor();
  await a.g.quieta();
  const salvo = await a.g.mostra();
  assert.equal(salvo.atual, 'ZZ LISTA 0005A');
  assert.equal(salvo.total, total);
  assert.ok(salvo.nomes.includes('ZZ LISTA 0005') || salvo.nomes.includes('ZZ LISTA 0006'), JSON.stringify(salvo));
  await a.page.close();
});

test('the walk back to the first page shows the names another session added before it', async () => {
  const a = await listaPorNome(rig.browsers[0], '00 LISTA 4');
  const tamanho = (await a.g.mostra()).nomes.length;
  await a.g.vaiPara('next');
  await a.g.paginaDe(tamanho + 1);
  await a.g.vaiPara('next');
  const vista = await a.g.paginaDe(2 * tamanho + 1);

  // The other clerk deletes a name of the first page and adds three that
  // sort before the second.
  const b = await listaPorNome(rig.browsers[1], '00 LISTA 4');
  const apagado = '00 LISTA 5';
  await b.lista.getByText(apagado, { exact: true }).click();
  await b.lista.locator('.tabulator-row.tv-current', { hasText: apagado }).waitFor();
  await b.form.locator('[data-name="btnExcluir"]').click();
  await b.page.getByRole('button', { name: 'Sim' }).click();
  await b.lista.getByText(apagado, { exact: true }).waitFor({ state: 'detached' });
  for (const nome of ['ÁAA NOVO 1', 'ÁAA NOVO 2', 'ÁAA NOVO 3']) {
    await b.form.locator('[data-name="btnIncluir"]').click();
    await b.page.waitForFunction(enabled, 'dbeNOME_FANTASIA');
    await b.form.locator('[data-name="dbeNOME_FANTASIA"]').fill(nome);
    await b.form.locator('[data-name="dbeCD_LOGRADOURO"]').fill('1');
    await b.form.locator('[data-name="dbeNUMERO"]').click();
    await b.page.waitForFunction(() => document.querySelector('[data-name="dbeENDERECO"]').value === 'TIRADENTES');
    await b.form.locator('[data-name="dbeNUMERO"]').fill('15');
    await b.form.locator('[data-name="btnSalvar"]').click();
    await b.page.getByText('Registro salvo com sucesso!').waitFor();
    await b.page.getByRole('button', { name: 'OK' }).click();
    await b.page.waitForFunction(enabled, 'btnIncluir');
  }
  await b.page.close();

  // On, then back page by page until the first.
  const vistas = [await a.g.apos('next')];
  while (vistas.at(-1).de !== 1 && vistas.length < 10) vistas.push(await a.g.apos('prev'));
  await a.page.close();

  // The list as a new search reads it, up to the last name seen.
  const c = await listaPorNome(rig.browsers[1], '00 LISTA 4');
  let pagina = await c.g.mostra();
  const todos = [...pagina.nomes];
  while (!todos.includes(vistas[0].nomes.at(-1))) {
    await c.g.vaiPara('next');
    pagina = await c.g.paginaDe(pagina.ate + 1);
    todos.push(...pagina.nomes);
  }
  await c.page.close();
  assert.ok(!todos.includes(apagado));

  const resumo = JSON.stringify(vistas.map(({ de, ate, nomes }) => ({ de, ate, nomes })));
  assert.equal(vistas[0].nomes[0], todos[todos.indexOf(vista.nomes.at(-1)) + 1], 'on from the last name seen');
  confereVistas(vistas, todos, pagina.total, tamanho, resumo);
  assert.equal(vistas.at(-1).de, 1, resumo);
  const vistos = new Set(vistas.flatMap((v) => v.nomes));
  assert.deepEqual(todos.slice(0, todos.indexOf(vistas[0].nomes.at(-1)) + 1).filter((n) => !vistos.has(n)), [], resumo);
});

// Each page seen holds names that follow each other in the whole list, with
// its count and its range, where they are. A page number is marked on a page
// of the whole list of `tamanho` rows alone (the first may hold fewer), and
// on every one of them.
function confereVistas(vistas, todos, total, tamanho, resumo) {
  for (const v of vistas) {
    assert.equal(v.total, total, resumo);
    const de = todos.indexOf(v.nomes[0]);
    assert.deepEqual(v.nomes, todos.slice(de, de + v.nomes.length), resumo);
    assert.deepEqual([v.de, v.ate], [de + 1, de + v.nomes.length], `a range told wrong: ${resumo}`);
    if (de % tamanho !== 0) {
      assert.equal(v.pagina, null, `rows between two pages numbered: ${resumo}`);
    } else {
      assert.equal(v.pagina, de / tamanho + 1, `a page numbered wrong: ${resumo}`);
      if (de > 0) assert.deepEqual(v.nomes, todos.slice(de, de + tamanho), `not the whole page ${v.pagina}: ${resumo}`);
    }
  }
}

// 01.02 over 96 agents (90 made for it), in name order.
async function agentesPorNome(navegador, primeiro = 'AGENTE ÁGUIA 18') {
  const page = await entra(navegador, rig.server);
  const form = await abre(page, ['01. Cadastros', '01.02. Agentes'], 'Cad. Agentes', 'frmAgentes');
  const lista = form.locator('[data-name="dbgLista"]');
  const titulo = lista.locator('.tabulator-col').filter({ has: page.getByText('Nome', { exact: true }) });
  const g = grade(lista, titulo);
  await form.locator('.tv-tab', { hasText: 'Visualizar' }).click();
  await form.locator('[data-name="btnPesquisa"]').click();
  await g.paginaDe(1);
  await titulo.click();
  await titulo.and(lista.locator('.tv-sort-asc')).waitFor();
  await lista.locator('.tabulator-row').first().getByText(primeiro, { exact: true }).waitFor();
  return { page, form, lista, g };
}

test('a short list in a title\'s order goes on from the rows shown when another session deletes', async () => {
  const a = await agentesPorNome(rig.browsers[0]);
  const primeira = await a.g.mostra();
  const vistas = [await a.g.apos('next')];
  assert.equal(vistas[0].de, primeira.nomes.length + 1);

  // The other clerk deletes the three that sort first.
  const b = await agentesPorNome(rig.browsers[1]);
  await apaga(b, ['AGENTE ÁGUIA 18', 'AGENTE ÁGUIA 27', 'AGENTE ÁGUIA 36']);

  // On to the end, then back to the first page.
  while (vistas.length < 12) {
    const v = await a.g.apos('next');
    if (v.nomes[0] === vistas.at(-1).nomes[0]) break;
    vistas.push(v);
  }
  while (vistas.at(-1).de !== 1 && vistas.length < 24) vistas.push(await a.g.apos('prev'));
  await a.page.close();

  const c = await agentesPorNome(rig.browsers[1], 'AGENTE ÁGUIA 45');
  const todos = await c.g.todos();
  await c.page.close();
  const resumo = JSON.stringify(vistas.map(({ de, ate, nomes }) => ({ de, ate, nomes })));
  assert.equal(todos.length, primeira.total - 3);
  assert.equal(vistas[1].nomes[0], todos[todos.indexOf(vistas[0].nomes.at(-1)) + 1], `on from the last name seen: ${resumo}`);
  confereVistas(vistas.slice(1), todos, todos.length, primeira.nomes.length, resumo);
  assert.equal(vistas.at(-1).de, 1, resumo);
  const vistos = new Set(vistas.slice(1).flatMap((v) => v.nomes));
  assert.deepEqual(todos.filter((n) => !vistos.has(n)), [], resumo);
});

test('the step back after another session deleted before the page shows only the rows before it', async () => {
  // The agents the test before left, in name order.
  const a = await agentesPorNome(rig.browsers[0], 'AGENTE ÁGUIA 45');
  const primeira = await a.g.mostra();
  const tamanho = primeira.nomes.length;
  const vista = await a.g.apos('next');
  assert.deepEqual([vista.de, vista.pagina], [tamanho + 1, 2]);

  // The other clerk deletes the first names: as many as leave the walk on
  // from the first page, a page at a time, with fewer rows past its last
  // page than the last page of a new search holds.
  let apagar = ((primeira.total - 1) % tamanho) + 1;
  if (apagar >= tamanho) apagar = 1;
  const b = await agentesPorNome(rig.browsers[1], 'AGENTE ÁGUIA 45');
  await apaga(b, primeira.nomes.slice(0, apagar));

  // Back: the rows before the page read, and the first page's number.
  const vistas = [await a.g.apos('prev')];
  // On to the end, then back to the first page.
  while (vistas.length < 12 && vistas.at(-1).ate < vistas.at(-1).total) vistas.push(await a.g.apos('next'));
  const fim = vistas.length;
  while (vistas.length < 24 && vistas.at(-1).de !== 1) vistas.push(await a.g.apos('prev'));
  await a.page.close();

  const c = await agentesPorNome(rig.browsers[1], primeira.nomes[apagar]);
  const todos = await c.g.todos();
  await c.page.close();
  const resumo = JSON.stringify({ tamanho, vistas: vistas.map(({ de, ate, pagina, nomes }) => ({ de, ate, pagina, nomes })) });
  assert.equal(todos.length, primeira.total - apagar);
  assert.deepEqual(vistas[0].nomes, todos.slice(0, todos.indexOf(vista.nomes[0])), `the rows before those read: ${resumo}`);
  confereVistas(vistas, todos, todos.length, tamanho, resumo);
  // Each step goes on from the rows shown; the end is the last page of a
  // new search, unless that passes over rows after those seen.
  for (let i = 1; i < fim - 1; i++) assert.equal(vistas[i].de, vistas[i - 1].ate + 1, resumo);
  for (let i = fim; i < vistas.length; i++) assert.equal(vistas[i].ate + 1, vistas[i - 1].de, resumo);
  const ultima = Math.floor((todos.length - 1) / tamanho) * tamanho;
  const seguinte = todos.indexOf(vistas[fim - 2].nomes.at(-1)) + 1;
  assert.deepEqual(vistas[fim - 1].nomes, todos.slice(Math.min(ultima, seguinte)), `the last page: ${resumo}`);
  assert.equal(vistas.at(-1).de, 1, resumo);
});
