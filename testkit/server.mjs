// Starts the demo game server for a test on 127.0.0.1 at the default API port (the address the
// app is built for).
import { spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { API_DEFAULT_PORT } from '../common/facts.mjs';
import { SERVER } from './paths.mjs';
import { waitFor } from './net.mjs';

/** The port the server listens on, and its address. */
export const API_PORT = API_DEFAULT_PORT;
export const API = `http://127.0.0.1:${API_PORT}`;
export const CASHIER = { username: 'cajero', password: 'vexal-demo' };

/** `bin` is the server executable: the build's unless another (an installed one) is given. */
export async function startGameServer({ roundSeconds = 20, dataDir, extraArgs = [], bin = SERVER } = {}) {
  const data = dataDir ?? mkdtempSync(join(tmpdir(), 'vexal-gs-'));
  const proc = spawn(
    bin,
    [
      '--host',
      '127.0.0.1',
      '--port',
      String(API_PORT),
      '--data',
      data,
      '--round-seconds',
      String(roundSeconds),
      '--test-controls',
      // The suites sign in many times from this one address: a rate no test reaches (a test
      // of the rate gives its own in extraArgs, which come later and win).
      '--sign-in-burst',
      '1000',
      '--sign-in-per-minute',
      '60000',
      ...extraArgs,
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let output = '';
  proc.stdout.on('data', (d) => (output += d));
  proc.stderr.on('data', (d) => (output += d));
  const exited = new Promise((r) => proc.on('exit', (code, sig) => r(code ?? sig)));
  await waitFor(async () => (await fetch(`${API}/games/get_game_pending`)).status > 0, {
    timeoutMs: 15000,
    what: 'game server',
  });
  return {
    proc,
    data,
    output: () => output,
    async stop() {
      if (proc.exitCode === null) proc.kill('SIGTERM');
      await exited;
    },
    async control(path, body = {}) {
      const r = await fetch(`${API}/test/${path}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(body),
      });
      if (!r.ok) throw new Error(`test control ${path}: ${r.status}`);
      return r.json().catch(() => ({}));
    },
    async login() {
      const r = await fetch(`${API}/auth/login`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(CASHIER),
      });
      return (await r.json()).access_token;
    },
    async get(path, token) {
      const r = await fetch(`${API}${path}`, { headers: { authorization: `Bearer ${token}` } });
      return r.json();
    },
  };
}
