// Page-side interface to the native host: commands, windows, events, settings store, HTTP.
export { invoke, currentLabel, frameCeiling } from './core';
export { transport, setTransport, hostReady, type Transport } from './transport';
export { listen, once, emit, emitTo, type HostEvent, type UnlistenFn } from './event';
export {
  availableMonitors,
  getAllWindows,
  getCurrentWindow,
  Window,
  WebviewWindow,
  WINDOW_CREATED,
  WINDOW_DESTROYED,
  WINDOW_ERROR,
  type Monitor,
  type WindowOptions,
} from './window';
export { Store } from './store';
export { fetch } from './http';
export { installDragRegion, DRAG_REGION_ATTR } from './drag';
