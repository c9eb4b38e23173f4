import { resolve } from 'node:path';
export const ROOT = resolve(import.meta.dirname, '..');
/** The build under test: build/, or the folder VEXAL_BUILD_DIR names (as scripts/build.sh does). */
export const BIN = resolve(ROOT, process.env.VEXAL_BUILD_DIR || 'build', 'bin');
export const APP = resolve(BIN, 'norvik-vexal');
export const SERVER = resolve(BIN, 'vexal-game-server');
/**
 * The drawing path the app runs on under test: "software", what the host picks where OpenGL is a
 * software rasterizer (this machine's llvmpipe), or "hardware" (VEXAL_E2E_DRAWING=hardware): Qt
 * Quick on OpenGL, the path a venue PC with a GPU driver takes.
 */
export const DRAWING = process.env.VEXAL_E2E_DRAWING === 'hardware' ? 'hardware' : 'software';
/** Screenshots of the suites; those of a run on the hardware path in a folder of their own. */
export const ARTIFACTS = resolve(ROOT, 'e2e', 'artifacts', ...(DRAWING === 'hardware' ? ['hardware'] : []));
