// Every screen of the menu at the users' screen size, walked with the mouse
// by an inspector whose profile lacks some rights (hidden buttons): what he
// is shown is checked by the harness (see percurso.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { percorre } from './percurso.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

test('every screen of the menu is within reach of the mouse (jcarvalho)', async () => {
  const vistos = await percorre(rig.browser, rig.server, 'jcarvalho');
  // An inspector works these at least.
  assert.deepEqual(['frmEstabelecimento', 'frmVisitas'].filter((n) => !vistos.has(n)), [], 'not shown to jcarvalho');
});
