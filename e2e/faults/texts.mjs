// Texts the console shows, as the user reads them.
export const INVALID = 'Credenciales Invalidas.';
