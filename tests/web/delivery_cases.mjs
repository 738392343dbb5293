// The browser cases of how the site's files reach the player: the load on a
// slow link, a host that stops answering after a visit, a new build
// deployed on an ordinary static host, and files of two builds meeting in
// one page. cases.mjs runs them beside its own.
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

import { expect } from './harness.mjs';
import { Host } from './host.mjs';

const YELLOW_RGB = [255, 255, 85];
const sha256 = (data) => crypto.createHash('sha256').update(data).digest('hex');

async function title(s, timeout = 10000) {
  await s.waitForText(28, 38, 'UPSWING', timeout);
}

// The build the page in the tab came from, as its index.html names it.
const buildOf = (s) => s.page.evaluate(() => document.querySelector('script[data-build]').dataset.build);

// The offline worker done with what the last load began: its update check
// made, and any worker it found installed and active, or gone.
async function workerSettled(s) {
  await s.page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    await registration.update().catch(() => {});
    while (registration.installing || registration.waiting || registration.active.state !== 'activated') {
      await new Promise((r) => setTimeout(r, 50));
    }
  });
}

// Every file in every cache the page's origin holds, with its SHA-256.
const keptFiles = (s) => s.page.evaluate(async () => {
  const hex = (digest) => Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
  const files = [];
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    for (const request of await cache.keys()) {
      const bytes = await (await cache.match(request)).arrayBuffer();
      files.push({ cache: name, url: request.url, sha256: hex(await crypto.subtle.digest('SHA-256', bytes)) });
    }
  }
  return files;
});

// The caches hold one build, whole: the one in `dir`, named `build`, every
// file of it (but the worker itself) under the URL the page asks for, and
// nothing else.
async function expectKept(s, dir, build, when) {
  const kept = await keptFiles(s);
  const names = [...new Set(kept.map((f) => f.cache))];
  expect(names.join() === `upswing-${build}`, `${when}: caches ${names.join(', ')}, not upswing-${build}`);
  const wanted = fs.readdirSync(dir).filter((name) => name !== 'offline.js');
  for (const name of wanted) {
    const entries = kept.filter((f) => path.basename(new URL(f.url).pathname || '/') === name ||
                                       (name === 'index.html' && new URL(f.url).pathname.endsWith('/')));
    expect(entries.length > 0, `${when}: ${name} is not kept`);
    const hash = sha256(fs.readFileSync(path.join(dir, name)));
    for (const entry of entries) {
      expect(entry.sha256 === hash, `${when}: ${entry.url} is kept, but not as build ${build} has it`);
      const version = new URL(entry.url).searchParams.get('v');
      expect(version === null || version === build, `${when}: ${entry.url} kept for build ${build}`);
    }
  }
  const known = kept.filter((f) => wanted.includes(path.basename(new URL(f.url).pathname)) ||
                                   new URL(f.url).pathname.endsWith('/'));
  expect(known.length === kept.length, `${when}: kept besides the build: ${kept.map((f) => f.url)}`);
}

// The page in the tab showed the title from one build, `build`: every file
// it asked for with a build in its URL named that one.
async function expectPlayed(s, build, when) {
  await title(s);
  const shown = await buildOf(s);
  expect(shown === build, `${when}: the page is of build ${shown}, not ${build}`);
  const others = await s.page.evaluate((b) => performance.getEntriesByType('resource')
    .map((e) => e.name).filter((url) => new URL(url).searchParams.has('v') && new URL(url).searchParams.get('v') !== b), build);
  expect(others.length === 0, `${when}: the page of build ${build} asked for ${others}`);
  expect(await s.page.evaluate(() => document.getElementById('misfit').hidden), `${when}: the files did not match`);
}

// A second build of the site, as a deploy would bring: the module with a
// section more (a custom one, which changes nothing it does), the glue
// with a line more, stamped as the build does (so index.html and the
// worker differ too).
function nextBuild(options) {
  const dir = path.join(options.out, 'next-build');
  fs.rmSync(dir, { recursive: true, force: true });
  fs.cpSync(options.site, dir, { recursive: true });
  const name = Buffer.from('next');
  const payload = Buffer.from('the build after');
  const section = Buffer.concat([Buffer.from([0, 1 + name.length + payload.length, name.length]), name, payload]);
  fs.appendFileSync(path.join(dir, 'upswing.wasm'), section);
  fs.appendFileSync(path.join(dir, 'upswing.js'), '// the build after\n');
  execFileSync(options.cmake, [`-DSITE=${dir}`, `-DPAGE=${options.page}`, '-P',
                               path.join(options.page, 'stamp_build.cmake')]);
  const build = /var BUILD = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(dir, 'offline.js'), 'utf8'))[1];
  return { dir, build };
}

const siteBuild = (options) =>
  /var BUILD = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(options.site, 'offline.js'), 'utf8'))[1];

