// Starts the real application (or another Qt WebEngine program, such as the bench's bare
// baseline window) on the test desktop and connects puppeteer-core to it over the DevTools
// port that Qt WebEngine opens (QTWEBENGINE_REMOTE_DEBUGGING). Every e2e suite, the fault
// matrix, the bench, the soak and the preview shot start the app here: as an ordinary account
// with the page renderers' sandbox on (account.mjs), as a venue runs it.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { APP, ARTIFACTS, DRAWING } from './paths.mjs';
import { freePort, waitFor, sleep } from './net.mjs';
import { appAccount, giveToApp } from './account.mjs';
import { assertSandboxed } from './sandbox.mjs';

/** The main window's page: the console at its start, login or screen manager address. */
export const CONSOLE_URL = /^vexal:\/\/localhost\/(|login|vexal|index\.html)([?#].*)?$/;

/** Fresh per-user folders (XDG data, config, cache, runtime) for one app run, each 0700. */
export function userDirs(base) {
  const root = base ?? mkdtempSync(join(tmpdir(), 'vexal-user-'));
  const dirs = {
    root,
    data: join(root, 'data'),
    runtime: join(root, 'runtime'),
    config: join(root, 'config'),
    cache: join(root, 'cache'),
  };
  for (const d of Object.values(dirs)) {
    mkdirSync(d, { recursive: true });
    chmodSync(d, 0o700);
  }
  giveToApp(root);
  return dirs;
}

/**
 * How to spawn the app as its account with `dirs` as its user folders: spawn options (user,
 * working folder, environment) for node's child_process. Files the harness put in `dirs` become
 * the account's.
 */
export function appSpawnOptions(dirs, env = {}, bin = APP) {
  const who = appAccount(bin);
  giveToApp(dirs.root);
  return {
    ...(who ? { uid: who.uid, gid: who.gid } : {}),
    cwd: dirs.root,
    env: {
      ...process.env,
      HOME: dirs.root,
      ...(who ? { USER: who.name, LOGNAME: who.name } : {}),
      XDG_DATA_HOME: dirs.data,
      XDG_CONFIG_HOME: dirs.config,
      XDG_CACHE_HOME: dirs.cache,
      XDG_RUNTIME_DIR: dirs.runtime,
      ...env,
    },
  };
}

/**
 * Spawns `bin` with a DevTools port of its own; resolves once the endpoint answers, with the
 * process, its output so far and puppeteer's connection to it.
 */
async function spawnWithDevTools(bin, args, dirs, env, { timeoutMs, pollMs }) {
  const port = await freePort();
  // Qt's own switch: "rhi" keeps Qt Quick on OpenGL, whatever OpenGL this machine has. The
  // logging rule has Qt WebEngine print the backend it draws with (Qt 6.4 prints it without the
  // rule; Qt 6.8 makes it a debug message).
  const drawing =
    DRAWING === 'hardware' ? { QT_QUICK_BACKEND: 'rhi', QT_LOGGING_RULES: 'qt.webenginecontext.debug=true' } : {};
  const options = appSpawnOptions(dirs, { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`, ...drawing, ...env }, bin);
  const spawnedAt = Date.now();
  const proc = spawn(bin, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
  let stdout = '';
  let stderr = '';
  proc.stdout.on('data', (d) => (stdout += d));
  proc.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((r) => proc.on('exit', (code, sig) => r(code ?? sig)));

  const browserURL = `http://127.0.0.1:${port}`;
  await waitFor(
    async () => {
      if (proc.exitCode !== null) throw new Error(`${bin} exited early (${proc.exitCode}): ${stderr}`);
      return (await fetch(`${browserURL}/json/version`)).ok;
    },
    { timeoutMs, intervalMs: pollMs, what: 'DevTools endpoint' },
  );
  const browser = await puppeteer.connect({ browserURL, defaultViewport: null });
  return { proc, exited, spawnedAt, browser, stdout: () => stdout, stderr: () => stderr };
}

/** A started app: its pages, its output, and the two ways to end it. */
function appHandle({ proc, exited, spawnedAt, browser, stdout, stderr }, dirs, pollMs) {
  const app = {
    proc,
    dirs,
    browser,
    exited,
    spawnedAt,
    stdout,
    stderr,
    /** The page whose URL path matches `re` (waits for it to appear). */
    async page(re, timeoutMs = 15000) {
      return waitFor(
        async () => {
          for (const t of browser.targets()) {
            if (t.type() !== 'page') continue;
            if (re.test(t.url())) return t.page();
          }
          return null;
        },
        { timeoutMs, intervalMs: pollMs, what: `page ${re}` },
      );
    },
    async pages(re) {
      const out = [];
      for (const t of browser.targets()) if (t.type() === 'page' && re.test(t.url())) out.push(await t.page());
      return out;
    },
    main() {
      return app.page(CONSOLE_URL);
    },
    /** Ends the process at once, as a power cut would: no window is closed, nothing is saved. */
    async kill() {
      try {
        browser.disconnect();
      } catch {}
      if (proc.exitCode === null) proc.kill('SIGKILL');
      return exited;
    },
    async stop() {
      try {
        browser.disconnect();
      } catch {}
      if (proc.exitCode === null) proc.kill('SIGTERM');
      const t = setTimeout(() => proc.exitCode === null && proc.kill('SIGKILL'), 5000);
      const code = await exited;
      clearTimeout(t);
      return code;
    },
  };
  return app;
}

/**
 * Throws unless every renderer of `app` runs inside the sandbox and, on the hardware path, Qt
 * Quick draws on OpenGL. Records what the sandbox check saw as `app.sandbox`.
 */
async function checkStarted(app) {
  app.sandbox = await assertSandboxed(app.proc.pid);
  if (DRAWING === 'hardware') {
    // Qt WebEngine reports at start whether Qt Quick draws on OpenGL ("supported backend").
    // Qt 6.4 says "Using Supported QSG Backend: yes", Qt 6.8 "QSG RHI Backend Supported: yes".
    const supported = /Using Supported QSG Backend: yes|QSG RHI Backend Supported: yes/;
    await waitFor(() => supported.test(app.stderr()), { timeoutMs: 10000 }).catch(() => {
      throw new Error(`the app did not take the hardware drawing path; it said:\n${app.stderr().slice(0, 800)}`);
    });
  }
}

/**
 * Starts `bin` (with command-line `args`) with its own user folders and DevTools port.
 * `spawnedAt` is the wall-clock moment just before the spawn, on the same clock as a page's
 * performance.timeOrigin, so page timings can be taken from process start. `pollMs` is how often the DevTools endpoint and
 * the page targets are looked for. Once the first page is up, every renderer is checked to run
 * inside the sandbox.
 */
export async function startApp({
  dirs = userDirs(),
  env = {},
  bin = APP,
  args = [],
  timeoutMs = 30000,
  pollMs = 100,
} = {}) {
  const app = appHandle(await spawnWithDevTools(bin, args, dirs, env, { timeoutMs, pollMs }), dirs, pollMs);
  try {
    await checkStarted(app);
  } catch (e) {
    await app.kill();
    throw e;
  }
  return app;
}

/** Screenshot of the whole virtual desktop (both monitors) into e2e/artifacts/<name>.png. */
export function screenshotDesktop(name) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const file = join(ARTIFACTS, `${name}.png`);
  execFileSync('import', ['-window', 'root', file], { stdio: 'ignore' });
  return file;
}

/** Screenshot of one window's page into e2e/artifacts/<name>.png (`options` as puppeteer's). */
export async function shootPage(page, name, options = {}) {
  mkdirSync(ARTIFACTS, { recursive: true });
  const path = join(ARTIFACTS, `${name}.png`);
  await page.screenshot({ ...options, path });
  return path;
}

/** Text content of the first element matching `selector` (or '' when absent). */
export async function textOf(page, selector) {
  return page.evaluate((s) => document.querySelector(s)?.textContent ?? '', selector);
}

/** Clicks the first button whose visible text (case-insensitive) equals `label` or whose title is `label`. */
export async function clickButton(page, label) {
  const ok = await page.evaluate((l) => {
    const want = l.toLowerCase();
    const b = [...document.querySelectorAll('button')].find(
      (e) => e.textContent?.trim().toLowerCase() === want || e.getAttribute('title') === l,
    );
    if (!b) return false;
    b.click();
    return true;
  }, label);
  if (!ok) throw new Error(`no button "${label}"`);
}

export { sleep, waitFor };
