// Every screen of the menu at the users' screen size, walked with the mouse
// by the administrator, who has every right: each must have been shown and
// checked by the harness (see percurso.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig } from './harness.mjs';
import { percorre, TODAS } from './percurso.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

test('every screen of the menu is within reach of the mouse (admin)', async () => {
  const vistos = await percorre(rig.browser, rig.server, 'admin');
  assert.deepEqual(TODAS.filter((n) => !vistos.has(n)), [], 'not shown to admin');
});
