// The page and the scoreboard server in Debian's Chromium, over the real
// gulpquest-server on 127.0.0.1 with an SQLite file of its own: a game
// played and submitted shows its rank (a token the board does not know
// asks a name again) and is on /scores, whose "Watch" replays it on the
// page; a game played for the board is ranked witnessed,
// one whose page clock runs at half speed is not, and one whose connection
// is cut for 3 s in the middle and comes back still is. The cut is the
// browser's offline mode, which turns away the page's reconnects, with the
// socket open at that moment closed from the page's side. A page a static
// host serves shows none of it.
//
// A run watched from the board has a timeline that goes to a level or a
// moment, back and forward, at the speed chosen, and links to the moment.
//
// Usage: node board_test.mjs SERVER PAGE_DIR RECORDING_MAKER
//   SERVER           gulpquest-server
//   PAGE_DIR         the page with the tests' look at the screen (build/web-probe)
//   RECORDING_MAKER  gulpquest-make-recordings (bench/), for a run that reaches level 2
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import test from 'node:test';

import {boardQuestion, canvasDiffers, frames, launch, open, rowText, serve, waitForRow} from './page.mjs';

const [serverBinary, folder, recordingMaker] = process.argv.slice(2);
if (!serverBinary || !folder || !recordingMaker) {
  console.error('usage: node board_test.mjs SERVER PAGE_DIR RECORDING_MAKER');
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

// The server on a free loopback port, its board in a temporary folder;
// stop() ends it (SIGTERM, then SIGKILL after 10 s) and removes the folder.
async function startServer() {
  const scratch = mkdtempSync(join(tmpdir(), 'gulpquest-board-'));
  const port = await freePort();
  const child = spawn(serverBinary, ['--listen', `127.0.0.1:${port}`, '--db', `sqlite:${join(scratch, 'board.db')}`,
    '--web', folder, '--workers', '2'], {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  child.stdout.on('data', data => output += data);
  child.stderr.on('data', data => output += data);
  const exited = new Promise(resolve => child.on('exit', resolve));
  const url = `http://127.0.0.1:${port}/`;
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
      await exited;
      clearTimeout(timer);
    }
    rmSync(scratch, {recursive: true, force: true});
  };
  for (let waited = 0; ; waited += 100) {
    if (child.exitCode !== null) {
      await stop();
      throw new Error(`the server ended with ${child.exitCode}:\n${output}`);
    }
    try {
      if ((await fetch(url.slice(0, -1) + boardQuestion)).ok) break;
    } catch {
      // Not listening yet.
    }
    if (waited > 20000) {
      await stop();
      throw new Error(`the server never answered:\n${output}`);
    }
    await sleep(100);
  }
  return {url, stop, output: () => output};
}

async function board(url, name) {
  const response = await fetch(`${url}api/v1/scores?board=${name}`);
  assert.equal(response.status, 200);
  return (await response.json()).runs;
}

const statusText = page => page.$eval('#board-status', status => status.textContent);

async function waitForStatus(page, pattern, timeout = 30000) {
  try {
    await page.waitForFunction(source => new RegExp(source).test(document.getElementById('board-status').textContent),
        {timeout}, pattern.source);
  } catch {
    throw new Error(`the board's line never matched ${pattern}; it shows ${JSON.stringify(await statusText(page))}`);
  }
  return statusText(page);
}

async function waitForReplayLine(page, pattern, timeout = 15000) {
  try {
    await page.waitForFunction(source => {
      const line = document.getElementById('replay');
      return line !== null && new RegExp(source).test(line.textContent);
    }, {timeout}, pattern.source);
  } catch {
    const shown = await page.evaluate(() => [location.href, document.getElementById('replay')?.textContent,
      document.getElementById('notice')?.textContent]);
    throw new Error(`the replay line never matched ${pattern}; the page shows ${JSON.stringify(shown)}`);
  }
}

const endedShown = page => page.$eval('#ended', ended => !ended.hidden);

// Plays from the title for about `seconds`, toward the food, then ends the
// game: Escape and Y, or N where a catch asks to go back for more. `during`
// runs once, half way.
async function playAndEnd(page, seconds, during = null) {
  await waitForRow(page, 12, text => text.startsWith('Press any key to begin.'), 'the title');
  await page.keyboard.press('Space');
  await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'the level\'s message');
  await page.keyboard.press('Enter');
  await playAndEndFromPlay(page, seconds, during);
}

