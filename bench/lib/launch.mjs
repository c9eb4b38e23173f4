// Starts a Qt WebEngine program (the app or the bare baseline) with its DevTools port open and
// connects puppeteer-core to it. Records the wall-clock moment just before the spawn, so page
// timings (performance.timeOrigin + entry.startTime, same clock) can be taken from process start.
import { spawn } from 'node:child_process';
import puppeteer from 'puppeteer-core';
import { userDirs } from '../../e2e/lib/app.mjs';
import { freePort, waitFor } from '../../e2e/lib/net.mjs';

export async function launch(binary, { env = {}, timeoutMs = 30000 } = {}) {
  const dirs = userDirs();
  const port = await freePort();
  const spawnedAt = Date.now();
  const proc = spawn(binary, [], {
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
      if (proc.exitCode !== null) throw new Error(`${binary} exited early (${proc.exitCode}): ${stderr}`);
      return (await fetch(`${browserURL}/json/version`)).ok;
    },
    { timeoutMs, intervalMs: 20, what: 'DevTools endpoint' },
  );
  const browser = await puppeteer.connect({ browserURL, defaultViewport: null });
  return {
    proc,
    dirs,
    browser,
    spawnedAt,
    stdout: () => stdout,
    stderr: () => stderr,
    /** First page target whose URL matches `re`. */
    async page(re, ms = 15000) {
      return waitFor(
        async () => {
          for (const t of browser.targets()) if (t.type() === 'page' && re.test(t.url())) return t.page();
          return null;
        },
        { timeoutMs: ms, intervalMs: 20, what: `page ${re}` },
      );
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
}

/** Wall-clock time of the page's first contentful paint (waits for it). */
export async function firstPaintAt(page, ms = 15000) {
  return waitFor(
    () =>
      page.evaluate(() => {
        const e = performance.getEntriesByName('first-contentful-paint')[0];
        return e ? performance.timeOrigin + e.startTime : null;
      }),
    { timeoutMs: ms, intervalMs: 20, what: 'first contentful paint' },
  );
}
