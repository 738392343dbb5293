// The browser harness of the web cases: serves the built site on 127.0.0.1,
// drives Debian's chromium headless through playwright-core, and reads the
// game's picture back off the canvas as colour indexes. Every case runs in a
// fresh browser and fails on any console error or warning it did not expect
// and on any request that leaves the site (or the portal page around it).
//   node harness.mjs CASE --site DIR --font FONT_DUMP.js [--player DIR] [--docs DIR]
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import http from 'node:http';
import { chromium } from 'playwright-core';

import { address, serve } from '../../packaging/web/serve.mjs';

export const WIDTH = 640;
export const HEIGHT = 480;

// The 16 colours the game draws with, index = colour number.
export const COLOURS = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170],
  [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255],
  [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
];
export const YELLOW = 14;
export const WHITE = 15;

export class Failure extends Error {}

export function expect(condition, what) {
  if (!condition) throw new Failure(what);
}

// The page's view of its own canvas, installed before the page's scripts:
// the picture as colour indexes (-1 for a colour outside the 16) and text
// read back through the font.
function pageTools({ font, colours }) {
  const key = (r, g, b) => (r << 16) | (g << 8) | b;
  const index = new Map(colours.map((c, i) => [key(c[0], c[1], c[2]), i]));
  const indexOfPixel = (data, p) => {
    const found = index.get(key(data[p], data[p + 1], data[p + 2]));
    return found === undefined ? -1 : found;
  };
  // A copy to read from: reading the game's own canvas back again and again
  // would make chromium warn that it is not set up for that.
  let copy = null;
  window.upswingTest = {
    // The canvas's RGBA bytes as they are now.
    rgba() {
      copy = copy || new OffscreenCanvas(640, 480).getContext('2d', { willReadFrequently: true });
      copy.drawImage(document.getElementById('screen'), 0, 0);
      return copy.getImageData(0, 0, 640, 480).data;
    },
    // The colour index of one pixel of those bytes, -1 for other colours.
    indexAt(data, x, y) {
      return indexOfPixel(data, (y * 640 + x) * 4);
    },
    // Every pixel of RGBA bytes as its colour index.
    indexesOf(data) {
      const out = new Int8Array(data.length / 4);
      for (let i = 0; i < out.length; i++) out[i] = indexOfPixel(data, i * 4);
      return out;
    },
    indexes() {
      return this.indexesOf(this.rgba());
    },
    // A screenshot of the page (PNG, base64) against the game's picture: the
    // box {left, top, width, height} of the picture in the screenshot's
    // device pixels must show it scaled by nearest neighbour, pixel for
    // pixel (a device pixel may show the game pixel under its neighbour:
    // the browser rounds the picture's place and its sampling its own way).
    async compareScreen(png, box) {
      const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d', { willReadFrequently: true });
      context.drawImage(image, 0, 0);
      const shown = this.indexesOf(context.getImageData(0, 0, image.width, image.height).data);
      const game = this.indexes();
      const source = (at, origin, size, count) => (at - origin + 0.5) * count / size;
      let mismatches = 0;
      let first = null;
      for (let y = box.top; y < box.top + box.height; y++) {
        const sy = source(y, box.top, box.height, 480);
        for (let x = box.left; x < box.left + box.width; x++) {
          const sx = source(x, box.left, box.width, 640);
          const want = (gx, gy) => game[Math.min(479, Math.max(0, Math.floor(gy))) * 640 +
                                        Math.min(639, Math.max(0, Math.floor(gx)))];
          const got = shown[y * image.width + x];
          if (got === want(sx, sy)) continue;
          const dx = 640 / box.width;
          const dy = 480 / box.height;
          if ([[-dx, 0], [dx, 0], [0, -dy], [0, dy]].some(([ex, ey]) => got === want(sx + ex, sy + ey))) continue;
          mismatches++;
          if (!first) first = { x, y, got, want: want(sx, sy) };
        }
      }
      return { width: image.width, height: image.height, mismatches, first };
    },
    textAt(row, column, length, picture = this.indexes()) {
      let text = '';
      for (let c = column; c < column + length; c++) text += this.cell(picture, row, c);
      return text;
    },
    cell(picture, row, column) {
      const matches = (code) => {
        for (let r = 0; r < 8; r++) {
          const bits = font[code][r];
          for (let x = 0; x < 8; x++) {
            const ink = (bits >> (7 - x)) & 1;
            const p = picture[((row - 1) * 8 + r) * 640 + (column - 1) * 8 + x];
            if (p !== (ink ? 15 : 0)) return false;
          }
        }
        return true;
      };
      for (let code = 32; code < 127; code++) if (matches(code)) return String.fromCharCode(code);
      return '?';
    },
  };
}

