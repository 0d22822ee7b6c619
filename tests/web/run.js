// The web build in Debian's chromium (headless, software WebGL) through playwright-core:
// first frame, touch and mouse steering, a hidden page that stops the play-time clock, a
// screenshot (build/web-test.png), money and level across reloads, the message where
// WebGL 2 is missing, the manifest and its icons, a second load with the network cut, and a
// new deployment reaching a returning player; prints the figures it saw.
// Exit 0: passed; 1: failed, with the reason; 77: skipped (no build or no browser).
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '..', '..');
const webDir = process.env.HAYLOFT_WEB_DIR || path.join(root, 'build', 'web');
const screenshot = path.join(path.dirname(webDir), 'web-test.png');
const SKIPPED = 77;
// A new game starts with the coins the first level gives on its first visit.
const startMoney =
    JSON.parse(fs.readFileSync(path.join(root, 'assets', 'levels', 'level1.json'), 'utf8'))
        .components.City.startMoney || 0;
// Software WebGL on a busy two-core machine is slow; these are limits, not goals.
const START_TIMEOUT_MS = 90000;
const STEP_TIMEOUT_MS = 30000;

function skip(why) {
  console.log('web test skipped: ' + why);
  process.exit(SKIPPED);
}

class Failure extends Error {}
function check(ok, what) {
  if (!ok) throw new Failure(what);
}

// Paths inside the project as the project names them.
function shown(p) {
  const inside = path.relative(root, p);
  return inside.startsWith('..') ? p : inside;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function findChromium() {
  if (process.env.HAYLOFT_CHROMIUM) return process.env.HAYLOFT_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
        // not here
      }
    }
  }
  return null;
}

// A static server for the build folder: .wasm must go out as application/wasm for the
// browser to compile it while it streams in.
function serve(dir) {
  const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
  };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (server.overrides[name]) {
      response.writeHead(200, { 'Content-Type': types[path.extname(name)], 'Cache-Control': 'no-store' });
      response.end(server.overrides[name]);
      return;
    }
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir + path.sep)) {
      response.writeHead(403);
      response.end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(bytes);
    });
  });
  // What a test deploys over the build's files: path -> body.
  server.overrides = {};
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const readState = (page) => page.evaluate(() => (window.hayloft ? window.hayloft.state() : null));

// Polls the readout until `ready(state)`; fails naming `what` and the last state seen.
async function waitFor(page, what, ready, timeoutMs = STEP_TIMEOUT_MS) {
  const end = Date.now() + timeoutMs;
  let state = null;
  while (Date.now() < end) {
    state = await readState(page);
    if (state && ready(state)) return state;
    await sleep(100);
  }
  throw new Failure(`timed out waiting for ${what}; last state: ${JSON.stringify(state)}`);
}

// A thumb drag through the DevTools protocol: real touch events, as a phone sends them.
async function drag(page, from, to, holdMs) {
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, x, y) =>
    cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }],
    });
  await touch('touchStart', from.x, from.y);
  const steps = 10;
  for (let i = 1; i <= steps; ++i) {
    await sleep(30);
    await touch('touchMove', from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
  }
  await sleep(holdMs);
  await touch('touchEnd');
  await cdp.detach();
}

