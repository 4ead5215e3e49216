// Starts the test server and Debian's Chromium (headless, fresh profile).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const { chromium } = require(join(process.env.NODE_PATH || 'node_modules', 'playwright-core'));

export async function startServer(program = process.env.TOLV_TEST_SERVER) {
  const proc = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/PORT (\d+)/);
      if (m) resolve(Number(m[1]));
    });
    proc.on('exit', (code) => reject(new Error('server exited ' + code)));
  });
  return { port, url: `http://127.0.0.1:${port}`, stop: () => { proc.stdin.end(); } };
}

export async function startBrowser(extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'tolv-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.TOLV_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', ...extraArgs],
  });
  return {
    context,
    close: async () => { await context.close(); rmSync(profile, { recursive: true, force: true }); },
  };
}
