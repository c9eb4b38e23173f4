// Calls host commands from inside a page, the way page scripts do, through a WebChannel
// connection of the test's own. Taking over the page's channel disconnects the page's own
// scripts from the host, so use it on pages whose own host calls don't matter to the test.
// `args` given as a string is sent as it is, as the arguments' JSON text (a hostile page's
// numbers that JSON.stringify cannot write, such as 1e400).
export async function hostInvoke(page, command, args = {}) {
  return page.evaluate(
    async (command, args) => {
      if (!window.__testBridge) {
        window.__testBridge = new Promise((resolve) => {
          new window.QWebChannel(window.qt.webChannelTransport, (ch) => {
            const b = ch.objects.bridge;
            const pending = new Map();
            const events = [];
            b.response.connect((id, ok, json) => {
              const p = pending.get(id);
              if (!p) return;
              pending.delete(id);
              p({ ok, value: json === '' ? null : JSON.parse(json) });
            });
            // sender: the label of the window that sent the event, null for the host's own.
            b.event.connect((handler, name, json, sender) =>
              events.push({ handler, name, payload: JSON.parse(json || 'null'), sender: sender || null }),
            );
            let next = 1_000_000;
            resolve({
              label: b.label,
              events,
              call: (c, a) =>
                new Promise((r) => {
                  const id = next++;
                  pending.set(id, r);
                  b.invoke(c, typeof a === 'string' ? a : JSON.stringify(a), id);
                }),
            });
          });
        });
      }
      const bridge = await window.__testBridge;
      return bridge.call(command, args);
    },
    command,
    args,
  );
}

/** Events delivered to this page's test channel so far. */
export async function hostEvents(page) {
  return page.evaluate(async () => (window.__testBridge ? (await window.__testBridge).events : []));
}

/** The window label the host gave this page's bridge. */
export async function hostLabel(page) {
  await hostInvoke(page, 'get_time_offset').catch(() => undefined);
  return page.evaluate(async () => (await window.__testBridge).label);
}

/**
 * A whole request through the host's HTTP client from `page` (fetch, fetch_send,
 * fetch_read_body): the failing step's { ok: false, value }, or { ok: true, answer, text } with
 * the answer's head and its body as text.
 */
export async function hostFetch(page, clientConfig) {
  const rid = await hostInvoke(page, 'plugin:http|fetch', { clientConfig });
  if (!rid.ok) return rid;
  const sent = await hostInvoke(page, 'plugin:http|fetch_send', { rid: rid.value });
  if (!sent.ok) return sent;
  const body = await hostInvoke(page, 'plugin:http|fetch_read_body', { rid: rid.value });
  if (!body.ok) return body;
  return { ok: true, answer: sent.value, text: Buffer.from(body.value, 'base64').toString() };
}
