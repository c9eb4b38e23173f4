// The host's HTTP client against a hostile server while a display counts: one window floods
// itself with large answers (refused past what a window may hold, other windows unaffected), a
// page sends a body past its bound, and answers set cookies by the thousand, huge ones among
// them (the jar stays bounded, pages never see Set-Cookie, the jar's file is written a bounded
// number of times). The hostile server sits on the game server's address (the test build's HTTP
// scope) and passes every other path on to the demo game server, which listens elsewhere, so
// the display reads the real rounds through it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { readdirSync, statSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startApp, waitFor, sleep } from '../../testkit/app.mjs';
import { hostInvoke } from '../../testkit/bridge.mjs';
import { freePort } from '../../testkit/net.mjs';
import { startGameServer } from '../../testkit/server.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { storeToken } from '../../testkit/store.mjs';
import { openDisplay, watchDisplay, displayLog } from '../../testkit/display.mjs';
import { displayState, visibleProblems } from '../../testkit/display-health.mjs';
import { API_DEFAULT_PORT } from '../../common/facts.mjs';

const API = `http://localhost:${API_DEFAULT_PORT}`;
const MiB = 1024 * 1024;
// A page with no host calls of its own, so the test's channel can take it over.
const FLOOD_LABEL = 'monitor_2';
const FLOOD_PAGE = '/screens/monitor.html?index=2';

let app, main, flooder, display, proxy, gameServer, sntp, gamePort;
const sinks = { posts: 0 };

/** Hostile paths under /x/; everything else goes on to the game server. */
function startHostileServer() {
  const hostile = (req, res, url) => {
    const n = Number(url.searchParams.get('n') ?? 0);
    if (url.pathname === '/x/big') {
      res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': n });
      res.end(Buffer.alloc(n, 0x78));
    } else if (url.pathname === '/x/sink') {
      sinks.posts++;
      req.resume();
      req.on('end', () => res.end('{}'));
    } else if (url.pathname === '/x/cookies') {
      // n cookies named <p><i>; "size" makes each value that long.
      const p = url.searchParams.get('p') ?? 'c';
      const size = Number(url.searchParams.get('size') ?? 1);
      const value = 'v'.repeat(size);
      const cookies = Array.from({ length: n }, (_, i) => `${p}${i}=${value}; Max-Age=3600; Path=/`);
      res.writeHead(200, [
        ['content-type', 'application/json'],
        ...cookies.map((c) => ['set-cookie', c]),
        ['set-cookie2', 'old=1'],
      ]);
      res.end('{}');
    } else if (url.pathname === '/x/echo') {
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify({ cookie: req.headers.cookie ?? '' }));
    } else {
      res.writeHead(404);
      res.end();
    }
  };
  const agent = new http.Agent({ keepAlive: true });
  const srv = http.createServer({ maxHeaderSize: 64 * 1024 }, (req, res) => {
    const url = new URL(req.url, API);
    if (url.pathname.startsWith('/x/')) return hostile(req, res, url);
    const up = http.request(
      { host: '127.0.0.1', port: gamePort, method: req.method, path: req.url, headers: req.headers, agent },
      (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      },
    );
    up.on('error', () => {
      res.writeHead(502);
      res.end();
    });
    req.pipe(up);
  });
  return new Promise((resolve) => srv.listen(API_DEFAULT_PORT, '127.0.0.1', () => resolve(srv)));
}

const request = (url, extra = {}) => ({ method: 'GET', url, headers: [], data: null, ...extra });

/** Sends `configs` at once from `page`: the fetch_send answers, in order. */
async function sendAll(page, configs) {
  await hostInvoke(page, 'plugin:app|identifier'); // sets up the page's test channel
  return page.evaluate(async (configs) => {
    const bridge = await window.__testBridge;
    return Promise.all(
      configs.map(async (clientConfig) => {
        const rid = await bridge.call('plugin:http|fetch', { clientConfig });
        if (!rid.ok) return { ...rid, step: 'fetch' };
        const sent = await bridge.call('plugin:http|fetch_send', { rid: rid.value });
        return { ...sent, rid: rid.value };
      }),
    );
  }, configs);
}

