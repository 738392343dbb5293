// Measures the web build in headless chromium, served from 127.0.0.1, and
// prints each figure beside its goal: the renderer's CPU while the page idles
// at the title and at the retry prompt (beside an earlier build's, --before),
// and at the title with a game controller connected (no goal),
// the frame period during a stage, key event -> changed canvas, navigation
// -> title, the module's sizes, and on a slow link (400 kbit/s, 400 ms round
// trips) the first visit and the return visit, bytes and time to the title,
// beside an earlier build's (--load-before).
//   node bench.mjs --site DIR --font FONT_DUMP.js [--before DIR] [--load-before DIR] [--trials N]
//                  [--idle SECONDS]
// The page's own hooks time it: onShown runs right after rows are put on
// the canvas, onSlept when a sleep of the game ends.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { Session } from '../../tests/web/harness.mjs';
import { Host } from '../../tests/web/host.mjs';

const options = {};
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) options[argv[i].replace(/^--/, '')] = argv[i + 1];
const TRIALS = Number(options.trials ?? 20);
const IDLE_SECONDS = Number(options.idle ?? 10);  // seconds measured at each place

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  const mean = values.reduce((a, b) => a + b, 0) / values.length;
  return { n: values.length, mean, median: at(0.5), p95: at(0.95), p99: at(0.99), max: sorted[sorted.length - 1] };
}

const rows = [];
function report(name, value, goal, met) {
  rows.push([name, value, goal, goal ? (met ? 'met' : 'NOT met') : '']);
}

// Timing hooks: every canvas update and every sleep, time-stamped.
function timingHooks() {
  window.shown = [];  // [time, first row, rows]
  window.slept = [];  // [time, ms]
  window.upswingHooks = {
    onShown: (first, count) => window.shown.push([performance.now(), first, count]),
    onSlept: (ms) => window.slept.push([performance.now(), ms]),
  };
  // The moment each key event was made, as the page saw it.
  window.keyTimes = [];
  window.addEventListener('keyup', (e) => window.keyTimes.push([e.timeStamp, e.code]), true);
}

async function open(viewport, site = options.site) {
  const session = new Session({ ...options, site });
  await session.open({ viewport, hooks: { script: timingHooks } });
  await session.waitForText(28, 38, 'UPSWING');
  return session;
}

// The renderer processes' CPU time (user + system, seconds), as the browser
// counts it.
async function rendererSeconds(session) {
  const cdp = await session.browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  return processInfo.filter((p) => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0);
}

async function cpuOver(session, seconds) {
  const before = await rendererSeconds(session);
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return (100 * (await rendererSeconds(session) - before)) / seconds;
}

// The page left alone at the title, then at the retry prompt after a ball
// rolled into the first pillar: the renderer's share of one core over
// IDLE_SECONDS each, nothing else asked of the page meanwhile.
async function idleCpu(site) {
  const session = await open(undefined, site);
  const { page } = session;
  // A new renderer keeps a core busy for its first seconds (on a loaded
  // machine, several): the page is measured once that has settled.
  await new Promise((resolve) => setTimeout(resolve, 8000));
  const title = await cpuOver(session, IDLE_SECONDS);
  await page.keyboard.down('Space');
  await new Promise((resolve) => setTimeout(resolve, 50));
  await page.keyboard.up('Space');
  await session.waitForPlayfield();
  await page.waitForFunction(() => upswingTest.textAt(28, 1, 80).includes('press [ SPACE ] key to retry'),
                             null, { timeout: 20000, polling: 200 });
  // The first seconds after play cost more (chromium's own clean-up after
  // the frames: it fades over about 20 s), so the prompt is measured twice:
  // its first IDLE_SECONDS from 2 s on, and once as settled as the title.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const retryFirst = await cpuOver(session, IDLE_SECONDS);
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const retry = await cpuOver(session, IDLE_SECONDS);
  await session.close();
  return { title, retryFirst, retry };
}

