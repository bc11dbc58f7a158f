// The page as an app in Debian's Chromium: installable, playable offline
// after one visit, a new build served whole after one reload, and still
// playing from a file and from a host that serves every file as plain bytes.
//
// Usage: node offline_test.mjs PAGE_DIR OTHER_PAGE_DIR
//   PAGE_DIR and OTHER_PAGE_DIR are two builds of the page with other files
//   (build/web and build/web-probe).
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {join, normalize, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';
import test from 'node:test';

import {asksForBoard, launch} from './page.mjs';

const [folder, otherFolder] = process.argv.slice(2);
if (!folder || !otherFolder) {
  console.error('usage: node offline_test.mjs PAGE_DIR OTHER_PAGE_DIR');
  process.exit(2);
}

const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));

// A static host over whichever folder `root()` names now, with no special
// headers: the page, its scripts and pictures by their types, every other
// file (game.wasm, the manifest) as application/octet-stream.
async function plainHost(root) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root(), path.endsWith('/') ? `${path}index.html` : path);
    try {
      const body = readFileSync(file);
      const types = {html: 'text/html', js: 'text/javascript', png: 'image/png', svg: 'image/svg+xml'};
      const type = types[file.split('.').pop()] ?? 'application/octet-stream';
      response.writeHead(200, {'Content-Type': type});
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

// The page's version, as the shipped page names it on game.js.
const versionOf = page => page.evaluate(() => new URL(document.querySelector('script[src^="game.js"]').src)
    .searchParams.get('v'));

// The title is up once the canvas shows something other than black.
function titleShown(page) {
  return page.waitForFunction(() => {
    const canvas = document.getElementById('screen');
    if (!Module.page || canvas.width === 0) return false;
    const copy = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d');
    copy.drawImage(canvas, 0, 0);
    const data = copy.getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 0; i < data.length; i += 4 * 97) if (data[i] || data[i + 1] || data[i + 2]) return true;
    return false;
  }, {timeout: 10000, polling: 100});
}

// A level plays: keys bring level 1 and its play, which the canvas shows
// changing as the monsters move.
async function playsALevel(page) {
  await page.keyboard.press('Space');
  await sleep(500);
  await page.keyboard.press('Enter');
  const shot = () => page.screenshot({encoding: 'base64'});
  const first = await shot();
  for (let tries = 0; tries < 20; ++tries) {
    await sleep(250);
    if ((await shot()) !== first) return;
  }
  assert.fail('the level never moved');
}

function watch(page) {
  const problems = [];
  page.on('pageerror', error => problems.push(`page error: ${error.message}`));
  page.on('console', message => {
    if (message.type() === 'error' && !asksForBoard(message.location().url ?? '')) {
      problems.push(`console: ${message.text()}`);
    }
  });
  return problems;
}

test('the page as an app', async t => {
  const scratch = mkdtempSync(join(tmpdir(), 'gulpquest-offline-'));
  let root = folder;
  const host = await plainHost(() => root);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    host.close();
    rmSync(scratch, {recursive: true, force: true});
  });
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  const problems = watch(page);
  const session = await page.createCDPSession();

  await t.test('from a host with no special headers the page plays, and Chromium finds it installable', async () => {
    await page.goto(host.url, {waitUntil: 'load'});
    await titleShown(page);
    // The page that ships carries none of the tests' look at the screen.
    assert.deepEqual(await page.evaluate(() => ['counts', 'sentKeys', 'rowText', 'presented']
        .filter(name => name in Module.page).concat(['_web_row_codes', '_web_screen_rgba'].filter(name => name in Module)))
    , []);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // Chromium reads the manifest and its icons a moment after the load.
    let errors = [];
    for (let tries = 0; tries < 20; ++tries) {
      ({installabilityErrors: errors} = await session.send('Page.getInstallabilityErrors'));
      if (errors.length === 0) break;
      await sleep(250);
    }
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(readFileSync(join(folder, 'manifest.webmanifest'), 'utf8'));
    assert.deepEqual(manifest.icons.filter(icon => icon.type === 'image/png').map(icon => icon.sizes),
        ['192x192', '512x512']);
    await playsALevel(page);
  });

  await t.test('after one visit, the page loads and plays a level with the network off', async () => {
    await page.reload({waitUntil: 'load'});  // now under the service worker
    await titleShown(page);
    const version = await versionOf(page);
    await session.send('Network.clearBrowserCache');
    await page.setOfflineMode(true);
    const offline = await browser.newPage();
    const offlineProblems = watch(offline);
    await offline.setOfflineMode(true);
    await offline.setViewport({width: 800, height: 600});
    await offline.goto(host.url, {waitUntil: 'load'});
    await titleShown(offline);
    assert.equal(await versionOf(offline), version);
    await playsALevel(offline);
    assert.deepEqual(offlineProblems, []);
    await offline.close();
    await page.setOfflineMode(false);
  });

  await t.test('a new build is served whole after one reload online, and then offline', async () => {
    const before = await versionOf(page);
    root = otherFolder;
    await page.reload({waitUntil: 'load'});
    await titleShown(page);
    const after = await versionOf(page);
    assert.notEqual(after, before);
    // game.js and game.wasm of the new build: the test build's look at the
    // screen is there.
    assert.equal(await page.evaluate(() => typeof Module._web_row_codes), 'function');
    // The old build's cache goes once the new one is whole.
    await page.evaluate(version => new Promise(resolve => {
      const check = async () => {
        const names = await caches.keys();
        if (names.length === 1 && names[0] === `gulpquest-${version}`) resolve(); else setTimeout(check, 100);
      };
      check();
    }), after);
    await session.send('Network.clearBrowserCache');
    const offline = await browser.newPage();
    await offline.setOfflineMode(true);
    await offline.goto(host.url, {waitUntil: 'load'});
    await titleShown(offline);
    assert.equal(await versionOf(offline), after);
    assert.equal(await offline.evaluate(() => typeof Module._web_row_codes), 'function');
    await offline.close();
  });

  await t.test('opened from a file, the page plays all the same', async () => {
    const copy = join(scratch, 'page');
    cpSync(resolve(folder), copy, {recursive: true});
    const local = await browser.newPage();
    const localProblems = watch(local);
    await local.setViewport({width: 800, height: 600});
    await local.goto(pathToFileURL(join(copy, 'index.html')).href, {waitUntil: 'load'});
    await titleShown(local);
    await playsALevel(local);
    assert.deepEqual(localProblems, []);
    await local.close();
  });

  await t.test('the page logs no error', () => {
    assert.deepEqual(problems, []);
  });
});
