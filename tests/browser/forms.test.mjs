// A person's path through a test form: see it, type, click, answer a
// confirmation, see the message; a modal form; texts stay texts; a double
// click runs once; an ended session shows its own text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { quieta } from './modulo.mjs';

const rig = testRig();

async function openPage(user = 'ana') {
  const page = await rig.browser.context.newPage();
  const dialogs = [];
  page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
  await page.goto(`${rig.server.url}/teste?user=${user}`);
  await page.locator('[data-name="edNome"]').waitFor();
  return { page, dialogs };
}

const status = (page) => page.locator('[data-name="lblStatus"]');

test('types, confirms and sees the message', async () => {
  const { page } = await openPage();
  await page.locator('[data-name="btnSalvar"]').click();
  await page.getByText('O nome é obrigatório!').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();

  await page.locator('[data-name="edNome"]').fill('josé da silva');
  assert.equal(await page.locator('[data-name="edNome"]').inputValue(), 'JOSÉ DA SILVA');
  await page.locator('[data-name="edData"] input').pressSequentially('05032024');
  await page.locator('[data-name="btnSalvar"]').click();
  await page.getByText('Deseja salvar JOSÉ DA SILVA ?').waitFor();
  await page.getByRole('button', { name: 'Não' }).click();
  await assertText(status(page), 'Cancelado');

  await page.locator('[data-name="btnSalvar"]').click();
  await page.getByRole('button', { name: 'Sim' }).click();
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await assertText(status(page), 'Salvo: JOSÉ DA SILVA em 05/03/2024');
  await page.close();
});

test('a modal form returns its result to the handler', async () => {
  const { page } = await openPage();
  await page.locator('[data-name="btnDialogo"]').click();
  const dialog = page.locator('[data-name="frmDialogo"]');
  await dialog.waitFor();
  await dialog.locator('[data-name="edValor"]').fill('abc');
  await dialog.locator('[data-name="btnOk"]').click();
  await assertText(status(page), 'Diálogo: abc');
  assert.equal(await dialog.isVisible(), false);
  await page.locator('[data-name="btnDialogo"]').click();
  await dialog.locator('.tv-window-close').click();
  await assertText(status(page), 'Diálogo cancelado');
  await page.close();
});

test('texts from code are shown as text, line breaks as line breaks', async () => {
  const { page, dialogs } = await openPage();
  await page.locator('[data-name="btnTexto"]').click();
  await page.getByText('<img src=x onerror=alert(1)>').waitFor();
  assert.equal(await page.locator('.tv-dialog img').count(), 0);
  assert.deepEqual(dialogs, []);
  assert.equal(await status(page).innerText(), 'linha 1\nlinha 2 <b>negrito?</b>');
  await page.close();
});

test('a progress bar is filled to its position in its theme\'s gradient', async () => {
  const { page } = await openPage();
  const bar = page.locator('[data-name="pbProgresso"]');
  assert.equal(await bar.getAttribute('aria-valuenow'), '50');
  const [largura, total, fundo] = await bar.evaluate((b) => {
    const f = b.querySelector('.tv-progress-bar');
    return [f.getBoundingClientRect().width, b.clientWidth, getComputedStyle(f).backgroundImage];
  });
  assert.ok(Math.abs(largura - total / 2) <= 2, `${largura} of ${total}`);
  // Starting from the left, as the older gradients read it.
  assert.equal(fundo, 'linear-gradient(to right, rgb(255, 0, 0), rgb(0, 0, 255))');
  await page.close();
});

test('a double click runs the handler once', async () => {
  const { page } = await openPage();
  await page.locator('[data-name="btnContar"]').dblclick();
  await assertText(status(page), 'Cliques: 1');
  await quieta(page);
  await assertText(status(page), 'Cliques: 1');
  await page.close();
});

test('tabs switch and close', async () => {
  const { page } = await openPage();
  await page.getByRole('tab', { name: 'Outra' }).click();
  await page.getByText('Página que fecha').waitFor();
  // Delete closes the focused tab; the close button beside it is for the mouse.
  await page.getByRole('tab', { name: 'Outra' }).focus();
  await page.keyboard.press('Delete');
  await page.getByRole('tab', { name: 'Outra' }).waitFor({ state: 'detached' });
  assert.equal(await page.getByRole('tab').count(), 2);
  await page.getByRole('tab', { name: 'Cadastro' }).click();
  await page.locator('[data-name="edNome"]').waitFor();
  await page.close();
});

