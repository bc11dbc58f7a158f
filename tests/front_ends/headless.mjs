// Headless: gulpquest-shot plays the table's game from its key script, with
// a clock of its own, and records it; front_end_reference replays any
// recording and gives every screen with the recorded clock. That replay is
// what the other front ends are held to, cell for cell.
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {holds, shotKeys} from './game_script.mjs';
import {fromCells} from './screens.mjs';

// Program start on gulpquest-shot's clock, in ms.
const start = 1000000;
const wipeRowMs = 50;

export function headlessReplay({reference, font}, file) {
  const {screens, ending} = JSON.parse(execFileSync(reference, ['timeline', file], {encoding: 'utf8'}));
  return {
    timeline: screens.map(({ms, codes, colours}) => ({at: ms, screen: fromCells(font, codes, colours)})),
    ending,
  };
}

// The final screen of the same recording as gulpquest-replay-screen sees it,
// and how it says the replay ended.
export function replayScreen(replayScreenTool, file) {
  const lines = execFileSync(replayScreenTool, [file], {encoding: 'utf8'}).split('\n');
  return {text: lines.slice(0, 25), ending: lines[50]};
}

export function headlessFrontEnd(tools) {
  return {
    name: 'headless',
    missing: existsSync(tools.shot) ? '' : 'gulpquest-shot was not built (libpng missing)',
    live: false,
    // Plays the script. Each screen that waits is held as the script says;
    // the wipe runs from the Y to a row's pause before the game's last
    // clock reading, which the headless replay gives.
    play(file) {
      const scratch = mkdtempSync(join(tmpdir(), 'gulpquest-table-headless-'));
      try {
        execFileSync(tools.shot, ['--keys', shotKeys(), '--until', '60', '--record', file, join(scratch, 'end.png')],
            {stdio: ['ignore', 'ignore', 'pipe']});
      } finally {
        rmSync(scratch, {recursive: true, force: true});
      }
      const {timeline} = headlessReplay(tools, file);
      const played = holds().map(wait => ({...wait, at: start + wait.at, until: start + wait.until}));
      const yes = played.at(-1).until;
      played.push({kind: 'wipe', at: yes, until: timeline.at(-1).at - wipeRowMs});
      return {waits: played, status: 0};
    },
    replay: file => headlessReplay(tools, file),
  };
}
