import { resolve } from 'node:path';
export const ROOT = resolve(import.meta.dirname, '..', '..');
export const BIN = resolve(ROOT, 'build', 'bin');
export const APP = resolve(BIN, 'norvik-vexal');
export const SERVER = resolve(BIN, 'vexal-game-server');
export const ARTIFACTS = resolve(ROOT, 'e2e', 'artifacts');
