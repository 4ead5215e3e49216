// Starts a test server and Debian's Chromium (headless, fresh profile), and
// checks every page the tests open:
//  - any uncaught page error or console error fails the test;
//  - axe-core runs on every screen that appears (a window, a message box, a
//    tab page, an opened menu) and once more when the page closes: a critical
//    or serious violation of WCAG 2.1 A/AA fails the test. A screen the
//    checks found clean before, on any page of the file, alike in all that a
//    rule reads (`screenState`), is not checked again;
//  - every icon a screen asks for (a "tv-ico-*" or "tv-icon-*" class) is
//    drawn: one with no picture from the style sheets, or squeezed to no
//    width, fails the test;
//  - the layout check (layout_check.mjs) runs with it on the window on top:
//    controls out of the mouse's reach, outside their window or group,
//    overlapping, captions cut or a grid's pager out of sight fail the test;
//  - `await server.stop()` fails when the server exits non-zero or its
//    output holds a sanitizer report.
// A test file gets all of this through `testRig()`, opening pages with
// `rig.browser.context.newPage()` and ending each with `await page.close()`
// (that is where a page's findings are thrown). See README.md.
import { before, after } from 'node:test';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { layoutCheck } from './layout_check.mjs';

const modules = process.env.NODE_PATH || 'node_modules';
const require = createRequire(import.meta.url);
const { chromium } = require(join(modules, 'playwright-core'));
const AXE_SOURCE = require.resolve(join(modules, 'axe-core', 'axe.min.js'));

// TOLV_PROFILE=1: where a file's time goes, by phase (count, total and
// longest ms), printed to the standard error when its rig ends.
const PROFILE = !!process.env.TOLV_PROFILE;
const phases = new Map();
export const profile = {
  add(name, ms) {
    if (!PROFILE) return;
    const p = phases.get(name) || { n: 0, ms: 0, max: 0 };
    p.n++; p.ms += ms; p.max = Math.max(p.max, ms);
    phases.set(name, p);
  },
  async time(name, f) {
    if (!PROFILE) return f();
    const t = performance.now();
    try { return await f(); } finally { profile.add(name, performance.now() - t); }
  },
  report() {
    if (!PROFILE) return;
    const cpu = process.cpuUsage();
    const lines = [...phases].sort((a, b) => b[1].ms - a[1].ms)
      .map(([k, p]) => `  ${k.padEnd(24)} ${String(p.n).padStart(5)} × ${(p.ms / 1000).toFixed(2).padStart(8)} s (longest ${(p.max / 1000).toFixed(2)} s)`);
    process.stderr.write(`profile (node ${((cpu.user + cpu.system) / 1e6).toFixed(1)} CPU-s):\n${lines.join('\n')}\n`);
  },
};

// The screens the checks found clean, by their state (axeWatch's
// `screenState`), for every page of the file's browsers: a screen met again
// is not checked again. TOLV_CHECK_EVERY_SCREEN=1 checks each one anyway.
const REPEATS = process.env.TOLV_CHECK_EVERY_SCREEN !== '1';
const cleanScreens = new Set();

const SANITIZER_REPORT = /ERROR: (AddressSanitizer|LeakSanitizer|ThreadSanitizer)|runtime error: |SUMMARY: UndefinedBehaviorSanitizer/;

