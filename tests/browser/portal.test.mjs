// A new user's path: the portal stand-in lists the demo users; the one with
// two units is picked, chooses one, sees the main page with his name and
// unit, opens and closes tabs from the menu bar and the side tree, and meets
// the limit of nine tabs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

const LIMITE = 'Você excedeu o número máximo de telas abertas. Feche uma das páginas e tente novamente!';

//! Waits until the main page's tab bar shows `n` tabs (a registry has tabs of its own inside).
async function waitTabs(page, n) {
  await page.waitForFunction((n) => [...document.querySelectorAll('[data-name="pgcFrame"] > .tv-tabbar > .tv-tab')]
    .filter((t) => t.offsetParent !== null).length === n, n);
}

async function text(locator) {
  return (await locator.textContent()).trim();
}

test('from the portal to the main page, through the unit chooser, up to the tab limit', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.server.url}/`);
  assert.equal(await page.title(), 'Portal KVB (demonstração)');
  await page.locator('a[data-usuario="mfernandes"]').click();

  // Two units: the chooser lists them by name.
  const chooser = page.locator('[data-name="frmEscolhe_Unidade"]');
  await chooser.waitFor();
  assert.equal(await page.title(), 'KVB Módulo Tolvarinda Sanitária');
  const rows = chooser.locator('.tabulator-row');
  await rows.first().waitFor();
  assert.equal(await rows.count(), 2);
  await chooser.getByText('VIGILÂNCIA SANITÁRIA MUNICIPAL').click();
  await chooser.locator('[data-name="btnok"]').click();
  await chooser.waitFor({ state: 'hidden' });

  // The main page in her unit, with her name and the module's version.
  const unidade = page.locator('[data-name="dbtNOMEFANTASIA"]');
  await unidade.filter({ hasText: 'VIGILÂNCIA SANITÁRIA MUNICIPAL' }).waitFor();
  assert.equal(await text(page.locator('[data-name="lblUnidade_Atual"]')), 'VIGILÂNCIA SANITÁRIA MUNICIPAL');
  assert.equal(await text(page.locator('[data-name="lblCNES"]')), '6543218');
  assert.equal(await text(page.locator('[data-name="lblUsuario"]')), 'Usuário: MARIANA FERNANDES DA SILVA');
  assert.equal(await text(page.locator('[data-name="lblCargo"]')), 'Cargo: COORDENADORA DA VIGILÂNCIA SANITÁRIA');
  assert.match(await text(page.locator('[data-name="lblVersion"]')), /^Versão: \d+\.\d+\.\d+\.\d+ - Framework: /);

  // A tab from the menu bar, closed again. The drop-down hangs over the page:
  // what is drawn at its items' place is the item itself, not a clipped panel.
  await page.getByRole('menuitem', { name: '01. Cadastros' }).click();
  const item = page.getByRole('menuitem', { name: '01.04. Procedimentos' });
  const box = await item.boundingBox();
  const hit = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.textContent ?? '',
    [box.x + box.width / 2, box.y + box.height / 2]);
  assert.match(hit, /Procedimentos/);
  await page.getByRole('menuitem', { name: '01.01. Estabelecimentos' }).click();
  const tabs = page.locator('[data-name="pgcFrame"] > .tv-tabbar > .tv-tab:visible');
  await page.getByRole('tab', { name: 'Cad. Estabelecimentos' }).waitFor();
  await page.locator('[data-name="frmEstabelecimento"]').waitFor();
  await page.locator('.tv-tab', { hasText: 'Cad. Estabelecimentos' }).locator('.tv-tab-close').click();
  await page.getByRole('tab', { name: 'Cad. Estabelecimentos' }).waitFor({ state: 'detached' });

  // Nine tabs: seven from the side tree, two from the auxiliary tables.
  const tree = page.locator('[data-name="menuLateral"]');
  const folhas = ['Estabelecimentos', 'Agentes', 'Técnicos/Responsáveis', 'Procedimentos', 'Produção Diária',
    'Registro de Visita', 'Agendamento'];
  for (const [i, folha] of folhas.entries()) {
    await tree.locator('.tv-tree-text', { hasText: new RegExp(`^${folha}$`) }).click();
    await waitTabs(page, i + 1);
  }
  for (const item of ['01.05.01. Providências', '01.05.02. Origens das Visitas']) {
    await page.getByRole('menuitem', { name: '01. Cadastros' }).click();
    await page.getByRole('menuitem', { name: '01.05. Tabelas Auxiliares' }).click();
    await page.getByRole('menuitem', { name: item }).click();
  }
  await page.getByRole('tab', { name: 'Cad. Origem Visitas' }).waitFor();
  await waitTabs(page, 9);

  // The tenth shows the limit and opens nothing.
  await page.getByRole('menuitem', { name: '01. Cadastros' }).click();
  await page.getByRole('menuitem', { name: '01.05. Tabelas Auxiliares' }).click();
  await page.getByRole('menuitem', { name: '01.05.03. Finalidades das Visitas' }).click();
  await page.getByText(LIMITE).waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  assert.equal(await tabs.count(), 9);

  // Closing one makes room.
  await page.locator('.tv-tab', { hasText: 'Cad. Agentes' }).locator('.tv-tab-close').click();
  await page.getByRole('tab', { name: 'Cad. Agentes' }).waitFor({ state: 'detached' });
  await tree.locator('.tv-tree-text', { hasText: /^Agentes$/ }).click();
  await page.getByRole('tab', { name: 'Cad. Agentes' }).waitFor();
  assert.equal(await tabs.count(), 9);
  await page.close();
});

test('Enter and Escape in the chooser\'s list confirm the highlighted unit', async () => {
  // The arrows move the highlight; either key closes the chooser with it.
  for (const [key, from, arrow, unit] of [
    ['Enter', 'SECRETARIA MUNICIPAL DE SAÚDE', 'ArrowDown', 'VIGILÂNCIA SANITÁRIA MUNICIPAL'],
    ['Escape', 'VIGILÂNCIA SANITÁRIA MUNICIPAL', 'ArrowUp', 'SECRETARIA MUNICIPAL DE SAÚDE'],
  ]) {
    const page = await rig.browser.context.newPage();
    await page.goto(`${rig.server.url}/`);
    await page.locator('a[data-usuario="mfernandes"]').click();
    const chooser = page.locator('[data-name="frmEscolhe_Unidade"]');
    await chooser.getByText(from).click();
    await page.keyboard.press(arrow);
    await chooser.locator('.tabulator-row.tv-current', { hasText: unit }).waitFor();
    await page.keyboard.press(key);
    await chooser.waitFor({ state: 'hidden' });
    await page.locator('[data-name="lblUnidade_Atual"]', { hasText: unit }).waitFor();
    await page.close();
  }
});

test('a session opened with a forged hand-over ends in the refusal page', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.server.url}/tolvarinda?user=9F3A00C41B7E22D05A`);
  await page.getByText('O módulo Tolvarinda Sanitária só poderá ser executado pelo módulo principal.').waitFor();
  await page.goto(`${rig.server.url}/tolvarinda`);
  await page.getByText('O módulo Tolvarinda Sanitária só poderá ser executado pelo módulo principal! Sessão da Web encerrada...').waitFor();
  await page.close();
});

