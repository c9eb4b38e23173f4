// The display's game server calls, each telling how it went: a good answer or a failure.
// A request the cache gave up on itself (aborted) says nothing about the server.
import type { CallOptions, DisplayServices } from '../data/services';

export type AnswerSink = (ok: boolean) => void;

function watched<A extends unknown[], R>(call: (...args: A) => Promise<R>, sink: AnswerSink) {
  return async (...args: A): Promise<R> => {
    const options = args[args.length - 1] as CallOptions | undefined;
    try {
      const answer = await call(...args);
      sink(true);
      return answer;
    } catch (e) {
      if (!options?.signal?.aborted) sink(false);
      throw e;
    }
  };
}

export function watchedServices(services: DisplayServices, sink: AnswerSink): DisplayServices {
  return {
    getGamePending: watched(services.getGamePending, sink),
    getGames: watched(services.getGames, sink),
    getClub: watched(services.getClub, sink),
    getJackpot: watched(services.getJackpot, sink),
  };
}
