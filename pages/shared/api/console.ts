// Request wrapper of the console window: a 401 or 403 answer signs the operator out.
import { createApiClient } from './request';
import { endConsoleSession } from './unauthorized';

export { setUnauthorizedHandler } from './unauthorized';
export type { Api, ApiRequest, RequestOptions } from './request';

export const { apiRequest, api } = createApiClient(endConsoleSession);
