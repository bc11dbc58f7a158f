// The page: build/web served on a free local port, in Debian's Chromium
// (a browser of its own each time), typed into with puppeteer's keyboard.
// What it shows is read from the canvas's pixels by a script the table
// puts in the page, never from anything game.js keeps for tests: every
// animation frame it copies the canvas, and each new picture is kept with
// its moment for the table to fetch.
import {existsSync, mkdtempSync, readdirSync, renameSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {asksForBoard, launch, serve} from '../web/page.mjs';
import {fromPicture, kindOf} from './screens.mjs';
import {Watch, now, sleep} from './watch.mjs';

const keyNames = {
  space: 'Space', right: 'ArrowRight', left: 'ArrowLeft', up: 'ArrowUp', down: 'ArrowDown', b: 'KeyB', esc: 'Escape',
  y: 'KeyY', n: 'KeyN', x: 'KeyX', plus: 'Equal', minus: 'Minus', period: 'Period',
};

// Runs in the page before its own scripts, again after every reload.
function watchCanvas(palette) {
  const colours = new Map(palette.map(([r, g, b], index) => [(r << 16) | (g << 8) | b, 97 + index]));
  const frames = [];
  Object.defineProperty(window, 'tableFrames', {value: () => frames.splice(0)});
  const indices = new Uint8Array(320 * 200);
  const decoder = new TextDecoder('latin1');
  let copy = null;
  let last = '';
  function look() {
    // The canvas covers the page; the picture stands where the page put it,
    // a whole multiple of 320 x 200 at whole device pixels.
    const canvas = document.getElementById('screen');
    const placed = canvas && window.Module?.page?.placement ? window.Module.page.placement() : null;
    const factor = placed ? placed.factor : 0;
    if (Number.isInteger(factor) && factor >= 1 && placed.x + 320 * factor <= canvas.width &&
        placed.y + 200 * factor <= canvas.height) {
      if (!copy || copy.canvas.width !== canvas.width || copy.canvas.height !== canvas.height) {
        copy = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d', {willReadFrequently: true});
      }
      copy.drawImage(canvas, 0, 0);
      const width = 320 * factor;
      const data = copy.getImageData(placed.x, placed.y, width, 200 * factor).data;
      const middle = factor >> 1;
      for (let y = 0; y < 200; ++y) {
        for (let x = 0; x < 320; ++x) {
          const at = ((y * factor + middle) * width + x * factor + middle) * 4;
          indices[y * 320 + x] = colours.get((data[at] << 16) | (data[at + 1] << 8) | data[at + 2]) ?? 63;
        }
      }
      const picture = decoder.decode(indices);
      if (picture !== last) {
        last = picture;
        frames.push({at: performance.timeOrigin + performance.now(), picture});
      }
    }
    requestAnimationFrame(look);
  }
  requestAnimationFrame(look);
}

class PageSession {
  constructor(folder, font) {
    this.folder = folder;
    this.font = font;
    this.work = mkdtempSync(join(tmpdir(), 'gulpquest-table-page-'));
    this.statusText = null;
  }

  async open() {
    this.server = await serve(this.folder);
    this.browser = await launch();
    const session = await this.browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: this.work});
    this.page = await this.browser.newPage();
    await this.page.evaluateOnNewDocument(watchCanvas, this.font.rgb);
    this.problems = [];
    this.page.on('pageerror', error => this.problems.push(`page error: ${error.message}`));
    this.page.on('console', message => {
      if (message.type() === 'error' && !asksForBoard(message.location().url ?? '')) {
        this.problems.push(`console: ${message.text()}`);
      }
    });
    await this.page.setViewport({width: 800, height: 600});
    await this.page.goto(this.server.url, {waitUntil: 'load'});
    this.startWatch();
    return this;
  }

  startWatch() {
    this.watch = new Watch(async () => {
      const frames = await this.page.evaluate(() => window.tableFrames());
      for (const {at, picture} of frames) this.watch.add(at, fromPicture(this.font, picture));
      return null;
    }, 40).start();
  }

  // Chooses the recording in "Watch a recording"; the page reloads to play it.
  async watchRecording(file) {
    await this.watch.until(screen => kindOf(screen) === 'title', 'the page\'s title');
    await this.watch.stop();
    const input = await this.page.$('#recording-file');
    await Promise.all([this.page.waitForNavigation({waitUntil: 'load'}), input.uploadFile(file)]);
    this.startWatch();
    return this;
  }

  async press(key) {
    await this.page.keyboard.press(keyNames[key]);
  }

  // What the page says at the end: 0 when the game or the replay ended as
  // it should, 1 when the page says anything else.
  async status(seconds = 15) {
    const end = now() + seconds * 1000;
    while (now() < end) {
      const text = await this.page.$eval('#ended', ended => (ended.hidden ? null : ended.textContent));
      if (text !== null) {
        this.statusText = text;
        return /^The (game|replay) has ended\./.test(text) ? 0 : 1;
      }
      await sleep(20);
    }
    return null;
  }

  get stderr() {
    return [...this.problems, this.statusText ?? ''].join('\n');
  }

  // "Save recording": the download, moved to `file`.
  async save(file) {
    await this.page.click('#save-recording');
    for (let waited = 0; waited < 10000; waited += 50) {
      const done = readdirSync(this.work).filter(name => name.endsWith('.rec'));
      if (done.length) {
        renameSync(join(this.work, done[0]), file);
        return;
      }
      await sleep(50);
    }
    throw new Error('page: "Save recording" downloaded nothing');
  }

  async close() {
    await this.watch.stop().catch(() => {});
    await this.browser.close();
    this.server.close();
    rmSync(this.work, {recursive: true, force: true});
  }
}

export function pageFrontEnd({folder, font}) {
  const missing = !existsSync(join(folder, 'game.js')) ? `${folder} has no game.js (build the web preset)` :
      !existsSync('/usr/bin/chromium') ? 'chromium not installed' : '';
  return {
    name: 'page',
    missing,
    live: true,
    // The page records every game; `finish` saves it once the game has ended.
    record: async file => {
      const session = await new PageSession(folder, font).open();
      session.finish = () => session.save(file);
      return session;
    },
    // A replay that never begins still closes its browser.
    replay: async file => {
      const session = await new PageSession(folder, font).open();
      try {
        return await session.watchRecording(file);
      } catch (error) {
        await session.close();
        throw error;
      }
    },
  };
}
