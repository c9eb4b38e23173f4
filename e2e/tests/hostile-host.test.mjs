// The running app attacked through its pages and from outside: request headers a page may not
// set, redirects that would carry the token or the sign-in body elsewhere, a window reaching for
// another window's request, a reload that would leave requests behind, a page flooding the time
// offset command (the console's own call still answered at once), a forged time reply, forging
// output through "greet", and a second copy started on the same data folder. A loopback server
// on the game server's address (the test build's HTTP scope) plays the hostile server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { spawn } from 'node:child_process';
import { appSpawnOptions, startApp, waitFor, sleep } from '../../testkit/app.mjs';
import { hostFetch, hostInvoke } from '../../testkit/bridge.mjs';
import { startSntp } from '../../testkit/sntp.mjs';
import { readSettings } from '../../testkit/store.mjs';
import { APP } from '../../testkit/paths.mjs';
import { API_DEFAULT_PORT, CONSOLE_WINDOW } from '../../common/facts.mjs';

const API = `http://localhost:${API_DEFAULT_PORT}`;
const OTHER_LABEL = 'monitor_2';
// A page with no host calls of its own, so the test's channel can take it over.
const OTHER_PAGE = '/screens/monitor.html?index=2';

let app;
let main;
let server;
let sntp;
const seen = []; // every request the hostile server got: { method, url, headers, body }
const hanging = { opened: 0, closed: 0 }; // requests to /hang, held open until the client leaves

function startHostileServer() {
  const srv = http.createServer((req, res) => {
    let body = '';
    req.on('data', (d) => (body += d));
    req.on('end', () => {
      const url = new URL(req.url, API);
      seen.push({ method: req.method, url: req.url, headers: req.headers, body });
      if (url.pathname === '/r') {
        res.writeHead(Number(url.searchParams.get('status')), { location: url.searchParams.get('to') });
        res.end();
      } else if (url.pathname === '/hang') {
        hanging.opened++;
        res.on('close', () => hanging.closed++);
      } else {
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ method: req.method, headers: req.headers, body }));
      }
    });
  });
  return new Promise((resolve) => srv.listen(API_DEFAULT_PORT, '127.0.0.1', () => resolve(srv)));
}

/** A request through the host from `page`, its body read as JSON. */
async function perform(page, clientConfig) {
  const r = await hostFetch(page, clientConfig);
  return r.ok ? { ok: true, value: JSON.parse(r.text || 'null') } : r;
}

const request = (url, extra = {}) => ({ method: 'GET', url, headers: [], data: null, ...extra });

before(async () => {
  server = await startHostileServer();
  sntp = await startSntp({ mode: 'silent' });
  app = await startApp();
  main = await app.main();
});
after(async () => {
  await app?.stop();
  await sntp?.close();
  await new Promise((r) => (server ? server.close(r) : r()));
});

test('headers only the client may set never reach the server; the rest do', async () => {
  const r = await perform(
    main,
    request(`${API}/echo`, {
      headers: [
        ['Host', 'evil.example'],
        ['Cookie', 'session=forged'],
        ['Content-Length', '5'],
        ['Transfer-Encoding', 'chunked'],
        ['Connection', 'upgrade'],
        ['Upgrade', 'websocket'],
        ['X-HTTP-Method-Override', 'TRACE'],
        ['Sec-Fetch-Site', 'same-origin'],
        ['Proxy-Authorization', 'Basic eDp5'],
        ['Origin', 'https://evil.example'],
        ['authorization', 'Bearer t0k3n'],
        ['content-type', 'application/json'],
      ],
    }),
  );
  assert.equal(r.ok, true, JSON.stringify(r.value));
  const got = r.value.headers;
  assert.equal(got.host, `localhost:${API_DEFAULT_PORT}`);
  assert.equal(got.authorization, 'Bearer t0k3n');
  assert.equal(got['content-type'], 'application/json');
  for (const name of [
    'cookie',
    'transfer-encoding',
    'upgrade',
    'x-http-method-override',
    'sec-fetch-site',
    'proxy-authorization',
    'origin',
  ])
    assert.equal(got[name], undefined, name);
  const trace = await hostInvoke(main, 'plugin:http|fetch', {
    clientConfig: request(`${API}/echo`, { method: 'TRACE' }),
  });
  assert.deepEqual(trace, { ok: false, value: 'forbidden HTTP method: TRACE' });
});

