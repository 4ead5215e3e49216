// Printing from a screen: the listing opens in the preview page, whose frame
// shows the session's own PDF in the browser's viewer; "Sair" gives the
// screen back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';

const rig = testRig({ server: 'TOLV_REPORTS_SERVER' });

test('prints a listing and sees it in the preview', async () => {
  const page = await rig.browser.context.newPage();
  await page.goto(`${rig.server.url}/impressao`);
  await page.locator('[data-name="btnImprimir"]').click();

  const frame = page.locator('[data-name="fmeRelatorio"]');
  await frame.waitFor();
  const src = await frame.getAttribute('src');
  assert.match(src, /^\/_file\/[0-9a-f]+\/Providencias_\d{6}\.\d{3}\.pdf#zoom=100$/);
  assert.equal(await page.locator('[data-name="lblStatus"]').textContent(), 'imprimindo');

  // The viewer reads the session's own file; another browser cannot.
  const pdf = await page.request.get(rig.server.url + src.replace('#zoom=100', ''));
  assert.equal(pdf.status(), 200);
  assert.equal(pdf.headers()['content-type'], 'application/pdf');
  assert.equal((await pdf.body()).subarray(0, 5).toString(), '%PDF-');
  const other = await fetch(rig.server.url + src.replace('#zoom=100', ''));
  assert.equal(other.status, 403);

  await page.locator('[data-name="btnSair"]').click();
  await frame.waitFor({ state: 'detached' });
  await page.locator('[data-name="lblStatus"]', { hasText: 'voltou' }).waitFor();
  await page.close();
});
