// A clerk who works with the keyboard alone: the unit chooser keeps Tab
// inside, the menu bar opens a registry, which is searched, added to and
// saved, a message box answered and the tab closed, with the focus where
// the next keystroke belongs after every step.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

// What holds the focus: its component name, role and accessible text.
const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  const host = a && a.closest('[data-name]');
  return {
    name: host ? host.dataset.name : null,
    role: a.getAttribute('role') || a.tagName.toLowerCase(),
    text: (a.getAttribute('aria-label') || a.textContent || '').trim(),
    form: a.closest('.tv-form:not(.sem-borda)')?.dataset.name || a.closest('.tv-dialog') && 'dialog' || null,
    body: a === document.body,
  };
});

// Waits for the focus to be where `check` says: once the page is at rest,
// the focus has gone where it goes.
async function waitFocus(page, check, what) {
  await quieta(page);
  const f = await focused(page);
  if (!check(f)) assert.fail(`focus is not ${what}: ${JSON.stringify(f)}`);
  return f;
}

// Presses a key until the focus is where `check` says, at most `max` times.
async function pressUntil(page, key, check, max, what) {
  for (let i = 1; i <= max; i++) {
    await page.keyboard.press(key);
    if (check(await focused(page))) return i;
  }
  assert.fail(`${key} x${max} never reached ${what}: ${JSON.stringify(await focused(page))}`);
}

