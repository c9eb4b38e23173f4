// The display's pictures come in two resolutions: 1× at their largest size on a 1920-wide TV and
// 2× beside it. Each <img> names both with their widths and says how wide it is shown (`sizes`),
// so the engine takes the smallest that covers the device pixels: a 1080p TV decodes only the 1×
// files, a 4K TV or a monitor at scale 1.5 the 2× ones.
import jackpotWord1x from '../../assets/01-jackpot.png';
import jackpotWord2x from '../../assets/01-jackpot@2x.png';
import lights1x from '../../assets/03-luces.png';
import lights2x from '../../assets/03-luces@2x.png';
import coins1x from '../../assets/04-monedas.png';
import coins2x from '../../assets/04-monedas@2x.png';
import ring1x from '../../assets/05-rotonda.png';
import ring2x from '../../assets/05-rotonda@2x.png';
import logo1x from '../../assets/logo_norvik.png';
import logo2x from '../../assets/logo_norvik@2x.png';

/** The attributes of an <img> that picks its resolution. */
export interface PictureSet {
  src: string;
  srcset: string;
  sizes: string;
}

/** `width`: the 1× file's width in pixels (the 2× file is twice as wide). */
function twoSizes(oneX: string, twoX: string, width: number, sizes: string): PictureSet {
  return { src: oneX, srcset: `${oneX} ${width}w, ${twoX} ${2 * width}w`, sizes };
}

// A 16:9 picture covering the overlay's stage (the screen less its header row): as wide as the
// screen, or wider where the screen is narrower than 16:9 (then a little less than this says).
const COVERING_THE_STAGE = '(max-aspect-ratio: 16/9) calc(100vh * 16 / 9), 100vw';

export const PICTURES = {
  /** The header's logo: 250 px. */
  headerLogo: twoSizes(logo1x, logo2x, 722, '250px'),
  /** The showcase's logo: 80 % of the stage, which is 40 % of the screen less its 2 × 16 px margin. */
  showcaseLogo: twoSizes(logo1x, logo2x, 722, 'calc(32vw - 10px)'),
  /**
   * The JACKPOT word: two thirds of the stage's width, which is the screen's. Exactly, not rounded
   * up: the engine takes the smallest file at least as wide as `sizes` says, so 67vw (1286 px on a
   * 1920-wide TV) would make a 1080p TV decode the 2× file.
   */
  jackpotWord: twoSizes(jackpotWord1x, jackpotWord2x, 1280, 'calc(100vw * 2 / 3)'),
  lights: twoSizes(lights1x, lights2x, 1920, COVERING_THE_STAGE),
  coins: twoSizes(coins1x, coins2x, 1920, COVERING_THE_STAGE),
  /**
   * The ring: 800 px on a 1920 × 1080 TV, and as much of any other screen (5/12 of its width),
   * but never taller than the stage (74 % of the height, on screens wider than 16:9 or at a
   * scale that leaves less height, such as a 1080p TV at 1.5).
   */
  ring: twoSizes(ring1x, ring2x, 800, '(min-aspect-ratio: 16/9) 74vh, 41.667vw'),
} satisfies Record<string, PictureSet>;
