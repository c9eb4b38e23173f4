import { defineConfig } from 'vitest/config';
import solid from 'vite-plugin-solid';
import { resolve } from 'node:path';
import { readdirSync, readFileSync, existsSync } from 'node:fs';
import type { Plugin } from 'vite';
import facts from './common/facts.json' with { type: 'json' };

const pages = resolve(import.meta.dirname, 'pages');

// Files under pages/images/ are served under their own names ("/images/<name>"), unhashed:
// pages refer to them by absolute path.
function plainImages(): Plugin {
  const dir = resolve(pages, 'images');
  return {
    name: 'vexal-plain-images',
    generateBundle() {
      if (!existsSync(dir)) return;
      for (const name of readdirSync(dir)) {
        if (name.startsWith('.')) continue;
        this.emitFile({ type: 'asset', fileName: `images/${name}`, source: readFileSync(resolve(dir, name)) });
      }
    },
  };
}

// Every page carries the pages' Content-Security-Policy (common/facts.json, which the host also
// sends with each page file it serves) as its first <meta>. The development server's pages also
// need its HMR socket and the <style> elements its client injects.
function contentSecurityPolicy(devServerPort: number): Plugin {
  let serving = false;
  return {
    name: 'vexal-content-security-policy',
    configResolved(config) {
      serving = config.command === 'serve';
    },
    transformIndexHtml(html) {
      const policy: Record<string, string[]> = structuredClone(facts.contentSecurityPolicy);
      if (serving) {
        policy['connect-src'] = ["'self'", `ws://localhost:${devServerPort}`];
        policy['style-src'] = [...policy['style-src'], "'unsafe-inline'"];
      }
      const content = Object.entries(policy)
        .map(([directive, sources]) => [directive, ...sources].join(' '))
        .join('; ');
      const charset = /<meta charset="[^"]*" \/>/;
      if (!charset.test(html) || content.includes('"')) throw new Error('no place for the page policy');
      return html.replace(
        charset,
        (tag) => `${tag}\n    <meta http-equiv="Content-Security-Policy" content="${content}" />`,
      );
    },
  };
}

const devServerPort = 1430;

// The API base URL comes from the CMake build setting (VEXAL_API_BASE_URL) so that
// the host's HTTP scope and the pages always agree; `./run` and the tests pass it.
const apiBaseUrl = process.env.VITE_API_BASE_URL ?? `http://${facts.api.defaultHost}:${facts.api.defaultPort}`;

export default defineConfig({
  root: pages,
  base: '/',
  publicDir: false,
  plugins: [solid(), plainImages(), contentSecurityPolicy(devServerPort)],
  define: {
    'import.meta.env.VITE_API_BASE_URL': JSON.stringify(apiBaseUrl),
  },
  resolve: {
    alias: { '@shared': resolve(pages, 'shared') },
  },
  server: { port: devServerPort, strictPort: true },
  build: {
    outDir: resolve(import.meta.dirname, 'dist'),
    emptyOutDir: true,
    target: 'chrome102',
    cssTarget: 'chrome102',
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: {
        main: resolve(pages, 'index.html'),
        keno: resolve(pages, 'keno/variant_one.html'),
        monitor: resolve(pages, 'screens/monitor.html'),
      },
    },
  },
  test: {
    root: import.meta.dirname,
    environment: 'jsdom',
    include: ['pages/**/*.test.{ts,tsx}'],
    setupFiles: ['pages/test-setup.ts'],
    server: { deps: { inline: [/solid-js/, /@kobalte/, /@solidjs/, /@tanstack/] } },
  },
});
