import { invoke } from './core';

/** The request as the page hands it to the host's HTTP client. */
export interface HttpClientConfig {
  method: string;
  url: string;
  headers: Array<[string, string]>;
  data: string | null;
}

interface FetchSendAnswer {
  status: number;
  statusText: string;
  url: string;
  headers: Array<[string, string]>;
  rid: number;
}

function toBase64Bytes(b64: string): Uint8Array {
  const bin = atob(b64);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

async function bodyText(body: BodyInit | null | undefined): Promise<string | null> {
  if (body === null || body === undefined) return null;
  if (typeof body === 'string') return body;
  return new Response(body).text();
}

/**
 * fetch() performed by the host's HTTP client on the page's behalf (within the host's
 * HTTP scope). Returns a standard Response. Aborting the signal cancels the request.
 * Failures reject with the host's text (not an Error object).
 */
export async function fetch(input: string | URL, init: RequestInit = {}): Promise<Response> {
  const url = typeof input === 'string' ? input : input.toString();
  const headers: Array<[string, string]> = [];
  new Headers(init.headers ?? {}).forEach((v, k) => headers.push([k, v]));
  const signal = init.signal;
  if (signal?.aborted) throw new DOMException('Request cancelled', 'AbortError');

  const clientConfig: HttpClientConfig = {
    method: (init.method ?? 'GET').toUpperCase(),
    url,
    headers,
    data: await bodyText(init.body),
  };
  const rid = await invoke<number>('plugin:http|fetch', { clientConfig });
  const abort = () => void invoke('plugin:http|fetch_cancel', { rid }).catch(() => undefined);
  signal?.addEventListener('abort', abort);
  try {
    const res = await invoke<FetchSendAnswer>('plugin:http|fetch_send', { rid });
    const b64 = await invoke<string>('plugin:http|fetch_read_body', { rid: res.rid });
    const noBody = [101, 103, 204, 205, 304].includes(res.status) || init.method?.toUpperCase() === 'HEAD';
    const response = new Response(noBody ? null : (toBase64Bytes(b64) as BodyInit), {
      status: res.status,
      statusText: res.statusText,
      headers: res.headers,
    });
    Object.defineProperty(response, 'url', { value: res.url });
    return response;
  } finally {
    signal?.removeEventListener('abort', abort);
  }
}
