/** The rejection of `bounded` when the time ran out. */
export class TimedOut extends Error {
  constructor() {
    super('Tiempo de espera agotado');
  }
}

/** Rejects with TimedOut when `promise` has not settled within `ms`. */
export function bounded<T>(promise: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new TimedOut()), ms);
    promise.then(
      (v) => {
        clearTimeout(timer);
        resolve(v);
      },
      (e) => {
        clearTimeout(timer);
        reject(e);
      },
    );
  });
}
