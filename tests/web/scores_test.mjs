// The board's pages (/scores, /players/NAME) in Debian's Chromium with
// script off, on a phone's screen, from the real gulpquest-server on
// 127.0.0.1 over a board make_board filled: the tabs and the pages are
// links that work, "find my rank" lands on the player's row, and a
// player's page opens from their name; nothing is wider than the phone.
//
// Usage: node scores_test.mjs SERVER MAKE_BOARD
//   SERVER      gulpquest-server
//   MAKE_BOARD  tests/server/make_board, built
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import test from 'node:test';

import {launch} from './page.mjs';

const [serverBinary, makeBoard] = process.argv.slice(2);
if (!serverBinary || !makeBoard) {
  console.error('usage: node scores_test.mjs SERVER MAKE_BOARD');
  process.exit(2);
}

const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));

// The server on a port it picks (it says which), over a board made anew.
async function startServer() {
  const scratch = mkdtempSync(join(tmpdir(), 'gulpquest-scores-'));
  const db = `sqlite:${join(scratch, 'board.db')}`;
  execFileSync(makeBoard, [db]);
  const child = spawn(serverBinary, ['--listen', '127.0.0.1:0', '--db', db, '--workers', '1'],
                      {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  child.stderr.on('data', data => output += data);
  const url = await new Promise((resolve, reject) => {
    child.stdout.on('data', data => {
      output += data;
      const found = /listening on (http:\/\/\S+\/)/.exec(output);
      if (found) resolve(found[1]);
    });
    child.on('exit', code => reject(new Error(`the server ended with ${code}:\n${output}`)));
    setTimeout(() => reject(new Error(`the server never listened:\n${output}`)), 20000);
  });
  const stop = async () => {
    const exited = new Promise(resolve => child.on('exit', resolve));
    child.kill('SIGTERM');
    await Promise.race([exited, sleep(10000).then(() => child.kill('SIGKILL'))]);
    rmSync(scratch, {recursive: true, force: true});
  };
  return {url, stop};
}

const phone = {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true};

// Nothing on the page reaches past the screen's right edge.
async function assertFitsPhone(page) {
  const widths = await page.evaluate(() => ({page: document.documentElement.scrollWidth, screen: innerWidth}));
  assert.ok(widths.page <= widths.screen, `${page.url()} is ${widths.page} px wide on a ${widths.screen} px screen`);
}

async function follow(page, selector) {
  await Promise.all([page.waitForNavigation({waitUntil: 'load'}), page.click(selector)]);
}

const rows = page => page.$$eval('td.rank', cells => cells.length);
const current = page => page.$$eval('nav a[aria-current]', links => links.map(link => link.textContent));

test('the board in Chromium, without script, on a phone', async t => {
  const server = await startServer();
  const browser = await launch();
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.setViewport(phone);
  t.after(async () => {
    await browser.close();
    await server.stop();
  });

  await t.test('every board\'s top, then one board\'s tabs and pages', async () => {
    await page.goto(`${server.url}scores`, {waitUntil: 'load'});
    await assertFitsPhone(page);
    const boards = await page.$$eval('h2 a', links => links.map(link => link.textContent));
    assert.equal(boards.length, 3);
    assert.deepEqual([boards[0], boards[2]], ['Witnessed', 'Recorded']);
    assert.match(boards[1], /^Today's daily, \d{4}-\d\d-\d\d$/);
    await follow(page, 'nav.boards a[href="/scores?board=witnessed&period=all"]');
    await follow(page, 'nav.periods a[href="/scores?board=witnessed&period=week"]');
    assert.deepEqual(await current(page), ['Witnessed', 'This week', 'Best of each player']);
    assert.equal(await rows(page), 50);
    await assertFitsPhone(page);
    await follow(page, 'a[rel=next]');
    assert.equal(await rows(page), 10, 'players 51 to 60');
    assert.equal(await page.$eval('td.rank', cell => cell.textContent), '51ST');
    await follow(page, 'a[rel=prev]');
    assert.equal(await page.$eval('td.rank', cell => cell.textContent), '1ST');
    await follow(page, 'nav.views a:not([aria-current])');
    assert.deepEqual(await current(page), ['Witnessed', 'This week', 'Every run']);
    await follow(page, 'nav.periods a[href$="period=all&runs=all"]');
    assert.match(await page.$eval('.pages span:not(:empty)', span => span.textContent), /^1–50 of 144$/);
  });

  await t.test('"find my rank" lands on the player\'s row', async () => {
    await page.goto(`${server.url}scores?board=recorded`, {waitUntil: 'load'});
    await page.type('form.find input[name=me]', 'P142');
    await follow(page, 'form.find button');
    assert.equal(new URL(page.url()).hash, '#me');
    const row = await page.$eval('#me', row => ({
      name: row.querySelector('td.name').textContent,
      top: row.getBoundingClientRect().top,
      bottom: row.getBoundingClientRect().bottom,
    }));
    assert.equal(row.name, 'p142');
    assert.ok(row.top >= 0 && row.bottom <= phone.height, `the row is off the screen: ${JSON.stringify(row)}`);
    await assertFitsPhone(page);
  });

  await t.test('a player\'s page opens from their name', async () => {
    await follow(page, '#me td.name a');
    assert.equal(new URL(page.url()).pathname, '/players/p142');
    assert.equal(await page.$eval('h1', title => title.firstChild.textContent), 'p142');
    const watch = await page.$$eval('a[href^="/?watch="]', links => links.length);
    assert.equal(watch, 2 + 4, 'the two bests, then four runs');
    await assertFitsPhone(page);
    await page.goto(`${server.url}players/p105`, {waitUntil: 'load'});
    assert.match(await page.$eval('body', body => body.textContent), /witnessed daily \(not ranked\)/);
    await assertFitsPhone(page);
  });

  await t.test('a name of markup is text, and its page opens', async () => {
    await page.goto(`${server.url}scores?board=recorded`, {waitUntil: 'load'});
    assert.equal(await page.$$eval('td.name b', bold => bold.length), 0);
    await follow(page, 'td.name a[href^="/players/%3Cb%3E"]');
    assert.equal(await page.$eval('h1', title => title.firstChild.textContent), '<b>x&"y\'');
  });
});
