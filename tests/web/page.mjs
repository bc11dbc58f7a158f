// What the page's tests and measurements share: the built folder served on
// a free local port, Debian's Chromium driven by puppeteer-core, and ways
// to read what the page shows.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize} from 'node:path';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.md': 'text/plain; charset=utf-8',
};

// A static server for the folder on 127.0.0.1, as any web host would serve it.
export async function serve(folder) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(folder, path.endsWith('/') ? `${path}index.html` : path);
    try {
      const body = await readFile(file);
      response.writeHead(200, {'Content-Type': types[extname(file)] ?? 'application/octet-stream'});
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

// Debian's Chromium with a profile of its own, never a downloaded browser:
// headless, or headed on the X display given.
export async function launch({headed = false, display = null} = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'gulpquest-chromium-'));
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
  ];
  if (!headed) args.unshift('--headless');
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const env = headed ? {...process.env, DISPLAY: display} : process.env;
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: !headed, args, env});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// The page asks its host whether a scoreboard server serves it; a static
// host answers 404 and a page offline gets no answer, and neither is a fault.
export const boardQuestion = '/api/v1/scores?board=recorded&limit=1';
export const asksForBoard = text => text.includes(boardQuestion);

// A new tab on the page; everything it logs as an error, every script error
// and every failed request lands in `problems`. `prepare`, a function, runs
// in every document of the tab before the page's own scripts.
export async function open(browser, url, viewport = {width: 800, height: 600}, prepare = null) {
  const page = await browser.newPage();
  if (prepare) await page.evaluateOnNewDocument(prepare);
  const problems = [];
  page.on('console', message => {
    if (message.type() !== 'error' && message.type() !== 'warn') return;
    if (asksForBoard(message.location().url ?? '')) return;
    problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', error => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', request => {
    if (!asksForBoard(request.url())) problems.push(`request failed: ${request.url()}`);
  });
  page.on('response', response => {
    if (response.status() >= 400 && !asksForBoard(response.url())) {
      problems.push(`HTTP ${response.status()}: ${response.url()}`);
    }
  });
  await page.setViewport(viewport);
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => Module.page?.counts.presents > 0);
  return {page, problems};
}

// Row 1 to 25 of the screen as text: code page 437 codes as characters.
export function rowText(page, row) {
  return page.evaluate(row => Module.page.rowText(row), row);
}

export async function waitForRow(page, row, predicate, what) {
  try {
    await page.waitForFunction(
        (row, source) => new Function('text', `return (${source})(text)`)(Module.page.rowText(row)),
        {timeout: 5000}, row, predicate.toString());
  } catch {
    throw new Error(`row ${row} never showed ${what}; it shows ${JSON.stringify(await rowText(page, row))}`);
  }
}

// Where a code stands on the screen, as {row, column} from 1; null if nowhere.
export async function find(page, code) {
  for (let row = 1; row <= 25; ++row) {
    const column = (await rowText(page, row)).indexOf(String.fromCharCode(code));
    if (column >= 0) return {row, column: column + 1};
  }
  return null;
}

// Resolves after the page has drawn the next two animation frames, so a
// present that was due has reached the canvas.
export function frames(page) {
  return page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// In the page: resolves once the canvas shows every change the game has
// made. Whatever runs right after it, in the same task, sees the canvas
// and the screen agree; the game cannot run in between.
export const presentedSource = `new Promise(resolve => {
  const check = () => (Module.page.presented() ? resolve() : requestAnimationFrame(check));
  check();
})`;

// Compares the canvas with a 320 x 200 RGBA picture (an array of bytes, or
// null for the screen the game holds now), pixel for pixel at the square
// shape's whole factor, where the page placed it. Returns "" or what differs.
export function canvasDiffers(page, expected = null) {
  return page.evaluate(async (presented, expected) => {
    await eval(presented);
    const canvas = document.getElementById('screen');
    const at = Module.page.placement();
    const factor = at.factor;
    if (!Number.isInteger(factor) || at.x + 320 * factor > canvas.width || at.y + 200 * factor > canvas.height) {
      return `the picture at ${JSON.stringify(at)} does not fit the ${canvas.width} x ${canvas.height} canvas`;
    }
    const want = expected ? new Uint8Array(expected) : (() => {
      const screen = Module._web_screen_rgba();
      return HEAPU8.slice(screen, screen + 320 * 200 * 4);
    })();
    // A copy of its own for each reading, so the page's canvas is never
    // read back twice (Chromium would slow it down and warn).
    const width = 320 * factor;
    const height = 200 * factor;
    const copy = new OffscreenCanvas(width, height).getContext('2d');
    copy.drawImage(canvas, -at.x, -at.y);
    const got = copy.getImageData(0, 0, width, height).data;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const from = ((y / factor | 0) * 320 + (x / factor | 0)) * 4;
        const to = (y * width + x) * 4;
        for (let channel = 0; channel < 4; ++channel) {
          if (got[to + channel] !== want[from + channel]) {
            return `canvas pixel (${at.x + x}, ${at.y + y}) is ${Array.from(got.slice(to, to + 4))}, ` +
                `picture pixel (${x / factor | 0}, ${y / factor | 0}) is ${Array.from(want.slice(from, from + 4))}`;
          }
        }
      }
    }
    return '';
  }, presentedSource, expected && Array.from(expected));
}

