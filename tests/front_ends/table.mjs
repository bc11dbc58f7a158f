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
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import test from 'node:test';

import {play} from './game_script.mjs';
import {headlessFrontEnd, headlessReplay, replayScreen} from './headless.mjs';
import {pageFrontEnd} from './page.mjs';
import {describeWaits, difference, isBlank, isLevelOne, kindOf, loadFont, same, waits} from './screens.mjs';
import {terminalFrontEnd} from './terminal.mjs';
import {now, sleep} from './watch.mjs';
import {windowFrontEnd} from './window.mjs';

const [ciBuild, webBuild] = process.argv.slice(2).map(path => path && resolve(path));
if (!ciBuild || !webBuild) {
  console.error('usage: node table.mjs CI_BUILD WEB_BUILD');
  process.exit(2);
}

// How far a replayed screen's time on screen may stray from the game's:
// about a frame of the slowest reader (the window's and the page's are
// read every 15 and 17 ms, the terminal's every 15 ms and more).
const toleranceMs = 100;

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

const scratch = mkdtempSync(join(tmpdir(), 'gulpquest-table-'));
process.on('exit', () => rmSync(scratch, {recursive: true, force: true}));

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

// Each screen that waits, and the wipe, stays as long as when played.
function checkHolds(shown, played, where) {
  const line = list => describeWaits(list);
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
}

async function checkReplay(frontEnd, recording, reference) {
  const referenceWaits = waits(reference.timeline);
  const last = reference.timeline.at(-1).screen;
  if (!frontEnd.live) {
    assert.equal(reference.ending, 'ended 0', 'the headless replay did not end as the game did');
    const desktop = replayScreen(tools.replayScreen, recording.file);
    assert.equal(desktop.ending, 'ended 0', 'gulpquest-replay-screen did not end as the game did');
    assert.deepEqual(desktop.text.map(line => line.trimEnd()), last.text.map(line => line.trimEnd()));
    checkScreens(referenceWaits, referenceWaits, frontEnd.name);
    return;
  }
  const session = await frontEnd.replay(recording.file);
  try {
    const {watch} = session;
    const length = recording.waits.at(-1).until - recording.waits[0].at;
    await watch.until(screen => kindOf(screen) === 'title', 'the title', 20000);
    const wipe = await watch.until(screen => screen.text.some(line => line.startsWith('*'.repeat(40))),
        'the wipe', length + 10000);
    const end = await watch.until(screen => isBlank(screen) && same(screen, last), 'the screen the game ended on',
        5000, wipe.index);
    assert.ok(await watch.holds(500), 'the replay did not stay on its last screen until a key');
    const shown = waits(watch.timeline.slice(0, end.index + 1));
    checkScreens(shown, referenceWaits, `the replay in the ${frontEnd.name}`);
    checkHolds(shown, recording.waits, `the replay in the ${frontEnd.name}`);
    await session.press('x');
    assert.equal(await session.status(5), 0, `the replay did not end with 0 after a key: ${session.stderr}`);
  } finally {
    await session.close();
  }
}

// The viewer's keys, on the headless game (its screens held exactly as the
// script says): Space holds the picture, "." steps one change at a time,
// "-" halves the pace and "+" doubles it, Escape ends at once with 0.
async function checkControls(frontEnd, recording, reference) {
  const referenceWaits = waits(reference.timeline);
  const levelStart = referenceWaits.find(wait => wait.kind === 'level start');
  const firstQuestion = referenceWaits.find(wait => wait.kind === 'question');
  const session = await frontEnd.replay(recording.file);
  try {
    const {watch} = session;
    const title = await watch.until(screen => kindOf(screen) === 'title', 'the title', 20000);
    await session.press('space');
    await sleep(Math.max(0, title.at + 3000 - now()));
    assert.equal(watch.timeline.length, title.index + 1, 'Space did not hold the title past its 2 s');

    // Each "." shows the next change and holds it, until the level shows.
    for (let steps = 0; kindOf(watch.latest().screen) !== 'level start'; ++steps) {
      assert.ok(steps < 5, 'five steps did not reach the level');
      const before = watch.timeline.length;
      await session.press('period');
      await watch.until(() => true, 'a change after "."', 2000, before);
      assert.ok(await watch.holds(400), '"." went on past one change');
    }
    assert.ok(same(watch.latest().screen, levelStart.screen), 'the steps reached another level screen');

    // At half the pace the level's prompt (1 s when played) stays 2 s.
    await session.press('minus');
    const resumed = now();
    await session.press('space');
    const cleared = await watch.until(screen => kindOf(screen) !== 'level start', 'the level after its prompt',
        5000, watch.timeline.length - 1);
    const recordedMs = levelStart.until - levelStart.at;
    assert.ok(Math.abs(cleared.at - resumed - 2 * recordedMs) <= toleranceMs,
        `at half the pace the level's prompt stayed ${Math.round(cleared.at - resumed)} ms, not ${2 * recordedMs}`);

    // Three times "+": from half the pace to four times the game's, from
    // the level's key to N.
    const faster = now();
    for (let i = 0; i < 3; ++i) await session.press('plus');
    const question = await watch.until(screen => kindOf(screen) === 'question', 'the quit question', 10000,
        cleared.index);
    const answered = await watch.until(screen => kindOf(screen) !== 'question', 'the game after N', 5000,
        question.index);
    const gameMs = firstQuestion.until - levelStart.until - (faster - cleared.at) / 2;
    assert.ok(Math.abs(answered.at - faster - gameMs / 4) <= toleranceMs,
        `at four times the pace the game from the level's key to N took ${Math.round(answered.at - faster)} ms, ` +
            `not ${Math.round(gameMs / 4)}`);

    await session.press('esc');
    assert.equal(await session.status(3), 0, `Escape did not end the replay with 0: ${session.stderr}`);
  } finally {
    await session.close();
  }
}

test('one game, every front end', {concurrency: true}, async t => {
  const usable = frontEnds.filter(frontEnd => !frontEnd.missing);
  for (const frontEnd of frontEnds) {
    if (frontEnd.missing) t.test(`${frontEnd.name}`, {skip: frontEnd.missing}, () => {});
  }
  const recordings = new Map(usable.map(frontEnd => [frontEnd.name, record(frontEnd)]));
  const references = new Map();
  for (const [name, recording] of recordings) {
    references.set(name, recording.then(({file}) => headlessReplay(tools, file)));
    references.get(name).catch(() => {});
  }
  const rows = usable.map(recorder => t.test(`recorded in the ${recorder.name}`, {concurrency: true}, async row => {
    const recording = await recordings.get(recorder.name);
    const reference = await references.get(recorder.name);
    await Promise.all(usable.map(replayer => row.test(`replayed in the ${replayer.name}`,
        () => checkReplay(replayer, recording, reference))));
  }));
  const controls = usable.filter(frontEnd => frontEnd.live).map(frontEnd =>
    t.test(`the viewer's keys in the ${frontEnd.name}`, async () => {
      const recording = await recordings.get('headless');
      await checkControls(frontEnd, recording, await references.get('headless'));
    }));
  await Promise.all([...rows, ...controls]);
});