// The title left alone with a game controller connected (a stub of
// navigator.getGamepads() with one standard pad, its buttons up): the page
// then looks at the pads every 16 ms, since a button sends no event.
function padStub() {
  const pad = { index: 0, id: 'bench pad', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
  Object.defineProperty(navigator, 'getGamepads', { value: () => [pad, null, null, null] });
  window.addEventListener('load', () => {
    const event = new Event('gamepadconnected');
    Object.defineProperty(event, 'gamepad', { value: pad });
    window.dispatchEvent(event);
  });
}

async function idleWithPad(site) {
  const session = new Session({ ...options, site });
  await session.open({ hooks: { script: padStub } });
  await session.waitForText(28, 38, 'UPSWING');
  await new Promise((resolve) => setTimeout(resolve, 8000));
  const title = await cpuOver(session, IDLE_SECONDS);
  await session.close();
  return title;
}

// Navigation start to the title on the canvas, each load in a new context
// (nothing cached).
async function navigationToTitle() {
  const times = [];
  const session = await open();
  for (let i = 0; i < TRIALS; i++) {
    await session.context.close();
    session.context = await session.browser.newContext({ viewport: { width: 800, height: 600 } });
    session.page = await session.context.newPage();
    await session.page.addInitScript(timingHooks);
    await session.page.goto(session.url);
    await session.page.waitForFunction(() => window.shown.length > 0);
    times.push(await session.page.evaluate(() => window.shown[0][0]));
  }
  await session.close();
  return stats(times);
}

// Space released at the title (the key event's own time stamp) to the new
// stage's rows on the canvas; Esc held then ends the game and a key plays
// again, back to the title, for the next trial.
async function keyToCanvas(site) {
  const session = await open(undefined, site);
  const { page } = session;
  const latencies = [];
  for (let i = 0; i < TRIALS; i++) {
    await session.waitForText(28, 38, 'UPSWING');
    await page.keyboard.down('Space');
    await new Promise((resolve) => setTimeout(resolve, 50 + Math.random() * 20));
    await page.evaluate(() => { window.shown.length = 0; window.keyTimes.length = 0; });
    await page.keyboard.up('Space');
    await session.waitForPlayfield();
    latencies.push(await page.evaluate(() => {
      const released = window.keyTimes.find((k) => k[1] === 'Space')[0];
      const stage = window.shown.find((s) => s[1] === 0);  // the playfield's top border on
      return stage[0] - released;
    }));
    await page.keyboard.down('Escape');
    await session.waitForState('ended');
    await page.keyboard.up('Escape');
    await page.keyboard.press('KeyA');
    await session.waitForState('playing');
  }
  await session.close();
  return stats(latencies);
}

// Frames while the ball rolls into the first pillar, over several games:
// the time between one frame's row 469 reaching the canvas and the next's.
async function framePeriod(site) {
  const session = await open(undefined, site);
  const { page } = session;
  const periods = [];
  for (let game = 0; game < Math.max(3, TRIALS / 4); game++) {
    await page.keyboard.down('Space');
    await new Promise((resolve) => setTimeout(resolve, 50));
    await page.keyboard.up('Space');
    await session.waitForPlayfield();
    await page.evaluate(() => { window.shown.length = 0; });
    // The retry prompt, known by its 1 ms key polls after the frames: reading
    // the canvas back to look for it would compete with the game's timers.
    await page.evaluate(() => { window.slept.length = 0; });
    await page.waitForFunction(() => {
      const last = window.slept.slice(-5);
      return window.slept.some((s) => s[1] === 20) && last.length === 5 && last.every((s) => s[1] === 1);
    }, null, { timeout: 20000, polling: 50 });
    periods.push(...await page.evaluate(() => {
      // Frames of the roll: each puts the trail's row 469 alone (and the
      // status line) on the canvas, up to the crash, whose rings reach
      // above the ground.
      const frames = [];
      for (const [time, first, count] of window.shown) {
        if (first >= 471) continue;  // the status line's changed rows
        if (first !== 469 || count !== 1) break;
        frames.push(time);
      }
      return frames.slice(1).map((t, i) => t - frames[i]);
    }));
    await page.keyboard.down('Space');  // the retry prompt: the next game
    await new Promise((resolve) => setTimeout(resolve, 50));
    await page.keyboard.up('Space');
    await session.waitForPlayfield();
    await page.keyboard.down('Escape');
    await session.waitForState('ended');
    await page.keyboard.up('Escape');
    await page.keyboard.press('KeyA');
    await session.waitForText(28, 38, 'UPSWING');
  }
  await session.close();
  return stats(periods);
}

// The slow link of a phone far from the host: 400 kbit/s both ways, 400 ms
// round trips (each answer held back by one; the link's bytes shared among
// the answers under way).
const LINK = { latency: 400, rate: 50000 };
const LOADS = Math.max(3, Math.round(TRIALS / 5));

// Navigation start to the title's first rows on the canvas, and the bytes
// the host sent meanwhile.
async function toTitle(session, host, load) {
  const sent = host.sent;
  await load();
  await session.page.waitForFunction(() => window.shown.length > 0, null, { timeout: 60000, polling: 10 });
  return { ms: await session.page.evaluate(() => window.shown[0][0]), bytes: host.sent - sent };
}

// A first visit on the slow link (nothing cached), then, once the offline
// worker has kept its copy and the link is quiet, a return visit: each a
// fresh browser, LOADS times. `plain`: the host answers as serve.mjs does
// (no-cache, no date), else as an ordinary static host (Last-Modified weeks
// old, no Cache-Control).
async function slowLinkVisits(site, plain) {
  const first = [];
  const back = [];
  const whole = [];
  for (let i = 0; i < LOADS; i++) {
    const host = new Host(site, 30, { link: LINK, plain });
    const session = new Session({ ...options, site });
    first.push(await toTitle(session, host, () => session.open({ host: () => host.listen(),
                                                                  hooks: { script: timingHooks } })));
    await session.page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      while (registration.installing || registration.waiting) await new Promise((r) => setTimeout(r, 50));
    });
    for (let quiet = 0; quiet < 10; quiet = host.sending.length ? 0 : quiet + 1) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    whole.push(host.sent);
    back.push(await toTitle(session, host, () => session.page.goto(session.url)));
    await session.close();
  }
  const median = (values) => stats(values).median;
  return { first: { ms: median(first.map((v) => v.ms)), bytes: median(first.map((v) => v.bytes)) },
           whole: median(whole),
           back: { ms: median(back.map((v) => v.ms)), bytes: median(back.map((v) => v.bytes)) } };
}