// `env`: variables added to the server's environment.
export async function startServer(program = process.env.TOLV_TEST_SERVER, { env } = {}) {
  const proc = spawn(program, [], { stdio: ['pipe', 'pipe', 'pipe'], env: { ...process.env, ...env } });
  let errors = '';
  proc.stderr.on('data', (d) => { errors += d; process.stderr.write(d); });
  // Not started at all (a program not built): 'error' comes, and no 'exit'.
  const exited = new Promise((resolve) => {
    proc.on('exit', (code, signal) => resolve({ code, signal }));
    proc.on('error', (error) => resolve({ error }));
  });
  let out = '';
  const port = await new Promise((resolve, reject) => {
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/PORT (\d+)/);
      if (m) resolve(Number(m[1]));
    });
    exited.then(async ({ code, signal, error }) => {
      if (out.match(/PORT (\d+)/)) return;
      // What it wrote last is read (its output closes with it), unless a
      // program it started holds its output: then the pipes are let go, or
      // this file would wait for that program instead of failing.
      const closed = new Promise((resolve) => proc.on('close', resolve));
      let timer;
      await Promise.race([closed, new Promise((resolve) => { timer = setTimeout(resolve, 1000); })]);
      clearTimeout(timer);
      await Promise.all([proc.stdin, proc.stdout, proc.stderr].map((stream) => new Promise((resolve) => {
        if (stream.closed) return resolve();
        stream.once('close', resolve);
        stream.destroy();
      })));
      const how = error ? `could not be started (${error.message})` : `exited ${code ?? signal} before serving`;
      reject(new Error(`${program} ${how}; its output:\n${out}${errors}`));
    });
  });
  proc.stdout.resume();
  // A command on the server's input, for servers that take them: settled
  // by its answer line, "OK ..." or "ERRO ...".
  const answers = [];
  let rest = '';
  proc.stdout.on('data', (d) => {
    rest += d;
    for (let i; (i = rest.indexOf('\n')) >= 0;) {
      const line = rest.slice(0, i);
      rest = rest.slice(i + 1);
      const m = line.match(/^(OK|ERRO) /);
      if (m && answers.length) {
        const a = answers.shift();
        if (m[1] === 'OK') a.resolve(); else a.reject(new Error(line));
      }
    }
  });
  const command = (line) => new Promise((resolve, reject) => {
    answers.push({ resolve, reject });
    proc.stdin.write(`${line}\n`);
  });
  let stopping = null;
  const stop = () => {
    stopping ??= (async () => {
      proc.stdin.end();
      const { code, signal } = await exited;
      if (SANITIZER_REPORT.test(errors)) throw new Error(`${program}: sanitizer report (see its output above)`);
      if (code !== 0) throw new Error(`${program} exited ${code ?? signal}`);
    })();
    return stopping;
  };
  // A server over demo databases says the day their rows are dated from.
  const dia = out.match(/^DIA (\d{4}-\d\d-\d\d)$/m)?.[1];
  // log(): what the program has written so far (its log goes to either output).
  return { port, url: `http://127.0.0.1:${port}`, dia, stop, command, log: () => out + errors };
}

