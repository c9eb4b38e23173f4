// The shared facts (common/facts.json) for the node scripts: the end-to-end and bench kits.
import { readFileSync } from 'node:fs';

const facts = JSON.parse(readFileSync(new URL('./facts.json', import.meta.url), 'utf8'));

export const ROUND_SECONDS = facts.round.seconds;
export const ROUND_LABEL = facts.round.label;
export const API_DEFAULT_PORT = facts.api.defaultPort;
export const CONSOLE_WINDOW = facts.windows.console;
export const DISPLAY_WINDOW_PREFIX = facts.windows.displayPrefix;
export const EVENTS = Object.freeze({ ...facts.events });
