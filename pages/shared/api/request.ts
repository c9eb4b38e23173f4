import { fetch } from '@shared/host';
import { ApiError } from './apiError';
import { requestHeaders } from './headers';
import { UNAUTHORIZED_MESSAGE, UNKNOWN_ERROR_MESSAGE } from './messages';
import { hasNoJsonBody, messageOf } from './response';
import { readToken } from './token';

/** Fetch-style options; anything besides method, headers and body is passed on unchanged. */
export type RequestOptions = Omit<RequestInit, 'body'> & { body?: string | null };

export type ApiRequest = <T = unknown>(url: string, options?: RequestOptions) => Promise<T>;

export interface Api {
  get<T = unknown>(url: string, options?: RequestOptions): Promise<T>;
  post<T = unknown>(url: string, data: unknown, options?: RequestOptions): Promise<T>;
  put<T = unknown>(url: string, data: unknown, options?: RequestOptions): Promise<T>;
  patch<T = unknown>(url: string, data: unknown, options?: RequestOptions): Promise<T>;
  delete<T = unknown>(url: string, options?: RequestOptions): Promise<T>;
}

export interface ApiClient {
  apiRequest: ApiRequest;
  api: Api;
}

/**
 * Builds the request function and its verb helpers. `endSession` runs, without being
 * waited for, whenever the server answers 401 or 403; each page variant supplies its own.
 * A failure of the request itself rejects with an `ApiError`; a store failure, or a JSON
 * body that does not parse, reaches the caller as it is.
 */
export function createApiClient(endSession: () => void): ApiClient {
  const apiRequest: ApiRequest = async <T>(url: string, options: RequestOptions = {}): Promise<T> => {
    // Read on every request, so a sign-in or sign-out in any window applies at once.
    // A store failure reaches the caller as it is.
    const token = await readToken();
    try {
      const res = await fetch(url, { ...options, headers: requestHeaders(token, options.headers) });
      if (res.status === 401 || res.status === 403) {
        endSession();
        throw new ApiError('unauthorized', UNAUTHORIZED_MESSAGE, res.status);
      }
      if (!res.ok) throw new ApiError('failed', await messageOf(res), res.status);
      if (hasNoJsonBody(res)) return {} as T;
      return (await res.json()) as T;
    } catch (e) {
      // The host's HTTP client reports transport failures as plain text.
      if (e instanceof Error) throw e;
      throw new ApiError('network', UNKNOWN_ERROR_MESSAGE);
    }
  };

  const api: Api = {
    get: (url, options = {}) => apiRequest(url, { ...options, method: 'GET' }),
    post: (url, data, options = {}) => apiRequest(url, { ...options, method: 'POST', body: JSON.stringify(data) }),
    put: (url, data, options = {}) => apiRequest(url, { ...options, method: 'PUT', body: JSON.stringify(data) }),
    patch: (url, data, options = {}) => apiRequest(url, { ...options, method: 'PATCH', body: JSON.stringify(data) }),
    delete: (url, options = {}) => apiRequest(url, { ...options, method: 'DELETE' }),
  };

  return { apiRequest, api };
}
