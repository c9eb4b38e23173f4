/** The settings store file shared by every window, and the key that holds the bearer token. */
export const SETTINGS_FILE = 'settings.bin';
export const TOKEN_KEY = 'access_token';