test('the keyboard walk through a registry', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.server.url}/`);
  await page.locator('a[data-usuario="mfernandes"]').focus();
  await page.keyboard.press('Enter');

  // The chooser opens with the focus inside and keeps Tab there both ways.
  const chooser = page.locator('[data-name="frmEscolhe_Unidade"]');
  await chooser.getByText('VIGILÂNCIA SANITÁRIA MUNICIPAL').waitFor();
  await waitFocus(page, (f) => f.form === 'frmEscolhe_Unidade', 'in the chooser');
  const seen = new Set();
  for (let i = 0; i < 8; i++) {
    await page.keyboard.press('Tab');
    const f = await focused(page);
    assert.equal(f.form, 'frmEscolhe_Unidade', `Tab ${i + 1} left the chooser: ${JSON.stringify(f)}`);
    seen.add(f.name);
  }
  for (let i = 0; i < 8; i++) {
    await page.keyboard.press('Shift+Tab');
    assert.equal((await focused(page)).form, 'frmEscolhe_Unidade');
  }
  assert.ok(seen.has('edNome') && seen.has('dbgUnidades') && seen.has('btnok'), [...seen].join());

  // The unit is picked in the list with the arrows; Enter there chooses it.
  await pressUntil(page, 'Tab', (f) => f.name === 'dbgUnidades', 6, 'the units list');
  for (let i = 0; i < 4; i++) {
    const row = chooser.locator('.tabulator-row.tv-current');
    if ((await row.count()) && (await row.innerText()).includes('VIGILÂNCIA SANITÁRIA MUNICIPAL')) break;
    await page.keyboard.press('ArrowDown');
    await quieta(page);
  }
  await chooser.locator('.tabulator-row.tv-current', { hasText: 'VIGILÂNCIA SANITÁRIA MUNICIPAL' }).waitFor();
  await pressUntil(page, 'Tab', (f) => f.name === 'btnok', 4, 'Ok');
  await page.keyboard.press('Enter');
  await chooser.waitFor({ state: 'hidden' });

  // The main page has the focus; the menu bar is one Tab stop and its
  // arrows reach the registry.
  await waitFocus(page, (f) => !f.body, 'on the main page');
  await pressUntil(page, 'Tab', (f) => f.role === 'menuitem', 6, 'the menu bar');
  await page.keyboard.press('Home');
  await waitFocus(page, (f) => f.text === '01. Cadastros', 'on the first menu');
  await page.keyboard.press('ArrowDown');
  await waitFocus(page, (f) => f.text === '01.01. Estabelecimentos', 'in the menu');
  await page.keyboard.press('End');
  await waitFocus(page, (f) => f.text === '01.05. Tabelas Auxiliares', 'on the last item');
  await page.keyboard.press('ArrowRight');
  await waitFocus(page, (f) => f.text === '01.05.01. Providências', 'in the submenu');
  await page.keyboard.press('Escape');
  await waitFocus(page, (f) => f.text === '01.05. Tabelas Auxiliares', 'back on its item');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');

  // The registry opens on its search field.
  const form = page.locator('[data-name="frmProvidencias"]');
  await page.getByRole('tab', { name: 'Cad. Providências' }).waitFor();
  await waitFocus(page, (f) => f.name === 'edNome', 'on the search field');
  await page.keyboard.type('interdição');
  await page.keyboard.press('Enter');
  await form.locator('[data-name="dbgLista"]').getByText('INTERDIÇÃO TOTAL').waitFor();
  await waitFocus(page, (f) => f.name === 'edNome', 'still on the search field');

  // Inserir is a few Shift+Tabs up; the new record opens on its code, and
  // Enter goes on to the next field.
  const back = await pressUntil(page, 'Shift+Tab', (f) => f.name === 'btnIncluir', 6, 'Inserir');
  assert.ok(back <= 5, `Inserir took ${back} Shift+Tabs`);
  await page.keyboard.press('Enter');
  await waitFocus(page, (f) => f.name === 'dbePV_CODIGO', 'on the new record');
  await page.keyboard.press('Enter');
  await waitFocus(page, (f) => f.name === 'dbePV_DESCRI', 'on the description');

  // Saving empty: the box takes the focus, Enter closes it, the focus
  // goes to the field the handler named, and typing goes there.
  await pressUntil(page, 'Tab', (f) => f.name === 'btnSalvar', 2, 'Salvar after the last field');
  await page.keyboard.press('Enter');
  await page.locator('.tv-dialog').waitFor();
  await waitFocus(page, (f) => f.form === 'dialog', 'on the message box');
  await page.keyboard.press('Tab');
  assert.equal((await focused(page)).form, 'dialog', 'Tab left the message box');
  await page.keyboard.press('Enter');
  await page.locator('.tv-dialog').waitFor({ state: 'detached' });
  await waitFocus(page, (f) => f.name === 'dbePV_DESCRI', 'back on the field');
  await page.keyboard.type('orientação sanitária');
  assert.equal(await form.locator('[data-name="dbePV_DESCRI"]').inputValue(), 'ORIENTAÇÃO SANITÁRIA');

  // Saved: the box, then the focus on Inserir (the fields are locked again).
  await page.keyboard.press('Tab');
  await waitFocus(page, (f) => f.name === 'btnSalvar', 'on Salvar');
  await page.keyboard.press('Enter');
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await waitFocus(page, (f) => f.form === 'dialog', 'on the message box');
  await page.keyboard.press('Enter');
  await waitFocus(page, (f) => f.name === 'btnIncluir', 'on Inserir');

  // The registry's tab is just before it; Delete closes it and the focus
  // stays on the page.
  await pressUntil(page, 'Shift+Tab', (f) => f.role === 'tab' && f.text.includes('Cad. Providências'), 3, 'the tab');
  await page.keyboard.press('Delete');
  await form.waitFor({ state: 'detached' });
  await waitFocus(page, (f) => !f.body, 'on the page');
  await page.close();
});

test('a grid shows its focus on the current row; Enter there acts as a double click', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.server.url}/`);
  await page.locator('a[data-usuario="mfernandes"]').click();
  const chooser = page.locator('[data-name="frmEscolhe_Unidade"]');
  await chooser.getByText('VIGILÂNCIA SANITÁRIA MUNICIPAL').click();
  await chooser.locator('[data-name="btnok"]').click();
  await chooser.waitFor({ state: 'hidden' });
  for (const m of ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.01. Providências']) {
    await page.getByRole('menuitem', { name: m }).click();
  }
  const form = page.locator('[data-name="frmProvidencias"]');
  await form.locator('[data-name="edNome"]').fill('interdição');
  await form.locator('[data-name="edNome"]').press('Enter');
  const grid = form.locator('[data-name="dbgLista"]');
  await grid.getByText('INTERDIÇÃO TOTAL').waitFor();
  await waitFocus(page, (f) => f.name === 'edNome', 'on the search field');
  await pressUntil(page, 'Tab', (f) => f.name === 'dbgLista', 3, 'the list');
  // One Tab stop for the whole list, with a visible ring and its row marked.
  const ring = await grid.locator('.tv-grid-table').evaluate((e) => getComputedStyle(e).outlineStyle);
  assert.equal(ring, 'solid');
  await page.keyboard.press('ArrowDown');
  await grid.locator('.tabulator-row.tv-current[aria-selected="true"]').waitFor();
  await page.keyboard.press('Enter');
  await form.getByRole('tab', { name: 'Cadastro' }).and(page.locator('[aria-selected="true"]')).waitFor();
  await page.close();
});

test('at 200 % zoom a registry keeps its design height and scrolls down, its controls wrapped to its width', async () => {
  const page = await entra(rig.browser, rig.server, { width: 683, height: 384 });
  for (const m of ['01. Cadastros', '01.05. Tabelas Auxiliares', '01.05.01. Providências']) {
    await page.getByRole('menuitem', { name: m }).click();
  }
  const form = page.locator('[data-name="frmProvidencias"]');
  await form.locator('[data-name="edNome"]').waitFor();
  const box = await form.evaluate((f) => {
    const body = f.querySelector('.tv-form-body');
    return { cw: body.clientWidth, ch: body.clientHeight, sw: body.scrollWidth, sh: body.scrollHeight };
  });
  // Lower than the design (588 x 505): the body scrolls down, never sideways; the buttons keep their size.
  assert.ok(box.ch < 505 && box.sw <= box.cw && box.sh >= 505, JSON.stringify(box));
  const sair = form.locator('[data-name="btnSair"]');
  assert.equal((await sair.boundingBox()).width, 88);
  await sair.scrollIntoViewIfNeeded();
  await sair.click();
  await form.waitFor({ state: 'detached' });
  await page.close();
});