// The arrow that takes Pelto (code 1) toward the nearest food (code 236)
// on the screen; round in a square where none shows. The board lists only
// games that scored.
function towardFood(page, step) {
  return page.evaluate(step => {
    let pelto = null;
    const food = [];
    for (let row = 2; row <= 21; ++row) {
      const text = Module.page.rowText(row);
      for (let column = 0; column < text.length; ++column) {
        const code = text.charCodeAt(column);
        if (code === 1) pelto = {row, column};
        if (code === 236) food.push({row, column});
      }
    }
    const round = ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp'][step % 4];
    if (!pelto || food.length === 0) return round;
    const far = item => Math.abs(item.row - pelto.row) + Math.abs(item.column - pelto.column);
    const near = food.reduce((best, item) => (far(item) < far(best) ? item : best));
    const across = near.column - pelto.column;
    const down = near.row - pelto.row;
    if (Math.abs(across) >= Math.abs(down)) return across < 0 ? 'ArrowLeft' : 'ArrowRight';
    return down < 0 ? 'ArrowUp' : 'ArrowDown';
  }, step);
}

// Whether the status row shows a score above 0.
const scored = page => page.evaluate(() => {
  for (let row = 22; row <= 25; ++row) {
    const shown = /Score:\s*(\d+)/.exec(Module.page.rowText(row));
    if (shown) return Number(shown[1]) > 0;
  }
  return false;
});

async function playAndEndFromPlay(page, seconds, during = null) {
  const steps = Math.round(seconds * 4);
  for (let step = 0; step < steps + 160; ++step) {
    if (await endedShown(page)) return;
    if (step === Math.round(steps / 2) && during) await during();
    if ((await rowText(page, 8)).includes('Go back for more? (Y/N)')) {
      await page.keyboard.press('KeyN');
    } else if ((await rowText(page, 25)).includes('Are you sure? (Y/N)')) {
      await page.keyboard.press('KeyY');
    } else if ((await rowText(page, 25)).includes('Press any key')) {
      await page.keyboard.press('Enter');
    } else {
      // On past the time until the game has scored: the board lists no game of 0 points.
      const walking = step < steps || (step < steps + 100 && !(await scored(page)));
      await page.keyboard.press(walking ? await towardFood(page, step) : 'Escape');
    }
    await sleep(250);
  }
  const rows = [];
  for (let row = 1; row <= 25; ++row) rows.push(await rowText(page, row));
  assert.fail(`the game never ended; the screen shows\n${rows.join('\n')}`);
}

async function giveName(page, name) {
  await page.waitForSelector('#name-form:not([hidden])', {timeout: 5000});
  await page.$eval('#player-name', input => input.value = '');
  await page.type('#player-name', name);
  await page.click('#name-ok');
}

// Every WebSocket the page opens, for the test to close one.
function keepSockets() {
  const Real = WebSocket;
  window.testSockets = [];
  window.WebSocket = class extends Real {
    constructor(...args) {
      super(...args);
      window.testSockets.push(this);
    }
  };
}

// The page's clock at half speed from before its first script.
function halfSpeedClock() {
  const now = performance.now.bind(performance);
  performance.now = () => now() / 2;
  const date = Date.now;
  const start = date();
  Date.now = () => start + (date() - start) / 2;
}

// "Play for the board", and the reload that starts the game.
async function playForBoard(page, name = null) {
  await page.waitForSelector('#play-for-board:not([hidden])', {timeout: 5000});
  const reloaded = page.waitForNavigation({waitUntil: 'load'});
  await page.click('#play-for-board');
  if (name) await giveName(page, name);
  await reloaded;
  await page.waitForFunction(() => Module.page.counts.presents > 0);
  await waitForStatus(page, /^Playing for the board as /, 5000);
}

// The answers these tests ask for: a name taken, a token the board does
// not know, and the answers they put in the server's place.
const unexpected = problems => problems.filter(problem => !/HTTP (40[19]|503): |status of (40[19]|503) /.test(problem));

