// The module as a clerk meets it with the mouse at 1366×768: the buttons'
// icons are drawn, the chosen tab stays in sight with nine open, the
// calendar closes as any drop-down does, and a record in browse state reads
// at 4.5:1 or better.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, quieta } from './modulo.mjs';

const TELA = { width: 1366, height: 768 };

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

// WCAG contrast of each visible text in `scope` (input values, captions,
// labels) against the colour behind it, its and its parents' opacity
// blended in; returns those under `minimo`.
const CAMPOS = 'input:not([type=checkbox]):not([type=radio]), select, textarea, label, legend, .tv-label, .tv-check';
function contrastesBaixos([seletor, minimo, textos]) {
  const rgb = (c) => (c.match(/[\d.]+/g) || []).map(Number);
  const lum = ([r, g, b]) => {
    const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
  };
  const fundo = (e) => {
    for (let x = e; x; x = x.parentElement) {
      const c = rgb(getComputedStyle(x).backgroundColor);
      if (c.length === 3 || c[3] > 0) return c.slice(0, 3);
    }
    return [255, 255, 255];
  };
  const opacidade = (e) => { let o = 1; for (let x = e; x; x = x.parentElement) o *= Number(getComputedStyle(x).opacity); return o; };
  const baixos = [];
  for (const scope of document.querySelectorAll(seletor)) {
    for (const e of scope.querySelectorAll(textos)) {
      if (!e.getClientRects().length || e.closest('[hidden]')) continue;
      const texto = e.matches('input, textarea') ? e.value : e.matches('select') ? e.selectedOptions[0]?.text : e.textContent;
      if (!texto || !texto.trim() || e.children.length > 1) continue;
      const s = getComputedStyle(e);
      const o = opacidade(e);
      const atras = fundo(e.matches('input, select, textarea') ? e : e.parentElement);
      const frente = rgb(s.webkitTextFillColor && s.webkitTextFillColor !== s.color && !e.matches('label, legend, .tv-label, .tv-check')
        ? s.webkitTextFillColor : s.color).slice(0, 3).map((v, i) => v * o + atras[i] * (1 - o));
      const a = lum(frente), b = lum(atras);
      const razao = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
      if (razao < minimo) baixos.push(`${e.closest('[data-name]')?.dataset.name} "${texto.trim().slice(0, 24)}" ${razao.toFixed(2)}:1`);
    }
  }
  return baixos;
}

// Icons on the page (buttons' "tv-ico-*") that have no picture.
function iconesVazios() {
  return [...document.querySelectorAll('.tv-ico')].filter((e) => e.getClientRects().length).filter((e) => {
    const s = getComputedStyle(e);
    const desenho = [s.backgroundImage, s.maskImage || s.webkitMaskImage].some((v) => v && v !== 'none')
      || ['::before', '::after'].some((p) => !['none', 'normal'].includes(getComputedStyle(e, p).content));
    return !desenho;
  }).map((e) => `${e.className} in ${e.closest('[data-name]')?.dataset.name}`);
}

test('search, lookup and dialog buttons show their icons', async () => {
  const page = await entra(rig.browser, rig.server, TELA);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  // The search buttons beside the list's filters carry the magnifier.
  const lupas = form.locator('.tv-button:visible:has(.tv-ico-search)');
  assert.ok(await lupas.count() >= 1);
  assert.deepEqual(await page.evaluate(iconesVazios), []);

  // The attachments' buttons, each with its own picture.
  await form.locator('[data-name="edNome"]').fill('hotel');
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"]').getByText('HOTEL PRINCESA DO SUL', { exact: true }).click();
  await form.locator('[data-name="btnAnexos"]').click();
  const anexos = page.locator('[data-name="frmAnexos_Estabelecimento"]');
  await anexos.getByText('HOTEL PRINCESA DO SUL').waitFor();
  const icones = await anexos.evaluate((f) => Object.fromEntries(['btnBuscaEstab', 'btnIncluir', 'btnAlterar', 'btnExcluir', 'btnFechar']
    .map((n) => [n, [...f.querySelector(`[data-name="${n}"] .tv-ico`).classList].find((c) => c.startsWith('tv-ico-'))])));
  assert.deepEqual(icones, { btnBuscaEstab: 'tv-ico-search', btnIncluir: 'tv-ico-new', btnAlterar: 'tv-ico-edit',
                             btnExcluir: 'tv-ico-delete', btnFechar: 'tv-ico-cancel' });
  assert.deepEqual(await page.evaluate(iconesVazios), []);
  await anexos.locator('[data-name="btnFechar"]').click();
  await anexos.waitFor({ state: 'hidden' });
  await page.close();
});