function distance(a, b) {
  return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

function sizes() {
  const size = (name) => {
    const bytes = fs.readFileSync(path.join(webDir, name));
    return { raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  };
  const kb = (n) => (n / 1024).toFixed(0) + ' KB';
  const wasm = size('index.wasm');
  const data = size('index.data');
  const js = size('index.js');
  console.log(
    `sizes: wasm ${kb(wasm.raw)} (gzip ${kb(wasm.gzip)}), data ${kb(data.raw)} (gzip ${kb(data.gzip)}), ` +
      `wasm + data ${kb(wasm.raw + data.raw)} (gzip ${kb(wasm.gzip + data.gzip)}), js ${kb(js.raw)}`
  );
}

async function run(browser, url) {
  const context = await browser.newContext({
    viewport: { width: 360, height: 640 },
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
  });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${response.status()} for ${response.url()}`);
  });
  try {
    await page.goto(url);
    const first = await waitFor(page, 'the first frame', (s) => s.frames > 0, START_TIMEOUT_MS);
    console.log(`first frame: ${first.firstFrameMs.toFixed(0)} ms after navigation began`);
    check(await page.$eval('#cover', (c) => c.classList.contains('gone')), 'the loading cover is still up');

    // The level hands the player the joystick 1.25 s in.
    const idle = await waitFor(page, 'the level to be playable', (s) => s.time >= 1.5 && s.player);
    check(idle.money === startMoney && idle.level === 0, `a fresh browser starts a fresh game: ${JSON.stringify(idle)}`);
    const t0 = Date.now();
    await sleep(3000);
    const later = await readState(page);
    const seconds = (Date.now() - t0) / 1000;
    console.log(`frame rate: ${((later.frames - idle.frames) / seconds).toFixed(1)} frames/s over ` +
                `${seconds.toFixed(1)} s (software WebGL, 720 x 1280 canvas)`);

    // Thumb down in the middle, pulled right, held, let go: a new game starts in front of
    // the egg factory, with the open yard to the east.
    const before = await readState(page);
    await drag(page, { x: 180, y: 420 }, { x: 280, y: 420 }, 1200);
    const after = await readState(page);
    const moved = distance(before.player, after.player);
    console.log(`drag: the player went ${moved.toFixed(2)} units, ` +
                `from ${JSON.stringify(before.player)} to ${JSON.stringify(after.player)}`);
    check(moved > 1, `the player did not move under the thumb (${moved.toFixed(3)} units)`);

    // The mouse is a thumb too: pulled left, the player walks back west.
    await page.mouse.move(280, 420);
    await page.mouse.down();
    await page.mouse.move(180, 420, { steps: 10 });
    await sleep(800);
    await page.mouse.up();
    const back = (await readState(page)).player;
    check(back[0] < after.player[0] - 1,
          `the player did not walk back under the mouse: from ${JSON.stringify(after.player)} to ${JSON.stringify(back)}`);

    // A hidden page stands still: the play-time clock stops while it is hidden, even if
    // the browser goes on painting it, and runs on from where it was once it shows again.
    // The page is told it is hidden as a browser tells it when the tab goes to the back.
    const setHidden = (hidden) =>
      page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
    const ticking = await waitFor(page, 'the play-time clock to tick', (s) => s.playTime >= 2);
    await setHidden(true);
    const hidden = await waitFor(page, 'the game to pause', (s) => s.paused);
    await sleep(3500);
    const stillHidden = await readState(page);
    check(stillHidden.frames > hidden.frames, 'the hidden page stopped painting; the test proves nothing');
    check(stillHidden.playTime <= hidden.playTime,
          `the play-time clock ran while the page was hidden: ${hidden.playTime} then ${stillHidden.playTime}`);
    await setHidden(false);
    const shownAgain = await waitFor(page, 'the clock to run again once shown',
                                     (s) => !s.paused && s.playTime >= stillHidden.playTime + 2);
    console.log(`hidden page: play time held at ${stillHidden.playTime} s for 3.5 s, ` +
                `then ran on to ${shownAgain.playTime} s (it was ${ticking.playTime} s)`);

    // Money through the game's own path; the save writes within a second, then the page
    // copies it to the browser.
    await page.evaluate(() => window.hayloftTest.addMoney(250));
    const paid = await waitFor(page, 'the money to arrive', (s) => s.money === after.money + 250);
    await waitFor(page, 'the browser to store the save', (s) => s.saves > paid.saves);
    await page.screenshot({ path: screenshot });
    console.log(`screenshot: ${shown(screenshot)}`);

    // Only IndexedDB may bring it back: what the page keeps elsewhere on its way out
    // (localStorage) is dropped by a listener that runs after the page's own.
    await page.evaluate(() => window.addEventListener('pagehide', () => localStorage.clear()));
    await page.reload();
    const reloaded = await waitFor(page, 'the first frame after a reload', (s) => s.frames > 0, START_TIMEOUT_MS);
    check(reloaded.money === paid.money && reloaded.level === paid.level,
          `money and level did not survive a reload: before ${JSON.stringify(paid)}, after ${JSON.stringify(reloaded)}`);

    // A change the regular write has not reached yet (it runs once a second) goes out
    // when the page is left.
    await waitFor(page, 'the level to be playable again', (s) => s.time >= 1.5);
    await page.evaluate(() => window.hayloftTest.addMoney(7));
    await page.reload();
    const last = await waitFor(page, 'the first frame after leaving', (s) => s.frames > 0, START_TIMEOUT_MS);
    check(last.money === paid.money + 7, `the change made just before leaving was lost: money ${last.money}`);
    check(problems.length === 0, 'the page reported errors:\n  ' + problems.join('\n  '));
  } catch (error) {
    if (problems.length) console.log('page errors:\n  ' + problems.join('\n  '));
    throw error;
  } finally {
    await context.close();
  }
}

// Without WebGL 2 the page says so, and does not even fetch the game.
async function runWithoutWebGL2(browser, url) {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 } });
  await context.addInitScript(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  });
  const page = await context.newPage();
  const fetched = [];
  page.on('request', (request) => fetched.push(new URL(request.url()).pathname));
  try {
    await page.goto(url);
    await page.waitForSelector('#message', { state: 'visible', timeout: STEP_TIMEOUT_MS });
    const text = await page.$eval('#message', (m) => m.textContent);
    check(/WebGL 2/.test(text), `the message does not say what is missing: "${text}"`);
    await sleep(500);
    check(!fetched.some((p) => /index\.(js|wasm|data)$/.test(p)), `the game was fetched anyway: ${fetched.join(', ')}`);
  } finally {
    await context.close();
  }
}

// Installable: the manifest names the game, asks for portrait full screen and lists icons
// that load as PNGs of their sizes.
async function checkManifest(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  try {
    await page.goto(url);
    const found = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const manifest = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of manifest.icons) {
        const image = new Image();
        image.src = new URL(icon.src, link.href).href;
        await image.decode();
        icons.push({ sizes: icon.sizes, width: image.naturalWidth, height: image.naturalHeight });
      }
      return { manifest, icons };
    });
    const m = found.manifest;
    check(m.name === 'Hayloft' && m.display === 'fullscreen' && m.orientation === 'portrait' && m.start_url,
          `the manifest does not make an installable portrait game: ${JSON.stringify(m)}`);
    for (const size of ['192x192', '512x512']) {
      const icon = found.icons.find((i) => i.sizes === size);
      check(icon && `${icon.width}x${icon.height}` === size, `no ${size} icon of that size: ${JSON.stringify(found.icons)}`);
    }
  } finally {
    await context.close();
  }
}

// Offline after the first visit, and a new deployment reaches a returning player: the
// worker keeps the game, a load with the network cut still reaches the first frame, and
// once a changed game is deployed the next visits run the new one (online and off).
async function runOffline(browser, url, server) {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  const controlled = () => page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                                                { timeout: STEP_TIMEOUT_MS, polling: 200 });
  const cacheNames = () => page.evaluate(() => caches.keys());
  try {
    await page.goto(url);
    await waitFor(page, 'the first frame', (s) => s.frames > 0, START_TIMEOUT_MS);
    await controlled();
    const kept = await cacheNames();

    await context.setOffline(true);
    await page.reload();
    const offline = await waitFor(page, 'the first frame without a network', (s) => s.frames > 0, START_TIMEOUT_MS);
    console.log(`offline: first frame ${offline.firstFrameMs.toFixed(0)} ms after navigation began, network cut`);
    await context.setOffline(false);

    // A deployment: a changed game and the worker the build writes for it.
    const js = fs.readFileSync(path.join(webDir, 'index.js'));
    const sw = fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8');
    check(/const CACHE = 'hayloft-[0-9a-f]{16}'/.test(sw), 'the worker carries no version of the build');
    server.overrides['/index.js'] = Buffer.concat([js, Buffer.from('\nwindow.hayloftDeployed = 2;\n')]);
    server.overrides['/sw.js'] = sw.replace(/const CACHE = 'hayloft-[0-9a-f]+'/, "const CACHE = 'hayloft-deployed2'");
    await page.reload();
    await waitFor(page, 'the first frame after the deployment', (s) => s.frames > 0, START_TIMEOUT_MS);
    // The browser looks for a new worker on each visit; the new one keeps the new files
    // and drops the old ones.
    const end = Date.now() + STEP_TIMEOUT_MS;
    let names = await cacheNames();
    while (!(names.length === 1 && names[0] === 'hayloft-deployed2') && Date.now() < end) {
      await sleep(200);
      names = await cacheNames();
    }
    check(names.length === 1 && names[0] === 'hayloft-deployed2',
          `the new deployment's worker did not take over: caches ${names.join(', ')}`);
    await context.setOffline(true);
    await page.reload();
    await waitFor(page, 'the first frame of the new version offline', (s) => s.frames > 0, START_TIMEOUT_MS);
    const deployed = await page.evaluate(() => window.hayloftDeployed);
    check(deployed === 2, `the returning player still runs the old version (caches before: ${kept.join(', ')})`);
    check(problems.length === 0, 'the page reported errors:\n  ' + problems.join('\n  '));
  } finally {
    delete server.overrides['/index.js'];
    delete server.overrides['/sw.js'];
    await context.close();
  }
}

async function main() {
  if (!fs.existsSync(path.join(webDir, 'index.html')))
    skip(`${shown(webDir)}/index.html is missing (make web builds it; it needs emscripten)`);
  const executablePath = findChromium();
  if (!executablePath) skip('no chromium on PATH and HAYLOFT_CHROMIUM is not set');
  let playwright;
  try {
    playwright = require('playwright-core');
  } catch (e) {
    throw new Failure('playwright-core is not installed in tests/web: run scripts/deps.sh');
  }

  sizes();
  const server = await serve(webDir);
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await playwright.chromium.launch({ executablePath, args });
  try {
    const url = `http://127.0.0.1:${server.address().port}/?test`;
    await runWithoutWebGL2(browser, url);
    await checkManifest(browser, url);
    await run(browser, url);
    await runOffline(browser, url, server);
  } finally {
    await browser.close();
    server.close();
  }
  console.log('web test passed');
}

main().catch((error) => {
  console.error('web test failed: ' + (error instanceof Failure ? error.message : error.stack || error));
  process.exit(1);
});