test('a redirect keeps the request inside its origin and never carries the sign-in body to another', async () => {
  const login = JSON.stringify({ username: 'cajero', password: 'secreto' });
  const headers = [
    ['authorization', 'Bearer t0k3n'],
    ['content-type', 'application/json'],
  ];
  const inside = await perform(main, request(`${API}/r?status=307&to=/echo`, { method: 'POST', headers, data: login }));
  assert.equal(inside.ok, true, JSON.stringify(inside.value));
  assert.equal(inside.value.method, 'POST');
  assert.equal(inside.value.body, login);
  assert.equal(inside.value.headers.authorization, 'Bearer t0k3n');

  for (const status of [307, 308]) {
    const before = seen.length;
    const target = 'https://evil.norvik.bet/steal';
    const out = await perform(
      main,
      request(`${API}/r?status=${status}&to=${encodeURIComponent(target)}`, { method: 'POST', headers, data: login }),
    );
    assert.deepEqual(out, {
      ok: false,
      value: `error sending request: redirect would resend the request body to another origin: ${target}`,
    });
    assert.equal(seen.length, before + 1, 'only the redirecting answer was asked for');
  }
  // Out of the scope (another host name for the same server) stays refused.
  const elsewhere = `http://127.0.0.1:${API_DEFAULT_PORT}/echo`;
  const away = await perform(main, request(`${API}/r?status=302&to=${encodeURIComponent(elsewhere)}`, { headers }));
  assert.deepEqual(away, { ok: false, value: `url not allowed on the configured scope: ${elsewhere}` });
});

test("a window can neither read nor cancel another window's request", async () => {
  const opened = await hostInvoke(main, 'plugin:webview|create_webview_window', {
    options: { label: OTHER_LABEL, url: OTHER_PAGE, width: 300, height: 200 },
  });
  assert.equal(opened.ok, true, JSON.stringify(opened.value));
  const other = await app.page(/monitor\.html\?index=2$/);
  const rid = await hostInvoke(main, 'plugin:http|fetch', { clientConfig: request(`${API}/echo`) });
  assert.equal(rid.ok, true);
  for (const command of ['fetch_send', 'fetch_read_body', 'fetch_cancel']) {
    const r = await hostInvoke(other, `plugin:http|${command}`, { rid: rid.value });
    assert.deepEqual(r, { ok: false, value: `unknown request id ${rid.value}` }, command);
  }
  const sent = await hostInvoke(main, 'plugin:http|fetch_send', { rid: rid.value });
  assert.equal(sent.ok, true, 'the owner still has its request');
  assert.equal((await hostInvoke(main, 'plugin:http|fetch_read_body', { rid: rid.value })).ok, true);
});

test("a reloaded window's requests are freed, the one in flight included", async () => {
  let other = await app.page(/monitor\.html\?index=2$/);
  const hang = await hostInvoke(other, 'plugin:http|fetch', { clientConfig: request(`${API}/hang`) });
  // Not awaited: it stays in flight until the page goes.
  other
    .evaluate(async (rid) => (await window.__testBridge).call('plugin:http|fetch_send', { rid }), hang.value)
    .catch(() => undefined);
  await waitFor(() => hanging.opened === 1, { what: 'the request in flight' });
  // Fill the window's bound with requests nobody reads.
  let refused;
  for (let i = 0; i < 200 && !refused; i++) {
    const r = await hostInvoke(other, 'plugin:http|fetch', { clientConfig: request(`${API}/echo`) });
    if (!r.ok) refused = r.value;
  }
  assert.match(refused ?? '', /^too many open requests in this window \(at most \d+\)/);
  // Another window is not affected by this one's bound.
  assert.equal((await hostInvoke(main, 'plugin:http|fetch', { clientConfig: request(`${API}/echo`) })).ok, true);

  await other.reload();
  other = await app.page(/monitor\.html\?index=2$/);
  await waitFor(() => hanging.closed === 1, { what: 'the transfer in flight aborted' });
  const fresh = await hostInvoke(other, 'plugin:http|fetch', { clientConfig: request(`${API}/echo`) });
  assert.equal(fresh.ok, true, `the new document starts with room: ${JSON.stringify(fresh.value)}`);
  // The old document's request ids mean nothing to the new one.
  assert.deepEqual(await hostInvoke(other, 'plugin:http|fetch_read_body', { rid: hang.value }), {
    ok: false,
    value: `unknown request id ${hang.value}`,
  });
});

