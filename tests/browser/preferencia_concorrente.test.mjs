// Two tabs of one user closing the same lookup for the first time: the other
// tab's first preference of the lookup is being written (held by the test's
// server, then committed while this tab's save waits for it) when this tab
// double-clicks its choice. The lookup closes with the purpose taken and no
// message: the preference updates the row the other tab wrote.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { entra, abre, quieta } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_FBSERVER_TEST_SERVER' });

// Some control of that name (a modal copy of a form repeats its names) is enabled.
const anyEnabled = (name) => [...document.querySelectorAll(`[data-name="${name}"]`)].some((e) => !e.disabled);

test("a lookup's first preference written by two tabs at once is no error of the user's", async () => {
  const page = await entra(rig.browser, rig.server);
  const registro = await abre(page, ['03. Visitas', '03.01. Registro de Visita'], 'Registro Visita', 'frmVisitas');
  await registro.locator('[data-name="btnIncluir"]').click();
  await page.waitForFunction(anyEnabled, 'btnIncluirVisFin');
  await registro.locator('[data-name="btnIncluirVisFin"]').click();
  const lookup = page.locator('[data-name="frmPesquisa_Simples"]');
  await lookup.locator('[data-name="edConteudo"]').fill('INSPE');
  await lookup.locator('[data-name="btnPesquisa"]').click();
  const primeira = lookup.locator('[data-name="dbgLista"] .tabulator-row').first();
  await primeira.getByText('INSPEÇÃO SANITÁRIA', { exact: true }).waitFor();

  // mfernandes (user 2) in another tab, his save of the same row under way.
  await rig.server.command('trava-preferencia 2 PESQ_ZQ_TBVIFI OPCAO');
  await primeira.dblclick();
  await rig.server.command('espera USUARIO_PREFERENCIA');
  await rig.server.command('confirma');

  await lookup.waitFor({ state: 'hidden' });
  await registro.locator('[data-name="dbgVisFin"]').getByText('INSPEÇÃO SANITÁRIA', { exact: true }).waitFor();
  await quieta(page);
  assert.deepEqual(await page.locator('.tv-dialog-text').allTextContents(), []);
  await registro.locator('[data-name="btnCancelar"]').click();
  await page.waitForFunction(anyEnabled, 'btnIncluir');
  await page.close();
});