// A player registered on the board from here: {name, token}.
async function register(url, name) {
  const response = await fetch(`${url}api/v1/players`, {method: 'POST', body: JSON.stringify({name})});
  assert.equal(response.status, 201);
  return response.json();
}

const keptPlayer = page => page.evaluate(() => JSON.parse(localStorage.getItem('gulpquest-player')));

// The recording's command line, as the page wrote it.
const recordedCommand = page => page.evaluate(() => {
  const at = Module._web_recording_text();
  const text = String.fromCharCode(...HEAPU8.subarray(at, at + Math.min(300, Module._web_recording_size())));
  return text.split('\n').find(line => line.startsWith('command ')) || '';
});

// From the title into play: past the level's message.
async function intoPlay(page) {
  await waitForRow(page, 12, text => text.startsWith('Press any key to begin.'), 'the title');
  await page.keyboard.press('Space');
  await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'the level\'s message');
  await page.keyboard.press('Enter');
  await waitForRow(page, 25, text => text.trim() === '', 'the message cleared');
}

// Answers what the game asks until it plays again: Y where the game over
// asks to go back for more (a game lost on the server's random layout goes
// on with a new one, so the program never ends before the test says), a
// key where a screen waits for one.
async function backToPlay(page) {
  for (let tries = 0; tries < 20; ++tries) {
    if ((await rowText(page, 8)).includes('Go back for more? (Y/N)')) {
      await page.keyboard.press('KeyY');
    } else if ((await rowText(page, 25)).includes('Press any key')) {
      await page.keyboard.press('Enter');
    } else {
      return;
    }
    await sleep(250);
  }
}

// Escape, until the game asks whether to quit.
async function askToQuit(page) {
  for (let tries = 0; tries < 5; ++tries) {
    await page.keyboard.press('Escape');
    await sleep(250);
    if ((await rowText(page, 25)).includes('Are you sure? (Y/N)')) return;
    await backToPlay(page);
  }
  assert.fail(`the game never asked to quit; row 25 shows ${JSON.stringify(await rowText(page, 25))}`);
}

// Walks round for about `seconds`, in play.
async function wander(page, seconds) {
  const moves = ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp'];
  for (let step = 0; step < seconds * 4; ++step) {
    await backToPlay(page);
    await page.keyboard.press(moves[step % 4]);
    await sleep(250);
  }
  await backToPlay(page);
}

// Waits until a watched run's timeline shows, past the page's reloads to
// read it and to seek, and `also` holds (a function run in the page).
async function timelineAt(page, also = () => true) {
  for (let waited = 0; waited < 30000; waited += 200) {
    try {
      if (await page.evaluate(also => !document.getElementById('timeline').hidden &&
          Module.page.counts.presents > 0 && !/^(Going to|Reading) /.test(document.getElementById('replay').textContent) &&
          new Function(`return (${also})()`)(), also.toString())) {
        return;
      }
    } catch {
      // A page between its loads.
    }
    await sleep(200);
  }
  assert.fail('the timeline never showed');
}

// Where the replay stands, in whole seconds, as its timeline says.
async function position(page) {
  const [minutes, seconds] = (await page.$eval('#timeline-time', time => time.textContent)).split(' / ')[0].split(':');
  return Number(minutes) * 60 + Number(seconds);
}

// Where an element stands, in CSS pixels, and whether it shows: in the
// page, not hidden, not faded, not put out of sight.
const shown = (page, selector) => page.$eval(selector, element => {
  const style = getComputedStyle(element);
  const box = element.getBoundingClientRect();
  let faded = false;
  for (let at = element; at; at = at.parentElement) faded = faded || Number(getComputedStyle(at).opacity) < 1;
  return {
    visible: !element.hidden && style.display !== 'none' && style.visibility === 'visible' && !faded,
    box: {left: box.left, top: box.top, right: box.right, bottom: box.bottom},
  };
});
const pictureBox = page => page.evaluate(() => Module.page.pictureBox());
const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// A WebSocket of the tab that answers the hello with `answer`, then
// closes, as the server does; the hello is kept in window.testHello.
function fakeSocket(answer) {
  window.WebSocket = class {
    constructor() {
      setTimeout(() => this.onopen && this.onopen(), 10);
    }
    send(data) {
      window.testHello = JSON.parse(data);
      setTimeout(() => {
        if (this.onmessage) this.onmessage({data: JSON.stringify(answer)});
        if (this.onclose) this.onclose({});
      }, 10);
    }
    close() {}
  };
}

