// The harness itself: a server that fails to start fails its file at once,
// with what the server said, however it failed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer, testRig } from './harness.mjs';

const pipes = () => process.getActiveResourcesInfo().filter((r) => r === 'PipeWrap').length;

test('a server that exits before serving is reported at once with its output', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tolv-harness-'));
  // It leaves a program behind that holds its output (as a database server it started might).
  const program = join(dir, 'servidor');
  writeFileSync(program, '#!/bin/sh\nsleep 600 &\necho "FILHO $!"\necho "banco inacessível" >&2\nexit 3\n', { mode: 0o755 });
  const before = pipes();
  let left;
  try {
    const error = await startServer(program).then(() => null, (e) => e);
    assert.ok(error, 'startServer settled without a server');
    left = Number(error.message.match(/FILHO (\d+)/)?.[1]);
    assert.match(error.message, /exited 3/);
    assert.match(error.message, /banco inacessível/);
    // Nothing of the failed server keeps this file running.
    assert.equal(pipes(), before);
  } finally {
    if (left) process.kill(left);
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a server program that cannot be run is reported, not thrown at the test run', async () => {
  const missing = join(tmpdir(), 'tolv-harness-nenhum', 'servidor');
  await assert.rejects(startServer(missing), (e) => e.message.includes(missing) && /could not be started/.test(e.message));
});

// The checks on every screen skip one they found clean before, on this page
// or another of the file's: what is skipped must be that very screen. A page
// of the harness's own (served by the browser, on the loopback address), one
// screen clean, then changed in one way a rule reads and nothing else:
// each change is judged again and its fault caught.
const rig = testRig({ server: null });
const ORIGEM = 'http://127.0.0.1:9';
const TELA = `<!doctype html><html lang="pt"><head><title>Tela</title><style>
  body { margin: 0; font: 14px sans-serif; color: #222; background: #fff; }
  .tv-form { position: absolute; left: 0; top: 0; width: 600px; height: 300px; }
  .tv-c { position: absolute; }
  #passa:hover, #foco:focus { color: #bbb; background: #ccc; }
</style></head><body><div class="tv-desktop"><div class="tv-form" data-name="frmTeste">
  <button type="button" class="tv-c tv-button" id="ok" data-name="btnOk" style="left: 10px; top: 10px; width: 120px; height: 30px">Confirma</button>
  <button type="button" class="tv-c tv-button" id="passa" data-name="btnPassa" style="left: 140px; top: 10px; width: 120px; height: 30px">Passa</button>
  <button type="button" class="tv-c tv-button" id="foco" data-name="btnFoco" style="left: 270px; top: 10px; width: 120px; height: 30px">Foco</button>
  <div class="tv-c tv-combo" data-name="cmbOpcao" style="left: 10px; top: 60px; width: 90px; height: 24px">
    <select aria-label="Opção" style="width: 90px"><option>Igual</option><option>Começando com as letras digitadas</option></select></div>
  <p class="tv-c tv-label" id="texto" data-name="lblTexto" style="left: 10px; top: 100px; margin: 0">Texto da tela</p>
  <button type="button" class="tv-c tv-button" data-name="btnFim" style="left: 460px; top: 60px; width: 120px; height: 30px">Fim</button>
</div></div></body></html>`;

const abre = async (viewport = { width: 1280, height: 720 }) => {
  const page = await rig.browser.context.newPage();
  await page.setViewportSize(viewport);
  await page.route(`${ORIGEM}/**`, (r) => r.fulfill({ contentType: 'text/html; charset=utf-8', body: TELA }));
  await page.goto(`${ORIGEM}/tela`);
  return page;
};
// The checks run on the screen as it is; how many times axe-core ran on the page.
const confere = (page) => page.evaluate(async () => { await window.__tolvAxeSettle(); return window.__tolvAxeRuns || 0; });

test('a screen found clean is not judged again, on its page or another', async () => {
  const primeira = await abre();
  assert.ok(await confere(primeira) >= 1, 'the first screen was never judged');
  const vezes = await confere(primeira);
  assert.equal(await confere(primeira), vezes, 'the same screen judged again on its page');
  await primeira.close();
  const outra = await abre();
  assert.equal(await confere(outra), 0, 'the same screen judged again on another page');
  await outra.close();
});

test('a screen that differs from a clean one in anything a rule reads is judged again, its fault caught', async () => {
  const casos = [
    { como: 'a colour', falta: /axe serious color-contrast/,
      muda: (page) => page.evaluate(() => { document.getElementById('texto').style.color = '#ccc'; }) },
    { como: 'a text', falta: /axe critical button-name/,
      muda: (page) => page.evaluate(() => { document.getElementById('ok').textContent = ''; }) },
    { como: 'an attribute', falta: /axe critical select-name/,
      muda: (page) => page.evaluate(() => document.querySelector('select').removeAttribute('aria-label')) },
    { como: "a control's value (no attribute changed)", falta: /layout choice: frmTeste\.cmbOpcao shows its choice "Começando com/,
      muda: (page) => page.evaluate(() => { document.querySelector('select').selectedIndex = 1; }) },
    { como: 'the window\'s size', falta: /layout scroll: frmTeste\.btnFim .* is out of sight/,
      muda: (page) => page.setViewportSize({ width: 500, height: 720 }) },
    { como: 'the pointer over a control', falta: /axe serious color-contrast .*#passa/s,
      muda: (page) => page.hover('#passa') },
    { como: 'the focus', falta: /axe serious color-contrast .*#foco/s,
      muda: async (page) => { await page.focus('#foco'); } },
  ];
  for (const c of casos) {
    const page = await abre();
    await confere(page);
    const antes = await confere(page);
    await c.muda(page);
    assert.ok(await confere(page) > antes, `${c.como}: the changed screen was not judged`);
    await assert.rejects(page.close(), (e) => c.falta.test(e.message), c.como);
  }
  // A screen with a fault is never taken as clean: met again, it fails again.
  for (let vez = 0; vez < 2; vez++) {
    const page = await abre();
    await page.evaluate(() => { document.getElementById('texto').style.color = '#ccc'; });
    await confere(page);
    await assert.rejects(page.close(), /color-contrast/, `time ${vez + 1}`);
  }
});
