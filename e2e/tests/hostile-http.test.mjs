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
import { readdirSync, readFileSync, watch as watchFs } from 'node:fs';
import { dirname, join } from 'node:path';
import { startApp, waitFor, sleep } from '../../testkit/app.mjs';
import { hostFetch, hostInvoke } from '../../testkit/bridge.mjs';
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
    // The game server not there (yet): the connection drops, as if nobody listened.
    up.on('error', () => res.destroy());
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

test('a window flooding itself with large answers is refused past what it may hold; others go on', async (t) => {
  // 3 MiB answers: a window may hold five of them unread at once.
  const flood = Array.from({ length: 12 }, () => request(`${API}/x/big?n=${3 * MiB}`));
  const [answers, other] = await Promise.all([
    sendAll(flooder, flood),
    sleep(200).then(() => hostFetch(main, request(`${API}/x/big?n=${MiB}`))),
  ]);
  const answered = answers.filter((a) => a.ok);
  const refused = answers.filter((a) => !a.ok);
  t.diagnostic(`${answered.length} answered, ${refused.length} refused`);
  // Answers stay held until read, and a refused one gives its bytes back: five fit in the end.
  assert.equal(answered.length, 5, `answered ${answered.length}`);
  assert.ok(refused.length >= 7, `refused ${refused.length}`);
  for (const r of refused)
    assert.match(r.value, /^responses held by this window exceed \d+ bytes: read or cancel a request first$/);
  assert.equal(other.ok, true, JSON.stringify(other.value));
  assert.equal(other.text.length, MiB);

  // Reading one gives its bytes back: the window takes another; cancelling frees the rest.
  const [first, ...rest] = answered;
  assert.equal((await hostInvoke(flooder, 'plugin:http|fetch_read_body', { rid: first.rid })).ok, true);
  const again = await sendAll(flooder, [request(`${API}/x/big?n=${3 * MiB}`)]);
  assert.equal(again[0].ok, true, JSON.stringify(again[0].value));
  for (const a of [...rest, again[0]]) await hostInvoke(flooder, 'plugin:http|fetch_cancel', { rid: a.rid });

  // One answer past its own bound fails alone.
  const tooBig = await hostFetch(flooder, request(`${API}/x/big?n=${4 * MiB + 1}`));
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
  assert.equal((await hostFetch(flooder, post(64 * 1024))).ok, true);
  assert.equal(sinks.posts, before + 1);
});

test('a cookie flood leaves a bounded jar, no Set-Cookie for pages and few writes of the file', async (t) => {
  const seenHeaders = [];
  const look = (r) => r.ok && seenHeaders.push(...r.answer.headers.map(([name]) => name.toLowerCase()));
  // Thousands of cookies in one answer (the network layer gives up on so many header lines: the
  // answer arrives without headers), then one that makes the jar's file; from then on every
  // write renames a new file over it.
  const thousands = await hostFetch(flooder, request(`${API}/x/cookies?n=3000&p=t`));
  look(thousands);
  look(await hostFetch(flooder, request(`${API}/x/cookies?n=1&p=first`)));
  const first = await waitFor(() => cookieFile(), { what: "the jar's file" });
  await sleep(1500);
  let writes = 0;
  const watch = watchFs(dirname(first), (_, name) => name === '.cookies' && writes++);
  const started = Date.now();
  try {
    // 2 000 cookies over 25 answers, then huge ones.
    for (let i = 0; i < 25; i++) {
      const r = await hostFetch(flooder, request(`${API}/x/cookies?n=80&p=f${i}_`));
      assert.equal(r.ok, true, JSON.stringify(r.value));
      look(r);
    }
    look(await hostFetch(flooder, request(`${API}/x/cookies?n=10&p=huge&size=5000`)));
    const floodSeconds = (Date.now() - started) / 1000;
    assert.ok(seenHeaders.includes('content-type'));
    assert.ok(!seenHeaders.includes('set-cookie'), 'a page saw Set-Cookie');
    assert.ok(!seenHeaders.includes('set-cookie2'), 'a page saw Set-Cookie2');

    // What the jar sends back: at most its bound, the newest kept, no huge one.
    const echo = await hostFetch(flooder, request(`${API}/x/echo`));
    const names = JSON.parse(echo.text)
      .cookie.split('; ')
      .filter(Boolean)
      .map((c) => c.split('=')[0]);
    const outcome = thousands.ok ? `answered, ${thousands.answer.headers.length} headers` : thousands.value;
    t.diagnostic(`3000 cookies in one answer: ${outcome}`);
    t.diagnostic(`${names.length} cookies sent back, newest ${names.at(-1)}`);
    assert.ok(names.length <= 300, `${names.length} cookies sent back`);
    assert.ok(names.length >= 200, `${names.length} cookies sent back`);
    assert.ok(!names.some((n) => n.startsWith('huge')), 'a huge cookie was kept');
    assert.ok(!names.includes('f0_0'), 'the oldest cookie was kept');
    assert.ok(names.includes('f24_79'), 'the newest cookie was dropped');

    // The file: bounded, and written at most once a second while cookies change, then once more.
    await sleep(2500);
    const file = cookieFile();
    assert.ok(file, 'no cookie file');
    const lines = readFileSync(file, 'latin1').split('\n').filter(Boolean);
    assert.ok(lines.length <= 300, `${lines.length} cookies in the file`);
    assert.ok(!lines.some((l) => l.length > 4096), 'a cookie line past its bound');
    const said = `${writes} writes of the jar's file for a flood of ${floodSeconds.toFixed(1)} s`;
    t.diagnostic(`${said}, ${lines.length} lines`);
    assert.ok(writes >= 1 && writes <= Math.ceil(floodSeconds) + 1, said);
  } finally {
    watch.close();
  }
  await assertDisplayCounting('after the cookie flood');
});
