// An in-memory host for page tests: windows, monitors, events, settings stores, commands
// and HTTP, all observable. Install with `const host = installFakeHost()`.
import { CONSOLE_WINDOW, DISPLAY_WINDOW_PREFIX } from '../facts';
import { setTransport, type EventSinkFn, type Transport } from '../host/transport';
import { resetEventsForTests } from '../host/event';
import { WINDOW_CREATED, WINDOW_DESTROYED, type Monitor } from '../host/window';

type Json = unknown;
export interface FakeHttpRequest {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: string | null;
}
export interface FakeHttpResponse {
  status?: number;
  statusText?: string;
  headers?: Record<string, string>;
  body?: string;
}
export type FakeHttpHandler = (req: FakeHttpRequest) => FakeHttpResponse | Promise<FakeHttpResponse>;

interface Listener {
  window: string;
  event: string;
  target: string | null;
  handler: number;
}

export class FakeHost {
  monitors: Monitor[] = [
    { name: 'DUMMY0', scaleFactor: 1, position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 } },
  ];
  /** Open windows by label with the options they were opened with. */
  windows = new Map<string, Record<string, Json>>([[CONSOLE_WINDOW, { url: '/' }]]);
  /** Every command invoked, in order. */
  calls: Array<{ window: string; command: string; args: Record<string, Json> }> = [];
  /** Store files by name. */
  stores = new Map<string, Map<string, Json>>();
  /**
   * Failed automatic saves not yet told, as the host keeps them: "window store-name" → the
   * host's text. The window's next call of that store (but `save`) rejects with it, once.
   */
  autoSaveFailures = new Map<string, string>();
  /** Commands that should fail: command name → rejection value. */
  failures = new Map<string, Json>();
  /** Custom answers for app commands ("get_time_offset", …) or overrides of plugin commands. */
  commands = new Map<string, (args: Record<string, Json>, window: string) => Json | Promise<Json>>();
  http: FakeHttpHandler = () => ({ status: 404, statusText: 'Not Found', body: '' });
  /** When false, create_webview_window succeeds but the created notification is held back. */
  autoCreate = true;

  private listeners: Listener[] = [];
  private sinks = new Map<string, EventSinkFn>();
  private storeIds = new Map<number, string>();
  private nextRid = 1;
  private requests = new Map<number, FakeHttpRequest & { response?: FakeHttpResponse }>();

  /** A transport for a page running in window `label`. */
  transportFor(label: string): Transport {
    return {
      label,
      invoke: (command, args) => this.invoke(label, command, args ?? {}),
      onEvent: (cb) => void this.sinks.set(label, cb),
    };
  }

  /** Delivers as the host does; `sender` is the sending window's label, null for the host itself. */
  deliver(event: string, payload: Json, target: string | null, sender: string | null = null): void {
    for (const l of [...this.listeners]) {
      if (l.event !== event) continue;
      if (target !== null && l.target !== target) continue;
      this.sinks.get(l.window)?.(l.handler, event, payload, sender);
    }
  }

  /** Emit the host's created notification for a window (when autoCreate is off). */
  created(label: string): void {
    this.deliver(WINDOW_CREATED, { label }, label);
  }
  /** Close a window as the host would (destroyed notification follows). */
  destroy(label: string): void {
    if (!this.windows.delete(label)) return;
    this.deliver(WINDOW_DESTROYED, { label }, label);
  }
  /** Labels of the open display windows, in the order they were opened. */
  displayLabels(): string[] {
    return [...this.windows.keys()].filter((l) => l.startsWith(DISPLAY_WINDOW_PREFIX));
  }
  listenerCount(event: string): number {
    return this.listeners.filter((l) => l.event === event).length;
  }
  store(name: string): Map<string, Json> {
    let s = this.stores.get(name);
    if (!s) this.stores.set(name, (s = new Map()));
    return s;
  }

  async invoke(window: string, command: string, args: Record<string, Json>): Promise<Json> {
    this.calls.push({ window, command, args });
    await Promise.resolve();
    if (this.failures.has(command)) throw this.failures.get(command);
    if (command.startsWith('plugin:store|') && command !== 'plugin:store|save' && 'rid' in args) {
      const key = `${window} ${this.storeIds.get(args.rid as number)}`;
      const failure = this.autoSaveFailures.get(key);
      if (failure !== undefined) {
        this.autoSaveFailures.delete(key);
        throw failure;
      }
    }
    const custom = this.commands.get(command);
    if (custom) return custom(args, window);
    // eslint-disable-next-line @typescript-eslint/no-explicit-any -- each command has arguments of its own shape
    const a = args as Record<string, any>;
    switch (command) {
      case 'plugin:window|available_monitors':
        return structuredClone(this.monitors);
      case 'plugin:window|get_all_windows':
        return [...this.windows.keys()];
      case 'plugin:window|current_monitor': {
        // The monitor holding the window's asked position; null when it is on none.
        const o = this.windows.get(a.label);
        if (!o) throw `no window with label \`${a.label}\``;
        const x = Number(o.x ?? 0);
        const y = Number(o.y ?? 0);
        const m = this.monitors.find(
          (m) =>
            x >= m.position.x &&
            x < m.position.x + m.size.width &&
            y >= m.position.y &&
            y < m.position.y + m.size.height,
        );
        return m ? structuredClone(m) : null;
      }
      case 'plugin:window|close':
        setTimeout(() => this.destroy(a.label), 0);
        return null;
      case 'plugin:window|minimize':
      case 'plugin:window|start_dragging':
      case 'plugin:window|internal_toggle_maximize':
      case 'plugin:window|set_fullscreen':
        return null;
      case 'plugin:webview|create_webview_window': {
        const label = a.options.label as string;
        if (this.windows.has(label)) throw `a window with label \`${label}\` already exists`;
        this.windows.set(label, a.options);
        if (this.autoCreate) setTimeout(() => this.created(label), 0);
        return null;
      }
      case 'plugin:event|listen':
        // As the host: a window listens on its own label only, the console on any.
        if (a.target != null && a.target !== window && window !== CONSOLE_WINDOW)
          throw `argument "target" of command "plugin:event|listen": window \`${window}\` may listen only on its own label`;
        this.listeners.push({ window, event: a.event, target: a.target ?? null, handler: a.handler });
        return a.handler;
      case 'plugin:event|unlisten':
        this.listeners = this.listeners.filter((l) => !(l.window === window && l.handler === a.eventId));
        return null;
      case 'plugin:event|emit':
        this.deliver(a.event, a.payload, null, window);
        return null;
      case 'plugin:event|emit_to':
        this.deliver(a.event, a.payload, a.target, window);
        return null;
      case 'plugin:store|load': {
        this.store(a.path);
        const rid = this.nextRid++;
        this.storeIds.set(rid, a.path);
        return rid;
      }
      case 'plugin:store|get': {
        const s = this.store(this.storeIds.get(a.rid)!);
        return [s.has(a.key) ? s.get(a.key) : null, s.has(a.key)];
      }
      case 'plugin:store|set':
        this.store(this.storeIds.get(a.rid)!).set(a.key, a.value);
        return null;
      case 'plugin:store|has':
        return this.store(this.storeIds.get(a.rid)!).has(a.key);
      case 'plugin:store|delete':
        return this.store(this.storeIds.get(a.rid)!).delete(a.key);
      case 'plugin:store|keys':
        return [...this.store(this.storeIds.get(a.rid)!).keys()];
      case 'plugin:store|save':
        // The file now holds everything: no earlier failure is left to tell.
        for (const k of this.autoSaveFailures.keys())
          if (k.endsWith(` ${this.storeIds.get(a.rid)}`)) this.autoSaveFailures.delete(k);
        return null;
      case 'plugin:http|fetch': {
        const c = a.clientConfig;
        const rid = this.nextRid++;
        this.requests.set(rid, {
          method: c.method,
          url: c.url,
          headers: Object.fromEntries(c.headers as Array<[string, string]>),
          body: c.data ?? null,
        });
        return rid;
      }
      case 'plugin:http|fetch_send': {
        const req = this.requests.get(a.rid)!;
        const res = await this.http(req);
        req.response = res;
        return {
          status: res.status ?? 200,
          statusText: res.statusText ?? '',
          url: req.url,
          headers: Object.entries(res.headers ?? {}),
          rid: a.rid,
        };
      }
      case 'plugin:http|fetch_read_body': {
        const req = this.requests.get(a.rid)!;
        this.requests.delete(a.rid);
        const text = req.response?.body ?? '';
        return btoa(String.fromCharCode(...new TextEncoder().encode(text)));
      }
      case 'plugin:http|fetch_cancel':
        this.requests.delete(a.rid);
        return null;
      case 'get_time_offset':
        return 0;
      default:
        throw `command ${command} not found`;
    }
  }
}

/** Installs a fresh fake host as the page's transport, for a page in window `label` (the console's by default). */
export function installFakeHost(label: string = CONSOLE_WINDOW): FakeHost {
  const host = new FakeHost();
  resetEventsForTests();
  setTransport(host.transportFor(label));
  return host;
}
