// The page's recordings in Debian's Chromium: a game played on the page is
// saved as a download that the desktop's headless replay shows ending on
// the page's screen; a recording made headless replays on the page to the
// screen the desktop replay ends on, with the viewer's keys; a bad file is
// named with its line and leaves the game as it was.
//
// Usage: node recording_test.mjs PAGE_DIR REPLAY_SCREEN DESKTOP.rec DESKTOP.png
//   REPLAY_SCREEN  the desktop's gulpquest-replay-screen
//   DESKTOP.rec    a recording made headless, and DESKTOP.png the screen its
//                  replay ends on
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, join} from 'node:path';
import test from 'node:test';

import {canvasDiffers, decodePng, frames, launch, open, rowText, serve, waitForRow} from './page.mjs';

const [folder, replayScreen, desktopRecording, desktopPng] = process.argv.slice(2);
if (!folder || !replayScreen || !desktopRecording || !desktopPng) {
  console.error('usage: node recording_test.mjs PAGE_DIR REPLAY_SCREEN DESKTOP.rec DESKTOP.png');
  process.exit(2);
}

const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));

async function screenText(page) {
  const rows = [];
  for (let row = 1; row <= 25; ++row) rows.push(await rowText(page, row));
  return rows.join('\n');
}

// Waits for a file to land in the folder, whole.
async function downloaded(folder) {
  for (let waited = 0; waited < 10000; waited += 100) {
    // Chromium makes the folder as the download begins.
    const files = existsSync(folder) ? readdirSync(folder).filter(name => !name.endsWith('.crdownload')) : [];
    if (files.length > 0) return join(folder, files[0]);
    await sleep(100);
  }
  assert.fail('no download arrived');
}

// Picks a file in the page's "Watch a recording" control.
async function choose(page, path) {
  const input = await page.$('#recording-file');
  await input.uploadFile(path);
}

// Drops a file of this text on the page, as from a file manager.
function drop(page, name, text) {
  return page.evaluate((name, text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], name, {type: 'text/plain'}));
    document.body.dispatchEvent(new DragEvent('dragover', {dataTransfer: data, bubbles: true, cancelable: true}));
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
  }, name, text);
}

// Brings up the quit question, which holds the game still, wherever a
// monster's catch may have left the game.
async function askQuit(page) {
  for (let tries = 0; tries < 40; ++tries) {
    if ((await rowText(page, 25)).includes('Are you sure? (Y/N)')) return;
    if ((await rowText(page, 8)).includes('Go back for more? (Y/N)')) {
      await page.keyboard.press('KeyY');
    } else if ((await rowText(page, 25)).includes('(Press any key to begin)')) {
      await page.keyboard.press('Enter');
    } else if ((await rowText(page, 25)).trim() === '') {
      await page.keyboard.press('Escape');
    }
    await sleep(250);
  }
  assert.fail(`the quit question never came; row 25 shows ${JSON.stringify(await rowText(page, 25))}`);
}

const replayLine = page => page.$eval('#replay', line => (line.hidden ? '' : line.textContent));

async function waitForReplayLine(page, pattern) {
  try {
    await page.waitForFunction(source => {
      const line = document.getElementById('replay');
      return !line.hidden && new RegExp(source).test(line.textContent);
    }, {timeout: 15000}, pattern.source);
  } catch {
    throw new Error(`the replay line never matched ${pattern}; it shows ${JSON.stringify(await replayLine(page))}`);
  }
}