// Runs in every page and frame: axe-core on each screen once the page is
// still, one run at a time; findings go to the harness through a binding.
function axeWatch({ profile, repeats } = {}) {
  if (window.top !== window || !window.axe || location.protocol === 'about:') return;
  const timed = async (name, f) => {
    if (!profile) return f();
    const t = performance.now();
    try { return await f(); } finally { window.__tolvTime(name, performance.now() - t); }
  };
  const SCREEN = '.tv-form, .tv-dialog-overlay, .tv-tabsheet, .tv-menu-drop, .tv-ended';
  // The page is busy while the runtime has an event at the server or a layout
  // pending, or a grid in sight is not built yet (the table builds after a
  // timeout of its own, then its renderer takes the body's Tab stop) or waits
  // for its page. What it shows then is not final. Tests wait on it too
  // (`quieta` in modulo.mjs).
  const shown = (e) => e.getClientRects().length > 0;
  const busy = () => document.documentElement.hasAttribute('data-tv-busy') ||
    [...document.querySelectorAll('[aria-busy="true"]')].some(shown) ||
    [...document.querySelectorAll('.tv-grid-table')].some((g) => shown(g) &&
      !g.querySelector(':scope > .tv-grid-tabulator > .tabulator-tableholder:not([tabindex])'));
  window.__tolvBusy = busy;
  let timer = null;
  let running = null;
  let again = false;
  const run = async () => {
    timer = null;
    if (running) { again = true; return running; }
    running = (async () => {
      try {
        // Let the runtime finish the frame it has pending (layout, then the
        // fields' names) so the check sees a screen, not one half drawn.
        const still = () => Promise.race([
          new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))),
          new Promise((r) => setTimeout(r, 1000)),
        ]);
        // Findings as texts: axe-core's critical and serious violations, then
        // the layout check's (layout_check.mjs).
        // A grid's scrolling body is reached through the grid, which is the
        // Tab stop and scrolls its rows with the keys: not a finding.
        const keyedByItsGrid = (v, n) => {
          if (v.id !== 'scrollable-region-focusable') return false;
          try {
            const e = document.querySelector(n.target[0]);
            return !!e?.matches('.tabulator-tableholder') && e.closest('.tv-grid-table')?.tabIndex >= 0;
          } catch (x) { return false; }
        };
        // The named control a finding lies in, so a message says where it is.
        const owner = (target) => {
          try {
            const name = document.querySelector(target[0])?.closest('[data-name]')?.dataset.name;
            return name ? `in [data-name="${name}"] ` : '';
          } catch (e) { return ''; }
        };
        // Waits for the page to be at rest (`__tolvBusy`): a screen half drawn
        // is not judged. Past a minute the screen is judged as it is.
        const idle = async () => {
          for (const end = Date.now() + 60000; busy() && Date.now() < end;) {
            await new Promise((r) => setTimeout(r, 50));
          }
        };
        // The screen as the checks see it, as one text: the whole DOM (its
        // structure, attributes with the classes and inline styles, text),
        // what the DOM does not hold (the controls' values and ticks, scroll
        // offsets, the areas the layout gave, every element's box, images
        // loaded), the focus and how it shows, what the pointer is over or
        // presses, the window's size and scale, fonts, media, animations,
        // the layout rules in force. Ids the page numbers as it goes (a box's
        // label, a tab's page) are numbered by where they first appear, and
        // the session's id and token put aside: two screens alike in all but
        // those are judged alike by every rule.
        const screenState = async () => {
          if (!crypto.subtle) return null;  // not a secure context: every screen is checked
          const pressed = new Set(document.querySelectorAll(':hover, :active'));
          const focus = document.activeElement;
          const all = document.getElementsByTagName('*');
          const extra = [];
          for (let i = 0; i < all.length; i++) {
            const e = all[i];
            const r = e.getBoundingClientRect();
            let t = `${r.x} ${r.y} ${r.width} ${r.height}`;
            if (e.scrollTop || e.scrollLeft) t += ` s${e.scrollLeft},${e.scrollTop}`;
            if (e._tvArea) t += ` a${e._tvArea.w},${e._tvArea.h}`;
            if (e === focus) t += ` f${e.matches(':focus-visible')}`;
            if (pressed.has(e)) t += ` p${e.matches(':hover')}${e.matches(':active')}`;
            if (e instanceof HTMLInputElement) t += ` v${e.checked}${e.indeterminate}${e.value}`;
            else if (e instanceof HTMLTextAreaElement) t += ` v${e.value}`;
            else if (e instanceof HTMLSelectElement) t += ` v${e.selectedIndex}`;
            else if (e instanceof HTMLOptionElement) t += ` v${e.selected}`;
            else if (e instanceof HTMLImageElement) t += ` i${e.complete}${e.naturalWidth}x${e.naturalHeight}`;
            extra.push(t);
          }
          let html = document.documentElement.outerHTML;
          for (const secret of [document.body?.dataset.session, document.body?.dataset.token]) {
            if (secret && secret.length >= 8) html = html.split(secret).join('\u0001');
          }
          const ids = new Map();
          html = html.replace(/\btv-(?:box|label|list|tab)-\d+/g, (id) => {
            if (!ids.has(id)) ids.set(id, `tv-id-${ids.size}`);
            return ids.get(id);
          });
          const media = ['(prefers-color-scheme: dark)', '(prefers-reduced-motion: reduce)', '(forced-colors: active)',
            '(prefers-contrast: more)'].map((q) => matchMedia(q).matches);
          const text = [location.href, innerWidth, innerHeight, devicePixelRatio, document.fonts?.status, media,
            document.getAnimations().map((a) => `${a.playState} ${a.currentTime}`).join(),
            (window.__tolvLayoutRules || []).map((r) => r.name).join(), html, extra.join('\n')].join('\n\u0000');
          const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
          return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
        };
        const check = async () => {
          await timed('check: idle', idle);
          await timed('check: still', still);
          // A screen found clean before (on this page or another of the
          // file's) is not checked again.
          // (A state that cannot be had, or asked about, is checked.)
          const state = repeats && await timed('check: state', screenState).catch(() => null);
          const known = async () => {
            try { return !!state && await window.__tolvSeenClean(state); } catch (e) { return false; }
          };
          if (await known()) {
            await timed('check: repeat skipped', () => 0);
            return [];
          }
          window.__tolvAxeRuns = (window.__tolvAxeRuns || 0) + 1;
          const result = await timed('check: axe', () => window.axe.run(document, {
            runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
            resultTypes: ['violations'],
            iframes: false,
          }));
          const axeFound = result.violations.filter((v) => v.impact === 'critical' || v.impact === 'serious')
            .flatMap((v) => v.nodes.filter((n) => !keyedByItsGrid(v, n)).slice(0, 4).map((n) =>
              `axe ${v.impact} ${v.id} (${v.help}) at ${location.href}:\n    ${owner(n.target)}${n.target.join(' ')}: ${n.html.slice(0, 160)} ${n.failureSummary || ''}`));
          const found = [...axeFound, ...(window.__tolvLayoutCheck ? await timed('check: layout', () => window.__tolvLayoutCheck()) : [])];
          // Known clean only when the screen did not change while it was judged.
          if (state && !found.length && (await screenState().catch(() => null)) === state) await window.__tolvClean(state).catch(() => {});
          return found;
        };
        let bad = await check();
        if (bad.length) {
          // An answer can add a screen while the checks run, before the
          // runtime's next frame names and lays out its fields: only what a
          // second, later check (once the page is at rest again) still finds
          // is a finding.
          await new Promise((r) => setTimeout(r, 800));
          const seen = new Set(bad);
          bad = (await check()).filter((t) => seen.has(t));
        }
        if (bad.length) await window.__tolvReport(bad);
      } catch (e) {
        // The page changed under the check; the next screen checks again.
      }
    })();
    await running;
    running = null;
    if (again) { again = false; schedule(); }
  };
  const schedule = () => { clearTimeout(timer); timer = setTimeout(run, 120); };
  const isScreen = (n) => n.nodeType === 1 && (n.matches(SCREEN) || n.querySelector?.(SCREEN));
  // A screen shown or hidden; "hidden" set again on what is already hidden
  // (every menu is closed again at each click) changes no screen.
  const toggled = (m) => m.target.matches(SCREEN) && (m.oldValue !== null) !== m.target.hasAttribute('hidden');
  const watch = () => {
    new MutationObserver((list) => {
      for (const m of list) {
        if (m.type === 'attributes' ? toggled(m) : [...m.addedNodes].some(isScreen)) { schedule(); return; }
      }
    }).observe(document.documentElement,
      { subtree: true, childList: true, attributes: true, attributeFilter: ['hidden'], attributeOldValue: true });
    schedule();
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch); else watch();
  // The last check before the page closes: waits for one in progress.
  window.__tolvAxeSettle = async () => {
    clearTimeout(timer);
    while (running) await running;
    await run();
  };
}