test('with nine tabs open the chosen one is in sight and closes; the arrows reach the first', async () => {
  const page = await entra(rig.browser, rig.server, TELA);
  const caminhos = [
    ['01. Cadastros', '01.01. Estabelecimentos'], ['01. Cadastros', '01.02. Agentes'],
    ['01. Cadastros', '01.03. Técnicos e Responsáveis'], ['01. Cadastros', '01.04. Procedimentos'],
    ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.01. Providências'],
    ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.02. Origens das Visitas'],
    ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.03. Finalidades das Visitas'],
    ['02. Lançamentos', '02.01. Produção Diária'], ['03. Visitas', '03.01. Registro de Visita'],
  ];
  const abas = page.locator('[data-name="pgcFrame"] > .tv-tabbar > .tv-tab:visible');
  for (const [i, c] of caminhos.entries()) {
    for (const m of c) await page.getByRole('menuitem', { name: m }).click();
    await page.waitForFunction((n) => document.querySelectorAll('[data-name="pgcFrame"] > .tv-tabbar > .tv-tab:not([hidden])').length === n, i + 1);
  }
  const barra = await page.locator('[data-name="pgcFrame"] > .tv-tabbar').boundingBox();
  const dentro = async (aba) => {
    const b = await aba.boundingBox();
    return b.x >= barra.x - 0.5 && b.x + b.width <= barra.x + barra.width + 0.5;
  };
  const ativa = page.locator('[data-name="pgcFrame"] > .tv-tabbar > .tv-tab.tv-active');
  await quieta(page);
  assert.match(await ativa.innerText(), /Registro Visita/);
  assert.ok(await dentro(ativa), 'the chosen tab lies inside the tab bar');

  // The first tab, out of sight now, is brought back with the left arrow and chosen by a click.
  const primeira = abas.first();
  assert.equal(await dentro(primeira), false);
  const esquerda = page.locator('[data-name="pgcFrame"] > .tv-tabbar > .tv-tab-scroll-left');
  for (let i = 0; i < 10 && !(await dentro(primeira)); i++) await esquerda.click();
  assert.ok(await dentro(primeira));
  await primeira.locator('.tv-tab-text').click();
  await page.locator('[data-name="frmEstabelecimento"]').waitFor();
  assert.match(await ativa.innerText(), /Cad. Estabelecimentos/);

  // The last tab chosen by the keyboard scrolls into sight again, and its close button closes it.
  await page.getByRole('tab', { name: 'Cad. Estabelecimentos' }).press('End');
  await page.waitForFunction(() => /Registro Visita/.test(document.querySelector('[data-name="pgcFrame"] > .tv-tabbar > .tv-tab.tv-active')?.textContent));
  await quieta(page);
  assert.ok(await dentro(ativa));
  await ativa.locator('.tv-tab-close').click();
  await page.waitForFunction(() => document.querySelectorAll('[data-name="pgcFrame"] > .tv-tabbar > .tv-tab:not([hidden])').length === 8);
  await page.close();
});

test('the calendar closes with Escape, a click outside and a change of tab; its texts read at 4.5:1', async () => {
  const page = await entra(rig.browser, rig.server, TELA);
  const form = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  const data = form.locator('.tv-datetime:visible').first();
  const calendario = page.locator('.air-datepicker.-active-');
  const abreCalendario = async () => {
    await data.locator('.tv-date-trigger').click();
    await calendario.waitFor();
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.air-datepicker.-active-')).opacity === '1');
  };

  await abreCalendario();
  assert.equal(await calendario.locator('.air-datepicker-body--day-name').count(), 7);
  assert.deepEqual(await page.evaluate(contrastesBaixos, ['.air-datepicker.-active-', 4.5,
    '.air-datepicker-body--day-name, .air-datepicker-cell, .air-datepicker-nav--title, .air-datepicker-button']), []);
  await page.keyboard.press('Escape');
  await calendario.waitFor({ state: 'hidden' });
  assert.equal(await page.locator('[data-name="frmVisitas"]').isVisible(), true, 'Escape closed the calendar only');

  await abreCalendario();
  await form.locator('.tv-grid:visible').first().click({ position: { x: 900, y: 300 } });
  await calendario.waitFor({ state: 'hidden' });

  await abreCalendario();
  await page.getByRole('menuitem', { name: '01. Cadastros' }).click();
  await page.getByRole('menuitem', { name: '01.02. Agentes' }).click();
  await page.getByRole('tab', { name: 'Cad. Agentes' }).waitFor();
  await calendario.waitFor({ state: 'hidden' });
  await page.close();
});

test('a record in browse state reads at 4.5:1 or better', async () => {
  const page = await entra(rig.browser, rig.server, TELA);
  const form = await abre(page, ['01. Cadastros', '01.01. Estabelecimentos'], 'Cad. Estabelecimentos',
                          'frmEstabelecimento');
  await form.locator('[data-name="edNome"]').fill('supermercado bom j');
  await form.locator('[data-name="btnPesquisa"]').click();
  await form.locator('[data-name="dbgLista"]').getByText('SUPERMERCADO BOM JESUS', { exact: true }).dblclick();
  await form.getByRole('tab', { name: 'Cadastro', exact: true }).click();
  await page.waitForFunction(() => document.querySelector('[data-name="dbeNOME_FANTASIA"]')?.value === 'SUPERMERCADO BOM JESUS');
  assert.equal(await form.locator('[data-name="dbeNOME_FANTASIA"]').isDisabled(), true, 'browse state locks the fields');
  assert.deepEqual(await page.evaluate(contrastesBaixos, ['[data-name="frmEstabelecimento"]', 4.5, CAMPOS]), []);
  await page.close();
});
