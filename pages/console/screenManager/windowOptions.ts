import type { Monitor, WindowOptions } from '@shared/host';

/**
 * Options of a display window covering `monitor`. The monitor's numbers are passed as they
 * come: the host places the window on the monitor and makes it full-screen there.
 * `focus` is set only when asked for; otherwise the host's default for new windows applies.
 */
export function displayWindowOptions(monitor: Monitor, url: string, focus?: boolean): WindowOptions {
  const options: WindowOptions = {
    url,
    x: monitor.position.x,
    y: monitor.position.y,
    width: monitor.size.width,
    height: monitor.size.height,
    decorations: false,
    fullscreen: true,
  };
  if (focus !== undefined) options.focus = focus;
  return options;
}

/** Options of the identification window for monitor number `n`. */
export function identificationWindowOptions(monitor: Monitor, n: number): WindowOptions {
  return {
    url: `/screens/monitor.html?index=${n}`,
    x: monitor.position.x,
    y: monitor.position.y,
    width: monitor.size.width,
    height: monitor.size.height,
    alwaysOnTop: true,
    fullscreen: true,
    focus: true,
  };
}