test('each tab has its own session and its own ended text', async () => {
  const a = await openPage('ana');
  const b = await openPage('bia');
  await a.page.locator('[data-name="btnSair"]').click();
  await a.page.getByText('Sessão de ana encerrada.').waitFor();
  await a.page.getByRole('link', { name: 'Reiniciar Aplicação' }).waitFor();
  // The other tab goes on working.
  await b.page.locator('[data-name="btnContar"]').click();
  await assertText(status(b.page), 'Cliques: 1');
  await a.page.close();
  await b.page.close();
});

async function assertText(locator, text) {
  await locator.filter({ hasText: text }).waitFor().catch(() => {});
  assert.equal((await locator.innerText()).trim(), text);
}

test('a data grid pages, selects, sorts and double-clicks', async () => {
  const { page } = await openPage();
  await page.getByRole('tab', { name: 'Lista' }).click();
  const grid = page.locator('[data-name="dbgLista"]');
  await grid.locator('.tabulator-row').first().waitFor();
  assert.equal(await grid.locator('.tabulator-row').count(), 10);  // one page
  assert.equal(await page.locator('[data-name="dbeNome"]').inputValue(), 'CARLA 1');
  // Markup in data stays text.
  await grid.getByText('<b>DANI</b> 4').waitFor();
  await grid.getByText('ANA 2').click();
  await page.waitForFunction(() => document.querySelector('[data-name="dbeNome"]').value === 'ANA 2');
  await grid.getByText('EVA 5', { exact: true }).dblclick();
  await page.getByText('Escolhido: EVA 5').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await grid.getByText('ANA 2', { exact: true }).click();
  await grid.locator('.tabulator-col', { hasText: 'Nome' }).click();
  // Sorted by name; the current record (ninth now) stays in view.
  await grid.locator('.tabulator-row').first().filter({ hasText: '<b>DANI</b> 14' }).waitFor();
  await grid.locator('.tabulator-row.tv-current', { hasText: 'ANA 2' }).waitFor();
  await page.close();
});

test('a grid\'s context menu opens at the pointer and reports the item and the column', async () => {
  const { page } = await openPage();
  await page.getByRole('tab', { name: 'Lista' }).click();
  const grid = page.locator('[data-name="dbgLista"]');
  await grid.getByText('ANA 2', { exact: true }).click({ button: 'right' });
  const menu = page.getByRole('menu');
  await menu.waitFor();
  assert.deepEqual(await menu.getByRole('menuitem').allTextContents(), ['Mostrar', 'Coluna']);
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });
  await grid.getByText('ANA 2', { exact: true }).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Coluna' }).click();
  await page.getByText('Item: &Coluna, coluna 1').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await page.close();
});

test('Enter and Ctrl+Up move along the tab order, not the page order', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.server.url}/teste?user=ana&form=teclas`);
  const focused = () => page.evaluate(() => document.activeElement?.dataset.name ?? '');
  await page.locator('[data-name="edNome"]').click();
  // Added last, first in the order; the panel's edits before the memo, the
  // disabled edit skipped. The field reached has its text selected.
  const selection = (name) => page.locator(`[data-name="${name}"]`).evaluate((e) => [e.selectionStart, e.selectionEnd]);
  await page.keyboard.press('Enter');
  assert.equal(await focused(), 'edCidade');
  assert.deepEqual(await selection('edCidade'), [0, 9]);
  await page.keyboard.press('Enter');
  assert.equal(await focused(), 'mmObs');
  // Enter in the memo is a new line.
  await page.keyboard.type('um');
  await page.keyboard.press('Enter');
  await page.keyboard.type('dois');
  assert.equal(await focused(), 'mmObs');
  assert.equal(await page.locator('[data-name="mmObs"]').inputValue(), 'um\ndois');
  // Ctrl+Up leaves it; going back selects the text again.
  await page.locator('[data-name="edCidade"]').evaluate((e) => e.setSelectionRange(2, 2));
  await page.keyboard.press('Control+ArrowUp');
  assert.equal(await focused(), 'edCidade');
  assert.deepEqual(await selection('edCidade'), [0, 9]);
  await page.keyboard.press('Control+ArrowUp');
  await page.keyboard.press('Control+ArrowUp');  // no cycling past the first
  assert.equal(await focused(), 'edNome');
  // A plain Up is not the prior key here.
  await page.locator('[data-name="edUltimo"]').click();
  await page.keyboard.press('ArrowUp');
  assert.equal(await focused(), 'edUltimo');
  await page.keyboard.press('Enter');  // nor past the last
  assert.equal(await focused(), 'edUltimo');
  await page.keyboard.press('Control+ArrowUp');
  assert.equal(await focused(), 'mmObs');
  await page.close();
});