// Where the page placed the picture on its canvas, in device pixels:
// {x, y, factor}.
export function placement(page) {
  return page.evaluate(() => Module.page.placement());
}

// A PNG decoded by the browser into 320 x 200 RGBA bytes.
export function decodePng(page, bytes) {
  return page.evaluate(async base64 => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return Array.from(context.getImageData(0, 0, image.width, image.height).data);
  }, Buffer.from(bytes).toString('base64'));
}

// The colours the canvas shows over a cell (row and column from 1) in the
// square shape, as "r,g,b" texts.
export function cellColours(page, row, column) {
  return page.evaluate(async (presented, row, column) => {
    await eval(presented);
    const canvas = document.getElementById('screen');
    const at = Module.page.placement();
    const factor = at.factor;
    const copy = new OffscreenCanvas(8 * factor, 8 * factor).getContext('2d');
    copy.drawImage(canvas, -at.x - (column - 1) * 8 * factor, -at.y - (row - 1) * 8 * factor);
    const data = copy.getImageData(0, 0, 8 * factor, 8 * factor).data;
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4) colours.add(`${data[i]},${data[i + 1]},${data[i + 2]}`);
    return [...colours].sort();
  }, presentedSource, row, column);
}

// Compares what the browser shows with the screen the game holds: a
// screenshot of the whole page in device pixels, where the picture must
// stand `factor` device pixels a picture pixel, its corner at `x`, `y`.
// Returns "" or what differs. A shot can come a frame before the page's
// last layout or a monster's step: it is taken again, a few times, before
// a difference counts.
export async function shownDiffers(page, {x, y, factor}) {
  let wrong = '';
  for (let tries = 0; tries < 10; ++tries) {
    const screen = await screenNow(page);
    const shot = await page.screenshot({type: 'png', encoding: 'base64', optimizeForSpeed: true});
    if (!(await screenNow(page)).every((value, i) => value === screen[i])) continue;
    wrong = await shotDiffers(page, shot, screen, x, y, factor);
    if (!wrong) return '';
    await new Promise(resolve => setTimeout(resolve, 100));
  }
  return wrong || 'the screen never held still for a shot';
}

function screenNow(page) {
  return page.evaluate(async presented => {
    await eval(presented);
    const at = Module._web_screen_rgba();
    return Array.from(HEAPU8.slice(at, at + 320 * 200 * 4));
  }, presentedSource);
}

function shotDiffers(page, shot, screen, x, y, factor) {
  return page.evaluate(async (base64, screen, x, y, factor) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const copy = new OffscreenCanvas(320 * factor, 200 * factor).getContext('2d');
    copy.drawImage(image, -x, -y);
    const got = copy.getImageData(0, 0, 320 * factor, 200 * factor).data;
    for (let row = 0; row < 200 * factor; ++row) {
      for (let column = 0; column < 320 * factor; ++column) {
        const from = (Math.floor(row / factor) * 320 + Math.floor(column / factor)) * 4;
        const to = (row * 320 * factor + column) * 4;
        for (let channel = 0; channel < 3; ++channel) {
          if (got[to + channel] !== screen[from + channel]) {
            return `device pixel (${x + column}, ${y + row}) shows ${Array.from(got.slice(to, to + 3))}, the picture ` +
                `has ${screen.slice(from, from + 3)} there`;
          }
        }
      }
    }
    return '';
  }, shot, screen, x, y, factor);
}