// The platform's glyphs, printed by the font dump (built for wasm, run here
// under node) one character a line as 16 hex digits.
function readFont(dump) {
  const printed = execFileSync(process.execPath, ['--no-experimental-fetch', dump], { encoding: 'utf8' });
  return printed.trim().split('\n').map((line) => {
    const rows = [];
    for (let i = 0; i < 16; i += 2) rows.push(parseInt(line.slice(i, i + 2), 16));
    return rows;
  });
}

// A game portal's page on another origin (localhost, where the site is
// 127.0.0.1): a page taller than the screen, which the keys that scroll would
// scroll, with the game in a cross-origin frame allowed `allow` and nothing
// else, as portals embed games. Resolves to the server; only its page is
// served (its icon is inline, so it asks for nothing more).
export function servePortal(game, allow) {
  const page = `<!doctype html><html><head><meta charset="utf-8"><title>A portal</title>
<link rel="icon" href="data:,"></head>
<body style="margin:0;height:5000px;background:#fff">
<p style="margin:8px">Play UPSWING here.</p>
<iframe id="game" src="${game}" allow="${allow}" width="640" height="480" style="border:0"></iframe>
</body></html>`;
  const server = http.createServer((request, response) => {
    if (request.url !== '/') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-cache' }).end(page);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// One case's browser, page and server, and what they saw.
export class Session {
  constructor(options) {
    this.options = options;
    this.problems = [];       // console errors and warnings, page errors
    this.requests = [];       // every URL the page asked for
    this.expectedConsole = [];  // patterns of messages the case provokes
  }

  // `portal`: the page loaded is a portal's, with the game in its frame
  // allowed that (say 'fullscreen'); the case's page tools then work in
  // the frame (this.game). `host`: the server the case makes in place of
  // the plain one (it resolves to a server listening on 127.0.0.1);
  // `beforeLoad(page, cdp)`: what the case does to each new page before it
  // loads; `at`: the site's folder on the server, when not its root.
  async open({ hooks = null, types = {}, portal = null, host = null, beforeLoad = null, at = '', ...view } = {}) {
    this.server = host ? await host() : await serve(this.options.site, 0, null, types);
    this.url = address(this.server) + at;
    if (portal !== null) {
      this.portalServer = await servePortal(this.url, portal);
      this.portalUrl = `http://localhost:${this.portalServer.address().port}/`;
    }
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    this.browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
    this.hooks = hooks;
    this.beforeLoad = beforeLoad;
    return this.visit(view);
  }

  // The page loaded afresh in a new context (nothing kept from the last):
  // a viewport of CSS px at a device-pixel ratio, with touch or without, as
  // a phone's browser or a desktop's; `serviceWorkers: 'block'` for a case
  // whose files must come from the network, past the offline worker.
  async visit({ viewport = { width: 800, height: 600 }, deviceScaleFactor = 1, hasTouch = false,
                isMobile = false, serviceWorkers = 'allow' } = {}) {
    if (this.context) await this.context.close().catch(() => {});
    this.session = null;
    this.context = await this.browser.newContext({ viewport, deviceScaleFactor, hasTouch, isMobile,
                                                   serviceWorkers });
    this.page = await this.context.newPage();
    this.page.on('console', (message) => {
      if (message.type() !== 'error' && message.type() !== 'warning') return;
      if (this.expectedConsole.some((pattern) => pattern.test(message.text()))) return;
      this.problems.push(`console ${message.type()}: ${message.text()}`);
    });
    this.page.on('pageerror', (error) => this.problems.push(`page error: ${error.message}`));
    this.context.on('request', (request) => this.requests.push(request.url()));
    await this.page.addInitScript(pageTools, { font: this.font(), colours: COLOURS });
    if (this.hooks) await this.page.addInitScript(this.hooks.script, this.hooks.argument);
    if (this.beforeLoad) await this.beforeLoad(this.page, await this.cdp());
    this.game = this.page;
    if (!this.portalUrl) {
      await this.page.goto(this.url);
      return this.page;
    }
    await this.page.goto(this.portalUrl);
    this.game = await (await this.page.waitForSelector('#game')).contentFrame();
    return this.page;
  }

  font() {
    if (!this.glyphs) this.glyphs = readFont(this.options.font);
    return this.glyphs;
  }

  async close() {
    if (this.browser) await this.browser.close();
    if (this.server) this.server.close();
    if (this.portalServer) this.portalServer.close();
  }

  // Whatever the case, the page stayed on this machine and quiet.
  verify() {
    const away = this.requests.filter((url) => !url.startsWith('http://127.0.0.1:') &&
                                               !(this.portalUrl && url.startsWith(this.portalUrl)));
    expect(away.length === 0, `requests left 127.0.0.1: ${away.join(', ')}`);
    expect(this.problems.length === 0, this.problems.join('\n'));
  }

  // The canvas as colour indexes, row by row.
  async picture() {
    const packed = await this.game.evaluate(() => Array.from(upswingTest.indexes()).join(','));
    return Int8Array.from(packed.split(',').map(Number));
  }

  async textAt(row, column, length) {
    return this.game.evaluate(([r, c, n]) => upswingTest.textAt(r, c, n), [row, column, length]);
  }

  async waitForText(row, column, text, timeout = 10000) {
    await this.game.waitForFunction(([r, c, t]) => upswingTest.textAt(r, c, t.length) === t,
                                    [row, column, text], { timeout, polling: 5 });
  }

  async waitForState(state, timeout = 10000) {
    await this.game.waitForFunction((s) => document.body.dataset.state === s, state, { timeout });
  }

  // A playfield on the canvas: the white borders of rows 0 and 470 (the
  // title and the menus have neither).
  async waitForPlayfield(timeout = 10000) {
    await this.game.waitForFunction(() => {
      const p = upswingTest.indexes();
      for (let x = 0; x < 640; x++) if (p[x] !== 15 || p[470 * 640 + x] !== 15) return false;
      return true;
    }, null, { timeout, polling: 5 });
  }

  // What reaches the screen at the title or a still picture: a screenshot
  // in device pixels against the canvas's own picture, and where the picture
  // and every control stand (device pixels).
  async screen() {
    const ratio = await this.page.evaluate(() => devicePixelRatio);
    const layout = await this.page.evaluate(() => {
      const box = (element) => {
        const r = element.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      };
      const visible = (element) => element.getClientRects().length > 0 &&
                                   getComputedStyle(element).visibility !== 'hidden';
      const controls = [...document.querySelectorAll('button, #hints p, #ended, #report')].filter(visible);
      return { picture: box(document.getElementById('screen')),
               controls: controls.map((element) => ({ id: element.id, ...box(element) })) };
    });
    const shot = await this.page.screenshot({ scale: 'device' });
    const device = (v) => Math.round(v * ratio);
    const p = layout.picture;
    const box = { left: device(p.left), top: device(p.top), width: device(p.right) - device(p.left),
                  height: device(p.bottom) - device(p.top) };
    const compared = await this.page.evaluate(([png, b]) => upswingTest.compareScreen(png, b),
                                              [shot.toString('base64'), box]);
    return { ratio, box, compared, controls: layout.controls, picture: layout.picture };
  }

  async cdp() {
    if (!this.session) this.session = await this.context.newCDPSession(this.page);
    return this.session;
  }
}

function parseArguments(argv) {
  const options = { case: argv[0] };
  for (let i = 1; i < argv.length; i += 2) options[argv[i].replace(/^--/, '')] = argv[i + 1];
  return options;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const { CASES } = await import('./cases.mjs');
  const run = CASES[options.case];
  if (!run) {
    console.error(`usage: node harness.mjs CASE --site DIR --font FONT_DUMP.js; cases: ${Object.keys(CASES).join(' ')}`);
    process.exit(2);
  }
  for (const name of ['site', 'font']) expect(options[name], `--${name} is needed`);
  const session = new Session(options);
  const started = Date.now();
  try {
    await run(session, options);
    session.verify();
    console.log(`${options.case}: passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  } catch (error) {
    console.error(`${options.case}: FAILED: ${error instanceof Failure ? error.message : error.stack}`);
    if (session.page) {
      const shot = path.join(options.out || '.', `${options.case}-failed.png`);
      await session.page.screenshot({ path: shot }).then(() => console.error(`picture: ${shot}`), () => {});
    }
    process.exitCode = 1;
  } finally {
    await session.close();
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  // Not awaited: cases.mjs imports this module, which must finish first.
  main();
}