function sizes() {
  const out = {};
  for (const name of ['upswing.wasm', 'upswing.js']) {
    const data = fs.readFileSync(path.join(options.site, name));
    out[name] = { raw: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
  }
  return out;
}

const ms = (v) => `${v.toFixed(2)} ms`;
const percent = (v) => `${v.toFixed(1)} %`;
// The figures the idle sleeps could change, for the earlier page first when
// there is one, then for this one.
const pages = options.before ? [[' (before)', options.before], ['', options.site]] : [['', options.site]];
for (const [which, site] of pages) {
  const mark = (met) => (which ? true : met);  // only this page is held to the goals
  const goal = (text) => (which ? '' : text);
  const idle = await idleCpu(site);
  report(`renderer CPU at the title${which} (${IDLE_SECONDS} s)`, percent(idle.title), goal('<= 2 % of a core'), mark(idle.title <= 2));
  report(`renderer CPU at the retry prompt${which}, 2-12 s`, percent(idle.retryFirst), '', true);
  report(`renderer CPU at the retry prompt${which}, 22-32 s`, percent(idle.retry), goal('<= 2 % of a core'), mark(idle.retry <= 2));
  if (!which) report(`renderer CPU at the title, a controller connected (${IDLE_SECONDS} s)`, percent(await idleWithPad(site)), '', true);
  const frame = await framePeriod(site);
  report(`frame period${which}, mean (${frame.n} frames)`, ms(frame.mean), goal('<= 20.4 ms'), mark(frame.mean <= 20.4));
  report(`frame period${which}, p99`, ms(frame.p99), goal('<= 25 ms'), mark(frame.p99 <= 25));
  report(`frame period${which}, max`, ms(frame.max), '', true);
  const key = await keyToCanvas(site);
  report(`key -> canvas${which}, median (${key.n} trials)`, ms(key.median), goal('<= 5 ms'), mark(key.median <= 5));
  report(`key -> canvas${which}, p95`, ms(key.p95), '', true);
}
const loadPages = options['load-before'] ? [[' (before)', options['load-before']], ['', options.site]]
  : [['', options.site]];
for (const [plain, hostName] of [[true, 'serve.mjs host'], [false, 'Last-Modified host']]) {
  for (const [which, site] of loadPages) {
    const v = await slowLinkVisits(site, plain);
    const kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;
    report(`slow link, ${hostName}${which}: first visit -> title (${LOADS} loads)`,
           `${ms(v.first.ms)}, ${kb(v.first.bytes)}`, '', true);
    report(`slow link, ${hostName}${which}: first visit with the offline copy`, kb(v.whole), '', true);
    report(`slow link, ${hostName}${which}: return visit -> title`, `${ms(v.back.ms)}, ${kb(v.back.bytes)}`, '', true);
  }
}
const nav = await navigationToTitle();
report(`navigation -> title, median (${nav.n} loads)`, ms(nav.median), '<= 300 ms', nav.median <= 300);
report('navigation -> title, max', ms(nav.max), '', true);
const size = sizes();
const raw = size['upswing.wasm'].raw + size['upswing.js'].raw;
const gzip = size['upswing.wasm'].gzip + size['upswing.js'].gzip;
for (const [name, s] of Object.entries(size)) report(`${name} raw / gzip -9`, `${s.raw} / ${s.gzip} B`, '', true);
report('.wasm + .js raw', `${raw} B`, '<= 300000 B', raw <= 300000);
report('.wasm + .js gzip -9', `${gzip} B`, '<= 100000 B', gzip <= 100000);

const widths = [0, 1, 2].map((c) => Math.max(...rows.map((r) => r[c].length)));
console.log(`web build in headless chromium (${new Date().toISOString().slice(0, 10)})`);
for (const r of rows) {
  console.log(`  ${r[0].padEnd(widths[0])}  ${r[1].padStart(widths[1])}  ${r[2].padEnd(widths[2])}  ${r[3]}`);
}
