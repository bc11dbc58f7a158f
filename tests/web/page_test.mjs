// Plays the built page in Debian's Chromium, as a player would, and checks
// what the canvas shows.
//
// Usage: node page_test.mjs PAGE_DIR TITLE.png
//   PAGE_DIR   the built page (build/web)
//   TITLE.png  the title as the headless front end draws it (gulpquest-shot)
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import test from 'node:test';

import {
  canvasDiffers, cellColours, decodePng, find, frames, launch, open, placement, presentedSource, rowText, serve, shownDiffers,
  waitForRow,
} from './page.mjs';

const [folder, titlePng] = process.argv.slice(2);
if (!folder || !titlePng) {
  console.error('usage: node page_test.mjs PAGE_DIR TITLE.png');
  process.exit(2);
}

const hero = 0x01;
const food = 0xEC;
const lightGreen = '85,255,85';
const red = '170,0,0';
const black = '0,0,0';
const arrows = {
  ArrowRight: {row: 0, column: 1},
  ArrowDown: {row: 1, column: 0},
  ArrowLeft: {row: 0, column: -1},
  ArrowUp: {row: -1, column: 0},
};

async function cellCode(page, row, column) {
  return (await rowText(page, row)).charCodeAt(column - 1);
}

// Pelto may step onto a blank cell or onto food.
async function free(page, place) {
  const code = await cellCode(page, place.row, place.column);
  return code === 0x20 || code === food;
}

async function pelto(page) {
  const place = await find(page, hero);
  assert.ok(place, 'Pelto is nowhere on the screen');
  return place;
}

// Brings the game back to play wherever a monster's catch has left it:
// through the wipe to the level's "(Press any key to begin)", or the
// game-over question, answered Y.
async function ensurePlaying(page) {
  for (let waited = 0; waited < 15000; waited += 100) {
    const rows = await Promise.all([1, 8, 25].map(row => rowText(page, row)));
    if (rows[0].includes('Level') && rows[2].trim() === '' && (await find(page, hero))) return;
    if (rows[1].includes('Go back for more? (Y/N)')) {
      await page.keyboard.press('KeyY');
    } else if (rows[2].includes('(Press any key to begin)')) {
      await page.keyboard.press('Enter');
    }
    await new Promise(resolve => setTimeout(resolve, 100));
  }
  assert.fail(`the game never came back to play; row 25 shows ${JSON.stringify(await rowText(page, 25))}`);
}

// The quit question holds the game still: no monster moves while it waits.
async function holdStill(page) {
  await ensurePlaying(page);
  await page.keyboard.press('Escape');
  await waitForRow(page, 25, text => text.includes('Are you sure? (Y/N)'), 'the quit question');
}

async function playOn(page) {
  await page.keyboard.press('KeyN');
  await waitForRow(page, 25, text => text.trim() === '', 'the question cleared');
}

// Presses an arrow and waits until Pelto stands one cell further that way;
// false when a monster caught him first (the level starts again).
async function step(page, arrow) {
  const from = await pelto(page);
  const to = {row: from.row + arrows[arrow].row, column: from.column + arrows[arrow].column};
  await page.keyboard.press(arrow);
  await page.waitForFunction(
      (row, column) => Module.page.rowText(row).charCodeAt(column - 1) === 1 || Module.page.rowText(25).trim() !== '',
      {timeout: 5000}, to.row, to.column);
  try {
    assert.equal((await rowText(page, 25)).trim(), '');
    assert.deepEqual(await pelto(page), to, `${arrow} moved Pelto from ${JSON.stringify(from)}`);
    if ((await page.evaluate(() => Module.page.shape())) === '4:3') {
      assert.equal(await tallDiffers(page), '');
    } else {
      assert.equal(await canvasDiffers(page), '');
      assert.ok((await cellColours(page, to.row, to.column)).includes(lightGreen), 'Pelto is not green on the canvas');
      assert.ok(!(await cellColours(page, from.row, from.column)).includes(lightGreen), 'Pelto still shows where he was');
    }
  } catch (failure) {
    // A catch can come at any moment, even between two looks.
    if ((await rowText(page, 25)).trim() === '') throw failure;
    await ensurePlaying(page);
    return false;
  }
  return true;
}