// Runs in every page: each screen's icons are drawn. An icon is asked for by
// a class "tv-ico-<name>" (buttons) or "tv-icon-<name>" (message boxes); one
// the style sheets give no picture (background, mask or generated text), or
// one its button squeezes to no width, is an empty square to the user.
function iconWatch() {
  if (window.top !== window || location.protocol === 'about:') return;
  const ICON = /^tv-ico-|^tv-icon-(?!only$)/;
  const drawn = (e) => {
    const s = getComputedStyle(e);
    if (s.backgroundImage !== 'none' || (s.maskImage || s.webkitMaskImage || 'none') !== 'none') return true;
    return ['::before', '::after'].some((p) => !['none', 'normal', '""', "''"].includes(getComputedStyle(e, p).content));
  };
  const check = () => {
    const bad = [];
    for (const e of document.querySelectorAll('[class*="tv-ico"]')) {
      const names = [...e.classList].filter((c) => ICON.test(c));
      if (!names.length || !e.getClientRects().length) continue;
      const r = e.getBoundingClientRect();
      const squeezed = r.width < 1 || r.height < 1;
      if (drawn(e) && !squeezed) continue;
      const owner = e.closest('[data-name]');
      bad.push(`${names.join(' ')}${owner ? ` in [data-name="${owner.dataset.name}"]` : ''}${squeezed ? ' (no room)' : ''}`);
    }
    if (bad.length) window.__tolvIconReport([...new Set(bad)]);
  };
  let timer = null;
  const schedule = () => { clearTimeout(timer); timer = setTimeout(check, 150); };
  const watch = () => {
    new MutationObserver(schedule).observe(document.documentElement,
      { subtree: true, childList: true, attributes: true, attributeFilter: ['class', 'hidden'] });
    schedule();
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch); else watch();
  window.__tolvIconSettle = () => { clearTimeout(timer); check(); };
}

