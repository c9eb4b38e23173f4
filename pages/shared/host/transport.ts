// The wire between a page and the native host.
//
// The host exposes exactly one object to each page, "bridge", over Qt WebChannel:
//   property label: string                     the label of the window the page runs in
//   property frameCeiling: number              frames a second for the page's tweens, 0 = any
//   invoke(command, argsJson, id)              call a host command; args are JSON text
//   signal response(id, ok, valueJson)         the answer: ok=true resolves, ok=false rejects
//   signal event(handlerId, eventName, payloadJson, sender)  a cross-window event for one
//                                              listener; sender is the label of the window whose
//                                              page sent it, stamped by the host, and '' for the
//                                              host's own notifications
// Values travel as JSON text (Qt 6.4 garbles structured signal arguments).

export interface Transport {
  /** Label of the window this page runs in. */
  readonly label: string;
  /**
   * Frames a second the page's own tweens should keep to, as the host draws its windows (30 where
   * every frame is copied on the CPU); 0 or absent: no ceiling.
   */
  readonly frameCeiling?: number;
  /** Invoke a host command; resolves/rejects with the host's JSON answer. */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Receive event deliveries addressed to listeners of this page. */
  onEvent(cb: EventSinkFn): void;
}

/** One delivery: `sender` is the sending window's label, null for the host's own notifications. */
export type EventSinkFn = (handlerId: number, event: string, payload: unknown, sender: string | null) => void;

interface QtBridge {
  label: string;
  frameCeiling?: number;
  invoke(command: string, argsJson: string, id: number): void;
  response: { connect(cb: (id: number, ok: boolean, valueJson: string) => void): void };
  event: {
    connect(cb: (handlerId: number, event: string, payloadJson: string, sender: string | undefined) => void): void;
  };
}

declare global {
  interface Window {
    QWebChannel?: new (transport: unknown, ready: (channel: { objects: Record<string, unknown> }) => void) => unknown;
    qt?: { webChannelTransport: unknown };
  }
}

function parse(text: string): unknown {
  if (text === '' || text === undefined) return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

// How long a page that started without the channel waits for the host to hand it over.
const CHANNEL_WAIT_MS = 15000;

type Channel = { W: NonNullable<Window['QWebChannel']>; t: unknown };

function channelNow(): Channel | null {
  const W = window.QWebChannel;
  const t = window.qt?.webChannelTransport;
  return W && t ? { W, t } : null;
}

/**
 * The channel the host inserts before the page's own scripts. A renderer recovered after a crash
 * sometimes starts the document without it; the host then gives it once the page has loaded and
 * says so with the "vexal:channel" event.
 */
function channelArrives(waitMs: number): Promise<Channel> {
  const now = channelNow();
  if (now) return Promise.resolve(now);
  return new Promise((resolve, reject) => {
    const done = () => {
      const c = channelNow();
      if (!c) return;
      clearTimeout(timer);
      window.removeEventListener('vexal:channel', done);
      resolve(c);
    };
    const timer = setTimeout(() => {
      window.removeEventListener('vexal:channel', done);
      reject(new Error('host bridge unavailable'));
    }, waitMs);
    window.addEventListener('vexal:channel', done);
  });
}

/** Transport over the Qt WebChannel bridge that the host injects into every page. */
export class QtTransport implements Transport {
  label = '';
  frameCeiling = 0;
  private bridge: Promise<QtBridge>;
  // Call ids start at a random point: an answer the host sends for the previous document's
  // call (stamped while the page was already changing) then cannot settle a call of this one.
  private nextId = 1 + Math.floor(Math.random() * 0x3fffffff);
  private pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: unknown) => void }>();
  private listeners: EventSinkFn[] = [];

  constructor(waitMs = CHANNEL_WAIT_MS) {
    this.bridge = channelArrives(waitMs).then(
      ({ W, t }) =>
        new Promise<QtBridge>((resolve) => {
          new W(t, (channel) => {
            const b = channel.objects.bridge as QtBridge;
            this.label = b.label;
            this.frameCeiling = typeof b.frameCeiling === 'number' && b.frameCeiling > 0 ? b.frameCeiling : 0;
            b.response.connect((id, ok, valueJson) => {
              const p = this.pending.get(id);
              if (!p) return;
              this.pending.delete(id);
              const value = parse(valueJson);
              if (ok) p.resolve(value);
              else p.reject(value);
            });
            b.event.connect((handlerId, event, payloadJson, sender) => {
              const payload = parse(payloadJson);
              const from = sender ? sender : null;
              for (const l of this.listeners) l(handlerId, event, payload, from);
            });
            resolve(b);
          });
        }),
    );
    // Avoid an unhandled rejection when a page never calls the host.
    this.bridge.catch(() => undefined);
  }

  ready(): Promise<void> {
    return this.bridge.then(() => undefined);
  }

  async invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    const b = await this.bridge;
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      b.invoke(command, JSON.stringify(args ?? {}), id);
    });
  }

  onEvent(cb: EventSinkFn): void {
    this.listeners.push(cb);
  }
}

let current: Transport | null = null;

/** The transport in use: the Qt bridge in the app, a fake in tests (see setTransport). */
export function transport(): Transport {
  if (!current) current = new QtTransport();
  return current;
}

/** Replace the transport (tests, or another web-view backend). */
export function setTransport(t: Transport | null): void {
  current = t;
}

/** Resolves once the bridge is connected and the window label is known. */
export async function hostReady(): Promise<void> {
  const t = transport();
  if (t instanceof QtTransport) await t.ready();
}
