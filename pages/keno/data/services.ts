// Game server calls of the display, through the display variant of the request wrapper.
import { api } from '@shared/api/display';
import { API_BASE_URL } from '@shared/config';
import type { Club, Game, Jackpot } from './models';

/** Lets the query cache abort a request it no longer waits for. */
export interface CallOptions {
  signal?: AbortSignal;
}

export function getGamePending(options: CallOptions = {}): Promise<Game> {
  return api.get<Game>(`${API_BASE_URL}/games/get_game_pending`, options);
}

export function getGames(options: CallOptions = {}): Promise<Game[]> {
  return api.get<Game[]>(`${API_BASE_URL}/games`, options);
}

export function getGameById(id: string, options: CallOptions = {}): Promise<Game> {
  return api.get<Game>(`${API_BASE_URL}/games/get_game_by_id/${id}`, options);
}

export function getClub(options: CallOptions = {}): Promise<Club> {
  return api.get<Club>(`${API_BASE_URL}/club/find-club-by-cashier`, options);
}

/** Club id first, game id first in the path. */
export function getJackpot(clubId: string, gameId: string, options: CallOptions = {}): Promise<Jackpot> {
  return api.get<Jackpot>(`${API_BASE_URL}/api/jackpot/${gameId}/${clubId}`, options);
}

export interface DisplayServices {
  getGamePending: typeof getGamePending;
  getGames: typeof getGames;
  getClub: typeof getClub;
  getJackpot: typeof getJackpot;
}

export const displayServices: DisplayServices = { getGamePending, getGames, getClub, getJackpot };
