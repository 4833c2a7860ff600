// What a phone player on a real connection meets, measured in the browser
// with Chromium's network emulation (DevTools protocol): the bytes that come
// over the network up to the first frame of the world menu, and the time to
// that frame, on a first visit and on a second one. Figures, not pass or
// fail: the web test prints them (and judges only what does not depend on
// the machine's speed).
//   node figures.mjs --url http://127.0.0.1:PORT/     prints them for any build
import { execFileSync } from 'node:child_process';

import { chromium } from 'playwright-core';

// Round trips and download speeds of the two connections.
// Targets for the first frame: firstMs on a first visit, secondMs on the
// next (from the service worker's cache).
// `firstFloor`, `secondFloor`: the most the first frame may take as a share
// of the floor page's (floorPage: the same bytes in one file and one WebGL
// clear), measured in the same run; `rounds`: visits of each, interleaved.
export const PROFILES = [
  { name: 'no throttling', latency: 0, download: -1, upload: -1, firstMs: 500, secondMs: 300, firstFloor: 1.5, secondFloor: 1.5, rounds: 3 },
  { name: '10 Mbit/s, 40 ms', latency: 40, download: 10e6 / 8, upload: 5e6 / 8, firstMs: 500, secondMs: 300, firstFloor: 1.2, secondFloor: 1.5, rounds: 3 },
  { name: '1.6 Mbit/s, 150 ms', latency: 150, download: 1.6e6 / 8, upload: 0.75e6 / 8, firstMs: 3000, secondMs: 300, rounds: 1 },
];

// The floor under the game's first frame: a page that fetches `bytes` of
// incompressible data in one file and then draws one WebGL clear, as the
// game's page logs its first frame ("tilepath: running"). Its file is named
// as the site's hashed files are, so that the server lets the browser keep
// it (a second visit asks only for the page again).
export function floorPage(bytes) {
  const file = 'floor.0123456789.bin';
  const html = `<!doctype html><html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<style>html,body{margin:0;height:100%;background:#212938}canvas{display:block;width:100vw;height:100vh}</style></head>
<body><canvas id="canvas"></canvas><script>
var canvas = document.getElementById('canvas');
var gl = canvas.getContext('webgl2', {alpha: false, antialias: false});
fetch('${file}').then(function (r) { return r.arrayBuffer(); }).then(function () {
  canvas.width = Math.round(innerWidth * devicePixelRatio);
  canvas.height = Math.round(innerHeight * devicePixelRatio);
  gl.viewport(0, 0, canvas.width, canvas.height);
  gl.clearColor(0.13, 0.16, 0.22, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  requestAnimationFrame(function () { console.log('tilepath: running'); });
});
</script></body></html>`;
  const data = Buffer.alloc(bytes);
  for (let i = 0; i < bytes; i++) data[i] = (Math.imul(i + 1, 2654435761) >>> 13) & 0xff;
  return { 'index.html': html, [file]: data };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The game's first frame against the floor's, both as medians of the rounds:
// "0.30 s, floor 0.20 s: 1.50x (target 1.5x)".
export function againstFloor(gameMs, floorMs, target) {
  const ratio = median(gameMs) / median(floorMs);
  const judged = target ? ` (target ${target}x${ratio <= target ? '' : ', missed'})` : '';
  return `${seconds(median(gameMs))}, floor ${seconds(median(floorMs))}: ${ratio.toFixed(2)}x${judged}`;
}

const TIMEOUT_MS = 60000;

// The first frame, as the page's own clock saw it (from the start of the
// navigation): the page logs "tilepath: running" right after it.
function recordFirstFrame() {
  const log = console.log;
  console.log = function (...args) {
    if (args[0] === 'tilepath: running' && window.tilepathFirstFrameMs === undefined) {
      window.tilepathFirstFrameMs = performance.now();
    }
    return log.apply(this, args);
  };
}

// Follows the page's requests through the DevTools protocol: what came over
// the network (bytes as sent, headers included) and what the service worker
// or the browser's cache answered.
class Traffic {
  constructor(cdp, tab) {
    this.requests = new Map();
    // Requests made once the first frame is drawn are not the first frame's.
    this.drawn = false;
    tab.on('console', (m) => {
      if (m.text() === 'tilepath: running') this.drawn = true;
    });
    cdp.on('Network.responseReceived', ({ requestId, response }) => {
      const entry = this.entry(requestId, response.url);
      entry.local = Boolean(response.fromServiceWorker || response.fromDiskCache || response.fromPrefetchCache);
      entry.status = response.status;
      entry.encoding = response.headers['content-encoding'] ?? response.headers['Content-Encoding'] ?? '';
    });
    cdp.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
      this.entry(requestId).bytes = encodedDataLength;
    });
    cdp.on('Network.requestWillBeSent', ({ requestId, request }) => this.entry(requestId, request.url));
  }

  entry(id, url) {
    if (!this.requests.has(id)) this.requests.set(id, { url, bytes: 0, local: false, later: this.drawn });
    const entry = this.requests.get(id);
    if (url && !entry.url) entry.url = url;
    return entry;
  }

  reset() {
    this.requests.clear();
    this.drawn = false;
  }

  // Requests answered over the network (not by the service worker or a cache).
  fromNetwork() {
    return [...this.requests.values()].filter((r) => !r.local && r.url && !/^(data|blob):/.test(r.url));
  }

  networkBytes(later = false) {
    return this.fromNetwork().filter((r) => r.later === later).reduce((sum, r) => sum + r.bytes, 0);
  }
}

// The mark of the frame that has the menu's pictures (the first leaves them
// out: src/engine/web/web_platform.cpp).
const PICTURES_MARK = 'tilepath: pictures drawn';
// The deferred code joined to the program, and a call into it before it
// came (web/shell.js).
const DEFERRED_MARK = 'tilepath: deferred code joined';
const EARLY_MARK = 'tilepath: deferred code needed before it came';

