import { invoke } from './core';

/**
 * A persistent key-value store kept by the host in a named JSON file. Every window that
 * loads the same file name shares one store; with autoSave the host writes changes back
 * shortly after they are made.
 *
 * Failures reject the call with the host's text:
 * - An automatic save that fails is told to the window whose changes it carried: the next
 *   call of this store from this window (other than `save`, which answers for itself) rejects
 *   with "failed to save the store: …" and does nothing else; the changes stay in the host's
 *   memory, unsaved, and the next change or `save()` writes them. Call `save()` where a
 *   change must be known to be on disk (a sign-out).
 * - A window may have a few store files loaded ("too many store files open in this window"),
 *   a file has a size limit (`set` is refused, the value left as it was: "cannot set …: the
 *   store would take … bytes"), and saves that write are limited per second ("failed to save
 *   the store: too many saves from this window"); a save with nothing new writes nothing and
 *   is never refused for the rate.
 */
export class Store {
  private constructor(
    readonly rid: number,
    readonly path: string,
  ) {}

  static async load(path: string, options: { autoSave?: boolean } = { autoSave: true }): Promise<Store> {
    const rid = await invoke<number>('plugin:store|load', { path, autoSave: options.autoSave ?? true });
    return new Store(rid, path);
  }

  /** The value under `key`, or undefined when absent. */
  async get<T = unknown>(key: string): Promise<T | undefined> {
    const [value, exists] = await invoke<[unknown, boolean]>('plugin:store|get', { rid: this.rid, key });
    return exists ? (value as T) : undefined;
  }
  async set(key: string, value: unknown): Promise<void> {
    await invoke('plugin:store|set', { rid: this.rid, key, value });
  }
  async has(key: string): Promise<boolean> {
    return invoke<boolean>('plugin:store|has', { rid: this.rid, key });
  }
  /** Removes `key`; true when it was present. Removing an absent key is no error. */
  async delete(key: string): Promise<boolean> {
    return invoke<boolean>('plugin:store|delete', { rid: this.rid, key });
  }
  async keys(): Promise<string[]> {
    return invoke<string[]>('plugin:store|keys', { rid: this.rid });
  }
  async save(): Promise<void> {
    await invoke('plugin:store|save', { rid: this.rid });
  }
}
