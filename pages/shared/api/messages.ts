import { EVENTS } from '@shared/facts';

/** Error texts of the request wrapper, shown to users as they are. */
export const UNAUTHORIZED_MESSAGE = 'Sesión expirada o acceso denegado';
export const REQUEST_FAILED_MESSAGE = 'Error en la solicitud';
export const UNKNOWN_ERROR_MESSAGE = 'Error desconocido';

/** Cross-window event a display window broadcasts when the server refuses its token. */
export const UNAUTHORIZED_EVENT = EVENTS.unauthorized;
