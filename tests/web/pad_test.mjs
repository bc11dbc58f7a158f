// Plays the built page with gamepads in Debian's Chromium: stand-in pads
// behind navigator.getGamepads, announced with gamepadconnected and
// gamepaddisconnected as the browser announces real ones.
//
// Usage: node pad_test.mjs PAGE_DIR
import assert from 'node:assert/strict';
import test from 'node:test';

import {launch, open, serve, waitForRow} from './page.mjs';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node pad_test.mjs PAGE_DIR');
  process.exit(2);
}

// Runs in the page before its scripts: the stand-in pads, and counts of
// every reading of the pads and every animation frame asked for.
function standInPads() {
  const pads = [];
  const stub = window.padStub = {reads: 0, frames: 0};
  // The page's listeners for pads coming and going.
  const listening = new Set();
  const add = EventTarget.prototype.addEventListener;
  const remove = EventTarget.prototype.removeEventListener;
  EventTarget.prototype.addEventListener = function(type, listener, options) {
    if (this === window && type.startsWith('gamepad')) listening.add(`${type} ${listener}`);
    return add.call(this, type, listener, options);
  };
  EventTarget.prototype.removeEventListener = function(type, listener, options) {
    if (this === window && type.startsWith('gamepad')) listening.delete(`${type} ${listener}`);
    return remove.call(this, type, listener, options);
  };
  stub.listeners = () => listening.size;
  const requestFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = callback => {
    ++stub.frames;
    return requestFrame(callback);
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value() {
      ++stub.reads;
      return pads.slice();
    },
  });
  function announce(type, pad) {
    const event = new Event(type);
    Object.defineProperty(event, 'gamepad', {value: pad});
    dispatchEvent(event);
  }
  stub.connect = (index, mapping = 'standard') => {
    pads[index] = {
      id: `Stand-in pad ${index}`, index, mapping, connected: true, timestamp: performance.now(),
      axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
    };
    announce('gamepadconnected', pads[index]);
  };
  stub.disconnect = index => {
    const pad = pads[index];
    pad.connected = false;
    pads[index] = null;
    announce('gamepaddisconnected', pad);
  };
  stub.button = (index, button, value) => {
    Object.assign(pads[index].buttons[button], {pressed: value > 0.1, touched: value > 0, value});
    pads[index].timestamp = performance.now();
  };
  stub.axis = (index, axis, value) => {
    pads[index].axes[axis] = value;
    pads[index].timestamp = performance.now();
  };
}

const up = '\xFFH';
const down = '\xFFP';
const left = '\xFFK';
const right = '\xFFM';
const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));