/** Starts a request to /hang from `page` and waits until the server holds it. */
async function hangFrom(page) {
  const before = hanging.opened;
  const rid = await hostInvoke(page, 'plugin:http|fetch', { clientConfig: request(`${API}/hang`) });
  assert.equal(rid.ok, true, JSON.stringify(rid.value));
  page
    .evaluate(async (id) => (await window.__testBridge).call('plugin:http|fetch_send', { rid: id }), rid.value)
    .catch(() => undefined);
  await waitFor(() => hanging.opened === before + 1, { what: 'the request in flight' });
}

test('a crashed renderer or a closed window leaves no request running', async () => {
  let other = await app.page(/monitor\.html\?index=2$/);
  await hangFrom(other);
  const closedBefore = hanging.closed;
  const cdp = await other.target().createCDPSession();
  await cdp.send('Page.crash').catch(() => undefined);
  await waitFor(() => hanging.closed === closedBefore + 1, {
    timeoutMs: 15000,
    what: 'the transfer of the crashed page aborted',
  });

  other = await waitFor(() => app.page(/monitor\.html\?index=2$/, 2000).catch(() => null), {
    timeoutMs: 20000,
    what: 'the page back after the crash',
  });
  await waitFor(() => other.evaluate(() => document.readyState === 'complete').catch(() => false), {
    what: 'the page loaded',
  });
  await hangFrom(other);
  await hostInvoke(main, 'plugin:window|close', { label: OTHER_LABEL });
  await waitFor(() => hanging.closed === closedBefore + 2, { what: 'the transfer of the closed window aborted' });
});

test('a page flooding the time offset command is answered at once past its bound', async () => {
  // The time server stays silent, so every admitted exchange waits for its time-out.
  const answers = await main.evaluate(async () => {
    const bridge = await window.__testBridge;
    const started = performance.now();
    const calls = Array.from({ length: 40 }, () =>
      bridge.call('get_time_offset', {}).then((r) => ({ ...r, ms: performance.now() - started })),
    );
    return Promise.all(calls);
  });
  const refused = answers.filter((a) => String(a.value).includes('too many exchanges in flight'));
  const timedOut = answers.filter((a) => !String(a.value).includes('too many exchanges in flight'));
  assert.ok(refused.length >= 30, `refused ${refused.length}`);
  for (const a of refused) {
    assert.equal(a.ok, false);
    assert.match(
      a.value,
      /^Error al sincronizar con el servidor SNTP: too many exchanges in flight from this window \(at most \d+\)$/,
    );
    assert.ok(a.ms < 2500, `refused at once, not after a time-out (${a.ms} ms)`);
  }
  for (const a of timedOut) assert.match(String(a.value), /^Error al sincronizar con el servidor SNTP: /);
  assert.ok(
    sntp.state.requests <= timedOut.length,
    `${sntp.state.requests} exchanges for ${timedOut.length} admitted calls`,
  );
});

test("a display flooding the time offset never delays the console's own", async () => {
  // The display floods against a silent time server: each exchange it is allowed hangs for the
  // 3 s time-out. Once they all wait on the server, the server answers again: the console's call
  // is answered at once, while the display's still hang. Queued behind them, it would wait
  // until one of them timed out.
  const opened = await hostInvoke(main, 'plugin:webview|create_webview_window', {
    options: { label: OTHER_LABEL, url: OTHER_PAGE, width: 300, height: 200 },
  });
  assert.equal(opened.ok, true, JSON.stringify(opened.value));
  const display = await app.page(/monitor\.html\?index=2$/);
  await hostInvoke(display, 'greet', { name: 'display' }); // opens the test's channel
  sntp.set({ mode: 'silent' });
  const before = sntp.state.requests;
  await display.evaluate(async () => {
    const bridge = await window.__testBridge;
    window.__flood = Array.from({ length: 20 }, () => {
      const call = { settled: false };
      call.done = bridge.call('get_time_offset', {}).then((r) => Object.assign(call, r, { settled: true }));
      return call;
    });
  });
  // Refusals come back at once; the admitted calls hang for the 3 s time-out.
  await sleep(700);
  const settled = await display.evaluate(() => window.__flood.filter((c) => c.settled).map((c) => c.value));
  for (const v of settled) assert.match(String(v), /too many exchanges in flight/);
  const refused = settled.length;
  const admitted = 20 - refused;
  assert.ok(admitted >= 1 && admitted <= 3, `${admitted} exchanges admitted`);
  await waitFor(() => sntp.state.requests === before + admitted, { what: "the display's exchanges sent" });

  sntp.set({ mode: 'good' });
  const started = Date.now();
  const answer = await hostInvoke(main, 'get_time_offset', {});
  const ms = Date.now() - started;
  const pending = await display.evaluate(() => window.__flood.filter((c) => !c.settled).length);
  assert.equal(answer.ok, true, JSON.stringify(answer.value));
  assert.ok(Math.abs(answer.value) < 1000, `offset ${answer.value}`);
  assert.equal(pending, admitted, "the display's exchanges still hang");
  assert.ok(ms < 1000, `the console answered in ${ms} ms`);

  const flood = await display.evaluate(() => Promise.all(window.__flood.map((c) => c.done.then(() => c.value))));
  for (const v of flood) assert.match(String(v), /^Error al sincronizar con el servidor SNTP: /);
  await hostInvoke(main, 'plugin:window|close', { label: OTHER_LABEL });
});

