import { REQUEST_FAILED_MESSAGE } from './messages';

/** An answer without a JSON body: 204, an explicit zero length, or a non-JSON content type. */
export function hasNoJsonBody(res: Response): boolean {
  if (res.status === 204) return true;
  if (res.headers.get('Content-Length') === '0') return true;
  const type = res.headers.get('Content-Type');
  return type === null || !type.includes('application/json');
}

/** The message of a failed answer's body text, given its status text. */
export function failureMessage(body: string, statusText: string): string {
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    parsed = null;
  }
  // A body that is not JSON, or the JSON literal null, leaves only the status text.
  if (parsed === null) return statusText !== '' ? statusText : REQUEST_FAILED_MESSAGE;
  const message = (parsed as { message?: unknown }).message;
  return typeof message === 'string' && message !== '' ? message : REQUEST_FAILED_MESSAGE;
}

/** Reads the body of a failed answer and turns it into a message. */
export async function messageOf(res: Response): Promise<string> {
  let body: string;
  try {
    body = await res.text();
  } catch {
    body = '';
  }
  return failureMessage(body, res.statusText);
}
