// The install rule as a site uses it: `cmake --install` into a fresh prefix,
// the systemd unit checked, the installed program started on its example
// settings (embedded demo databases made from the installed scripts), and a
// user entering through the portal stand-in, every file the page loads
// served from the installed web folder.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { testRig } from './harness.mjs';
import { entra } from './modulo.mjs';

const prefix = mkdtempSync(join(tmpdir(), 'tolv-install-'));
const rig = testRig({ server: null });
let program, exited, output = '';

before(() => {
  execFileSync(process.env.TOLV_CMAKE, ['--install', process.env.TOLV_BUILD_DIR, '--prefix', prefix], { stdio: 'inherit' });
});
after(() => {
  if (program && program.exitCode === null) program.kill('SIGKILL');
  rmSync(prefix, { recursive: true, force: true });
});

test('the install puts every part in its place and the unit names them', (t) => {
  for (const f of ['bin/tolvarinda', 'share/tolvarinda/web/client/main.js',
    'share/tolvarinda/web/vendor/tabulator/tabulator.min.js', 'share/tolvarinda/db/main.sql',
    'share/tolvarinda/db/photo_health.sql', 'share/tolvarinda/tolvarinda.ini.exemplo',
    'lib/systemd/system/tolvarinda.service']) {
    assert.ok(existsSync(join(prefix, f)), f);
  }
  const unitFile = join(prefix, 'lib/systemd/system/tolvarinda.service');
  const unit = readFileSync(unitFile, 'utf8');
  assert.match(unit, new RegExp(`^ExecStart=${prefix}/bin/tolvarinda ${prefix}/etc/tolvarinda/tolvarinda.ini$`, 'm'));
  // The password file is required (no "-"): without it the unit fails once
  // instead of starting a program that cannot log in, over and over.
  assert.match(unit, new RegExp(`^EnvironmentFile=${prefix}/etc/tolvarinda/tolvarinda.env$`, 'm'));
  assert.match(unit, new RegExp(`^AssertPathExists=${prefix}/etc/tolvarinda/tolvarinda.env$`, 'm'));
  for (const line of [/^LimitNOFILE=\d+$/m, /^Restart=on-failure$/m,
    // a start the settings stop (EX_CONFIG) is not repeated, nor one that keeps failing
    /^RestartPreventExitStatus=78$/m, /^StartLimitIntervalSec=\d+$/m, /^StartLimitBurst=\d+$/m,
    // the sandbox: writes only to its own folders
    /^NoNewPrivileges=yes$/m, /^ProtectSystem=strict$/m, /^ProtectHome=yes$/m, /^PrivateTmp=yes$/m,
    /^StateDirectory=tolvarinda$/m, /^CacheDirectory=tolvarinda$/m, /^LogsDirectory=tolvarinda$/m,
    // a log file of its own, named after the unit: a copy of it writes another
    /^Environment=TOLV_LOG_ARQUIVO=\/var\/log\/tolvarinda\/%N\.log$/m,
    /^RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6$/m]) assert.match(unit, line);
  // The example settings write the same file the unit gives the process.
  const exemplo = readFileSync(join(prefix, 'share/tolvarinda/tolvarinda.ini.exemplo'), 'utf8');
  assert.match(exemplo, /^\[Log\]$[^[]*^Arquivo=\/var\/log\/tolvarinda\/tolvarinda\.log$/m);
  const security = spawnSync('systemd-analyze', ['security', '--offline=yes', unitFile], { encoding: 'utf8' });
  if (security.error?.code !== 'ENOENT') {
    const level = (security.stdout + security.stderr).match(/Overall exposure level for \S+: ([\d.]+)/);
    assert.ok(level, security.stdout + security.stderr);
    assert.ok(Number(level[1]) <= 2, `exposure ${level[1]}`);
  }
  const analyze = spawnSync('systemd-analyze', ['verify', unitFile], { encoding: 'utf8' });
  if (analyze.error?.code === 'ENOENT') {  // scripts/setup installs it; a machine without it checks the rest
    t.skip('systemd-analyze is missing: the unit is not verified');
    return;
  }
  // The account is the site's to make; anything else is a fault of the unit.
  const faults = (analyze.stderr + analyze.stdout).split('\n')
    .filter((l) => l.trim() && !/User|Group|tolvarinda\.ini|not-found|Failed to create|Cannot add dependency/.test(l));
  assert.deepEqual(faults, []);
  assert.equal(analyze.status, 0, analyze.stderr);
});

test('a system-wide install reads its settings from /etc', () => {
  // DESTDIR stages an install for /usr/local as a package would.
  const stage = join(prefix, 'stage');
  execFileSync(process.env.TOLV_CMAKE, ['--install', process.env.TOLV_BUILD_DIR, '--prefix', '/usr/local'],
    { env: { ...process.env, DESTDIR: stage }, stdio: 'ignore' });
  const unit = readFileSync(join(stage, 'usr/local/lib/systemd/system/tolvarinda.service'), 'utf8');
  assert.match(unit, /^ExecStart=\/usr\/local\/bin\/tolvarinda \/etc\/tolvarinda\/tolvarinda\.ini$/m);
  assert.match(unit, /^EnvironmentFile=\/etc\/tolvarinda\/tolvarinda\.env$/m);
  rmSync(stage, { recursive: true, force: true });
});

test('the installed program serves the portal and the main page from its own files', async () => {
  // The example settings of a site, with a trial's embedded demo databases.
  const etc = join(prefix, 'etc/tolvarinda');
  mkdirSync(etc, { recursive: true });
  copyFileSync(join(prefix, 'share/tolvarinda/tolvarinda.ini.exemplo'), join(etc, 'tolvarinda.ini'));
  const dados = join(prefix, 'var/dados');
  // A port free when asked (the settings take no 0).
  const livre = await new Promise((resolve) => {
    const s = createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
  const env = {
    ...process.env, TOLV_SERVIDOR_PORTA: String(livre), TOLV_DADOS_PASTA: dados,
    TOLV_DADOS_PRINCIPAL: join(dados, 'tolvarinda.fdb'), TOLV_DADOS_LOG: join(dados, 'tolvarinda_log.fdb'),
    TOLV_DADOS_FOTOS: join(dados, 'tolvarinda_fotos.fdb'), TOLV_DADOS_CRIARDEMONSTRACAO: '1',
    TOLV_SESSAO_PASTACACHE: join(prefix, 'var/cache'), TOLV_LOG_ARQUIVO: join(prefix, 'var/log/tolvarinda.log'),
    TOLV_DADOS_USUARIO: 'SYSDBA', TOLV_CIFRA_GERAL: '#$%&', TOLV_CIFRA_QUORVANT: 'TOLVDEMO',
    TOLV_CIFRA_SAUDE: 'saude', TOLV_CIFRA_WEB: 'WEBDEM',
  };
  // Started from another folder: nothing may come from the checkout.
  program = spawn(join(prefix, 'bin/tolvarinda'), [join(etc, 'tolvarinda.ini')], { env, cwd: prefix });
  exited = new Promise((resolve) => program.on('exit', (code, signal) => resolve(code ?? signal)));
  const port = await new Promise((resolve, reject) => {
    const read = (d) => {
      output += d;
      process.stderr.write(d);
      const m = output.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve(Number(m[1]));
    };
    program.stdout.on('data', read);
    program.stderr.on('data', read);
    exited.then((code) => reject(new Error(`the program exited ${code}`)));
  });
  const server = { url: `http://127.0.0.1:${port}` };
  const page = await entra(rig.browser, server);
  const unidade = page.locator('[data-name="dbtNOMEFANTASIA"]');
  await unidade.waitFor();
  assert.equal((await unidade.textContent()).trim(), 'VIGILÂNCIA SANITÁRIA MUNICIPAL');
  // and what a browser asks for by itself: the icon
  for (const f of ['/vendor/tabulator/tabulator.min.js', '/client/main.js', '/favicon.ico']) {
    assert.equal((await fetch(server.url + f)).status, 200, f);
  }
  await page.close();
  program.kill('SIGTERM');
  assert.equal(await exited, 0, output);
  assert.match(readFileSync(env.TOLV_LOG_ARQUIVO, 'utf8'), /servindo em 127\.0\.0\.1:/);
});
