// Starts the real application (or another Qt WebEngine program, such as the bench's bare
// baseline window) on the test desktop and connects puppeteer-core to it over the DevTools
// port that Qt WebEngine opens (QTWEBENGINE_REMOTE_DEBUGGING). Every e2e suite, the fault
// matrix, the bench, the soak and the preview shot start the app here.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { APP, ARTIFACTS } from './paths.mjs';
import { freePort, waitFor, sleep } from './net.mjs';

/** The main window's page: the console at its start, login or screen manager address. */
export const CONSOLE_URL = /^vexal:\/\/localhost\/(|login|vexal|index\.html)([?#].*)?$/;

/** Fresh per-user folders (XDG data, config, cache, runtime) for one app run. */
export function userDirs(base) {
  const root = base ?? mkdtempSync(join(tmpdir(), 'vexal-user-'));
  const dirs = {
    root,
    data: join(root, 'data'),
    runtime: join(root, 'runtime'),
    config: join(root, 'config'),
    cache: join(root, 'cache'),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true });
  chmodSync(dirs.runtime, 0o700);
  return dirs;
}

/**
 * Starts `bin` with its own user folders and DevTools port. `spawnedAt` is the wall-clock
 * moment just before the spawn, on the same clock as a page's performance.timeOrigin, so page
 * timings can be taken from process start. `pollMs` is how often the DevTools endpoint and
 * the page targets are looked for.
 */
export async function startApp({ dirs = userDirs(), env = {}, bin = APP, timeoutMs = 30000, pollMs = 100 } = {}) {
  const port = await freePort();
  const spawnedAt = Date.now();
  const proc = spawn(bin, [], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: {
      ...process.env,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      XDG_DATA_HOME: dirs.data,
      XDG_CONFIG_HOME: dirs.config,
      XDG_CACHE_HOME: dirs.cache,
      XDG_RUNTIME_DIR: dirs.runtime,
      ...env,
    },
  });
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

  const app = {
    proc,
    dirs,
    browser,
    exited,
    spawnedAt,
    stdout: () => stdout,
    stderr: () => stderr,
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