//! Relative luminance contrast of two CSS rgb() colours.
function contrast(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((v) => {
      v /= 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}

test('a user without units chooses among every active unit and enters', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.server.url}/`);
  await page.locator('a[data-usuario="hcosta"]').click();
  const chooser = page.locator('[data-name="frmEscolhe_Unidade"]');
  const rows = chooser.locator('.tabulator-row');
  await rows.first().waitFor();
  assert.equal(await rows.count(), 3);
  assert.deepEqual(await rows.locator('[tabulator-field="c2"]').allTextContents(), ['2761556', '2104687', '6543218']);
  // The search group's caption reads against the panel behind it.
  const legend = chooser.locator('legend', { hasText: 'Localizar' });
  const [fg, bg] = await legend.evaluate((l) => {
    let e = l.parentElement;
    while (e && getComputedStyle(e).backgroundImage === 'none' && getComputedStyle(e).backgroundColor === 'rgba(0, 0, 0, 0)') e = e.parentElement;
    const s = getComputedStyle(e);
    // A gradient panel: its darkest stop is the background the caption must read against.
    const back = s.backgroundImage !== 'none' ? s.backgroundImage.match(/rgb\([^)]*\)/g).pop() : s.backgroundColor;
    return [getComputedStyle(l).color, back];
  });
  assert.ok(contrast(fg, bg) >= 4.5, `caption ${fg} on ${bg}`);
  await chooser.getByText('UBS JARDIM GLÓRIA').click();
  await chooser.locator('[data-name="btnok"]').click();
  await chooser.waitFor({ state: 'hidden' });
  await page.locator('[data-name="lblUnidade_Atual"]', { hasText: 'UBS JARDIM GLÓRIA' }).waitFor();
  await page.close();
});

test('in a narrow window the unit button is drawn whole, its focus ring too, and changes the unit', async () => {
  const page = await entra(rig.browser, rig.server, { width: 700, height: 600 });
  const chooser = page.locator('[data-name="frmEscolhe_Unidade"]');
  const botao = page.locator('[data-name="btnMudanca_Unidade"]');
  // A page this narrow folds the side menu; its button opens it again.
  const dobra = page.locator('[data-name="pnMenu_Fundo"] .tv-fold-toggle');
  await dobra.click();
  await page.locator('[data-name="pnMenu_Fundo"] .tv-fold-toggle[aria-expanded="true"]').waitFor();
  await page.locator('[data-name="dbtNOMEFANTASIA"]').filter({ hasText: /\S/ }).waitFor();
  await botao.focus();
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Tab');
  const medida = await botao.evaluate((b) => {
    const s = getComputedStyle(b);
    const ring = b.matches(':focus-visible') ? parseFloat(s.outlineWidth) + parseFloat(s.outlineOffset) : 0;
    const r = b.getBoundingClientRect();
    let clip = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
    for (let e = b.parentElement; e; e = e.parentElement) {
      if (getComputedStyle(e).overflow === 'visible') continue;
      const c = e.getBoundingClientRect();
      clip = { left: Math.max(clip.left, c.left), top: Math.max(clip.top, c.top),
        right: Math.min(clip.right, c.right), bottom: Math.min(clip.bottom, c.bottom) };
    }
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return { focused: b.matches(':focus-visible'), ring, r: [r.left - ring, r.top - ring, r.right + ring, r.bottom + ring],
      clip: [clip.left, clip.top, clip.right, clip.bottom], hit: !!hit && b.contains(hit) };
  });
  assert.ok(medida.focused, 'the keyboard brings the ring');
  const [l, t, r, b] = medida.r;
  const [cl, ct, cr, cb] = medida.clip;
  assert.ok(l >= cl && t >= ct && r <= cr && b <= cb, JSON.stringify(medida));
  assert.ok(medida.hit);
  // Her two units are offered again.
  await botao.click();
  await chooser.waitFor();
  await chooser.getByText('SECRETARIA MUNICIPAL DE SAÚDE').waitFor();
  await page.close();
});

test('the ended page shows its pictures', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.server.url}/tolvarinda`);
  await page.locator('.tv-ended').waitFor();
  for (const cls of ['.tv-ended-picture', '.tv-ended-logo']) {
    const image = await page.locator(cls).evaluate((e) => getComputedStyle(e).backgroundImage);
    assert.match(image, /^url\("data:image\/svg\+xml/, cls);
  }
  await page.close();
});

test('a user without the right sees no agents entry and gets nowhere by posting its click', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.server.url}/`);
  await page.locator('a[data-usuario="asouza"]').click();
  await page.locator('[data-name="dbtNOMEFANTASIA"]').filter({ hasText: /\S/ }).waitFor();
  await page.getByRole('menuitem', { name: '01. Cadastros' }).click();
  await page.getByRole('menuitem', { name: '01.01. Estabelecimentos' }).waitFor();
  assert.equal(await page.getByRole('menuitem', { name: '01.02. Agentes' }).count(), 0);
  assert.equal(await page.locator('.tv-tree-text', { hasText: /^Agentes$/ }).count(), 0);

  // The hidden item's own number, posted as the page would post a click.
  const status = await page.evaluate(async () => {
    const item = document.querySelector('[data-name="mn0102_Agentes"]');
    const { session, token } = document.body.dataset;
    const r = await fetch('/_ev', {
      method: 'POST', credentials: 'same-origin', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ session, token, seq: 1e9, component: Number(item.dataset.id), event: 'click',
        params: {}, values: {} }),
    });
    return r.status;
  });
  assert.equal(status, 422);
  // No tab opened, and the page goes on working.
  await page.getByRole('menuitem', { name: '01.01. Estabelecimentos' }).click();
  await page.getByRole('tab', { name: 'Cad. Estabelecimentos' }).waitFor();
  assert.equal(await page.getByRole('tab', { name: 'Cad. Agentes' }).count(), 0);
  await page.close();
});
