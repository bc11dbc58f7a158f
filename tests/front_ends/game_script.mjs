// The table's game, about ten seconds of it: the title held 2 s, level 1
// held 1 s, a few steps, a bomb dropped and left to go off, Escape and N,
// a step, Escape and Y, and the wipe. Each step is a key, either when a
// screen that waits has been held as long as told, or some time after the
// key before.
import {kindOf} from './screens.mjs';
import {now, sleep} from './watch.mjs';

const steps = [
  {hold: 'title', ms: 2000, key: 'space'},
  {hold: 'level start', ms: 1000, key: 'space'},
  {after: 300, key: 'right'},
  {after: 300, key: 'right'},
  {after: 300, key: 'up'},
  {after: 300, key: 'b'},
  {after: 300, key: 'left'},  // the bomb goes down where Pelto stood
  {after: 3500, key: 'esc'},  // past its fuse of three ticks
  {hold: 'question', ms: 1000, key: 'n'},
  {after: 300, key: 'right'},
  {after: 300, key: 'esc'},
  {hold: 'question', ms: 1000, key: 'y'},
];

const shotNames = {space: 'space', right: 'right', left: 'left', up: 'up', b: 'b', esc: 'esc', n: 'n', y: 'y'};

// The script as gulpquest-shot's --keys, each key at its moment.
export function shotKeys() {
  return steps.map(step => `+${((step.hold ? step.ms : step.after) / 1000).toFixed(3)}:${shotNames[step.key]}`)
      .join(' ');
}

// The screens that wait, as the script holds them headless: kind, and from
// when to when, in ms from program start. (Headless, a key arrives at its
// moment exactly, and the screen it brings shows at once.)
export function holds() {
  const found = [];
  let at = 0;
  let shownAt = 0;
  for (const step of steps) {
    if (step.hold) {
      found.push({kind: step.hold, at: shownAt, until: at + step.ms});
      at += step.ms;
    } else {
      at += step.after;
    }
    shownAt = at;
  }
  return found;
}

// Plays the script on a live front end's session. A monster may catch
// Pelto meanwhile: a level prompt then takes a key before the question.
export async function play(session) {
  const {watch} = session;
  for (const step of steps) {
    if (!step.hold) {
      await sleep(step.after);
      await session.press(step.key);
      continue;
    }
    let shown = null;
    for (let tries = 0; !shown; ++tries) {
      try {
        shown = await watch.until(screen => kindOf(screen) === step.hold, step.hold, step.hold === 'title' ? 20000 : 1500,
            watch.timeline.length - 1);
      } catch (error) {
        if (step.hold !== 'question' || tries === 5) throw error;
        if (kindOf(watch.latest().screen) === 'level start') await session.press('space');
        await sleep(300);
        await session.press('esc');
      }
    }
    await sleep(Math.max(0, shown.at + step.ms - now()));
    await session.press(step.key);
  }
}