// Each arrow once, from wherever Pelto stands; an arrow into a wall or a
// monster waits until another arrow has moved him somewhere freer.
async function stepEachWay(page) {
  const left = Object.keys(arrows);
  for (let tries = 0; left.length > 0; ++tries) {
    assert.ok(tries < 20, `Pelto could not step ${left.join(', ')}`);
    await ensurePlaying(page);
    const from = await pelto(page);
    const next = await (async () => {
      for (const arrow of left) {
        if (await free(page, {row: from.row + arrows[arrow].row, column: from.column + arrows[arrow].column})) {
          return arrow;
        }
      }
      return null;
    })();
    if (!next) {
      await new Promise(resolve => setTimeout(resolve, 500));  // a monster in the way moves on
    } else if (await step(page, next)) {
      left.splice(left.indexOf(next), 1);
    }
  }
}

// In the 4:3 shape the picture is smoothed, so only pixels amid their own
// colour must keep it exactly: each picture pixel whose neighbours all
// share its colour, read at its centre on the canvas.
function tallDiffers(page) {
  return page.evaluate(async presented => {
    await eval(presented);
    const canvas = document.getElementById('screen');
    const place = Module.page.placement();
    const factor = place.factor;
    const width = 320 * factor;
    const copy = new OffscreenCanvas(width, 240 * factor).getContext('2d');
    copy.drawImage(canvas, -place.x, -place.y);
    const got = copy.getImageData(0, 0, width, 240 * factor).data;
    const at = Module._web_screen_rgba();
    const want = HEAPU8.slice(at, at + 320 * 200 * 4);
    const colour = (x, y) => want.slice((y * 320 + x) * 4, (y * 320 + x) * 4 + 4).join();
    let checked = 0;
    for (let y = 1; y < 199; ++y) {
      for (let x = 1; x < 319; ++x) {
        const own = colour(x, y);
        let alone = true;
        for (let dy = -1; dy <= 1 && alone; ++dy) {
          for (let dx = -1; dx <= 1 && alone; ++dx) alone = colour(x + dx, y + dy) === own;
        }
        if (!alone) continue;
        const cx = Math.floor((x + 0.5) * factor);
        const cy = Math.floor((y + 0.5) * 1.2 * factor);
        const shown = Array.from(got.slice((cy * width + cx) * 4, (cy * width + cx) * 4 + 4)).join();
        if (shown !== own) return `canvas (${cx}, ${cy}) is ${shown}, picture (${x}, ${y}) is ${own}`;
        ++checked;
      }
    }
    return checked > 0 ? '' : 'no pixel to check';
  }, presentedSource);
}

async function press(page, key, modifier) {
  if (modifier) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  if (modifier) await page.keyboard.up(modifier);
}

// The page's buttons shown that lie over a picture placed at `at` (in
// device pixels, with its ratio), by their text.
function buttonsOver(page, at) {
  return page.$$eval('#tools button', (buttons, at) => buttons.filter(button => button.offsetParent !== null)
      .filter(button => {
        const box = button.getBoundingClientRect();
        return box.right > at.x / at.ratio && box.left < (at.x + at.width) / at.ratio &&
            box.bottom > at.y / at.ratio && box.top < (at.y + at.height) / at.ratio;
      }).map(button => button.textContent), at);
}

