// Measures built pages in Debian's Chromium. At rest: the CPU of every one of
// Chromium's processes together over 10 s, on a blank tab and on the game's
// title, quit question and play with no key, headless and headed (under an
// Xvfb of its own). Where the page carries the test build's counts: load to
// the first title frame and key to canvas.
//
// Usage: node measure.mjs PAGE_DIR [PAGE_DIR...]
//   Each folder is measured in turn, round after round, so that two builds
//   (before and after a change) meet the same machine.
import {spawn} from 'node:child_process';

import {launch, serve} from './page.mjs';

const folders = process.argv.slice(2);
if (folders.length === 0) {
  console.error('usage: node measure.mjs PAGE_DIR [PAGE_DIR...]');
  process.exit(2);
}
const rounds = Number(process.env.GULPQUEST_MEASURE_ROUNDS ?? 2);
const seconds = 10;

const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percent = fraction => `${(fraction * 100).toFixed(2)} %`;

// An X server of its own on a free display, for the headed runs.
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', chunk => {
      text += chunk;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    xvfb.on('exit', code => reject(new Error(`Xvfb ended with ${code}`)));
  });
  return {display, stop: () => xvfb.kill()};
}

// CPU seconds of each of Chromium's processes, by id.
async function cpuSeconds(session) {
  const {processInfo} = await session.send('SystemInfo.getProcessInfo');
  return new Map(processInfo.map(process => [process.id, process]));
}

// Shares of a core over the window, of all processes and of each kind; a
// process that ended meanwhile counts for nothing, one that began from 0.
async function cpuOver(session) {
  const before = await cpuSeconds(session);
  await sleep(seconds * 1000);
  const after = await cpuSeconds(session);
  const share = {all: 0};
  for (const [id, process] of after) {
    const used = (process.cpuTime - (before.get(id)?.cpuTime ?? 0)) / seconds;
    share.all += used;
    share[process.type] = (share[process.type] ?? 0) + used;
  }
  return share;
}

// A fingerprint of the status line and the message line on the canvas: a
// catch changes one of them, a monster's step neither.
function statusPrint(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const at = Module.page.placement ? Module.page.placement() : {x: 0, y: 0, factor: canvas.width / 320};
    const copy = new OffscreenCanvas(320 * at.factor, 200 * at.factor).getContext('2d');
    copy.drawImage(canvas, -at.x, -at.y);
    const rows = [22, 24].map(row => copy.getImageData(0, row * 8 * at.factor, 320 * at.factor, 8 * at.factor).data);
    let hash = 0;
    for (const data of rows) for (let i = 0; i < data.length; i += 7) hash = (hash * 31 + data[i]) | 0;
    return hash;
  });
}

async function key(page, name, wait = 400) {
  await page.keyboard.press(name);
  await sleep(wait);
}

// Opens the page and brings it to play, level 1, with no key pressed since.
async function toPlay(page, url) {
  await page.goto(url, {waitUntil: 'load'});
  await sleep(1500);
  await key(page, 'Space');
  await key(page, 'Enter', 800);
}

// One round on one folder: {blank, title, question, play} as shares of a core.
async function round(browser, session, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  const figures = {};
  await page.goto('about:blank');
  await sleep(1000);
  figures.blank = await cpuOver(session);
  await page.goto(url, {waitUntil: 'load'});
  await sleep(1500);
  figures.title = await cpuOver(session);
  // Listening for pads, as the page does once "Gamepad" is pressed; the
  // keyboard's next key stops it.
  if (await page.$('#gamepad')) {
    await page.click('#gamepad');
    await sleep(500);
    figures['title, listening for pads'] = await cpuOver(session);
  }
  await key(page, 'Space');
  await key(page, 'Enter', 800);
  await key(page, 'Escape', 800);
  figures.question = await cpuOver(session);
  await key(page, 'KeyN', 800);
  // A monster that catches Pelto brings its message and wipe, which are not
  // play at rest: such a window is measured again, in a new game.
  for (let tries = 0; tries < 6; ++tries) {
    const before = await statusPrint(page);
    const play = await cpuOver(session);
    if ((await statusPrint(page)) === before) {
      figures.play = play;
      break;
    }
    figures.caught = (figures.caught ?? 0) + 1;
    await toPlay(page, url);
  }
  await page.close();
  return figures;
}

