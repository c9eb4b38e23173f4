import facts from '../../common/facts.json';

/** Origin of the game server API, fixed by the build (the same value the host's HTTP scope admits). */
export const API_BASE_URL: string =
  (import.meta.env.VITE_API_BASE_URL as string | undefined) ??
  `http://${facts.api.defaultHost}:${facts.api.defaultPort}`;