// `scale`: the device scale factor of every page (2: a screen at 200 %).
export async function startBrowser(extraArgs = [], { layout = true, scale = 1 } = {}) {
  const profileDir = mkdtempSync(join(tmpdir(), 'tolv-chromium-'));
  const context = await chromium.launchPersistentContext(profileDir, {
    deviceScaleFactor: scale,
    executablePath: process.env.TOLV_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', ...extraArgs],
  });
  // A click or a wait is given two minutes: on two busy processors a step
  // that takes a second alone can take thirty.
  context.setDefaultTimeout(120000);
  const findings = new Map();  // page -> [text]
  const note = (page, text) => {
    if (!findings.has(page)) findings.set(page, []);
    findings.get(page).push(text);
  };
  if (PROFILE) await context.exposeBinding('__tolvTime', (source, name, ms) => profile.add(name, ms));
  await context.addInitScript({ path: AXE_SOURCE });
  if (layout) await context.addInitScript(layoutCheck);
  await context.exposeBinding('__tolvSeenClean', (source, state) => cleanScreens.has(state));
  await context.exposeBinding('__tolvClean', (source, state) => { cleanScreens.add(state); });
  await context.addInitScript(axeWatch, { profile: PROFILE, repeats: REPEATS });
  await context.addInitScript(iconWatch);
  await context.exposeBinding('__tolvReport', ({ page }, texts) => {
    for (const t of texts) note(page, t);
  });
  await context.exposeBinding('__tolvIconReport', ({ page }, icons) => {
    for (const i of icons) note(page, `icon not drawn: ${i} at ${page.url()}`);
  });
  const check = async (page) => {
    const list = findings.get(page) || [];
    findings.delete(page);
    if (list.length) throw new Error(`page problems:\n  ${[...new Set(list)].join('\n  ')}`);
  };
  const watchPage = (page) => {
    if (PROFILE) {
      const wait = page.waitForFunction.bind(page);
      page.waitForFunction = (...a) => profile.time('page.waitForFunction', () => wait(...a));
    }
    page.on('pageerror', (e) => note(page, `page error: ${e.stack || e.message}`));
    page.on('console', (m) => {
      if (m.type() === 'error' && !/^Failed to load resource/.test(m.text())) note(page, `console error: ${m.text()}`);
    });
    const close = page.close.bind(page);
    page.close = async (options) => {
      if (!page.isClosed()) {
        try {
          await profile.time('page close: last check', () =>
            page.evaluate(async () => { window.__tolvIconSettle?.(); await window.__tolvAxeSettle?.(); }));
        } catch (e) { /* navigating or gone */ }
      }
      await close(options);
      await check(page);
    };
  };
  for (const p of context.pages()) watchPage(p);
  context.on('page', watchPage);
  return {
    context,
    close: async () => {
      const open = context.pages().filter((p) => findings.has(p));
      const left = open.flatMap((p) => findings.get(p));
      for (const p of open) findings.delete(p);
      await context.close();
      rmSync(profileDir, { recursive: true, force: true });
      if (left.length) throw new Error(`page problems:\n  ${[...new Set(left)].join('\n  ')}`);
    },
  };
}

// The server and browsers of a test file: started before its tests, ended
// after them (the browsers closed, then the server stopped, each awaited:
// a page's findings or the server's bad exit fail the file). `server` names
// the environment variable holding the server program (null: no server),
// `env` adds variables to the server's environment; `browsers` is how many
// browsers (each a profile of its own: sessions that share nothing), each
// started as `startBrowser(args, { layout, scale })`. The returned object's
// `server`, `browser` (the first) and `browsers` are set once tests run.
export function testRig({ server = 'TOLV_TEST_SERVER', env, browsers = 1, args = [], layout, scale } = {}) {
  const rig = { server: null, browser: null, browsers: [] };
  before(async () => {
    if (server) rig.server = await profile.time('server start', () => startServer(process.env[server], { env }));
    while (rig.browsers.length < browsers) {
      rig.browsers.push(await profile.time('browser start', () => startBrowser(args, { layout, scale })));
    }
    [rig.browser] = rig.browsers;
  });
  after(async () => {
    // Every one is ended even when one fails; the first failure is thrown.
    const failures = [];
    for (const b of rig.browsers) await profile.time('browser close', () => b.close()).catch((e) => failures.push(e));
    await profile.time('server stop', async () => rig.server?.stop()).catch((e) => failures.push(e));
    for (const e of failures.slice(1)) console.error(e);
    profile.report();
    if (failures.length) throw failures[0];
  });
  return rig;
}
