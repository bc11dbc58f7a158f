// The table of front ends: one short scripted game (game_script.mjs) is
// played and recorded in every front end, and every recording is replayed
// in every front end. While a replay runs, the table reads what the front
// end shows (the window's pixels, the terminal's cells, the canvas) and
// holds it to the headless replay of the same file: the title, level 1 and
// the quit questions show cell for cell as headless, each screen that
// waits stays as long as it did when the game was played, and the replay
// ends as the game did. The viewer's keys are checked in each live front
// end the same way.
//
// A front end joins the table as one more row of `frontEnds`: an adapter
// that records (a live one gives a session that takes keys and is
// watched), replays, and says what it lacks to run here.
//
// Usage: node table.mjs CI_BUILD WEB_BUILD
//   CI_BUILD   the ci preset's build folder (the game and its tools)
//   WEB_BUILD  the web preset's build folder (the page)
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync} from 'node:fs';
import {availableParallelism, tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import test, {after} from 'node:test';

import {play} from './game_script.mjs';
import {headlessFrontEnd, headlessReplay, replayScreen} from './headless.mjs';
import {pageFrontEnd} from './page.mjs';
import {describeWaits, difference, isBlank, isLevelOne, isWipe, kindOf, loadFont, same, waits} from './screens.mjs';
import {terminalFrontEnd} from './terminal.mjs';
import {now, sleep} from './watch.mjs';
import {windowFrontEnd} from './window.mjs';

const [ciBuild, webBuild] = process.argv.slice(2).map(path => path && resolve(path));
if (!ciBuild || !webBuild) {
  console.error('usage: node table.mjs CI_BUILD WEB_BUILD');
  process.exit(2);
}

// How far a replayed screen's time on screen may stray from the game's.
// The readers see a change within 15 to 40 ms (the window's file and the
// terminal every 15 ms, the canvas every frame, fetched every 40 ms), and
// a full table strays 30 ms at most, once 90 ms with seven sessions at a
// time; a screen held a rest too long or too short (a monster step is
// 400 ms) still shows.
const toleranceMs = 100;

// Live sessions at once: each is a game, its screen and a reader, and the
// times they measure stay true only while the machine keeps up.
const slots = {free: Math.max(2, Math.floor(availableParallelism() / 2)), waiting: []};
async function inSlot(work) {
  if (slots.free > 0) {
    --slots.free;
  } else {
    await new Promise(resolve => slots.waiting.push(resolve));
  }
  try {
    return await work();
  } finally {
    const next = slots.waiting.shift();
    if (next) next(); else ++slots.free;
  }
}

const tools = {
  game: join(ciBuild, 'gulpquest'),
  shot: join(ciBuild, 'tools/gulpquest-shot'),
  replayScreen: join(ciBuild, 'tools/gulpquest-replay-screen'),
  reference: join(ciBuild, 'tests/front_ends/front_end_reference'),
};
tools.font = loadFont(tools.reference);

const frontEnds = [
  windowFrontEnd(tools),
  terminalFrontEnd(tools),
  pageFrontEnd({...tools, folder: webBuild}),
  headlessFrontEnd(tools),
];
// GULPQUEST_FRONT_ENDS=window,headless plays only those rows and columns.
const chosen = process.env.GULPQUEST_FRONT_ENDS?.split(',');
for (const frontEnd of frontEnds) {
  if (chosen && !chosen.includes(frontEnd.name)) frontEnd.missing = 'not chosen in GULPQUEST_FRONT_ENDS';
}

// The recordings, kept to look at when a cell fails or GULPQUEST_TABLE_KEEP
// is set.
const scratch = mkdtempSync(join(tmpdir(), 'gulpquest-table-'));
process.on('exit', () => {
  if (process.env.GULPQUEST_TABLE_KEEP || process.exitCode) {
    console.log(`# the recordings are in ${scratch}`);
  } else {
    rmSync(scratch, {recursive: true, force: true});
  }
});

// Plays the script in a front end and records it: the file, and the waits
// as the game showed them.
async function record(frontEnd) {
  const file = join(scratch, `${frontEnd.name}.rec`);
  if (!frontEnd.live) return {file, ...frontEnd.play(file)};
  const session = await frontEnd.record(file);
  try {
    await play(session);
    const status = await session.status();
    assert.equal(status, 0, `the game ended with ${status}: ${session.stderr}`);
    await sleep(100);  // what shows after the game (the shell, a closed window) ends the wipe
    await session.watch.stop();
    if (session.finish) await session.finish();
    return {file, waits: waits(session.watch.timeline), status};
  } finally {
    await session.close();
  }
}

function waitsWithoutWipe(list) {
  return list.filter(wait => wait.kind !== 'wipe');
}

// Every screen that waits shows as the headless replay shows it, in the
// game's order, and level 1 is the first level.
function checkScreens(shown, reference, where) {
  const kinds = list => list.map(wait => wait.kind).join(', ');
  assert.equal(kinds(waitsWithoutWipe(shown)), kinds(reference),
      `${where} showed these screens that wait: ${kinds(shown)}; headless: ${kinds(reference)}`);
  const firstLevel = reference.find(wait => wait.kind === 'level start');
  assert.ok(firstLevel && isLevelOne(firstLevel.screen), 'the first level is not level 1');
  waitsWithoutWipe(shown).forEach((wait, index) => {
    assert.ok(same(wait.screen, reference[index].screen),
        `${where}'s ${wait.kind} (the ${index + 1}. screen that waits) differs from headless:\n` +
            difference(wait.screen, reference[index].screen));
  });
}

// How long each screen that waits stayed when the game was played. The
// title and a level's prompt start and end at clock readings the recording
// holds, so the headless replay tells them exactly (the screen itself may
// have taken a moment to open); a question starts at a key read between
// readings, so the questions and the wipe are as the game showed them.
function playedWaits(recording, referenceWaits) {
  return recording.waits.map((wait, index) =>
    (wait.kind === 'title' || wait.kind === 'level start') && referenceWaits[index]?.kind === wait.kind ?
        referenceWaits[index] : wait);
}

// Each screen that waits, and the wipe, stays as long as when played.
// Returns how far each strayed, as a line for the test's log.
function checkHolds(shown, played, where) {
  const line = list => describeWaits(list);
  const strays = shown.map((wait, index) =>
    `${wait.kind} ${Math.round((wait.until ?? NaN) - wait.at - (played[index]?.until - played[index]?.at))} ms`);
  assert.equal(shown.map(wait => wait.kind).join(), played.map(wait => wait.kind).join(),
      `${where}: ${line(shown)}; played: ${line(played)}`);
  shown.forEach((wait, index) => {
    const want = played[index].until - played[index].at;
    assert.notEqual(wait.until, null, `${where}: the ${wait.kind} stayed to the end`);
    const got = wait.until - wait.at;
    assert.ok(Math.abs(got - want) <= toleranceMs,
        `${where}: the ${index + 1}. screen that waits (${wait.kind}) stayed ${Math.round(got)} ms, ` +
            `${Math.round(want)} ms when played\n  replay: ${line(shown)}\n  played: ${line(played)}`);
  });
  return `held against play: ${strays.join(', ')}`;
}

async function checkReplay(frontEnd, recording, reference, log) {
  const referenceWaits = waits(reference.timeline);
  const last = reference.timeline.at(-1).screen;
  const played = playedWaits(recording, referenceWaits);
  if (!frontEnd.live) {
    assert.equal(reference.ending, 'ended 0', `the headless replay of ${recording.file} did not end as the game did`);
    const desktop = replayScreen(tools.replayScreen, recording.file);
    assert.equal(desktop.ending, 'ended 0', 'gulpquest-replay-screen did not end as the game did');
    assert.deepEqual(desktop.text.map(line => line.trimEnd()), last.text.map(line => line.trimEnd()));
    // The screens that wait, as the game showed them where it was played.
    const shownWhenPlayed = waitsWithoutWipe(recording.waits);
    if (shownWhenPlayed.every(wait => wait.screen)) {
      checkScreens(shownWhenPlayed, referenceWaits, 'the game as played');
    } else {
      assert.equal(referenceWaits.map(wait => wait.kind).join(), shownWhenPlayed.map(wait => wait.kind).join());
    }
    return;
  }
  const session = await frontEnd.replay(recording.file);
  try {
    const {watch} = session;
    const length = recording.waits.at(-1).until - recording.waits[0].at;
    const where = `the replay ${whereOf(frontEnd)}`;
    // Each screen that waits in turn, then the wipe after the last.
    let from = 0;
    for (const wait of referenceWaits) {
      from = (await watch.until(screen => kindOf(screen) === wait.kind, `the ${wait.kind}`,
          wait.kind === 'title' ? 20000 : length + 5000, from)).index;
      from = (await watch.until(screen => kindOf(screen) !== wait.kind, `the end of the ${wait.kind}`,
          length + 5000, from)).index;
    }
    const wipe = await watch.until(isWipe, 'the wipe', 5000, from);
    const end = await watch.until(screen => isBlank(screen) && same(screen, last), 'the screen the game ended on',
        5000, wipe.index).catch(error => error);
    if (end instanceof Error) {
      // How the screens that wait were held still tells.
      const shown = waitsWithoutWipe(waits(watch.timeline));
      checkScreens(shown, referenceWaits, where);
      checkHolds(shown, waitsWithoutWipe(played), where);
      throw end;
    }
    assert.ok(await watch.holds(500), 'the replay did not stay on its last screen until a key');
    const shown = waits(watch.timeline.slice(0, end.index + 1));
    checkScreens(shown, referenceWaits, where);
    log(checkHolds(shown, played, where));
    await session.press('x');
    assert.equal(await session.status(5), 0, `the replay did not end with 0 after a key: ${session.stderr}`);
  } finally {
    await session.close();
  }
}

// The viewer's keys, on the headless recording: Space holds the picture,
// "-" halves the pace and "+" doubles it, "." steps one change at a time,
// Escape ends with 0. The pace is measured between screens that change at
// clock readings the recording holds, with no key pressed in between: the
// whole of the level's prompt at half the pace, and the game from N to Y
// at four times the pace.
async function checkControls(frontEnd, recording, reference) {
  const [, levelStart] = waits(reference.timeline);
  const [, , firstQuestion, lastQuestion] = recording.waits;
  const session = await frontEnd.replay(recording.file);
  const near = (got, want, what) => assert.ok(Math.abs(got - want) <= toleranceMs,
      `${what} took ${Math.round(got)} ms, not ${Math.round(want)}`);
  const after = (test, what, from) => session.watch.until(test, what, 10000, from);
  const is = kind => screen => kindOf(screen) === kind;
  const isNot = kind => screen => kindOf(screen) !== kind;
  try {
    const {watch} = session;
    const title = await watch.until(is('title'), 'the title', 20000);
    await session.press('space');
    await sleep(Math.max(0, title.at + 3000 - now()));
    assert.equal(watch.timeline.length, title.index + 1, 'Space did not hold the title past its 2 s');

    await session.press('minus');
    await session.press('space');
    const level = await after(is('level start'), 'the level', title.index);
    const started = await after(isNot('level start'), 'the level after its prompt', level.index);
    near(started.at - level.at, 2 * (levelStart.until - levelStart.at), 'at half the pace the level\'s prompt');

    for (let i = 0; i < 3; ++i) await session.press('plus');
    const first = await after(is('question'), 'the quit question', started.index);
    const answered = await after(isNot('question'), 'the game after N', first.index);
    const second = await after(is('question'), 'the second quit question', answered.index);
    const wipe = await after(isWipe, 'the wipe after Y', second.index);
    near(wipe.at - answered.at, (lastQuestion.until - firstQuestion.until) / 4,
        'at four times the pace the game from N to Y');

    // Held in the wipe, each "." shows one change and holds it.
    await session.press('space');
    await sleep(100);
    assert.ok(isWipe(watch.latest().screen), 'Space came after the wipe');
    for (let steps = 0; steps < 3; ++steps) {
      const before = watch.timeline.length;
      await session.press('period');
      await watch.until(() => true, 'a change after "."', 2000, before);
      assert.ok(await watch.holds(300), '"." went on past one change');
    }
    await session.press('esc');
    assert.equal(await session.status(3), 0, `Escape did not end the replay with 0: ${session.stderr}`);
  } finally {
    await session.close();
  }
}

const whereOf = frontEnd => (frontEnd.live ? `in the ${frontEnd.name}` : frontEnd.name);

test('one game, every front end', {concurrency: true}, async t => {
  const usable = frontEnds.filter(frontEnd => !frontEnd.missing);
  for (const frontEnd of frontEnds) {
    if (frontEnd.missing) t.test(`${frontEnd.name}`, {skip: frontEnd.missing}, () => {});
  }
  const recordings = new Map(usable.map(frontEnd => [frontEnd.name,
    frontEnd.live ? inSlot(() => record(frontEnd)) : record(frontEnd)]));
  const references = new Map();
  for (const [name, recording] of recordings) {
    references.set(name, recording.then(({file}) => headlessReplay(tools, file)));
    references.get(name).catch(() => {});
  }
  const rows = usable.map(recorder => t.test(`recorded ${whereOf(recorder)}`, {concurrency: true}, async row => {
    const recording = await recordings.get(recorder.name);
    const reference = await references.get(recorder.name);
    await Promise.all(usable.map(replayer => row.test(`replayed ${whereOf(replayer)}`, cell => {
      const check = () => checkReplay(replayer, recording, reference, text => cell.diagnostic(text));
      return replayer.live ? inSlot(check) : check();
    })));
  }));
  const headless = recordings.has('headless') ? '' : 'they are checked on the headless recording';
  const controls = usable.filter(frontEnd => frontEnd.live).map(frontEnd =>
    t.test(`the viewer's keys ${whereOf(frontEnd)}`, {skip: headless || false}, async () => {
      const recording = await recordings.get('headless');
      const reference = await references.get('headless');
      await inSlot(() => checkControls(frontEnd, recording, reference));
    }));
  await Promise.all([...rows, ...controls]);
});

// A failed cell may leave a session behind; it must not keep the run, and
// CI, from ending with the table's verdict.
after(() => setTimeout(() => process.exit(), 10000).unref());
