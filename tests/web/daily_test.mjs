// The page's "Daily" button in Debian's Chromium: it reloads the page into
// a game of today's levels, laid out as the desktop's gulpquest-shot lays
// out that day, whatever the page's clock; the game's recording says the
// day. Pressed during a game it asks first, then starts the same levels
// again; an ordinary load seeds from the clock as ever. The page's date is
// set to a day of the test's own, so that the test never meets a midnight.
//
// Usage: node daily_test.mjs PAGE_DIR SHOT
//   SHOT  the desktop's gulpquest-shot
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import test from 'node:test';

import {canvasDiffers, decodePng, frames, launch, open, serve, waitForRow} from './page.mjs';

const [folder, shot] = process.argv.slice(2);
if (!folder || !shot) {
  console.error('usage: node daily_test.mjs PAGE_DIR SHOT');
  process.exit(2);
}

const day = 20447;

// In every document of the tab, before the page's scripts: the date is
// noon of `day` (UTC) and goes on from there; the page's clock does not
// move with it.
const setDay = `(() => {
  const now = Date.now.bind(Date);
  const shift = ${day} * 86400000 + 43200000 - now();
  Date.now = () => now() + shift;
})();`;

const dailyOn = page => page.$eval('#daily', button => button.classList.contains('on'));

const recordedCommand = page => page.evaluate(() => {
  const at = Module._web_recording_text();
  const text = String.fromCharCode(...HEAPU8.subarray(at, at + Math.min(200, Module._web_recording_size())));
  return text.split('\n').find(line => line.startsWith('command ')) || '';
});

async function reloaded(page, action) {
  await Promise.all([page.waitForNavigation({waitUntil: 'load'}), action()]);
  await page.waitForFunction(() => Module.page?.counts.presents > 0);
}

// From the title to the first level's wait for a key.
async function toTheLevel(page) {
  await waitForRow(page, 12, text => text.startsWith('Press any key to begin.'), 'the title');
  await page.keyboard.press('Space');
  await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'the level\'s message');
  await frames(page);
}

test('"Daily" plays the day\'s levels, as the desktop lays them out', async t => {
  const scratch = mkdtempSync(join(tmpdir(), 'gulpquest-daily-'));
  const server = await serve(folder);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    server.close();
    rmSync(scratch, {recursive: true, force: true});
  });
  const png = join(scratch, 'daily.png');
  execFileSync(shot, ['--args', `--daily=${day}`, '--keys', 't=0.5:space', png]);
  const {page, problems} = await open(browser, server.url, {width: 800, height: 600}, setDay);
  const questions = [];
  page.on('dialog', dialog => {
    questions.push(dialog.message());
    dialog.accept();
  });
  const daysLevel = await decodePng(page, readFileSync(png));

  await t.test('from the title, "Daily" reloads into the day\'s first level, and its recording says the day',
      async () => {
        assert.equal(await dailyOn(page), false);
        await reloaded(page, () => page.click('#daily'));
        assert.equal(await dailyOn(page), true, 'the button shows the daily game');
        await toTheLevel(page);
        assert.equal(await canvasDiffers(page, daysLevel), '');
        assert.equal(await recordedCommand(page), `command --daily=${day}`);
        assert.deepEqual(questions, [], 'nothing was in play to ask about');
      });

  await t.test('in a game in play it asks, then starts the same levels again', async () => {
    await page.keyboard.press('Enter');
    await waitForRow(page, 25, text => text.trim() === '', 'the message cleared');
    await page.keyboard.press('ArrowRight');
    await reloaded(page, () => page.click('#daily'));
    assert.deepEqual(questions, ['Start today\'s daily game? The game in play ends.']);
    assert.equal(await dailyOn(page), true);
    await toTheLevel(page);
    assert.equal(await canvasDiffers(page, daysLevel), '');
  });

  await t.test('an ordinary load is no daily game: the clock lays the level out', async () => {
    await reloaded(page, () => page.reload());
    assert.equal(await dailyOn(page), false);
    await toTheLevel(page);
    assert.notEqual(await canvasDiffers(page, daysLevel), '');
    assert.equal(await recordedCommand(page), 'command ');
  });

  assert.deepEqual(problems, []);
});
