/** The headers of one request: the defaults overlaid by the caller's, names compared case-insensitively. */
export function requestHeaders(token: string, callerHeaders?: HeadersInit): Headers {
  const headers = new Headers({ 'Content-Type': 'application/json' });
  if (token !== '') headers.set('Authorization', `Bearer ${token}`);
  new Headers(callerHeaders ?? {}).forEach((value, name) => headers.set(name, value));
  return headers;
}
