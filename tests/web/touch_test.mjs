// Plays the built page by touch alone in Debian's Chromium, as on a phone
// (puppeteer's touch emulation), in portrait and landscape: no mouse or key
// event is sent.
//
// Usage: node touch_test.mjs PAGE_DIR
import assert from 'node:assert/strict';
import test from 'node:test';

import {canvasDiffers, find, frames, launch, open, placement, rowText, serve, shownDiffers, waitForRow} from './page.mjs';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node touch_test.mjs PAGE_DIR');
  process.exit(2);
}

const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));
const phones = [
  {name: 'portrait', viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
  {name: 'landscape', viewport: {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true}},
];

// The middle of an element, in CSS pixels.
async function middle(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  assert.ok(box, `${selector} is not shown`);
  return {x: box.x + box.width / 2, y: box.y + box.height / 2, box};
}

async function tap(page, selector) {
  const at = await middle(page, selector);
  await page.touchscreen.tap(at.x, at.y);
}

// Holds a side of the D-pad for a while, then lets go.
async function holdDpad(page, side, milliseconds) {
  const at = await middle(page, '#dpad');
  const reach = at.box.width / 3;
  const offsets = {up: [0, -reach], down: [0, reach], left: [-reach, 0], right: [reach, 0]};
  await page.touchscreen.touchStart(at.x + offsets[side][0], at.y + offsets[side][1]);
  await sleep(milliseconds);
  await page.touchscreen.touchEnd();
}

// Every control shown is large enough for a thumb and lies off the
// picture placed at `at`; returns their names.
async function expectControlsApart(page, at, phone) {
  const ratio = phone.viewport.deviceScaleFactor;
  const picture = {left: at.x / ratio, top: at.y / ratio, right: (at.x + at.width) / ratio,
    bottom: (at.y + at.height) / ratio};
  const controls = await page.$$eval('#touch button, #dpad, #tools button:not([hidden])', elements =>
    elements.filter(element => element.offsetParent !== null).map(element => {
      const box = element.getBoundingClientRect();
      return {id: element.id || element.textContent, left: box.left, top: box.top, right: box.right,
        bottom: box.bottom, width: box.width, height: box.height};
    }));
  assert.ok(controls.length >= 6, JSON.stringify(controls));
  for (const control of controls) {
    assert.ok(control.width >= 44 && control.height >= 44, `${control.id} is ${control.width} x ${control.height}`);
    const apart = control.right <= picture.left + 0.5 || control.left >= picture.right - 0.5 ||
        control.bottom <= picture.top + 0.5 || control.top >= picture.bottom - 0.5;
    assert.ok(apart, `${control.id} covers the picture`);
  }
  return controls.map(control => control.id);
}

// Runs in the page: notes every mouse and key event that reaches it, which
// touch alone must never send.
function watchUntouched() {
  window.untouched = [];
  for (const type of ['keydown', 'mousedown', 'wheel']) {
    addEventListener(type, event => {
      if (event.isTrusted) untouched.push(type);
    }, true);
  }
}

// The game's rows that hold no more than spaces.
const blank = text => text.trim() === '';

// Brings the game back to play by touch wherever a monster's catch has left
// it: a tap through "(Press any key to begin)", Y to the game-over question.
async function backToPlay(page, centre) {
  for (let waited = 0; waited < 15000; waited += 100) {
    const rows = await Promise.all([8, 25].map(row => rowText(page, row)));
    if (rows[0].includes('Go back for more? (Y/N)')) {
      await tap(page, '#touch-keys [data-key="Y"]');
    } else if (rows[1].includes('(Press any key to begin)')) {
      await page.touchscreen.tap(centre.x, centre.y);
    } else if (blank(rows[1]) && (await find(page, 1))) {
      return;
    }
    await sleep(100);
  }
  assert.fail(`the game never came back to play; row 25 shows ${JSON.stringify(await rowText(page, 25))}`);
}

// Esc asks the quit question. Pelto's own bomb or a monster may end his life
// just before the tap lands, and the keys go with it: the level's prompt
// then shows, and play is taken up again and Esc tapped again.
async function askQuit(page, centre) {
  for (let tries = 1; ; ++tries) {
    await tap(page, '#touch-keys [data-key="Escape"]');
    try {
      return await waitForRow(page, 25, text => text.includes('Are you sure? (Y/N)'), 'the quit question');
    } catch (error) {
      if (tries === 5 || !(await rowText(page, 25)).includes('(Press any key to begin)')) throw error;
      await backToPlay(page, centre);
    }
  }
}

// Waits for the replay's line to say something.
async function replaySays(page, words, timeout = 5000) {
  try {
    await page.waitForFunction(words => document.getElementById('replay').textContent.includes(words), {timeout},
        words);
  } catch {
    const line = await page.$eval('#replay', line => line.textContent);
    throw new Error(`the replay's line never said ${JSON.stringify(words)}; it says ${JSON.stringify(line)}`);
  }
}

test('the page plays by touch alone on a phone', async t => {
  const server = await serve(folder);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    server.close();
  });

  for (const phone of phones) {
    await t.test(`in ${phone.name}`, async t => {
      const {page, problems} = await open(browser, server.url, phone.viewport, watchUntouched);
      const keyCount = () => page.evaluate(() => Module.page.counts.keys);
      const keysSince = from => page.evaluate(from => {
        const log = Module.page.sentKeys();
        return log.slice(Math.max(0, log.length - (Module.page.counts.keys - from)));
      }, from);

      await t.test('the touch controls stand outside the picture, sized for thumbs', async () => {
        await waitForRow(page, 12, text => text.startsWith('Press any key to begin.'), 'the title');
        const at = await placement(page);
        // The largest whole multiple that fits beside the controls.
        assert.ok(at.factor >= 3, `the picture is only ${at.factor} device pixels a pixel`);
        await expectControlsApart(page, at, phone);
        assert.equal(await canvasDiffers(page), '');
        assert.equal(await shownDiffers(page, at), '');
        assert.equal(await page.$eval('meta[name="viewport"]', meta => meta.content.includes('user-scalable=no')), true);
        assert.equal(await page.evaluate(() => getComputedStyle(document.body).touchAction), 'none');
      });

      let centre = null;
      await t.test('a tap on the picture starts the game, another starts play', async () => {
        const at = await placement(page);
        const ratio = phone.viewport.deviceScaleFactor;
        centre = {x: (at.x + at.width / 2) / ratio, y: (at.y + at.height / 2) / ratio};
        await page.touchscreen.tap(centre.x, centre.y);
        await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'level 1');
        await page.touchscreen.tap(centre.x, centre.y);
        await waitForRow(page, 25, blank, 'play');
      });

      await t.test('in the full screen the first touch asked for, the recording buttons stay in reach', async () => {
        await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000});
        await frames(page);
        const at = await placement(page);
        const shown = await expectControlsApart(page, at, phone);
        for (const id of ['save-recording', 'open-recording']) assert.ok(shown.includes(id), JSON.stringify(shown));
        assert.equal(await canvasDiffers(page), '');
      });

      await t.test('the D-pad moves Pelto, and held it repeats as a held key', async () => {
        await backToPlay(page, centre);
        const from = await keyCount();
        await holdDpad(page, 'left', 100);
        assert.deepEqual(await keysSince(from), ['\xFFK']);
        const held = await keyCount();
        await holdDpad(page, 'up', 1300);
        const keys = await keysSince(held);
        assert.ok(keys.length >= 8 && keys.every(key => key === '\xFFH'), JSON.stringify(keys));
        const after = await keyCount();
        await sleep(300);
        assert.equal(await keyCount(), after, 'the D-pad repeats once let go');
      });

      await t.test('the bomb button sends B; Esc asks to quit and N plays on', async () => {
        await backToPlay(page, centre);
        const from = await keyCount();
        await tap(page, '#touch-keys .bomb');
        assert.deepEqual(await keysSince(from), ['B']);
        await askQuit(page, centre);
        await tap(page, '#touch-keys [data-key="N"]');
        await waitForRow(page, 25, text => !text.includes('Are you sure?'), 'the question answered');
      });

      await t.test('Esc and Y end the game, and "Play again" starts it again', async () => {
        await backToPlay(page, centre);
        await askQuit(page, centre);
        await tap(page, '#touch-keys [data-key="Y"]');
        await page.waitForSelector('#ended:not([hidden])', {timeout: 15000});
        const line = await page.$eval('#ended', ended => {
          const box = ended.getBoundingClientRect();
          return {bottom: box.bottom, height: innerHeight};
        });
        assert.ok(line.bottom <= line.height, `the ended line ends at ${line.bottom} of ${line.height}`);
        assert.equal(await page.$eval('#touch', touch => touch.hidden), true);
        await Promise.all([page.waitForNavigation({waitUntil: 'load'}), tap(page, '#again')]);
        await waitForRow(page, 1, text => text.startsWith('Gulpquest'), 'the title again');
      });

      await t.test('nothing scrolled, zoomed or sent a mouse or key event', async () => {
        assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
        assert.deepEqual(await page.evaluate(() => untouched), []);
        assert.deepEqual(problems, []);
      });
      await page.close();
    });
  }
});

