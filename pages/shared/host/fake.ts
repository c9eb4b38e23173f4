// The fake host moved to @shared/testing/fakeHost; this name stays until the last two keno
// tests that import it (clock/roundClock.test.ts, components/Display.test.tsx) are moved over.
export * from '../testing/fakeHost';