function describe(kinds) {
  const parts = Object.entries(kinds).filter(([kind]) => kind !== 'all').sort(([a], [b]) => a.localeCompare(b));
  return `${percent(kinds.all)} (${parts.map(([kind, share]) => `${kind} ${percent(share)}`).join(', ')})`;
}

async function restFigures(mode) {
  const xvfb = mode === 'headed' ? await startXvfb() : null;
  const servers = await Promise.all(folders.map(folder => serve(folder)));
  const browser = await launch({headed: mode === 'headed', display: xvfb?.display});
  const session = await browser.target().createCDPSession();
  try {
    for (let i = 0; i < rounds; ++i) {
      for (const [index, folder] of folders.entries()) {
        const figures = await round(browser, session, servers[index].url);
        console.log(`${mode}, round ${i + 1}, ${folder}:`);
        for (const what of ['blank', 'title', 'title, listening for pads', 'question', 'play']) {
          if (what === 'title, listening for pads' && !figures[what]) continue;
          if (!figures[what]) {
            console.log(`  ${what}: Pelto was caught in every try`);
            continue;
          }
          const above = what === 'blank' ? '' : `, ${percent(figures[what].all - figures.blank.all)} above blank`;
          console.log(`  ${what}: ${describe(figures[what])}${above}`);
        }
        if (figures.caught) console.log(`  (${figures.caught} play windows with a catch measured again)`);
      }
    }
  } finally {
    await browser.close();
    servers.forEach(server => server.close());
    xvfb?.stop();
  }
}

// Load to the first title frame and key to canvas, on a page whose test
// build counts its presents.
async function responseFigures(folder) {
  const server = await serve(folder);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 800, height: 600});
    await page.goto(server.url, {waitUntil: 'load'});
    await sleep(500);
    if (!(await page.evaluate(() => typeof Module.page.counts === 'object'))) return;
    const loads = [];
    for (let i = 0; i < 7; ++i) {
      await page.goto(server.url, {waitUntil: 'load'});
      await page.waitForFunction(() => Module.page?.counts?.presents > 0);
      loads.push(await page.evaluate(() => Module.page.counts.firstPresentAt));
    }
    console.log(`${folder}: load to the first title frame: median ${median(loads).toFixed(0)} ms ` +
        `(${loads.map(load => load.toFixed(0)).join(', ')})`);
    const row = line => page.evaluate(line => Module.page.rowText(line), line);
    const pelto = async () => {
      for (let line = 2; line <= 21; ++line) {
        const column = (await row(line)).indexOf('\x01');
        if (column >= 0) return {line, column};
      }
      return null;
    };
    await key(page, 'Space');
    await key(page, 'Enter', 800);
    const delays = [];
    for (let i = 0; i < 40 && delays.length < 20; ++i) {
      const from = await pelto();
      if (!from) break;
      await page.evaluate(() => {
        window.keyAt = 0;
        addEventListener('keydown', event => (window.keyAt = event.timeStamp), {once: true});
      });
      const presents = await page.evaluate(() => Module.page.counts.presents);
      await page.keyboard.press(i % 2 === 0 ? 'ArrowLeft' : 'ArrowRight');
      await page.waitForFunction(presents => Module.page.counts.presents > presents, {}, presents);
      const delay = await page.evaluate(() => Module.page.counts.lastPresentAt - keyAt);
      const to = await pelto();
      if (to && to.line === from.line && Math.abs(to.column - from.column) === 1) delays.push(delay);
      await sleep(150);
    }
    if (delays.length > 0) {
      console.log(`${folder}: key to canvas (${delays.length} presses): median ${median(delays).toFixed(1)} ms, ` +
          `longest ${Math.max(...delays).toFixed(1)} ms`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

for (const mode of (process.env.GULPQUEST_MEASURE_MODES ?? 'headless,headed').split(',').filter(Boolean)) {
  await restFigures(mode);
}
for (const folder of folders) await responseFigures(folder);
