// Screens at 200 %: a 1366×768 screen zoomed shows a 683×384 view at device
// scale 2. Lists keep their names readable and scroll sideways; a window's
// content fits its width (its controls wrap; the side menu folds) and the
// window scrolls down to all of it, also when the view shrinks under an open
// window; a registry shown as a window keeps the room its pages were laid
// out in.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, quieta, agendaDoAgente06, TELA, ZOOM } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER', scale: 2 });

// The layout check's findings on the screen as it is now.
const achados = (page) => page.evaluate(() => window.__tolvLayoutCheck());

// Widths of the list's columns by title, and whether it scrolls sideways.
const colunas = (grid) => grid.evaluate((g) => {
  const holder = g.querySelector('.tabulator-tableholder');
  return {
    larguras: Object.fromEntries([...g.querySelectorAll('.tabulator-col')]
      .map((c) => [c.textContent.trim(), Math.round(c.getBoundingClientRect().width)])),
    deLado: holder.scrollWidth > holder.clientWidth + 1,
  };
});

const NOMES = ['Nome/Nome Fantasia', 'Razão Social', 'Endereço'];

// 01.01 in a window of `viewport`, its list searched and at rest.
const lista0101 = async (viewport) => {
  const page = await entra(rig.browser, rig.server, viewport);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('[data-name="btnPesquisa"]').click();
  const grid = form.locator('[data-name="dbgLista"]');
  await grid.locator('.tabulator-row').first().waitFor();
  await quieta(page);
  return { page, form, grid };
};

test('01.01 at 683×384, device scale 2: the names keep a readable width and the list scrolls sideways', async () => {
  const { page, form, grid } = await lista0101(ZOOM);
  const { larguras, deLado } = await colunas(grid);
  for (const n of NOMES) assert.ok(larguras[n] >= 120, `${n}: ${JSON.stringify(larguras)}`);
  assert.equal(larguras['Telefone'], 112, 'the fixed columns keep their widths');
  assert.ok(deLado, 'the list scrolls sideways');
  // The keyboard scrolls it too: the list's Tab stop, then the right arrow.
  const holder = grid.locator('.tabulator-tableholder');
  await grid.locator('.tv-grid-table').focus();
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction(() => document.querySelector('[data-name="dbgLista"] .tabulator-tableholder').scrollLeft > 0);
  assert.ok(await holder.evaluate((h) => h.scrollLeft) > 0);
  // The top bar's last buttons are reached by scrolling the window.
  assert.deepEqual(await achados(page), []);
  await form.locator('[data-name="btnLayout"]').scrollIntoViewIfNeeded();
  await form.locator('[data-name="btnLayout"]').click({ trial: true });
  await page.close();
});

test('01.01 at 1366×768: the names share the room left and the list needs no sideways scroll', async () => {
  const { page, grid } = await lista0101(TELA);
  const { larguras, deLado } = await colunas(grid);
  for (const n of NOMES) assert.ok(larguras[n] >= 120, `${n}: ${JSON.stringify(larguras)}`);
  assert.equal(deLado, false, JSON.stringify(larguras));
  await page.close();
});

// The form's body scrolls sideways by this much, and the buttons that lie
// beside the view once each is scrolled down into it.
const deLadoEBotoes = (form, botoes) => form.evaluate((f, nomes) => {
  const body = f.querySelector('.tv-form-body');
  const fora = nomes.filter((n) => {
    const b = f.querySelector(`[data-name="${n}"]`);
    b.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = b.getBoundingClientRect();
    return r.left < 0 || r.right > innerWidth || r.bottom > innerHeight || body.scrollLeft > 0;
  });
  return { deLado: body.scrollWidth - body.clientWidth, fora };
}, botoes);

