// Every screen of the menu at the users' screen size, walked with the mouse
// by the administrator, who has every right: each must have been shown and
// checked by the harness (see percurso.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';
import { percorre, TODAS } from './percurso.mjs';

let server, browser;
before(async () => {
  server = await startServer(process.env.TOLV_PORTAL_TEST_SERVER);
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test('every screen of the menu is within reach of the mouse (admin)', async () => {
  const vistos = await percorre(browser, server, 'admin');
  assert.deepEqual(TODAS.filter((n) => !vistos.has(n)), [], 'not shown to admin');
});