test('a forged time reply ahead of the genuine one is not taken', async () => {
  sntp.set({ mode: 'spoofed', skewMs: 5000 });
  try {
    const started = Date.now();
    const answer = await hostInvoke(main, 'get_time_offset', {});
    assert.equal(answer.ok, true, JSON.stringify(answer.value));
    // The genuine reply: the server runs 5 s ahead, so the offset is about −5000 ms.
    assert.ok(Math.abs(answer.value + 5000) < 500, `offset ${answer.value}`);
    assert.ok(Date.now() - started < 2500, 'taken when it arrived, not at the time-out');
  } finally {
    sntp.set({ mode: 'silent', skewMs: 0 });
  }
});

test('greet writes one escaped line whatever the name', async () => {
  const r = await hostInvoke(main, 'greet', { name: 'Ana\noutput forged\r\x1b[2J' + 'x'.repeat(100000) });
  assert.equal(r.ok, true);
  const line = await waitFor(
    () =>
      app
        .stdout()
        .split('\n')
        .find((l) => l.startsWith('output Ana')),
    { what: 'the greet line' },
  );
  assert.ok(line.startsWith('output Ana\\noutput forged\\r\\u{1b}[2J'), line.slice(0, 60));
  assert.ok(line.length < 400, `cut short (${line.length})`);
  assert.ok(!app.stdout().includes('\noutput forged'));
});

test('a second copy on the same data folder brings the console forward and ends', async () => {
  const store = await hostInvoke(main, 'plugin:store|load', { path: 'settings.bin', autoSave: true });
  await hostInvoke(main, 'plugin:store|set', { rid: store.value, key: 'access_token', value: 'first-copy' });
  await hostInvoke(main, 'plugin:store|save', { rid: store.value });
  const consoleMinimized = async () =>
    (await hostInvoke(main, 'plugin:window|is_minimized', { label: CONSOLE_WINDOW })).value;
  assert.equal((await hostInvoke(main, 'plugin:window|minimize', { label: CONSOLE_WINDOW })).ok, true);
  await waitFor(async () => (await consoleMinimized()) === true, { what: 'the console minimized' });

  const second = spawn(APP, [], { stdio: ['ignore', 'pipe', 'pipe'], ...appSpawnOptions(app.dirs) });
  let output = '';
  second.stdout.on('data', (d) => (output += d));
  second.stderr.on('data', (d) => (output += d));
  const code = await Promise.race([
    new Promise((r) => second.on('exit', (c, s) => r(c ?? s))),
    sleep(20000).then(() => 'timeout'),
  ]);
  if (code === 'timeout') second.kill('SIGKILL');
  assert.equal(code, 0, output);

  await waitFor(async () => (await consoleMinimized()) === false, { what: 'the console back in front' });
  // The first copy runs on, and the store is still its own.
  assert.equal(app.proc.exitCode, null);
  assert.equal(readSettings(app.dirs).access_token, 'first-copy');
  await hostInvoke(main, 'plugin:store|delete', { rid: store.value, key: 'access_token' });
  await hostInvoke(main, 'plugin:store|save', { rid: store.value });
  assert.equal(readSettings(app.dirs).access_token, undefined);
});
