// Starts the real application on the test desktop and connects puppeteer-core to it over the
// DevTools port that Qt WebEngine opens (QTWEBENGINE_REMOTE_DEBUGGING).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { APP, ARTIFACTS } from './paths.mjs';
import { freePort, waitFor, sleep } from './net.mjs';

export function userDirs(base) {
  const root = base ?? mkdtempSync(join(tmpdir(), 'vexal-user-'));
  const dirs = { root, data: join(root, 'data'), runtime: join(root, 'runtime'), config: join(root, 'config'), cache: join(root, 'cache') };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true });
  chmodSync(dirs.runtime, 0o700);
  return dirs;
}

export async function startApp({ dirs = userDirs(), env = {}, bin = APP } = {}) {
  const port = await freePort();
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
      if (proc.exitCode !== null) throw new Error(`app exited early (${proc.exitCode}): ${stderr}`);
      const r = await fetch(`${browserURL}/json/version`);
      return r.ok;
    },
    { timeoutMs: 30000, what: 'DevTools endpoint' },
  );
  const browser = await puppeteer.connect({ browserURL, defaultViewport: null });

  const app = {
    proc,
    dirs,
    browser,
    exited,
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
        { timeoutMs, what: `page ${re}` },
      );
    },
    async pages(re) {
      const out = [];
      for (const t of browser.targets()) if (t.type() === 'page' && re.test(t.url())) out.push(await t.page());
      return out;
    },
    main() {
      return app.page(/^vexal:\/\/localhost\/(|login|vexal|index\.html)([?#].*)?$/);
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
