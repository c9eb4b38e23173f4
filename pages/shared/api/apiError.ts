/**
 * How a request through the wrapper failed, for code that decides by it:
 * - `unauthorized`: the server refused the token (401 or 403); the session is being ended;
 * - `failed`: the server answered with another failure status, or with nothing readable;
 * - `network`: no answer came (the host's HTTP client reported a transport failure).
 */
export type ApiErrorKind = 'unauthorized' | 'failed' | 'network';

/**
 * A failed request. Its message is the text users see (those of messages.ts, or the server's
 * own); decisions go by `kind` and `status`, never by the text.
 */
export class ApiError extends Error {
  override readonly name = 'ApiError';

  constructor(
    readonly kind: ApiErrorKind,
    message: string,
    /** The HTTP status of the answer; absent when no answer came or none was read. */
    readonly status?: number,
  ) {
    super(message);
  }
}

/** The server refused the token of this request. */
export function isUnauthorized(e: unknown): boolean {
  return e instanceof ApiError && e.kind === 'unauthorized';
}
