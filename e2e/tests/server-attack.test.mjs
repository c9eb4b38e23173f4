// The demo game server under attack from one loopback address — slow connections that never
// finish their request, a flood of sign-ins, oversized and broken requests — while a
// well-behaved client on another address signs in and polls what a display polls, and every
// one of its requests is answered.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { request } from 'node:http';
import { startGameServer, API_PORT, CASHIER } from '../../testkit/server.mjs';
import { sleep } from '../../testkit/net.mjs';

const PORT = API_PORT;
let server;

before(async () => {
  // The demo server's own sign-in rate (the test kit sets a generous one for the other suites).
  server = await startGameServer({
    roundSeconds: 60,
    extraArgs: ['--quiet', '--sign-in-burst', '10', '--sign-in-per-minute', '10'],
  });
});

after(async () => {
  await server?.stop();
});

/** One HTTP request from a chosen loopback source address: { status, body, ms }. */
function call(method, path, { token, body, from = '127.0.0.2', timeoutMs = 5000 } = {}) {
  const t0 = Date.now();
  return new Promise((resolve) => {
    const headers = { 'content-type': 'application/json' };
    if (body !== undefined) headers['content-length'] = Buffer.byteLength(body);
    if (token) headers.authorization = `Bearer ${token}`;
    const req = request(
      { host: '127.0.0.1', port: PORT, method, path, headers, localAddress: from, agent: false, timeout: timeoutMs },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (d) => (text += d));
        res.on('end', () => resolve({ status: res.statusCode, body: text, ms: Date.now() - t0 }));
      },
    );
    req.on('timeout', () => req.destroy(new Error('timed out')));
    req.on('error', (e) => resolve({ status: 0, body: String(e.message), ms: Date.now() - t0 }));
    if (body !== undefined) req.write(body);
    req.end();
  });
}

/** Raw bytes on a new connection from 127.0.0.1; resolves with what came back (or ''). */
function raw(bytes, { timeoutMs = 5000 } = {}) {
  return new Promise((resolve) => {
    let got = '';
    const s = connect({ host: '127.0.0.1', port: PORT }, () => s.write(bytes));
    s.setEncoding('latin1');
    s.on('data', (d) => (got += d));
    s.on('error', () => {});
    s.on('close', () => resolve(got));
    setTimeout(() => s.destroy(), timeoutMs);
  });
}

/** `count` connections that send part of a head, then a byte now and then, never the end. */
function slowClients(count) {
  const sockets = [];
  let closedByServer = 0;
  for (let i = 0; i < count; i++) {
    const s = connect({ host: '127.0.0.1', port: PORT }, () => s.write('GET /games HTTP/1.1\r\nX-Slow: '));
    s.on('error', () => {});
    s.on('close', () => closedByServer++);
    sockets.push(s);
  }
  const drip = setInterval(() => sockets.forEach((s) => !s.destroyed && s.write('a')), 500);
  return {
    closedByServer: () => closedByServer,
    stop() {
      clearInterval(drip);
      sockets.forEach((s) => s.destroy());
    },
  };
}

test('a well-behaved client is answered while the server is attacked', async () => {
  const slow = slowClients(400);
  let stop = false;
  const attackAnswers = {};
  const count = (st) => (attackAnswers[st] = (attackAnswers[st] ?? 0) + 1);

  // 24 clients signing in with wrong passwords as fast as they are answered.
  const flood = Array.from({ length: 24 }, async () => {
    while (!stop) {
      const r = await call('POST', '/auth/login', {
        from: '127.0.0.1',
        body: JSON.stringify({ username: CASHIER.username, password: 'guess' }),
      });
      count(r.status);
    }
  });
  // Oversized, chunked and broken requests, over and over.
  const junk = (async () => {
    const kinds = [
      'POST /auth/login HTTP/1.1\r\nContent-Length: 100000000\r\n\r\n' + 'x'.repeat(65536),
      'POST /auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10000\r\n' + 'c'.repeat(65536) + '\r\n1\r\n',
      'GET /games HTTP/1.1\r\n' + 'X-Pad: y\r\n'.repeat(100) + '\r\n',
      'GET /games HTTP/1.1\r\nX-Big: ' + 'z'.repeat(20000) + '\r\n\r\n',
      'GET /games HTTP/1.1\nX-Bare-LF: 1\r\n\r\n',
      'GET /games/get_game_by_id/%00%FF HTTP/1.1\r\nConnection: close\r\n\r\n',
    ];
    while (!stop) for (const k of kinds) count(Number((await raw(k)).slice(9, 12)) || 0);
  })();

  await sleep(500);
  // The well-behaved client: signs in, then polls as a display does.
  const signIn = await call('POST', '/auth/login', { body: JSON.stringify(CASHIER) });
  assert.equal(signIn.status, 200, `sign-in under attack: ${signIn.status} ${signIn.body}`);
  const token = JSON.parse(signIn.body).access_token;
  const club = JSON.parse((await call('GET', '/club/find-club-by-cashier', { token })).body);
  const slowest = { ms: 0, path: '' };
  const until = Date.now() + 8000;
  while (Date.now() < until) {
    const pending = await call('GET', '/games/get_game_pending', { token });
    assert.equal(pending.status, 200, `pending game: ${pending.status} ${pending.body}`);
    const id = JSON.parse(pending.body).id;
    for (const path of ['/games', '/club/find-club-by-cashier', `/api/jackpot/${id}/${club.id}`]) {
      const r = await call('GET', path, { token });
      assert.equal(r.status, 200, `${path}: ${r.status} ${r.body}`);
      if (r.ms > slowest.ms) Object.assign(slowest, { ms: r.ms, path });
    }
    await sleep(200);
  }
  stop = true;
  await Promise.all([...flood, junk]);
  slow.stop();

  console.log('attack answers by status:', attackAnswers, 'slowest good answer:', slowest);
  assert.ok(slowest.ms < 3000, `a good request took ${slowest.ms} ms (${slowest.path})`);
  assert.ok((attackAnswers[429] ?? 0) > 0, 'the sign-in flood met the rate');
  assert.ok((attackAnswers[413] ?? 0) > 0, 'oversized bodies were refused');
  assert.ok((attackAnswers[431] ?? 0) > 0 && (attackAnswers[400] ?? 0) > 0, 'broken heads were refused');
  assert.equal(attackAnswers[500] ?? 0, 0, 'no server error');
  assert.ok(slow.closedByServer() > 0, 'held connections were let go');
  // The server is still the same process and still answers.
  assert.equal(server.proc.exitCode, null);
  assert.equal((await call('GET', '/games', { token })).status, 200);
});
