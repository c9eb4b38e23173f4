/** The facts the pages share with the host, the demo server and the test kits (common/facts.json). */
import facts from '../../common/facts.json';

/** Length of a round, in seconds, and the label the display shows for it. */
export const ROUND_SECONDS: number = facts.round.seconds;
export const ROUND_LABEL: string = facts.round.label;

/** Window labels: the console's, and the start of every display window's. */
export const CONSOLE_WINDOW: string = facts.windows.console;
export const DISPLAY_WINDOW_PREFIX: string = facts.windows.displayPrefix;

/** Event names shared with the host (its own notifications) and between windows. */
export const EVENTS = facts.events;
