// Every screen of the menu at the users' screen size, walked with the mouse
// by an inspector whose profile lacks some rights (hidden buttons): what he
// is shown is checked by the harness (see percurso.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, startBrowser } from './harness.mjs';
import { percorre } from './percurso.mjs';

let server, browser;
before(async () => {
  server = await startServer(process.env.TOLV_PORTAL_TEST_SERVER);
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test('every screen of the menu is within reach of the mouse (jcarvalho)', async () => {
  const vistos = await percorre(browser, server, 'jcarvalho');
  // An inspector works these at least.
  assert.deepEqual(['frmEstabelecimento', 'frmVisitas'].filter((n) => !vistos.has(n)), [], 'not shown to jcarvalho');
});
