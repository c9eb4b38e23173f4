import { Store } from '@shared/host';
import { SETTINGS_FILE, TOKEN_KEY } from './settings';

/** Reads the stored bearer token afresh; a missing key or a stored null is the empty text. */
export async function readToken(): Promise<string> {
  const store = await Store.load(SETTINGS_FILE, { autoSave: true });
  const value = await store.get(TOKEN_KEY);
  return value === undefined || value === null ? '' : String(value);
}
