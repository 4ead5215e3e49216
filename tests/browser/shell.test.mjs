// The module's edge in a real browser: a form opened as a tab of the main
// page, its registry states, a confirmation answered and then a message,
// a field error marker, texts that stay texts, the tab closed and opened
// again with its data, and the form filling its tab as the window resizes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';

const rig = testRig({ server: 'TOLV_SHELL_TEST_SERVER' });

async function openModule() {
  const page = await rig.browser.context.newPage();
  page.on('dialog', (d) => d.dismiss());
  await page.goto(`${rig.server.url}/tolvarinda`);
  assert.equal(await page.title(), 'KVB Módulo Tolvarinda Sanitária');
  await page.locator('[data-name="btnProvidencias"]').click();
  await page.locator('[data-name="edDescricao"]').waitFor();
  return page;
}

async function assertText(locator, text) {
  await locator.filter({ hasText: text }).waitFor();
  assert.equal((await locator.textContent()).trim(), text);
}

test('a form in a tab confirms, then shows its message', async () => {
  const page = await openModule();
  const tab = page.locator('.tv-tab', { hasText: 'Providências' });
  await tab.waitFor();
  const form = page.locator('[data-name="frmProvidencias"]');
  const edit = form.locator('[data-name="edDescricao"]');
  // Browsing: the data field and save are locked, insert is live.
  assert.equal(await edit.isDisabled(), true);
  assert.equal(await form.locator('[data-name="btnSalvar"]').isDisabled(), true);
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="edDescricao"]').disabled);
  assert.equal(await form.locator('[data-name="btnIncluir"]').isDisabled(), true);

  // Saving without a description: the message and the field's marker.
  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByText('A descrição da providência é obrigatória!').waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  assert.equal(await edit.evaluate((e) => e.classList.contains('tooltip-red')), true);
  assert.equal(await page.locator('.tooltip-msg').getAttribute('title'), 'A descrição é obrigatória!');

  // Saved: browsing again, the marker gone, a notification.
  await edit.fill('visita técnica');
  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await page.waitForFunction(() => document.querySelector('[data-name="edDescricao"]').disabled);
  assert.equal(await edit.evaluate((e) => e.classList.contains('tooltip-red')), false);
  await assertText(form.locator('[data-name="lblStatus"]'), 'Salvo: VISITA TÉCNICA');

  // Deleting asks first; "Não" keeps the record, "Sim" deletes and says so.
  await form.locator('[data-name="btnExcluir"]').click();
  await page.getByText('Deseja excluir a providência VISITA TÉCNICA ?').waitFor();
  await page.getByRole('button', { name: 'Não' }).click();
  await assertText(form.locator('[data-name="lblStatus"]'), 'Mantido');

  await form.locator('[data-name="btnExcluir"]').click();
  await page.getByRole('button', { name: 'Sim' }).click();
  const box = page.locator('.tv-dialog-text');
  await box.waitFor();
  assert.equal(await box.innerText(), 'Registro excluído com sucesso!\nProvidência: VISITA TÉCNICA');
  assert.equal(await page.locator('.tv-dialog .tv-icon-info').count(), 1);
  await page.getByRole('button', { name: 'OK' }).click();
  await assertText(form.locator('[data-name="lblStatus"]'), 'Excluído');
  await page.close();
});

test('texts from users stay texts', async () => {
  const page = await openModule();
  const form = page.locator('[data-name="frmProvidencias"]');
  await form.locator('[data-name="btnExcluir"]').click();
  await page.getByText('Deseja excluir a providência <b>VISITA</b> ?').waitFor();
  assert.equal(await page.locator('.tv-dialog-text b').count(), 0);
  await page.getByRole('button', { name: 'Sim' }).click();
  await page.getByText('Providência: <b>VISITA</b>').waitFor();
  await page.close();
});

test('a closed tab comes back with its data; the last one hides the pages', async () => {
  const page = await openModule();
  const form = page.locator('[data-name="frmProvidencias"]');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(() => !document.querySelector('[data-name="edDescricao"]').disabled);
  await form.locator('[data-name="edDescricao"]').fill('coleta');
  // Saved first: a close leaves what was only typed, as Cancelar does.
  await form.locator('[data-name="btnSalvar"]').click();
  await form.locator('[data-name="lblStatus"]', { hasText: 'Salvo: COLETA' }).waitFor();
  await page.locator('.tv-tab', { hasText: 'Providências' }).locator('.tv-tab-close').click();
  await page.locator('[data-name="pgcFrame"]').waitFor({ state: 'hidden' });
  assert.equal(await page.locator('[data-name="frmProvidencias"]').count(), 0);

  await page.locator('[data-name="btnProvidencias"]').click();
  await page.locator('[data-name="pgcFrame"]').waitFor();
  assert.equal(await page.locator('[data-name="edDescricao"]').inputValue(), 'COLETA');
  // The form closing itself takes its tab with it.
  await page.locator('[data-name="btnSair"]').click();
  await page.locator('.tv-tab', { hasText: 'Providências' }).waitFor({ state: 'detached' });
  await page.locator('[data-name="frmProvidencias"]').waitFor({ state: 'hidden' });
  await page.close();
});

test('a form in a tab fills its tab whatever the window\'s size', async () => {
  const page = await openModule();
  const form = page.locator('[data-name="frmProvidencias"]');
  // The form's box against the panel the tab holds it in.
  const caixas = () => form.evaluate((f) => {
    const r = f.getBoundingClientRect();
    const p = f.parentElement.closest('.tv-c').getBoundingClientRect();
    return [r.left - p.left, r.top - p.top, p.right - r.right, p.bottom - r.bottom, r.width];
  });
  for (const [width, height] of [[1280, 800], [900, 600], [1400, 900]]) {
    await page.setViewportSize({ width, height });
    await page.waitForFunction((w) => window.innerWidth === w, width);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const [esq, topo, dir, baixo, largura] = await caixas();
    for (const gap of [esq, topo, dir, baixo]) assert.ok(Math.abs(gap) <= 1, `${width}x${height}: ${[esq, topo, dir, baixo]}`);
    assert.ok(largura > 0);
  }
  await page.close();
});