test('a replay is watched and left by touch', async t => {
  const server = await serve(folder);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    server.close();
  });
  for (const phone of phones) {
    await t.test(`in ${phone.name}`, async () => {
      const {page, problems} = await open(browser, server.url, phone.viewport, watchUntouched);
      // A short game played by touch, kept for the tab as "Watch a
      // recording" keeps one, so the page reloads to replay it.
      const at = await placement(page);
      const ratio = phone.viewport.deviceScaleFactor;
      const centre = {x: (at.x + at.width / 2) / ratio, y: (at.y + at.height / 2) / ratio};
      await waitForRow(page, 12, text => text.startsWith('Press any key to begin.'), 'the title');
      await page.touchscreen.tap(centre.x, centre.y);
      await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'level 1');
      // Play, which the replay paces by the recorded clock.
      await page.touchscreen.tap(centre.x, centre.y);
      await sleep(4000);
      const text = await page.evaluate(() => {
        const at = Module._web_recording_text();
        return String.fromCharCode(...HEAPU8.subarray(at, at + Module._web_recording_size()));
      });
      await page.evaluate(text => sessionStorage.setItem('gulpquest-replay', JSON.stringify({name: 'touch.rec', text})),
          text);
      await page.reload({waitUntil: 'load'});
      await page.waitForSelector('#replay-bar:not([hidden])', {timeout: 5000});
      // The caption and its controls stand clear of the picture and read
      // on one or two lines.
      const layout = await page.evaluate(() => {
        const at = Module.page.placement();
        const bar = document.getElementById('replay-bar').getBoundingClientRect();
        const caption = document.getElementById('replay').getBoundingClientRect();
        return {pictureBottom: (at.y + at.height) / devicePixelRatio, barTop: bar.top, captionWidth: caption.width};
      });
      assert.ok(layout.barTop >= layout.pictureBottom - 0.5, JSON.stringify(layout));
      assert.ok(layout.captionWidth >= 250, JSON.stringify(layout));
      await tap(page, '#replay-controls [data-key=" "]');
      await replaySays(page, ': paused.');
      await tap(page, '#replay-controls [data-key="+"]');
      await tap(page, '#replay-controls [data-key=" "]');
      await replaySays(page, ': 2\u00D7');
      await replaySays(page, 'Press a key.', 15000);
      // The last screen is left with a tap on the picture.
      await page.touchscreen.tap(centre.x, centre.y);
      await page.waitForSelector('#ended:not([hidden])', {timeout: 5000});
      assert.match(await page.$eval('#ended', ended => ended.textContent), /The replay has ended\./);
      assert.deepEqual(await page.evaluate(() => untouched), []);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});
