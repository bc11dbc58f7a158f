// How long a seek in a watched run takes on the page, until its screen
// shows: the real gulpquest-server on a free loopback port serves the page
// and one run of about an hour (made by gulpquest-make-recordings), and
// Debian's Chromium opens /?watch=ID and seeks its timeline to the start,
// the middle, the end, back and forth, and to each level's start, as its
// bar does (its level buttons and field seek alike, to a level's mark). Each seek is timed from the event to the
// first animation frame at which the picture is presented, the replay
// line no longer says it is going there, and the timeline's clock reads
// the moment asked for (a seek back reloads the page: the time counts the
// reload). Run by hand, not in CI: it may take a few minutes.
//
// Usage: node bench/web_seek.mjs SERVER PAGE_DIR RECORDING_MAKER [MINUTES] [SEED]
//   SERVER           build/ci/server/gulpquest-server
//   PAGE_DIR         build/web-probe
//   RECORDING_MAKER  build/ci/bench/gulpquest-make-recordings
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, readdirSync, rmSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {launch} from '../tests/web/page.mjs';

const [serverBinary, folder, recordingMaker, minutesText = '60', seedText = '7'] = process.argv.slice(2);
if (!serverBinary || !folder || !recordingMaker) {
  console.error('usage: node bench/web_seek.mjs SERVER PAGE_DIR RECORDING_MAKER [MINUTES] [SEED]');
  process.exit(2);
}
const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const port = probe.address().port;
      probe.close(() => resolve(port));
    });
  });
}

async function startServer(scratch) {
  const port = await freePort();
  const child = spawn(serverBinary, ['--listen', `127.0.0.1:${port}`, '--db', `sqlite:${join(scratch, 'board.db')}`,
    '--web', folder, '--workers', '1'], {stdio: 'ignore'});
  const url = `http://127.0.0.1:${port}/`;
  for (let waited = 0; waited < 20000; waited += 100) {
    try {
      if ((await fetch(`${url}api/v1/scores?board=recorded&limit=1`)).ok) return {url, child};
    } catch {
      // Not listening yet.
    }
    await sleep(100);
  }
  child.kill('SIGKILL');
  throw new Error('the server never answered');
}

async function submit(url, file) {
  const who = await (await fetch(`${url}api/v1/players`, {method: 'POST', body: JSON.stringify({name: 'Bench'})})).json();
  const sent = await fetch(`${url}api/v1/runs`, {
    method: 'POST', headers: {Authorization: `Bearer ${who.token}`}, body: readFileSync(file),
  });
  if (sent.status !== 201) throw new Error(`the server answered ${sent.status}: ${await sent.text()}`);
  return sent.json();
}

