// The console's session-end hook, kept apart from the request code so that start-up can
// wire it to the session without loading the request wrapper.
let handler: (() => void) | null = null;

/** Sets what a 401 or 403 answer to a console request does (the console signs out). */
export function setUnauthorizedHandler(fn: (() => void) | null): void {
  handler = fn;
}

/** Runs the hook, if one is set. */
export function endConsoleSession(): void {
  handler?.();
}
