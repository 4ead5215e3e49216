// The harness itself: a server that fails to start fails its file at once,
// with what the server said, however it failed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer } from './harness.mjs';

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
