// The keyboard keeps its place: Escape in a grid cell's editor leaves the
// focus on the grid, and the message after a save, answered with Enter,
// leaves it on the form's first live button, never on the page itself
// (where the next Tab would start again at the top). Enter and Tab pass the
// boxes nobody can type into.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, novoEstabelecimento, quieta, anyEnabled } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

// The name of the control holding the focus, and whether it is the page itself.
const foco = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return { nome: a?.closest('[data-name]')?.dataset.name ?? null, pagina: !a || a === document.body };
});

test('Escape in a grid cell\'s editor leaves the focus on the grid, and Tab goes on from there', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await novoEstabelecimento(page);
  await form.locator('.tv-tab', { hasText: 'Atividades Econômicas' }).click();
  // "Incluir" offers the CNAE picker; left, the new row's cell is open to type into.
  await form.locator('[data-name="btnIncluirEstCna"]').click();
  const cnae = page.locator('[data-name="frmPesq_CNAE"]');
  await cnae.locator('[data-name="btnCancelar"]').click();
  await cnae.waitFor({ state: 'hidden' });
  const grade = form.locator('[data-name="dbgEstCna"]');
  await grade.locator('input:focus').waitFor();
  await page.keyboard.press('Escape');
  await quieta(page);
  assert.deepEqual(await foco(page), { nome: 'dbgEstCna', pagina: false });
  // Tab goes on from the grid (to its pager), not back to the top of the form.
  await page.keyboard.press('Tab');
  const depois = await grade.locator('.tv-grid-table').evaluate((g) => g !== document.activeElement
    && !!(g.compareDocumentPosition(document.activeElement) & Node.DOCUMENT_POSITION_FOLLOWING));
  assert.ok(depois, `Tab went to ${(await foco(page)).nome}`);
  await page.close();
});

test('Enter on the message after a visit is saved leaves the focus on the form\'s first live button', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(() => [...document.querySelectorAll('[data-name="dbeCD_AGENTE"]')].some((e) => !e.disabled));
  await form.locator('[data-name="dbeCD_AGENTE"]').fill('02');
  await form.locator('[data-name="dbeCD_ESTABELECIMENTO"]').fill('138');
  await form.locator('[data-name="btnSalvar"]').click();
  await page.getByText('Registro salvo com sucesso!').waitFor();
  await quieta(page);
  await page.keyboard.press('Enter');
  await page.locator('.tv-dialog-overlay').waitFor({ state: 'detached' });
  await quieta(page);
  assert.deepEqual(await foco(page), { nome: 'btnIncluir', pagina: false });
  await page.close();
});

test('Enter and Tab pass the read-only boxes of a new visit (the agent\'s and the establishment\'s names)', async () => {
  const page = await entra(rig.browser, rig.server);
  const form = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await form.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(anyEnabled, 'dbeCD_AGENTE');
  await quieta(page);
  const passos = ['dtpHR_VISITA', 'cbOrigem', 'dbeCD_AGENTE', 'dbeCD_ESTABELECIMENTO', 'chkCompartilhada'];
  for (const tecla of ['Enter', 'Tab']) {
    await form.locator('[data-name="dtpDT_VISITA"] input').focus();
    const vistos = [];
    for (let i = 0; i < passos.length; i++) {
      await page.keyboard.press(tecla);
      await quieta(page);
      vistos.push((await foco(page)).nome);
    }
    assert.deepEqual(vistos, passos, tecla);
  }
  // Still read to a screen reader: in the page, named, only without a stop.
  const agente = form.locator('[data-name="dbeAGENTE"]');
  assert.equal(await agente.evaluate((e) => e.readOnly && e.tabIndex), -1);
  await page.close();
});