// In every document of the tab: once armed (in sessionStorage, which
// outlives the reload of a seek back) with the clock text the seek must
// reach (whole seconds; a seek may stop a little past its moment, at the
// first rest after it), the first animation frame at which the screen shows it notes the
// time since the epoch.
function watchForArrival() {
  const check = () => {
    const wanted = sessionStorage.getItem('bench-wanted');
    if (wanted !== null && sessionStorage.getItem('bench-arrived') === null && window.Module && Module.page &&
        Module.page.counts && Module.page.counts.presents > 0 && Module.page.presented()) {
      const line = document.getElementById('replay').textContent;
      const [minutes, seconds] = document.getElementById('timeline-time').textContent.split(' / ')[0].split(':');
      const shown = Number(minutes) * 60 + Number(seconds);
      if (!document.getElementById('timeline').hidden && !/^(Going to|Reading) /.test(line) &&
          shown >= Number(wanted) && shown <= Number(wanted) + 5) {
        sessionStorage.setItem('bench-arrived', String(performance.timeOrigin + performance.now()));
      }
    }
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
}

const clock = milliseconds => {
  const seconds = Math.floor(milliseconds / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
};

async function arrival(page, timeout = 20000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    try {
      const at = await page.evaluate(() => sessionStorage.getItem('bench-arrived'));
      if (at !== null) return Number(at);
    } catch {
      // Between the loads of a seek back.
    }
    await sleep(20);
  }
  const state = await page.evaluate(() => [document.getElementById('replay').textContent,
    document.getElementById('timeline-time').textContent, sessionStorage.getItem('bench-wanted')]);
  throw new Error(`the seek never showed: ${state.join(' | ')}`);
}

// Where the replay stands once a seek has shown: the clock it reads.
const standing = page => page.$eval('#timeline-time', time => time.textContent.split(' / ')[0]);

// Seeks as `act` (run in the page) does, to `milliseconds`; the time until
// the screen shows it.
async function seek(page, milliseconds, act) {
  await page.evaluate(wanted => {
    sessionStorage.removeItem('bench-arrived');
    sessionStorage.setItem('bench-wanted', wanted);
  }, String(Math.floor(milliseconds / 1000)));
  const started = await page.evaluate(() => performance.timeOrigin + performance.now());
  await page.evaluate(act, milliseconds);
  return (await arrival(page)) - started;
}

const byBar = milliseconds => {
  const slider = document.getElementById('timeline-bar');
  slider.value = String(milliseconds);
  slider.dispatchEvent(new Event('change'));
};
// Paused, so that the replay stands at the moment the seek reached.
async function pause(page) {
  const line = await page.$eval('#replay', replay => replay.textContent);
  if (/: paused\./.test(line) || /Press a key\.$/.test(line)) return;
  await page.click('#replay-controls [data-key=" "]');
  await page.waitForFunction(() => /: paused\./.test(document.getElementById('replay').textContent), {timeout: 5000});
}

const scratch = mkdtempSync(join(tmpdir(), 'gulpquest-web-seek-'));
let server = null;
let browser = null;
try {
  execFileSync(recordingMaker, [scratch, '1', minutesText, seedText]);
  const recording = join(scratch, readdirSync(scratch).find(name => name.endsWith('.rec')));
  server = await startServer(scratch);
  const run = await submit(server.url, recording);
  console.log(`run ${run.id}: ${Math.round(run.game_seconds ?? 0)} s of play, level ${run.level}, ` +
      `${readFileSync(recording).length} bytes`);

  browser = await launch();
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  await page.evaluateOnNewDocument(watchForArrival);
  // The first look: the page loads the run and shows its start.
  await page.goto(server.url);
  await page.evaluate(() => {
    sessionStorage.removeItem('bench-arrived');
    sessionStorage.setItem('bench-wanted', '0');
  });
  const opened = await page.evaluate(() => performance.timeOrigin + performance.now());
  await page.goto(`${server.url}?watch=${run.id}`);
  const firstShown = (await arrival(page)) - opened;
  await pause(page);

  const end = await page.$eval('#timeline-bar', slider => Number(slider.max));
  const levels = await page.$$eval('#level-marks option', options => options.map(option => Number(option.value)));
  const figures = [['open /?watch=ID, to its start', firstShown]];
  const plan = [
    ['to the middle', end / 2, byBar],
    ['to 3 s before the end', end - 3000, byBar],
    ['to the start', 0, byBar],
    ['to 3 s before the end, from the start', end - 3000, byBar],
    ['back to the middle', end / 2, byBar],
    ['on 10 s', end / 2 + 10000, byBar],
    ['back 10 s', end / 2, byBar],
    ['to a quarter', end / 4, byBar],
    ['to three quarters', end * 3 / 4, byBar],
  ];
  for (const [name, to, act] of plan) {
    const took = await seek(page, Math.floor(to), act);
    await pause(page);
    figures.push([`${name} (${clock(to)})`, took, await standing(page)]);
    console.error(`${name}: ${Math.round(took)} ms`);
  }
  const levelTimes = [];
  // Each level from the last back to the first, then the first on to the last.
  for (const start of [...levels].reverse().concat(levels)) {
    const took = await seek(page, start, byBar);
    await pause(page);
    levelTimes.push(took);
    console.error(`level at ${clock(start)}: ${Math.round(took)} ms`);
  }

  console.log(`the run is ${clock(end)} long, ${levels.length} levels`);
  for (const [name, took, at] of figures) {
    console.log(`${name.padEnd(40)} ${String(Math.round(took)).padStart(7)} ms${at ? `  (stands at ${at})` : ''}`);
  }
  const sorted = [...levelTimes].sort((a, b) => a - b);
  const quantile = q => Math.round(sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]);
  console.log(`each level's start (${sorted.length} seeks, back then on): median ${quantile(0.5)} ms, ` +
      `p90 ${quantile(0.9)} ms, most ${Math.round(sorted[sorted.length - 1])} ms`);
  const all = figures.slice(1).map(figure => figure[1]).concat(levelTimes);
  console.log(`every seek: most ${Math.round(Math.max(...all))} ms; within 100 ms: ${all.filter(t => t <= 100).length} ` +
      `of ${all.length}`);
} finally {
  if (browser) await browser.close();
  if (server) server.child.kill('SIGTERM');
  rmSync(scratch, {recursive: true, force: true});
}