async function loadToFirstFrame(tab, url, reload, game = true) {
  const running = tab.waitForEvent('console', {
    predicate: (m) => m.text() === 'tilepath: running',
    timeout: TIMEOUT_MS,
  });
  running.catch(() => {});
  if (reload) await tab.reload({ waitUntil: 'commit' });
  else await tab.goto(url, { waitUntil: 'commit' });
  await running;
  if (game) {
    await tab
      .waitForFunction((mark) => performance.getEntriesByName(mark).length > 0, PICTURES_MARK, { timeout: 2000 })
      .catch(() => {});
  }
  return tab.evaluate(() => ({
    firstFrameMs: window.tilepathFirstFrameMs,
    // The page's and the program's marks of the start ("tilepath: main"...),
    // and when each of the build's files had arrived.
    steps: [
      ...performance
        .getEntriesByType('resource')
        .filter((r) => /\/tilepath\.[0-9a-f]+\.(js|wasm|data)$/.test(new URL(r.name).pathname))
        .map((r) => ({ name: `${new URL(r.name).pathname.split('.').at(-1)} downloaded`, ms: r.responseEnd })),
      ...performance
        .getEntriesByType('mark')
        .filter((m) => m.name.startsWith('tilepath: '))
        .map((m) => ({ name: m.name.slice('tilepath: '.length), ms: m.startTime })),
    ].sort((a, b) => a.ms - b.ms),
  }));
}

// Whether a service worker controls the page (after a reload it does, once
// it has installed).
async function controlled(tab) {
  return tab.evaluate(() => Boolean(navigator.serviceWorker && navigator.serviceWorker.controller));
}

// One connection profile: a first visit in a fresh profile, then, once the
// page has had time to install itself, a second visit. `worker`: whether the
// page installs a service worker (the floor page does not).
export async function measure(browser, url, profile, { worker = true } = {}) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
  });
  try {
    await context.addInitScript(recordFirstFrame);
    const tab = await context.newPage();
    const cdp = await context.newCDPSession(tab);
    const traffic = new Traffic(cdp, tab);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false,
      latency: profile.latency,
      downloadThroughput: profile.download,
      uploadThroughput: profile.upload,
    });
    const first = await loadToFirstFrame(tab, url, false, worker);
    first.bytes = traffic.networkBytes();
    first.requests = traffic.fromNetwork().filter((r) => !r.later).map((r) => ({ url: r.url, bytes: r.bytes, encoding: r.encoding }));
    // The code the first frames do not run comes after them (web/shell.js).
    if (worker) {
      first.deferredJoined = await tab
        .waitForFunction((mark) => performance.getEntriesByName(mark).length > 0, DEFERRED_MARK, { timeout: 20000 })
        .then(() => true)
        .catch(() => false);
      first.bytes = traffic.networkBytes();
      first.laterBytes = traffic.networkBytes(true);
      first.early = await tab.evaluate((mark) => performance.getEntriesByName(mark).length > 0, EARLY_MARK);
    }

    // The service worker (if any) installs after the first frame.
    const sw = worker && await tab
      .waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.ready.then(() => true), null, {
        timeout: 20000,
      })
      .then(() => true)
      .catch(() => false);
    if (sw) await tab.evaluate(() => navigator.serviceWorker.ready);
    traffic.reset();
    const second = await loadToFirstFrame(tab, url, true, worker);
    second.fromNetwork = traffic.fromNetwork().map((r) => ({ url: r.url, bytes: r.bytes, status: r.status }));
    second.bytes = traffic.networkBytes() + traffic.networkBytes(true);
    second.controlled = await controlled(tab);
    return { profile, first, second };
  } finally {
    await context.close().catch(() => {});
  }
}

export const kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;
export const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

// The steps of one start, in milliseconds from the start of the navigation.
function describeSteps(steps) {
  return `    steps (ms): ${steps.map((s) => `${s.name} ${Math.round(s.ms)}`).join(', ')}`;
}

export function describe(result) {
  const { profile, first, second } = result;
  const names = second.fromNetwork.map((r) => `${new URL(r.url).pathname} (${r.status})`).join(', ');
  const mark = (ms, target) => `${seconds(ms)} (target ${seconds(target)}${ms <= target ? '' : ', missed'})`;
  return [
    `${profile.name}: first visit ${kb(first.bytes)} over the network in ${first.requests.length} requests, ` +
      `first frame after ${mark(first.firstFrameMs, profile.firstMs)}` +
      (first.laterBytes !== undefined ? `; then ${kb(first.laterBytes)} of code loaded once the game runs` : ''),
    describeSteps(first.steps),
    `${profile.name}: second visit ${kb(second.bytes)} over the network${names ? ` (${names})` : ''}, ` +
      `first frame after ${mark(second.firstFrameMs, profile.secondMs)}`,
    describeSteps(second.steps),
  ];
}

// Standalone: the figures of whatever build the URL serves.
if (import.meta.url === `file://${process.argv[1]}`) {
  const at = process.argv.indexOf('--url');
  const url = at > 0 ? process.argv[at + 1] : null;
  if (!url) {
    process.stderr.write('usage: node figures.mjs --url URL\n');
    process.exit(2);
  }
  const browser = await chromium.launch({
    executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking'],
  });
  try {
    for (const profile of PROFILES) {
      const result = await measure(browser, url, profile);
      for (const line of describe(result)) console.log(line);
      for (const r of result.first.requests) console.log(`    ${new URL(r.url).pathname} ${kb(r.bytes)} ${r.encoding}`);
    }
  } finally {
    await browser.close();
  }
}