test('the page and the scoreboard server', async t => {
  const server = await startServer();
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    await server.stop();
  });
  const problems = [];

  await t.test('a page a static host serves shows nothing of the board', async () => {
    const host = await serve(folder);
    try {
      const page = await browser.newPage();
      const asked = page.waitForResponse(response => response.url().endsWith(boardQuestion));
      await page.goto(host.url, {waitUntil: 'load'});
      assert.equal((await asked).status(), 404);
      await page.waitForFunction(() => Module.page.counts.presents > 0);
      assert.equal(await page.$eval('#board', panel => panel.hidden), true);
      assert.equal(await page.$eval('#play-for-board', button => button.hidden), true);
      await page.close();
    } finally {
      host.close();
    }
  });

  await t.test('a game played and submitted shows its rank, and /scores then lists it', async () => {
    const context = await browser.createBrowserContext();
    const opened = await open(context, server.url);
    const page = opened.page;
    await page.waitForSelector('#board:not([hidden])', {timeout: 5000});
    assert.equal(await page.$eval('#submit-score', button => button.hidden), true, '"Submit score" in play');
    await playAndEnd(page, 2);
    await page.waitForSelector('#submit-score:not([hidden])', {timeout: 5000});
    // A token kept from a board made anew since: the board refuses it,
    // and the page asks a name.
    await page.evaluate(() => localStorage.setItem('gulpquest-player', JSON.stringify({name: 'Gone', token: '00'})));
    await page.click('#submit-score');
    await page.waitForSelector('#name-form:not([hidden])', {timeout: 5000});
    assert.match(await page.$eval('#name-problem', problem => problem.textContent), /does not know Gone/);
    await giveName(page, 'Submitter');
    const verdict = await waitForStatus(page, /^Ranked #\d+ on the recorded board with \d+ points?\.$/);
    assert.equal(await page.$eval('#submit-score', button => button.hidden), true, 'a second submit offered');
    const runs = await board(server.url, 'recorded');
    const run = runs.find(run => run.name === 'Submitter');
    assert.ok(run, `not on the board: ${JSON.stringify(runs)}`);
    assert.match(verdict, new RegExp(`^Ranked #${runs.indexOf(run) + 1} .* with ${run.score} point`));
    problems.push(...opened.problems.splice(0));
    await page.goto(`${server.url}scores`, {waitUntil: 'load'});
    assert.match(await page.$eval('body', body => body.textContent), /Submitter/);
    opened.problems.splice(0);  // the server's page, not this one

    // "Watch" on the board replays the run on the page.
    await page.evaluate(() => {
      for (const link of document.querySelectorAll('a')) {
        if (link.textContent.trim() === 'Watch') return link.click();
      }
      throw new Error('no "Watch" on the board');
    });
    await waitForReplayLine(page, /^Replay of run \d+ by Submitter: /);
    assert.equal(new URL(page.url()).search, '', 'the address still asks to watch');
    // Its last screen stays until a key.
    await waitForReplayLine(page, /Press a key\.$/, 30000);
    await page.keyboard.press('Space');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 5000});
    assert.match(await page.$eval('#ended', ended => ended.textContent), /The replay has ended/);
    problems.push(...opened.problems);
    await context.close();
  });

  await t.test('only a key the board never gave is forgotten; a board that cannot keep scores keeps it and says when '
      + 'to try again, and Submit sends it again', async () => {
    const context = await browser.createBrowserContext();
    const opened = await open(context, server.url);
    const page = opened.page;
    const who = await register(server.url, 'Patient');
    await page.evaluate(who => localStorage.setItem('gulpquest-player', JSON.stringify(who)), who);
    await playAndEnd(page, 2);
    await page.waitForSelector('#submit-score:not([hidden])', {timeout: 5000});
    await page.setRequestInterception(true);
    let answer = null;
    page.on('request', request => {
      if (answer && request.method() === 'POST' && request.url().endsWith('/api/v1/runs')) {
        request.respond(answer);
      } else {
        request.continue();
      }
    });
    const answers = [
      {status: 503, code: 'store_unavailable', after: 7, says: /^The board cannot keep scores right now: try again in 7 s\. "Submit score" sends it again\.$/},
      {status: 503, code: 'busy', after: 3, says: /^The board cannot keep scores right now: try again in 3 s\./},
      {status: 401, code: 'no_token', says: /^The board refused this game: no key$/},
    ];
    for (const {status, code, after, says} of answers) {
      answer = {
        status, contentType: 'application/json', headers: after ? {'Retry-After': String(after)} : {},
        body: JSON.stringify(Object.assign({error: code === 'no_token' ? 'no key' : 'not now', code},
            after ? {retry_after: after} : {})),
      };
      await page.click('#submit-score');
      await waitForStatus(page, says);
      assert.deepEqual(await keptPlayer(page), who, `a ${status} ${code} lost the key`);
      assert.equal(await page.$eval('#submit-score', button => !button.hidden && !button.disabled), true,
          `no Submit after a ${status} ${code}`);
      assert.equal(await page.$eval('#name-form', form => form.hidden), true, `a ${status} ${code} asked a name`);
    }
    answer = null;
    await page.click('#submit-score');
    await waitForStatus(page, /^Ranked #\d+ on the recorded board with \d+ points?\.$/);
    problems.push(...opened.problems.filter(problem => !/the server responded with a status of (401|503)/.test(problem)));
    await context.close();
  });

  await t.test('a game played for the board that the board cannot keep plays on unwitnessed, says so, and keeps the key',
      async () => {
        const context = await browser.createBrowserContext();
        const opened = await open(context, server.url, undefined,
            `(${fakeSocket})(${JSON.stringify({error: 'every prover is busy', code: 'busy', retry_after: 5})})`);
        const page = opened.page;
        const who = await register(server.url, 'Unwitnessed');
        await page.evaluate(who => localStorage.setItem('gulpquest-player', JSON.stringify(who)), who);
        await page.waitForSelector('#play-for-board:not([hidden])', {timeout: 5000});
        await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#play-for-board')]);
        await waitForStatus(page, /^Not witnessed: the board cannot keep scores right now; try again in 5 s\. The game plays on unwitnessed/);
        assert.deepEqual(await page.evaluate(() => window.testHello), {token: who.token});
        assert.equal((await shown(page, '#witness-mark')).visible, false, 'the mark of a game not witnessed');
        await page.waitForFunction(() => Module.page.counts.presents > 0);
        assert.equal(await recordedCommand(page), 'command ', 'a game no seed was given for');
        await playAndEnd(page, 2);
        assert.deepEqual(await keptPlayer(page), who);
        await page.waitForSelector('#submit-score:not([hidden])', {timeout: 5000});
        await page.click('#submit-score');
        await waitForStatus(page, /^Ranked #\d+ on the recorded board with \d+ points?\.$/);
        problems.push(...opened.problems);
        await context.close();
      });

  await t.test('a new name shows its key with Copy; "I have a key" on another device plays under the same name',
      async () => {
        const context = await browser.createBrowserContext();
        await context.overridePermissions(server.url.slice(0, -1), ['clipboard-read', 'clipboard-sanitized-write']);
        const opened = await open(context, server.url);
        const page = opened.page;
        await page.waitForSelector('#play-for-board:not([hidden])', {timeout: 5000});
        await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#play-for-board'),
          giveName(page, 'Keeper')]);
        const kept = await keptPlayer(page);
        assert.equal(kept.name, 'Keeper');
        // Shown after the reload into the game, and under "Your key".
        await page.waitForSelector('#key-box:not([hidden])', {timeout: 5000});
        assert.equal(await page.$eval('#key-text', key => key.textContent), kept.token);
        const words = await page.$eval('#key-box', box => box.textContent);
        assert.match(words, /only proof that the name is yours/);
        assert.match(words, /A lost key cannot be replaced/);
        await page.click('#copy-key');
        await page.waitForFunction(() => document.getElementById('copy-note').textContent === 'Copied.', {timeout: 5000});
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), kept.token);
        await page.click('#show-key');
        assert.equal(await page.$eval('#key-box', box => box.hidden), true, '"Your key" closes the key');
        await playAndEnd(page, 1);
        await waitForStatus(page, /witnessed board/);
        // The key box leads to the board with Keeper's rows marked, and to Keeper's page.
        const rank = await page.$eval('#my-rank', link => link.href);
        assert.match(rank, /\/scores\?board=witnessed&me=Keeper#me$/);
        const mine = await context.newPage();
        await mine.goto(rank, {waitUntil: 'load'});
        assert.match(await mine.content(), /Keeper<\/a> (is|has no run)/, 'the board finds Keeper');
        await mine.goto(await page.$eval('#my-page', link => link.href), {waitUntil: 'load'});
        assert.match(await mine.content(), /<h1 class="player">Keeper/, "Keeper's page");
        await mine.close();
        problems.push(...opened.problems);

        // Another device: a key the board never gave is refused there, and
        // Keeper's is taken, with the name the board says.
        const other = await browser.createBrowserContext();
        const second = await open(other, server.url);
        const there = second.page;
        await there.waitForSelector('#play-for-board:not([hidden])', {timeout: 5000});
        assert.equal(await there.$eval('#show-key', button => button.hidden), true, '"Your key" without a key');
        const reloaded = there.waitForNavigation({waitUntil: 'load'});
        await there.click('#play-for-board');
        await there.waitForSelector('#name-form:not([hidden])', {timeout: 5000});
        await there.click('#have-key');
        await there.waitForSelector('#key-form:not([hidden])', {timeout: 5000});
        for (const [key, says] of [['', /Paste your key/], ['not a key \u00e9', /not a key/], ['0'.repeat(64), /does not know this key/]]) {
          await there.$eval('#key-input', (input, key) => input.value = key, key);
          await there.click('#key-ok');
          await there.waitForFunction(source => new RegExp(source).test(document.getElementById('key-problem').textContent),
              {timeout: 5000}, says.source);
        }
        await there.$eval('#key-input', input => input.value = '');
        await there.type('#key-input', ` ${kept.token} `);
        await there.click('#key-ok');
        await reloaded;
        await waitForStatus(there, /^Playing for the board as Keeper: /);
        assert.deepEqual(await keptPlayer(there), kept);
        problems.push(...second.problems);
        await other.close();
        await context.close();
      });

  // One browser profile for the games played for the board: the name is
  // asked once.
  const context = await browser.createBrowserContext();

  await t.test('a game played for the board is ranked witnessed; a name taken asks for another', async () => {
    const opened = await open(context, server.url);
    const page = opened.page;
    await page.waitForSelector('#play-for-board:not([hidden])', {timeout: 5000});
    const reloaded = page.waitForNavigation({waitUntil: 'load'});
    await page.click('#play-for-board');
    await giveName(page, 'SUBMITTER');
    await page.waitForSelector('#name-problem:not([hidden])', {timeout: 5000});
    assert.match(await page.$eval('#name-problem', problem => problem.textContent), /taken/);
    await giveName(page, 'Witness');
    await reloaded;
    await page.waitForFunction(() => Module.page.counts.presents > 0);
    await playAndEnd(page, 4);
    await waitForStatus(page, /^Ranked #\d+ on the witnessed board with \d+ points?\.$/);
    assert.equal(await page.$eval('#submit-score', button => button.hidden), true,
        '"Submit score" after a witnessed game');
    const runs = await board(server.url, 'witnessed');
    assert.ok(runs.some(run => run.name === 'Witness'), `not on the witnessed board: ${JSON.stringify(runs)}`);
    problems.push(...opened.problems);
    await page.close();
  });

  await t.test('a game whose page clock runs at half speed goes on the recorded board, with the reason', async () => {
    const opened = await open(context, server.url, undefined, halfSpeedClock);
    const page = opened.page;
    await playForBoard(page);
    await playAndEnd(page, 5);
    const verdict = await waitForStatus(page, /^(Ranked #\d+ )?[Oo]n the recorded board .*\. Not witnessed: .+\.$/);
    assert.doesNotMatch(verdict, /witnessed board/);
    problems.push(...opened.problems);
    await page.close();
  });

  await t.test('a connection cut for 3 s in the middle of a game and restored is still ranked witnessed', async () => {
    const opened = await open(context, server.url, undefined, keepSockets);
    const page = opened.page;
    await playForBoard(page);
    let during = '';
    await playAndEnd(page, 8, async () => {
      await page.setOfflineMode(true);
      await page.evaluate(() => window.testSockets.at(-1).close());
      await sleep(3000);
      during = await statusText(page);
      await page.setOfflineMode(false);
    });
    assert.match(during, /connection dropped/);
    await waitForStatus(page, /^Ranked #\d+ on the witnessed board with \d+ points?\.$/);
    assert.ok(await page.evaluate(() => window.testSockets.length) > 1, 'the page never connected again');
    // The reconnects that the cut turned away.
    problems.push(...opened.problems.filter(problem => !/WebSocket connection to .* failed/.test(problem)));
    await page.close();
  });

  await t.test('a witnessed game is seeded by the board and marked, steadily and clear of the picture, lost at once, '
      + 'with its watchers; where the page has no margin the mark shows only while the game waits for a key',
      async () => {
        const opened = await open(context, server.url, undefined, keepSockets);
        const page = opened.page;
        await playForBoard(page);
        const seed = Number((await recordedCommand(page)).match(/^command --seed=(\d+)$/)?.[1]);
        assert.ok(seed >= 2 ** 32 && seed < 2 ** 53, `the game's command: ${await recordedCommand(page)}`);
        await intoPlay(page);
        await wander(page, 3.5);  // the buttons and the panel fade
        const mark = await shown(page, '#witness-mark');
        assert.equal(mark.visible, true, 'the mark faded');
        assert.equal(await page.$eval('#witness-state', state => state.textContent), 'Witnessed');
        const picture = await pictureBox(page);
        assert.equal(overlaps(mark.box, picture), false, `the mark ${JSON.stringify(mark.box)} is over the picture`);
        const panel = await shown(page, '#board');
        assert.equal(overlaps(panel.box, picture), false, `the panel ${JSON.stringify(panel.box)} is over the picture`);
        assert.equal(overlaps(panel.box, mark.box), false, 'the panel over the mark');

        await page.evaluate(() => window.testSockets.at(-1).dispatchEvent(
            new MessageEvent('message', {data: JSON.stringify({watchers: 3})})));
        assert.equal(await page.$eval('#watchers', count => count.hidden ? '' : count.textContent), '3 watching');

        // The browser's network goes: the mark says so within a second.
        await page.setOfflineMode(true);
        await page.waitForFunction(() => document.getElementById('witness-mark').classList.contains('lost'),
            {timeout: 1000});
        assert.equal(await page.$eval('#witness-state', state => state.textContent), 'Witness lost');
        assert.equal((await shown(page, '#witness-mark')).visible, true);
        await page.evaluate(() => window.testSockets.at(-1).close());
        await sleep(500);
        await page.setOfflineMode(false);
        await page.waitForFunction(() => document.getElementById('witness-state').textContent === 'Witnessed',
            {timeout: 5000});

        // A page the picture fills: nothing over it in play, the mark at
        // the quit question.
        await page.setViewport({width: 320, height: 200});
        await frames(page);
        await backToPlay(page);
        assert.equal((await shown(page, '#witness-mark')).visible, false, 'the mark over the picture in play');
        assert.equal((await shown(page, '#board')).visible, false, 'the panel over the picture in play');
        await askToQuit(page);
        await page.waitForFunction(() => getComputedStyle(document.getElementById('witness-mark')).visibility === 'visible',
            {timeout: 5000});
        await page.keyboard.press('KeyN');
        await page.setViewport({width: 800, height: 600});
        await playAndEndFromPlay(page, 2);
        await waitForStatus(page, /^Ranked #\d+ on the witnessed board with \d+ points?\.$/);
        assert.equal((await shown(page, '#witness-mark')).visible, false, 'the mark after the game');
        problems.push(...opened.problems.filter(problem => !/WebSocket connection to .* failed/.test(problem)));
        await page.close();
      });

  await t.test('"Daily", then "Play for the board", plays the day\'s game witnessed, for the day\'s table', async () => {
    const opened = await open(context, server.url);
    const page = opened.page;
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#daily')]);
    await page.waitForFunction(() => Module.page?.counts.presents > 0);
    const day = Math.floor(Date.now() / 86400000);
    assert.equal(await recordedCommand(page), `command --daily=${day}`);
    await playForBoard(page);
    assert.equal(await recordedCommand(page), `command --daily=${day}`);
    assert.equal(await page.$eval('#daily', button => button.classList.contains('on')), true);
    await playAndEnd(page, 3);
    await waitForStatus(page, /^Ranked #\d+ on the witnessed board with \d+ points?\.$/);
    const response = await fetch(`${server.url}api/v1/scores?board=witnessed&daily=${day}`);
    const runs = (await response.json()).runs;
    assert.ok(runs.some(run => run.name === 'Witness'), `not on the day's table: ${JSON.stringify(runs)}`);
    problems.push(...opened.problems);
    await page.close();
  });

  await context.close();

  await t.test('a run watched from the board goes to a level, back and on, at a speed, and links to the moment',
      async () => {
        const scratch = mkdtempSync(join(tmpdir(), 'gulpquest-timeline-'));
        try {
          execFileSync(recordingMaker, [scratch, '1', '1.5', '1']);
          const who = await register(server.url, 'Watched');
          const sent = await fetch(`${server.url}api/v1/runs`, {
            method: 'POST', headers: {Authorization: `Bearer ${who.token}`}, body: readFileSync(join(scratch, 'game-1.rec')),
          });
          assert.equal(sent.status, 201);
          const run = await sent.json();
          assert.ok(run.level >= 2, `the run ends on level ${run.level}`);
          const context = await browser.createBrowserContext();
          const page = await context.newPage();
          await page.setViewport({width: 800, height: 600});
          await page.goto(`${server.url}?watch=${run.id}&level=2`);
          await timelineAt(page);
          const marks = await page.$$eval('#level-marks option', options => options.map(option => [option.label,
            Number(option.value)]));
          assert.deepEqual(marks.map(mark => mark[0]).slice(0, 2), ['Level 1', 'Level 2']);
          const level2 = marks[1][1];
          assert.ok(await position(page) >= Math.floor(level2 / 1000), 'short of level 2');
          assert.match(await rowText(page, 1), / Level 2 /);
          assert.equal(await page.$eval('#level-number', input => input.value), '2');
          assert.equal(await canvasDiffers(page), '');

          // Back: the page replays the run again, unseen up to level 1.
          await page.evaluate(() => window.testSamePage = true);
          await page.click('#level-back');
          await timelineAt(page, () => document.getElementById('level-number').value === '1');
          assert.ok(await position(page) < 10, 'not back at level 1');
          assert.match(await rowText(page, 1), / Level 1 /);
          // On, paused: in place, without a reload.
          await page.click('#replay-controls [data-key=" "]');
          await page.waitForFunction(() => /: paused\./.test(document.getElementById('replay').textContent),
              {timeout: 5000});
          await page.evaluate(() => window.testSamePage = true);
          await page.click('#level-on');
          await page.waitForFunction(() => document.getElementById('level-number').value === '2', {timeout: 10000});
          assert.equal(await page.evaluate(() => window.testSamePage), true, 'the page reloaded to go on');
          assert.match(await rowText(page, 1), / Level 2 /);
          assert.equal(await canvasDiffers(page), '');

          await page.select('#replay-speed', '4');
          await page.waitForFunction(() => /: 4\u00D7\./.test(document.getElementById('replay').textContent),
              {timeout: 5000});
          const link = await page.$eval('#moment-link', link => link.href);
          const second = Number(new URL(link).searchParams.get('t'));
          assert.equal(new URL(link).searchParams.get('watch'), String(run.id));
          assert.ok(Math.abs(second - await position(page)) <= 2, `the link says ${second} s`);

          // The link, in another tab, goes to its moment.
          const other = await context.newPage();
          await other.setViewport({width: 800, height: 600});
          await other.goto(link);
          await timelineAt(other);
          assert.ok(await position(other) >= second, `the link went to ${await position(other)} s`);
          await context.close();
        } finally {
          rmSync(scratch, {recursive: true, force: true});
        }
      });

  await t.test('the pages log no error', () => {
    assert.deepEqual(unexpected(problems), []);
  });
});