/** The whole exchange from `page`: { ok, value } of the failing step, or the answer with its body text. */
async function perform(page, clientConfig) {
  const rid = await hostInvoke(page, 'plugin:http|fetch', { clientConfig });
  if (!rid.ok) return rid;
  const sent = await hostInvoke(page, 'plugin:http|fetch_send', { rid: rid.value });
  if (!sent.ok) return sent;
  const body = await hostInvoke(page, 'plugin:http|fetch_read_body', { rid: rid.value });
  return { ok: body.ok, answer: sent.value, text: Buffer.from(body.value, 'base64').toString() };
}

/** The display shows no problem and its countdown moves. */
async function assertDisplayCounting(what, timeoutMs = 5000) {
  const since = await display.evaluate(() => Date.now());
  await waitFor(async () => (await displayLog(display, since)).some((e) => e.countdownChanged), {
    timeoutMs,
    what: `${what}: the display's countdown ticking`,
  });
  const problems = visibleProblems(await displayState(display));
  assert.deepEqual(problems, [], `${what}: ${problems.join(', ')}`);
}

/** Where the app keeps its cookies (under its data folder). */
function cookieFile() {
  const walk = (dir) => {
    for (const e of readdirSync(dir, { withFileTypes: true })) {
      const p = join(dir, e.name);
      if (e.isFile() && e.name === '.cookies') return p;
      if (e.isDirectory()) {
        const found = walk(p);
        if (found) return found;
      }
    }
    return null;
  };
  return walk(app.dirs.data);
}

before(async () => {
  gamePort = await freePort();
  proxy = await startHostileServer();
  sntp = await startSntp({ skewMs: 0 });
  // Rounds longer than the suite: the countdown ticks throughout, with no draw to wait out.
  gameServer = await startGameServer({ roundSeconds: 900, extraArgs: ['--port', String(gamePort)] });
  const token = await gameServer.login();
  app = await startApp();
  main = await app.main();
  await storeToken(main, token);
  display = (await openDisplay(app, main)).page;
  await watchDisplay(display);
  const opened = await hostInvoke(main, 'plugin:webview|create_webview_window', {
    options: { label: FLOOD_LABEL, url: FLOOD_PAGE, width: 300, height: 200 },
  });
  assert.equal(opened.ok, true, JSON.stringify(opened.value));
  flooder = await app.page(/monitor\.html\?index=2$/);
  await assertDisplayCounting('at the start', 30000);
});

after(async () => {
  await app?.stop();
  await gameServer?.stop();
  await sntp?.close();
  await new Promise((r) => (proxy ? proxy.close(r) : r()));
});

test('a window flooding itself with large answers is refused past what it may hold; others go on', async () => {
  // 3 MiB answers: a window may hold five of them unread at once.
  const flood = Array.from({ length: 12 }, () => request(`${API}/x/big?n=${3 * MiB}`));
  const [answers, other] = await Promise.all([
    sendAll(flooder, flood),
    sleep(200).then(() => perform(main, request(`${API}/x/big?n=${3 * MiB}`))),
  ]);
  const answered = answers.filter((a) => a.ok);
  const refused = answers.filter((a) => !a.ok);
  assert.ok(answered.length >= 1 && answered.length <= 5, `answered ${answered.length}`);
  assert.ok(refused.length >= 7, `refused ${refused.length}`);
  for (const r of refused)
    assert.match(r.value, /^responses held by this window exceed \d+ bytes: read or cancel a request first$/);
  assert.equal(other.ok, true, JSON.stringify(other.value));
  assert.equal(other.text.length, 3 * MiB);

  // Reading gives the bytes back: the window takes as much again.
  for (const a of answered)
    assert.equal((await hostInvoke(flooder, 'plugin:http|fetch_read_body', { rid: a.rid })).ok, true);
  const again = await sendAll(flooder, [request(`${API}/x/big?n=${3 * MiB}`)]);
  assert.equal(again[0].ok, true, JSON.stringify(again[0].value));
  await hostInvoke(flooder, 'plugin:http|fetch_cancel', { rid: again[0].rid });

  // One answer past its own bound fails alone.
  const tooBig = await perform(flooder, request(`${API}/x/big?n=${4 * MiB + 1}`));
  assert.deepEqual(tooBig, { ok: false, value: `response body exceeds ${4 * MiB} bytes` });
  await assertDisplayCounting('after the body flood');
});