export const DELIVERY_CASES = {
  // The zip for game portals, as a portal takes it: every file at its root,
  // index.html among them, the site's own files, and no path that leaves
  // its folder or its origin; the same bytes when written again. Unzipped
  // in a folder of a host on 127.0.0.1 inside a portal's page on localhost,
  // the game plays in the frame; its offline worker's scope is its folder.
  async bundle(s, options) {
    // Where a portal puts a game: a folder of its own, deep in its host.
    const root = path.join(options.out, 'bundle');
    const folder = 'games/upswing/';
    const dir = path.join(root, folder);
    fs.rmSync(root, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    execFileSync(options.cmake, ['-E', 'tar', 'xf', options.bundle], { cwd: dir });
    const unpacked = fs.readdirSync(dir, { withFileTypes: true });
    expect(unpacked.every((entry) => entry.isFile()), `folders in the zip: ${unpacked.map((e) => e.name)}`);
    const names = unpacked.map((entry) => entry.name).sort();
    const site = fs.readdirSync(options.site).sort();
    expect(names.join() === site.join(), `the zip holds ${names}, the site ${site}`);
    for (const name of names) {
      const data = fs.readFileSync(path.join(dir, name));
      expect(data.equals(fs.readFileSync(path.join(options.site, name))), `${name} is not the site's`);
      if (!/\.(html|js|css|webmanifest)$/.test(name) || name === 'upswing.js') continue;
      const away = /(?:src|href)="\/|url\(\/|"\/[a-z]|https?:\/\//.exec(data.toString());
      expect(!away, `${name} names a path outside its folder: ${away}`);
    }
    const again = path.join(options.out, 'bundle-again.zip');
    execFileSync(options.cmake, [`-DSITE=${options.site}`, `-DSTAGE=${path.join(options.out, 'bundle-stage')}`,
                                 `-DZIP=${options.zip}`, `-DOUTPUT=${again}`, '-P', path.join(options.page, 'bundle.cmake')]);
    expect(fs.readFileSync(again).equals(fs.readFileSync(options.bundle)), 'the zip written again differs');
    s.options.site = root;
    await s.open({ portal: 'fullscreen', at: folder });
    await title(s);
    const frame = await s.page.locator('#game').boundingBox();
    await s.page.mouse.move(frame.x + 400, frame.y + 300);
    await s.page.mouse.down();
    await new Promise((resolve) => setTimeout(resolve, 60));
    await s.page.mouse.up();
    await s.waitForPlayfield();
    // A frame of another site may not have a worker at all (chromium denies
    // one while it blocks third-party storage); the game plays without.
    // Opened as a site of its own, the worker's scope is the bundle's folder.
    const own = await s.context.newPage();
    await own.goto(s.url);
    const scope = await own.evaluate(async () => (await navigator.serviceWorker.ready).scope);
    expect(scope === s.url, `the worker's scope is ${scope}, the game's folder ${s.url}`);
  },


  // On a slow link (200 kbit/s, 400 ms round trips: slower than the phone's
  // of the benchmark, so that the module's 50 KB take long enough to look
  // at on a loaded machine) the page shows, in its
  // own panel's look, that it is loading and how many of the module's KB
  // have come, the bar filling as they stream; when the title comes the
  // panel is gone and the screen shows the game's picture alone.
  async loading(s) {
    await s.open({ beforeLoad: async (page, cdp) => {
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: 400, downloadThroughput: 25000, uploadThroughput: 25000,
      });
    } });
    const progress = () => s.page.evaluate(() => {
      const panel = document.getElementById('loading');
      const count = /^(\d+) of (\d+) KB$/.exec(document.getElementById('loading-count').textContent);
      const bar = document.getElementById('loading-bar');
      return { shown: !panel.hidden && getComputedStyle(panel).visibility === 'visible',
               received: count ? Number(count[1]) : -1, total: count ? Number(count[2]) : -1,
               now: Number(bar.getAttribute('aria-valuenow')), max: Number(bar.getAttribute('aria-valuemax')) };
    });
    await s.page.waitForFunction(() => /^[1-9]\d* of/.test(document.getElementById('loading-count').textContent),
                                 null, { timeout: 20000, polling: 20 });
    const first = await progress();
    expect(first.shown && first.received > 0 && first.received < first.total && first.now === first.received &&
           first.max === first.total, `loading: ${JSON.stringify(first)}`);
    // The panel in the page's own look: the ended panel's font, colours and
    // frame; its bar filling in the game's yellow.
    const look = await s.page.evaluate(() => {
      const style = (id) => {
        const c = getComputedStyle(document.getElementById(id));
        return [c.fontFamily, c.fontSize, c.color, c.backgroundColor, c.borderTopWidth, c.borderTopColor].join();
      };
      const r = document.getElementById('loading-bar').getBoundingClientRect();
      return { loading: style('loading'), ended: style('ended'),
               bar: { x: r.left, y: r.top, width: r.width, height: r.height } };
    });
    expect(look.loading === look.ended, `the loading panel looks like ${look.loading}, the page's like ${look.ended}`);
    const shot = await s.page.screenshot({ clip: look.bar });
    const yellow = await s.page.evaluate(async ([png, rgb]) => {
      const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const context = new OffscreenCanvas(image.width, image.height).getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, Math.floor(image.height / 2), image.width, 1).data;
      let count = 0;
      for (let p = 0; p < data.length; p += 4) {
        if (data[p] === rgb[0] && data[p + 1] === rgb[1] && data[p + 2] === rgb[2]) count++;
      }
      return { count, width: image.width };
    }, [shot.toString('base64'), YELLOW_RGB]);
    const filled = yellow.count / yellow.width;
    expect(filled > 0, `the bar shows no yellow at ${first.received} KB`);
    await s.page.waitForFunction((n) => Number(document.getElementById('loading-bar').getAttribute('aria-valuenow')) > n,
                                 first.received, { timeout: 20000, polling: 20 });
    await title(s, 30000);
    const after = await s.screen();
    expect(after.compared.mismatches === 0, `the title is not the game's picture alone: ${JSON.stringify(after.compared.first)}`);
    expect(await s.page.evaluate(() => document.getElementById('loading').hidden), 'the loading panel stays');
  },

  // After one visit the host takes every request and never answers: within
  // a few seconds the worker's kept copy answers, and the game plays.
  async stall(s) {
    const host = new Host(s.options.site, 30);
    await s.open({ host: () => host.listen() });
    await title(s);
    await workerSettled(s);
    await s.page.reload();
    await title(s);
    host.stalled = true;
    await s.page.reload({ waitUntil: 'commit', timeout: 15000 });
    await title(s, 15000);
    expect(await buildOf(s) === siteBuild(s.options), 'another build answered');
    await s.page.keyboard.down('Space');
    await new Promise((resolve) => setTimeout(resolve, 60));
    await s.page.keyboard.up('Space');
    await s.waitForPlayfield();
  },

  // An ordinary static host (Last-Modified weeks old, no Cache-Control, so
  // the browser holds its files fresh for days) gets a new build at the
  // same address. Each visit runs one build whole, the new one from the
  // first visit after the deploy on, and every cache the page holds keeps
  // one whole build, the new one once the worker has seen it; offline the
  // new build plays.
  async deploy(s, options) {
    const first = { dir: options.site, build: siteBuild(options) };
    const next = nextBuild(options);
    expect(next.build !== first.build, 'the second build has the first one\'s name');
    const host = new Host(first.dir, 30);
    await s.open({ host: () => host.listen() });
    await expectPlayed(s, first.build, 'the first visit');
    await workerSettled(s);
    await expectKept(s, first.dir, first.build, 'after the first visit');
    await s.page.goto(s.url);
    await expectPlayed(s, first.build, 'the second visit');
    host.deploy(next.dir, 20);
    const visits = [['the first visit after the deploy', () => s.page.goto(s.url)],
                    ['a reload', () => s.page.reload()],
                    ['the next visit', () => s.page.goto(s.url)]];
    for (const [when, visit] of visits) {
      await visit();
      await expectPlayed(s, next.build, when);
      await workerSettled(s);
      await expectKept(s, next.dir, next.build, `after ${when}`);
    }
    await s.context.setOffline(true);
    s.expectedConsole.push(/ERR_INTERNET_DISCONNECTED/);
    await s.page.reload();
    await expectPlayed(s, next.build, 'offline');
  },

  // Files of two builds in one page, as a host in the middle of a deploy
  // or a cache gone astray can bring them together: another module than
  // the one index.html names, and a glue (upswing.js) with a module it does
  // not fit. The page runs neither: it says in words that its files do not
  // match and that a reload fetches the new version, and its Reload button
  // does, with the files as the host has them now.
  async misfit(s, options) {
    const other = fs.readFileSync(options['other-wasm']);
    const rows = [['another module than index.html names', false], ['a module the glue does not fit', true]];
    s.expectedConsole.push(/the page's files do not match/);
    // The routes stand for the host's files; a worker that took the page
    // over after the title would serve its kept copy past them.
    const view = { serviceWorkers: 'block' };
    s.expectedConsole.push(/Service Worker registration blocked by Playwright/);
    await s.open(view);
    await title(s);
    for (const [what, named] of rows) {
      await s.visit(view);
      await s.page.route('**/upswing.wasm*', (route) => route.fulfill({ body: other, contentType: 'application/wasm' }));
      if (named) {
        await s.page.route(/\/(index\.html)?$/, async (route) => {
          const page = await (await route.fetch()).text();
          route.fulfill({ body: page.replace(/data-wasm-sha256="[0-9a-f]+"/, `data-wasm-sha256="${sha256(other)}"`),
                          contentType: 'text/html' });
        });
      }
      await s.page.reload();
      await s.waitForState('failed');
      const shown = await s.page.evaluate(() => ({
        panel: !document.getElementById('misfit').hidden,
        text: document.getElementById('misfit').innerText,
        focus: document.activeElement.id,
        report: !document.getElementById('report').hidden,
        loading: !document.getElementById('loading').hidden,
      }));
      expect(shown.panel && /files do not match/.test(shown.text) && /fetches the new version/.test(shown.text) &&
             shown.focus === 'reload' && !shown.report && !shown.loading, `${what}: ${JSON.stringify(shown)}`);
      await s.page.unrouteAll();
      await Promise.all([s.page.waitForEvent('load'), s.page.click('#reload')]);
      await title(s);
    }
  },
};
