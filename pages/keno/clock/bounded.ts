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

/** One time limit shared by several awaited steps: each raced against it rejects with TimedOut once it passes. */
export class Deadline {
  private readonly timer: ReturnType<typeof setTimeout>;
  private readonly passed: Promise<never>;

  constructor(ms: number) {
    let fail!: (e: Error) => void;
    this.passed = new Promise<never>((_, reject) => (fail = reject));
    this.passed.catch(() => undefined);
    this.timer = setTimeout(() => fail(new TimedOut()), ms);
  }

  race<T>(promise: Promise<T>): Promise<T> {
    return Promise.race([promise, this.passed]);
  }

  clear(): void {
    clearTimeout(this.timer);
  }
}
