// Every screen of the menu at the users' screen size, and zoomed to 200 %,
// walked with the mouse by the administrator, who has every right: each must
// have been shown and checked by the harness (see percurso.mjs); zoomed, no
// window scrolls sideways and every button and field is in reach.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testRig, startBrowser } from './harness.mjs';
import { percorre, TODAS } from './percurso.mjs';
import { ZOOM } from './modulo.mjs';

const rig = testRig({ server: 'TOLV_PORTAL_TEST_SERVER' });

test('every screen of the menu is within reach of the mouse (admin)', async () => {
  const vistos = await percorre(rig.browser, rig.server, 'admin');
  assert.deepEqual(TODAS.filter((n) => !vistos.has(n)), [], 'not shown to admin');
});

test('every screen of the menu is within reach at 200 %, none scrolling sideways (admin)', async () => {
  const zoom = await startBrowser([], { scale: 2 });
  try {
    const vistos = await percorre(zoom, rig.server, 'admin', ZOOM);
    assert.deepEqual(TODAS.filter((n) => !vistos.has(n)), [], 'not shown to admin at 200 %');
  } finally {
    await zoom.close();
  }
});