test('a request body past its bound is refused before anything is sent', async () => {
  const post = (size) => request(`${API}/x/sink`, { method: 'POST', data: 'a'.repeat(size) });
  const before = sinks.posts;
  const refused = await hostInvoke(flooder, 'plugin:http|fetch', { clientConfig: post(64 * 1024 + 1) });
  assert.deepEqual(refused, { ok: false, value: `request body exceeds ${64 * 1024} bytes` });
  await sleep(300);
  assert.equal(sinks.posts, before, 'nothing reached the server');
  assert.equal((await perform(flooder, post(64 * 1024))).ok, true);
  assert.equal(sinks.posts, before + 1);
});

test('a cookie flood leaves a bounded jar, no Set-Cookie for pages and few writes of the file', async () => {
  // Watch the jar's file: each write replaces it (a new inode).
  const versions = new Set();
  const started = Date.now();
  const watch = setInterval(() => {
    const file = cookieFile();
    if (!file) return;
    try {
      const s = statSync(file);
      versions.add(`${s.ino}:${s.mtimeMs}`);
    } catch {
      /* between the write and the rename */
    }
  }, 20);
  try {
    const seenHeaders = [];
    // 2 000 cookies over 25 answers, then huge ones, then thousands in one answer.
    for (let i = 0; i < 25; i++) {
      const r = await perform(flooder, request(`${API}/x/cookies?n=80&p=f${i}_`));
      assert.equal(r.ok, true, JSON.stringify(r.value));
      seenHeaders.push(...r.answer.headers.map(([name]) => name.toLowerCase()));
    }
    const huge = await perform(flooder, request(`${API}/x/cookies?n=10&p=huge&size=5000`));
    if (huge.ok) seenHeaders.push(...huge.answer.headers.map(([name]) => name.toLowerCase()));
    const thousands = await perform(flooder, request(`${API}/x/cookies?n=3000&p=t`));
    if (thousands.ok) seenHeaders.push(...thousands.answer.headers.map(([name]) => name.toLowerCase()));
    assert.ok(seenHeaders.includes('content-type'));
    assert.ok(!seenHeaders.includes('set-cookie'), 'a page saw Set-Cookie');
    assert.ok(!seenHeaders.includes('set-cookie2'), 'a page saw Set-Cookie2');

    // What the jar sends back: at most its bound, the newest kept, no huge one.
    const echo = await perform(flooder, request(`${API}/x/echo`));
    const names = JSON.parse(echo.text)
      .cookie.split('; ')
      .filter(Boolean)
      .map((c) => c.split('=')[0]);
    assert.ok(names.length <= 300, `${names.length} cookies sent back`);
    assert.ok(names.length >= 200, `${names.length} cookies sent back`);
    assert.ok(!names.some((n) => n.startsWith('huge')), 'a huge cookie was kept');
    assert.ok(!names.includes('f0_0'), 'the oldest cookie was kept');
    if (!thousands.ok) assert.ok(names.includes('f24_79'), 'the newest cookie was dropped');

    // The file: written after the flood, bounded, once per second at most.
    await sleep(2500);
    const file = cookieFile();
    assert.ok(file, 'no cookie file');
    const lines = readFileSync(file, 'latin1').split('\n').filter(Boolean);
    assert.ok(lines.length <= 300, `${lines.length} cookies in the file`);
    assert.ok(!lines.some((l) => l.length > 4096), 'a cookie line past its bound');
    const seconds = (Date.now() - started) / 1000;
    assert.ok(versions.size <= Math.ceil(seconds) + 2, `${versions.size} writes in ${seconds.toFixed(1)} s`);
  } finally {
    clearInterval(watch);
  }
  await assertDisplayCounting('after the cookie flood');
});
