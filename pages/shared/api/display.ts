// Request wrapper of the display windows: a 401 or 403 answer tells the console through the
// unauthorized broadcast and closes this window.
import { emit, getCurrentWindow } from '@shared/host';
import { UNAUTHORIZED_EVENT, UNAUTHORIZED_MESSAGE } from './messages';
import { createApiClient } from './request';

export type { Api, ApiRequest, RequestOptions } from './request';

/** Broadcasts first, then asks the host to close this window; neither is waited for. */
export function endDisplaySession(): void {
  const win = getCurrentWindow();
  emit(UNAUTHORIZED_EVENT, { error: UNAUTHORIZED_MESSAGE }).catch(() => undefined);
  win.close().catch(() => undefined);
}

export const { apiRequest, api } = createApiClient(endDisplaySession);