test('gamepads play the page in Chromium', async t => {
  const server = await serve(folder);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    server.close();
  });
  const {page, problems} = await open(browser, server.url, undefined, standInPads);
  const stub = (name, ...args) => page.evaluate((name, args) => padStub[name](...args), name, args);
  const keyCount = () => page.evaluate(() => Module.page.counts.keys);
  // The keys sent to the game since the count was `from`, or when they
  // were sent, in the page's milliseconds.
  const since = (from, what) => page.evaluate((from, what) => {
    const log = Module.page[what]();
    return log.slice(Math.max(0, log.length - (Module.page.counts.keys - from)));
  }, from, what);
  const keysSince = from => since(from, 'sentKeys');
  // Waits until the page has read the pads twice since now.
  const polled = () => page.evaluate(() => new Promise(resolve => {
    const reads = padStub.reads;
    (function check() {
      if (padStub.reads >= reads + 2) resolve();
      else setTimeout(check, 5);
    })();
  }));
  // Sets a button (0 to 1) and waits until the page has read it.
  const button = async (pad, index, value) => {
    await stub('button', pad, index, value);
    await polled();
  };
  const tap = async (pad, index, value = 1) => {
    await button(pad, index, value);
    await button(pad, index, 0);
  };
  const axis = async (pad, index, value) => {
    await stub('axis', pad, index, value);
    await polled();
  };
  const stillFor = async milliseconds => {
    const before = await page.evaluate(() => ({reads: padStub.reads, frames: padStub.frames}));
    await sleep(milliseconds);
    const after = await page.evaluate(() => ({reads: padStub.reads, frames: padStub.frames}));
    return {reads: after.reads - before.reads, frames: after.frames - before.frames};
  };

  await t.test('with no pad connected the page never reads the pads nor asks for a frame', async () => {
    await waitForRow(page, 12, text => text.startsWith('Press any key to begin.'), 'the title');
    await sleep(200);  // the title's first frames
    assert.deepEqual(await stillFor(1000), {reads: 0, frames: 0});
    assert.equal(await page.evaluate(() => padStub.reads), 0);
  });

  await t.test('until the player asks, a pad plugged in is not heard: the page does not listen', async () => {
    assert.deepEqual(await page.evaluate(() => padStub.listeners()), 0);
    await stub('connect', 0);
    const from = await keyCount();
    await stub('button', 0, 0, 1);
    await sleep(200);
    await stub('button', 0, 0, 0);
    assert.equal(await keyCount(), from);
    assert.equal(await page.evaluate(() => padStub.reads), 0);
    await stub('disconnect', 0);
  });

  await t.test('after "Gamepad", a button of a pad plugged in ends the title\'s wait for a key', async () => {
    await page.click('#gamepad');
    assert.deepEqual(await page.evaluate(() => padStub.listeners()), 2);
    await stub('connect', 0);
    await tap(0, 0);
    await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'the level\'s message');
  });

  await t.test('each button sends its key; Back and a trigger short of half way send nothing', async () => {
    const from = await keyCount();
    for (let index = 0; index <= 16; ++index) await tap(0, index);
    await tap(0, 6, 0.45);  // the browser calls it pressed; the game does not
    await tap(0, 7, 0.55);
    const expected = ['B', 'N', ' ', 'Y', ' ', ' ', ' ', ' ', '\x1B', ' ', ' ', up, down, left, right, ' ', ' '];
    assert.deepEqual(await keysSince(from), expected);
  });

  await t.test('the left stick sends arrows from half way and lets go below three eighths', async () => {
    const cases = [
      // [axis, value, keys it sends]
      // (0.4 then 0.6 is held all along, not a second push.)
      [0, 0.45, []], [0, 0.55, [right]], [0, 0.4, []], [0, 0.6, []], [0, 0.3, []], [0, 0.5, [right]], [0, -0.6, [left]],
      [0, 0, []], [1, -0.49, []], [1, -0.7, [up]], [1, 0.9, [down]], [1, 0.2, []], [1, NaN, []],
    ];
    for (const [index, value, keys] of cases) {
      const from = await keyCount();
      await axis(0, index, value);
      assert.deepEqual(await keysSince(from), keys, `axis ${index} at ${value}`);
    }
  });

  await t.test('a held direction repeats after 660 ms, 25 a second, and stops when let go', async () => {
    for (const hold of [{kind: 'button', index: 15, key: right}, {kind: 'axis', index: 1, key: down}]) {
      const from = await keyCount();
      if (hold.kind === 'button') await button(0, hold.index, 1); else await axis(0, hold.index, 1);
      await sleep(1700);
      if (hold.kind === 'button') await button(0, hold.index, 0); else await axis(0, hold.index, 0);
      const held = await keysSince(from);
      const times = await since(from, 'sentKeyTimes');
      assert.ok(held.length >= 10, `${held.length} keys in 1.7 s`);
      assert.ok(held.every(key => key === hold.key), JSON.stringify(held));
      // Repeats are sent at animation frames, up to one frame after they are due.
      const delay = times[1] - times[0];
      assert.ok(delay >= 655 && delay <= 660 + 50, `the first repeat came ${delay} ms after the press`);
      const interval = (times.at(-1) - times[1]) / (times.length - 2);
      assert.ok(interval >= 38 && interval <= 50, `repeats came every ${interval} ms`);
      const after = await keyCount();
      await sleep(300);
      assert.equal(await keyCount(), after, 'the direction still repeats once let go');
    }
  });

  await t.test('two pads play at once, one the browser cannot map read by the standard indices', async () => {
    await stub('connect', 1, '');
    const from = await keyCount();
    await tap(1, 1);
    await tap(0, 3);
    await tap(1, 14);
    assert.deepEqual(await keysSince(from), ['N', 'Y', left]);
    await stub('disconnect', 1);
  });

  await t.test('a pad unplugged while a direction is held stops it, and the page rests again', async () => {
    await tap(0, 9);
    await waitForRow(page, 25, text => text.includes('Are you sure? (Y/N)'), 'the quit question');
    const from = await keyCount();
    await button(0, 13, 1);
    await stub('disconnect', 0);
    await sleep(200);  // the last frames
    assert.deepEqual(await stillFor(1000), {reads: 0, frames: 0});
    assert.deepEqual(await keysSince(from), [down]);
  });

  await t.test('Y on the pad quits, and once the game has ended Start plays again', async () => {
    await stub('connect', 0);
    await tap(0, 3);
    await page.waitForSelector('#ended:not([hidden])', {timeout: 15000});
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), stub('button', 0, 9, 1)]);
    await waitForRow(page, 1, text => text.startsWith('Gulpquest'), 'the title again');
  });

  await t.test('a page last played with a pad listens from the start, until a key of the keyboard plays', async () => {
    assert.equal(await page.evaluate(() => padStub.listeners()), 2);
    await stub('connect', 0);
    await tap(0, 0);
    await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'the level\'s message');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => padStub.listeners()), 0);
    await sleep(200);  // the last frames
    assert.equal((await stillFor(1000)).reads, 0);
    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => Module.page?.counts.presents > 0);
    assert.equal(await page.evaluate(() => padStub.listeners()), 0);
  });

  await t.test('the page logs no error', () => {
    assert.deepEqual(problems, []);
  });
});