test('the page records its games and replays recordings', async t => {
  const server = await serve(folder);
  const browser = await launch();
  const scratch = mkdtempSync(join(tmpdir(), 'gulpquest-recordings-'));
  t.after(async () => {
    await browser.close();
    server.close();
    rmSync(scratch, {recursive: true, force: true});
  });
  const downloads = join(scratch, 'downloads');
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  const {page, problems} = await open(browser, server.url);
  // A recording chosen while a game is in play asks first; these tests say yes.
  const questions = [];
  let answer = true;
  page.on('dialog', dialog => {
    questions.push(dialog.message());
    if (answer) dialog.accept(); else dialog.dismiss();
  });
  let saved = '';

  await t.test('"Save recording" downloads the game so far, and the desktop replay ends on the page\'s screen',
      async () => {
        await waitForRow(page, 12, text => text.startsWith('Press any key to begin.'), 'the title');
        await page.keyboard.press('Space');
        await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'the level\'s message');
        await page.keyboard.press('Enter');
        await waitForRow(page, 25, text => text.trim() === '', 'the message cleared');
        for (const key of ['ArrowRight', 'ArrowDown', 'KeyB', 'ArrowLeft', 'ArrowUp']) {
          await page.keyboard.press(key);
          await sleep(250);
        }
        // The quit question holds the game still while it is saved.
        await askQuit(page);
        await page.click('#save-recording');
        saved = await downloaded(downloads);
        assert.match(basename(saved), /^gulpquest-\d{8}-\d{6}\.rec$/);
        // A second save, a moment later, is named for its own time.
        await sleep(1100);
        await page.click('#save-recording');
        const names = async () => readdirSync(downloads).filter(name => !name.endsWith('.crdownload'));
        for (let waited = 0; (await names()).length < 2 && waited < 10000; waited += 100) await sleep(100);
        assert.equal(new Set(await names()).size, 2, `two saves: ${await names()}`);
        const text = readFileSync(saved, 'latin1');
        assert.match(text, /^gulpquest recording 2\ngame [^\n]+\nfront web\ncommand ?\n/);
        // The question waits, so its screen is checked in the file.
        assert.match(text, /\ncheck [0-9a-f]{8}\n/);
        const png = join(scratch, 'saved.png');
        // A game saved in play is cut off there: status 3.
        const replayed = spawnSync(replayScreen, ['--png', png, saved], {encoding: 'utf8'});
        assert.equal(replayed.status, 3, replayed.stderr);
        assert.match(replayed.stdout, /Are you sure\? \(Y\/N\)/);
        await frames(page);
        assert.equal(await canvasDiffers(page, await decodePng(page, readFileSync(png))), '');
      });

  await t.test('a bad file is named with its line, and the game goes on as it was', async () => {
    const good = readFileSync(desktopRecording, 'latin1').split('\n');
    const cases = [
      ['not-a-recording.txt', 'Dear maintainer,\nthe game crashed.\n', /^not-a-recording\.txt: line 1: /],
      ['other-version.rec', ['gulpquest recording 99', ...good.slice(1)].join('\n'), /^other-version\.rec: line 1: /],
      ['bad-number.rec', [...good.slice(0, 6), '+12x', ...good.slice(7)].join('\n'), /^bad-number\.rec: line 7: /],
      ['bad-key.rec', [...good.slice(0, 8), '^Z', ...good.slice(9)].join('\n'), /^bad-key\.rec: line 9: /],
    ];
    const before = await screenText(page);
    for (const [name, text, message] of cases) {
      await drop(page, name, text);
      await page.waitForSelector('#notice:not([hidden])', {timeout: 5000});
      assert.match(await page.$eval('#notice', notice => notice.textContent), message);
      assert.equal(await screenText(page), before, `${name} changed the screen`);
      await page.mouse.click(5, 5);
      assert.equal(await page.$eval('#notice', notice => notice.hidden), true, 'a click leaves the notice up');
    }
    const file = join(scratch, 'chosen-bad.rec');
    writeFileSync(file, 'gulpquest recording 1\n');
    await choose(page, file);
    await page.waitForSelector('#notice:not([hidden])', {timeout: 5000});
    assert.match(await page.$eval('#notice', notice => notice.textContent), /^chosen-bad\.rec: line \d+: /);
    await page.keyboard.press('KeyN');
    await waitForRow(page, 25, text => text.trim() === '', 'the question answered');
    assert.equal(await page.$eval('#notice', notice => notice.hidden), true, 'a key leaves the notice up');
  });

  await t.test('a good recording dropped on a game in play asks first; no keeps the game', async () => {
    await askQuit(page);
    const before = await screenText(page);
    answer = false;
    try {
      await drop(page, 'declined.rec', readFileSync(desktopRecording, 'latin1'));
      for (let waited = 0; questions.length === 0 && waited < 5000; waited += 100) await sleep(100);
    } finally {
      answer = true;
    }
    assert.deepEqual(questions.splice(0), ['Watch declined.rec? The game in play ends.']);
    await sleep(300);
    assert.equal(await screenText(page), before);
    assert.equal(await replayLine(page), '');
  });

  await t.test('a recording made headless replays on the page to the desktop replay\'s last screen', async () => {
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), choose(page, desktopRecording)]);
    assert.deepEqual(questions, [`Watch ${basename(desktopRecording)}? The game in play ends.`]);
    await waitForReplayLine(page, /^Replay of .*\.rec: 1\u00D7/);
    assert.equal(await page.$eval('#save-recording', button => button.hidden), true);
    await waitForReplayLine(page, /ends at line \d+, before its game did \(it was cut off\)\. Press a key\.$/);
    await frames(page);
    assert.equal(await canvasDiffers(page, await decodePng(page, readFileSync(desktopPng))), '');
    // The last screen stays until a key.
    await sleep(500);
    assert.equal(await page.$eval('#ended', ended => ended.hidden), true);
    await page.keyboard.press('Space');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 5000});
    assert.match(await page.$eval('#ended', ended => ended.textContent), /The replay has ended\./);
    assert.equal(await canvasDiffers(page, await decodePng(page, readFileSync(desktopPng))), '');
  });

  await t.test('the viewer pauses, steps, changes speed from 1/4 to 16 times and ends with Escape', async () => {
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), choose(page, saved)]);
    await waitForReplayLine(page, /: 1\u00D7/);
    await page.keyboard.press('Space');
    await waitForReplayLine(page, /: paused\./);
    const paused = await screenText(page);
    const counts = () => page.evaluate(() => ({wakes: Module.page.counts.wakes, presents: Module.page.counts.presents}));
    const before = await counts();
    await sleep(1500);  // the recorded title waits less than this for its key
    assert.equal(await screenText(page), paused, 'the screen changed while paused');
    assert.deepEqual(await counts(), before, 'the page did not rest while paused');
    await page.keyboard.press('Period');
    await page.waitForFunction(() => Module.page.rowText(25).includes('(Press any key to begin)'), {timeout: 5000});
    await waitForReplayLine(page, /: paused\./);
    for (let i = 0; i < 5; ++i) await page.keyboard.press('Minus');
    await page.keyboard.press('Space');
    await waitForReplayLine(page, /: 1\/4\u00D7/);
    for (let i = 0; i < 8; ++i) await page.keyboard.press('Equal');
    await waitForReplayLine(page, /: 16\u00D7/);
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 5000});
    assert.match(await page.$eval('#ended', ended => ended.textContent), /The replay has ended\./);
  });

  await t.test('a replay that parts from its recording says where, and the page stays', async () => {
    // The game reads the clock first; this recording has a key there.
    const lines = readFileSync(desktopRecording, 'latin1').split('\n');
    lines[4] = 'R';
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), drop(page, 'parting.rec', lines.join('\n'))]);
    await page.waitForSelector('#ended:not([hidden])', {timeout: 5000});
    assert.match(await page.$eval('#ended', ended => ended.textContent),
        /The replay parted from its recording: .*frame 0, line 5: the game reads the clock where the recording has/);
  });

  await t.test('"Play again" after a replay plays and records a new game', async () => {
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click('#again')]);
    await waitForRow(page, 12, text => text.startsWith('Press any key to begin.'), 'the title');
    assert.equal(await replayLine(page), '');
    assert.equal(await page.$eval('#save-recording', button => button.hidden), false);
  });

  await t.test('the page logs no error', () => {
    assert.deepEqual(problems, []);
  });
});
