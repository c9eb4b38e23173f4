/** The facts the pages share with the host, the demo server and the test kits (common/facts.json). */
// Named imports, so that the page bundles take only these (not, say, the page policy).
import { round, windows, events } from '../../common/facts.json';

/** Length of a round, in seconds, and the label the display shows for it. */
export const ROUND_SECONDS: number = round.seconds;
export const ROUND_LABEL: string = round.label;

/** Window labels: the console's, and the start of every display window's. */
export const CONSOLE_WINDOW: string = windows.console;
export const DISPLAY_WINDOW_PREFIX: string = windows.displayPrefix;

/** Event names shared with the host (its own notifications) and between windows. */
export const EVENTS = events;
