// Measures the page in Debian's Chromium: load to the first title frame,
// the tab's CPU and wake-ups at rest, and key to canvas.
//
// Usage: node measure.mjs PAGE_DIR
import {find, launch, open, rowText, serve, waitForRow} from './page.mjs';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node measure.mjs PAGE_DIR');
  process.exit(2);
}

const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// CPU seconds of every renderer process and of the whole browser.
async function cpuSeconds(session) {
  const {processInfo} = await session.send('SystemInfo.getProcessInfo');
  const sum = list => list.reduce((total, process) => total + process.cpuTime, 0);
  return {renderer: sum(processInfo.filter(process => process.type === 'renderer')), all: sum(processInfo)};
}

async function atRest(page, session, seconds) {
  const counts = () => page.evaluate(() => ({...Module.page.counts}));
  const before = {counts: await counts(), cpu: await cpuSeconds(session)};
  await sleep(seconds * 1000);
  const after = {counts: await counts(), cpu: await cpuSeconds(session)};
  return {
    rendererCpu: (after.cpu.renderer - before.cpu.renderer) / seconds,
    browserCpu: (after.cpu.all - before.cpu.all) / seconds,
    wakes: (after.counts.wakes - before.counts.wakes) / seconds,
    presents: (after.counts.presents - before.counts.presents) / seconds,
  };
}

const percent = fraction => `${(fraction * 100).toFixed(2)} % of a core`;

const server = await serve(folder);
const browser = await launch();
try {
  const loads = [];
  for (let i = 0; i < 7; ++i) {
    const {page} = await open(browser, server.url);
    loads.push(await page.evaluate(() => Module.page.counts.firstPresentAt));
    await page.close();
  }
  console.log(`load to the first title frame: median ${median(loads).toFixed(0)} ms ` +
      `(${loads.map(load => load.toFixed(0)).join(', ')})`);

  const {page, problems} = await open(browser, server.url);
  const session = await browser.target().createCDPSession();
  await sleep(1000);
  const title = await atRest(page, session, 10);
  console.log(`on the title, 10 s: tab ${percent(title.rendererCpu)}, whole browser ${percent(title.browserCpu)}, ` +
      `${title.wakes} wake-ups and ${title.presents} presents a second`);

  await page.keyboard.press('Space');
  await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'level 1');
  await page.keyboard.press('Enter');
  await waitForRow(page, 25, text => text.trim() === '', 'play');
  await sleep(500);
  // A monster that catches Pelto brings its message and wipe, which are not
  // play at rest: such a run is told apart, and play begins afresh.
  for (let run = 0; run < 8; ++run) {
    const status = await rowText(page, 23);
    const play = await atRest(page, session, 10);
    const caught = (await rowText(page, 23)) !== status || (await rowText(page, 25)).trim() !== '';
    console.log(`in play, no key, 10 s${caught ? ' (Pelto caught: a wipe)' : ''}: tab ${percent(play.rendererCpu)}, ` +
        `whole browser ${percent(play.browserCpu)}, ${play.wakes.toFixed(1)} wake-ups and ` +
        `${play.presents.toFixed(1)} presents a second`);
    if (!caught) break;
    await page.goto(server.url, {waitUntil: 'load'});
    await page.waitForFunction(() => Module.page?.counts.presents > 0);
    await page.keyboard.press('Space');
    await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'level 1');
    await page.keyboard.press('Enter');
    await waitForRow(page, 25, text => text.trim() === '', 'play');
    await sleep(500);
  }

  // Key to canvas: from the key's event to the end of the present that
  // shows Pelto moved, against the length of an animation frame here. A
  // press that cannot move him (a wall, a monster, a catch) is not timed.
  const frame = await page.evaluate(() => new Promise(resolve => {
    const times = [];
    const tick = time => {
      times.push(time);
      if (times.length < 31) requestAnimationFrame(tick);
      else resolve((times[30] - times[0]) / 30);
    };
    requestAnimationFrame(tick);
  }));
  const delays = [];
  for (let i = 0; i < 40 && delays.length < 20; ++i) {
    const key = i % 2 === 0 ? 'ArrowLeft' : 'ArrowRight';
    const from = await find(page, 1);
    if (!from) break;
    await page.evaluate(() => {
      window.keyAt = 0;
      addEventListener('keydown', event => (window.keyAt = event.timeStamp), {once: true});
    });
    const presents = await page.evaluate(() => Module.page.counts.presents);
    await page.keyboard.press(key);
    await page.waitForFunction(presents => Module.page.counts.presents > presents, {}, presents);
    const delay = await page.evaluate(() => Module.page.counts.lastPresentAt - keyAt);
    const to = await find(page, 1);
    if (to && to.row === from.row && Math.abs(to.column - from.column) === 1) delays.push(delay);
    await sleep(150);
  }
  console.log(`key to canvas (${delays.length} presses): median ${median(delays).toFixed(1)} ms, longest ${Math.max(...delays).toFixed(1)} ms; ` +
      `an animation frame is ${frame.toFixed(1)} ms`);
  if (problems.length > 0) console.log(`the page logged: ${problems.join('; ')}`);
} finally {
  await browser.close();
  server.close();
}
