// The scripted game server now lives beside the services it stands in for (data/fakeServer.ts);
// this name stays for the clock and component tests until they import it from there.
export * from '../data/fakeServer';