test('01.01 and 03.01 → Inserir at 683×384, device scale 2: no sideways scroll, Salvar and Cancelar in sight', async () => {
  const page = await entra(rig.browser, rig.server, ZOOM);
  for (const [menu, aba, nome, campo] of [
    [['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos', 'frmEstabelecimento', 'dbeNOME_FANTASIA'],
    [['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas', 'dbeCD_AGENTE']]) {
    const form = await abre(page, menu, aba, nome);
    await form.locator('[data-name="btnIncluir"]').click();
    await page.waitForFunction((n) => [...document.querySelectorAll(`[data-name="${n}"]`)].some((e) => !e.disabled), campo);
    await quieta(page);
    assert.deepEqual(await deLadoEBotoes(form, ['btnSalvar', 'btnCancelar', campo]), { deLado: 0, fora: [] }, nome);
    assert.deepEqual(await achados(page), [], nome);
    await form.locator('[data-name="btnCancelar"]').click();
    await quieta(page);
  }
  await page.close();
});

const RELATORIOS = [
  { menu: ['04.01. Estabelecimentos'], form: 'frmRel_Estabelecimentos' },
  { menu: ['04.02. Estabelecimentos por Visitas'], form: 'frmRel_EstabelecimentosVisitas' },
  { menu: ['04.03. Atividades por Estabelecimento'], form: 'frmRel_Atividade_Estabelecimento' },
  { menu: ['04.04. Visitas Realizadas'], form: 'frmRel_Visitas_Realizadas' },
  { menu: ['04.05. Visitas Agendadas'], form: 'frmRel_Visitas_Agendadas' },
  { menu: ['04.06. Produção', '04.06.01. Geral'], form: 'frmRel_Producao_Geral' },
  { menu: ['04.06. Produção', '04.06.02. por Agente'], form: 'frmRel_Producao_Agente' },
];

// Boxes of the dialog's buttons that do not lie whole in its visible body.
const botoesCortados = (dialogo) => dialogo.evaluate((f) => {
  const body = f.querySelector('.tv-form-body').getBoundingClientRect();
  const vista = { top: Math.max(0, body.top), bottom: Math.min(innerHeight, body.bottom) };
  return ['btnImprimir', 'btnLayout', 'btnSair'].map((n) => [n, f.querySelector(`[data-name="${n}"]`).getBoundingClientRect()])
    .filter(([, r]) => r.top < vista.top - 1 || r.bottom > vista.bottom + 1)
    .map(([n, r]) => `${n} ${Math.round(r.top)}-${Math.round(r.bottom)} of ${Math.round(vista.top)}-${Math.round(vista.bottom)}`);
});

test('the report dialogs at 683×384, device scale 2, show their button row whole', async () => {
  const page = await entra(rig.browser, rig.server, ZOOM);
  const cortados = [];
  for (const r of RELATORIOS) {
    for (const m of ['04. Relatórios', ...r.menu]) await page.getByRole('menuitem', { name: m }).click();
    const dialogo = page.locator(`[data-name="${r.form}"]`);
    await dialogo.locator('[data-name="btnSair"]').waitFor();
    await quieta(page);
    for (const c of await botoesCortados(dialogo)) cortados.push(`${r.form}: ${c}`);
    await dialogo.locator('[data-name="btnSair"]').click();
    await dialogo.waitFor({ state: 'detached' });
  }
  assert.deepEqual(cortados, []);
  await page.close();
});

test('a report dialog open when the view zooms from 1366×768 to 683×384 (device scale 2) stays in reach', async () => {
  const page = await entra(rig.browser, rig.server, TELA);
  for (const m of ['04. Relatórios', '04.04. Visitas Realizadas']) await page.getByRole('menuitem', { name: m }).click();
  const dialogo = page.locator('[data-name="frmRel_Visitas_Realizadas"]');
  await dialogo.locator('[data-name="btnSair"]').waitFor();
  await quieta(page);
  await page.setViewportSize(ZOOM);
  await quieta(page);
  await page.waitForFunction(() => innerHeight === 384);
  assert.deepEqual(await botoesCortados(dialogo), []);
  assert.deepEqual(await achados(page), []);
  await dialogo.locator('[data-name="btnSair"]').click();
  await dialogo.waitFor({ state: 'detached' });
  await page.close();
});

test('a visit launched from 03.03 at 1366×768 shows the purposes grid with its pager on "Dados da Visita"', async () => {
  const page = await entra(rig.browser, rig.server, TELA);
  const controle = await agendaDoAgente06(page, rig.server);
  await controle.locator('[data-name="dbgLista"]').getByText('DISTRIBUIDORA DE BEBIDAS POPULAR').first().click();
  await controle.locator('[data-name="btnLancar"]').click();
  const visita = page.locator('.tv-window[data-name="frmVisitas"]');
  await visita.getByRole('tab', { name: '.: Dados da Visita :.' }).click();
  const pager = visita.locator('[data-name="dbgVisFin"] .tabulator-footer');
  await pager.waitFor();
  await quieta(page);
  // The page holds the panel, and the pager lies in sight.
  const caixas = await visita.evaluate((f) => Object.fromEntries(['tsDados', 'pnFinalidades'].map((n) => {
    const r = f.querySelector(`[data-name="${n}"]`).getBoundingClientRect();
    return [n, { top: r.top, bottom: r.bottom }];
  })));
  assert.ok(caixas.pnFinalidades.bottom <= caixas.tsDados.bottom + 1, JSON.stringify(caixas));
  const p = await pager.boundingBox();
  assert.ok(p.y >= caixas.tsDados.top && p.y + p.height <= Math.min(caixas.tsDados.bottom, 768) + 1, JSON.stringify({ p, caixas }));
  assert.deepEqual(await achados(page), []);
  await page.close();
});