test('the page plays Gulpquest in Chromium', async t => {
  const server = await serve(folder);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    server.close();
  });
  const {page, problems} = await open(browser, server.url);

  await t.test('the page is black and titled "Gulpquest", with Pelto as its icon', async () => {
    assert.equal(await page.title(), 'Gulpquest');
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(0, 0, 0)');
    const icon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="icon"]');
      const response = await fetch(link.href);
      return `${response.status} ${response.headers.get('Content-Type')}`;
    });
    assert.equal(icon, '200 image/svg+xml');
  });

  await t.test('the title equals the headless picture, pixel for pixel', async () => {
    await waitForRow(page, 12, text => text.startsWith('Press any key to begin.'), 'the title');
    await frames(page);
    const reference = await decodePng(page, readFileSync(titlePng));
    assert.equal(reference.length, 320 * 200 * 4, 'the reference is not 320 x 200');
    assert.equal(await canvasDiffers(page, reference), '');
  });

  await t.test('a key shows level 1 with its frame, status line and "(Press any key to begin)"', async () => {
    await page.keyboard.press('Space');
    await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'the level\'s message');
    await frames(page);
    assert.match(await rowText(page, 1), /^\xC9\xCD+\xB9 Level 1 \xCC\xCD+\xBB$/);
    assert.match(await rowText(page, 22), /^\xC7\xC4{38}\xB6$/);
    assert.match(await rowText(page, 23), /^\xBA Lives: 3 {2}Bombs: 1 +Score: 0 \xBA$/);
    assert.match(await rowText(page, 24), /^\xC8\xCD{38}\xBC$/);
    for (let row = 2; row <= 21; ++row) assert.match(await rowText(page, row), /^\xBA.{38}\xBA$/);
    await pelto(page);
    assert.equal(await canvasDiffers(page), '');
  });

  await t.test('a second key starts play, and the arrows move Pelto one cell each', async () => {
    await page.keyboard.press('Enter');
    await waitForRow(page, 25, text => text.trim() === '', 'the message cleared');
    await stepEachWay(page);
  });

  await t.test('arrows, space and the page keys never scroll or move the page', async () => {
    await page.evaluate(() => {
      window.keysLeftToBrowser = [];
      addEventListener('keydown', event => {
        if (!event.defaultPrevented) keysLeftToBrowser.push(event.key);
      });
    });
    for (const key of ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'PageUp', 'PageDown', 'Home',
      'End', 'Tab', 'Backspace']) {
      await page.keyboard.press(key);
    }
    await frames(page);
    assert.deepEqual(await page.evaluate(() => keysLeftToBrowser), []);
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
  });

  await t.test('Escape shows the quit question and N plays on', async () => {
    await ensurePlaying(page);
    await page.keyboard.press('Escape');
    await waitForRow(page, 25, text => text.includes('Are you sure? (Y/N)'), 'the quit question');
    await frames(page);
    assert.equal(await canvasDiffers(page), '');
    await page.keyboard.press('KeyN');
    await waitForRow(page, 25, text => text.trim() === '', 'the question cleared');
    await stepEachWay(page);
  });

  await t.test('at every density and shape the picture is the largest whole multiple, exact in device pixels',
      async () => {
        await holdStill(page);
        // Viewports in CSS pixels: a desktop's, a phone's either way up, one
        // smaller than the picture.
        const viewports = [[1000, 720], [800, 600], [390, 844], [844, 390], [304, 160]];
        for (const ratio of [1, 1.25, 1.5, 2, 2.625, 3]) {
          for (const [width, height] of viewports) {
            const viewport = {width, height, deviceScaleFactor: ratio};
            const what = JSON.stringify(viewport);
            await page.setViewport(viewport);
            await frames(page);
            // The canvas is as many pixels as the device has under it.
            const canvas = await page.evaluate(() => {
              const element = document.getElementById('screen');
              return {width: element.width, height: element.height};
            });
            assert.ok(Math.abs(canvas.width - width * ratio) < 1 && Math.abs(canvas.height - height * ratio) < 1, what);
            const factor = Math.max(1, Math.floor(Math.min(canvas.width / 320, canvas.height / 200)));
            const fits = canvas.width >= 320 * factor && canvas.height >= 200 * factor;
            const centred = {x: Math.floor((canvas.width - 320 * factor) / 2),
              y: Math.floor((canvas.height - 200 * factor) / 2), width: 320 * factor, height: 200 * factor, ratio};
            const at = await placement(page);
            // Centred on the page where the buttons leave it room there;
            // elsewhere moved off them, unless the page is smaller than the
            // picture.
            if (fits && (await buttonsOver(page, centred)).length === 0) {
              assert.equal(at.factor, factor, what);
              assert.deepEqual([at.x, at.y], [centred.x, centred.y], what);
            }
            if (fits && width >= 320) assert.deepEqual(await buttonsOver(page, {...at, ratio}), [], what);
            // What the canvas holds and what the browser shows, where the
            // picture fits the page.
            if (canvas.width >= 320 * factor && canvas.height >= 200 * factor) {
              assert.equal(await canvasDiffers(page), '', what);
              assert.equal(await shownDiffers(page, at), '', what);
            }
          }
        }
        await page.setViewport({width: 800, height: 600});
        await frames(page);
        await playOn(page);
        await stepEachWay(page);
      });

  await t.test('where the buttons would lie over the centred picture, it keeps its size off them', async () => {
    await holdStill(page);
    // A laptop's screen at 1.5 device pixels to a CSS pixel, and a phone's
    // landscape viewport, played with a keyboard.
    for (const [viewport, factor] of [[{width: 1280, height: 720, deviceScaleFactor: 1.5}, 5],
      [{width: 915, height: 412, deviceScaleFactor: 1}, 2]]) {
      const what = JSON.stringify(viewport);
      await page.setViewport(viewport);
      await frames(page);
      const at = await placement(page);
      assert.equal(at.factor, factor, what);
      assert.deepEqual(await buttonsOver(page, {...at, ratio: viewport.deviceScaleFactor}), [], what);
      assert.equal(await canvasDiffers(page), '', what);
      assert.equal(await shownDiffers(page, at), '', what);
    }
    await page.setViewport({width: 800, height: 600});
    await frames(page);
    await playOn(page);
  });

  await t.test('Alt+A switches to the 4:3 shape and back, and the game plays on in it', async () => {
    await holdStill(page);
    await press(page, 'KeyA', 'Alt');
    await frames(page);
    assert.equal(await page.evaluate(() => Module.page.shape()), '4:3');
    assert.equal(await tallDiffers(page), '');
    await playOn(page);
    await stepEachWay(page);
    await holdStill(page);
    assert.equal(await tallDiffers(page), '');
    await press(page, 'KeyA', 'Alt');
    await frames(page);
    assert.equal(await page.evaluate(() => Module.page.shape()), 'square');
    assert.equal(await canvasDiffers(page), '');
    await playOn(page);
  });

  await t.test('the full-screen button and Alt+Enter switch full screen', async () => {
    await holdStill(page);
    await page.click('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000});
    await press(page, 'Enter', 'Alt');
    await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5000});
    await frames(page);
    assert.equal(await canvasDiffers(page), '');
    assert.match(await rowText(page, 25), /Are you sure\? \(Y\/N\)/, 'a shortcut reached the game');
  });

  await t.test('Escape and Y show the farewell and the wipe, then the ended line', async () => {
    await playOn(page);
    await holdStill(page);
    await page.keyboard.press('KeyY');
    await waitForRow(page, 25, text => text.includes('You leave Pelto all alone..'), 'the farewell');
    await waitForRow(page, 1, text => text === '*'.repeat(40), 'the wipe');
    await frames(page);
    assert.ok((await cellColours(page, 1, 1)).includes(red), 'the wipe is not red on the canvas');
    await page.waitForSelector('#ended:not([hidden])', {timeout: 10000});
    const line = await page.$eval('#ended', ended => ended.textContent);
    assert.match(line, /The game has ended\..*Play again.*Enter/);
    await frames(page);
    for (let row = 1; row <= 25; ++row) assert.equal((await rowText(page, row)).trim(), '', `row ${row}`);
    assert.equal(await canvasDiffers(page), '');
    assert.deepEqual(await cellColours(page, 12, 20), [black]);
    const below = await page.evaluate(() => {
      const at = Module.page.placement();
      const bottom = (at.y + at.height) / devicePixelRatio;
      const line = document.getElementById('ended').getBoundingClientRect();
      return line.top >= bottom ? '' : `the ended line at ${line.top} is not below the picture (${bottom})`;
    });
    assert.equal(below, '');
    // Where the picture fills the page, the line stands whole over its foot.
    await page.setViewport({width: 1280, height: 800});
    await frames(page);
    const inside = await page.evaluate(() => {
      const again = document.getElementById('again').getBoundingClientRect();
      return again.top >= 0 && again.bottom <= innerHeight ? '' : `"Play again" spans ${again.top} to ${again.bottom}`;
    });
    assert.equal(inside, '');
    await page.setViewport({width: 800, height: 600});
  });

  await t.test('after the end no key reaches the game, and Enter starts it again', async () => {
    const presents = await page.evaluate(() => Module.page.counts.presents);
    await page.keyboard.press('Space');
    await page.keyboard.press('ArrowUp');
    await frames(page);
    assert.equal(await page.evaluate(() => Module.page.counts.presents), presents);
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.keyboard.press('Enter')]);
    await page.waitForFunction(() => Module.page?.counts.presents > 0);
    await waitForRow(page, 1, text => text.startsWith('Gulpquest'), 'the title again');
  });

  await t.test('the page logs no error', () => {
    assert.deepEqual(problems, []);
  });
});
