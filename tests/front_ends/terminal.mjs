// The terminal: the real gulpquest --terminal in an 80 x 30 pane of a tmux
// server of its own, in a UTF-8 locale, typed into with send-keys and read
// with capture-pane, colours and all. The grid of 40 x 25 cells stands
// centred in the pane.
import {execFile, execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {promisify} from 'node:util';

import {fromText} from './screens.mjs';
import {Watch, sleep} from './watch.mjs';

const run = promisify(execFile);

// A tmux server outlives whoever started it: each goes with the table,
// however it ends.
const servers = new Set();
function killServer(socket) {
  servers.delete(socket);
  try {
    execFileSync('tmux', ['-S', socket, 'kill-server'], {stdio: 'ignore'});
  } catch {
    // already gone
  }
}
process.on('exit', () => {
  for (const socket of servers) killServer(socket);
});
const paneWidth = 80;
const paneHeight = 30;
const top = (paneHeight - 25) >> 1;
const left = (paneWidth - 40) >> 1;

// The game's colours as curses shows them: the dark eight in curses' order,
// the bright ones bold or in the bright range.
const gameColourOf = [0, 4, 2, 6, 1, 5, 3, 7];
const hexDigits = '0123456789abcdef';

// The pane's text with its colour changes (capture-pane -e) as rows of
// characters and rows of the colours they are drawn in ('.' for a blank).
export function readPane(captured) {
  let foreground = null;
  let bold = false;
  const text = [];
  const colours = [];
  for (const line of captured.split('\n')) {
    let characters = '';
    let shown = '';
    for (const part of line.split(/(\x1b\[[0-9;]*m)/)) {
      const sgr = part.match(/^\x1b\[([0-9;]*)m$/);
      if (sgr) {
        for (const code of (sgr[1] || '0').split(';').map(Number)) {
          if (code === 0) [foreground, bold] = [null, false];
          else if (code === 1) bold = true;
          else if (code === 22) bold = false;
          else if (code >= 30 && code <= 37) foreground = code - 30;
          else if (code >= 90 && code <= 97) foreground = code - 90 + 8;
          else if (code === 39) foreground = null;
        }
        continue;
      }
      for (const character of part) {
        characters += character;
        const colour = foreground === null ? null :
            gameColourOf[foreground & 7] + (bold || foreground >= 8 ? 8 : 0);
        shown += character === ' ' || colour === null || colour === 0 ? '.' : hexDigits[colour];
      }
    }
    text.push(characters);
    colours.push(shown);
  }
  return {text, colours};
}

const keyNames = {
  space: 'Space', right: 'Right', left: 'Left', up: 'Up', down: 'Down', b: 'b', esc: 'Escape', y: 'y', n: 'n',
  x: 'x', plus: '+', minus: '-', period: '.',
};

class TerminalSession {
  constructor(game, args) {
    this.game = game;
    this.args = args;
    this.work = mkdtempSync(join(tmpdir(), 'gulpquest-table-terminal-'));
    this.socket = join(this.work, 'tmux');
    this.statusFile = join(this.work, 'status');
  }

  tmux(...args) {
    return run('tmux', ['-S', this.socket, '-f', '/dev/null', ...args], {env: this.env, timeout: 5000});
  }

  async open() {
    this.env = {...process.env, LC_ALL: 'C.UTF-8', TERM: process.env.TERM || 'xterm'};
    delete this.env.DISPLAY;
    const quoted = [this.game, '--terminal', ...this.args].map(word => `'${word.replaceAll("'", "'\\''")}'`).join(' ');
    // The pane's shell keeps the game's status and stays, so the pane can be read.
    writeFileSync(join(this.work, 'run.sh'),
        `${quoted} 2>'${this.work}/err'\necho $? >'${this.statusFile}.tmp' && mv '${this.statusFile}.tmp' '${this.statusFile}'\nexec sleep 600\n`);
    servers.add(this.socket);
    await this.tmux('new-session', '-d', '-s', 'play', '-x', String(paneWidth), '-y', String(paneHeight),
        `bash ${join(this.work, 'run.sh')}`);
    this.watch = new Watch(() => this.read()).start();
    return this;
  }

  async read() {
    if (this.ended) return null;
    const {stdout} = await this.tmux('capture-pane', '-p', '-e', '-t', 'play');
    const {text, colours} = readPane(stdout);
    const grid = lines => lines.slice(top, top + 25).map(line => Array.from(line).slice(left).join(''));
    return fromText(grid(text), grid(colours));
  }

  async press(key) {
    await this.tmux('send-keys', '-t', 'play', keyNames[key]);
  }

  async status(seconds = 15) {
    for (let waited = 0; waited < seconds * 1000; waited += 20) {
      if (existsSync(this.statusFile)) {
        this.ended = true;
        return Number(readFileSync(this.statusFile, 'utf8'));
      }
      await sleep(20);
    }
    return null;
  }

  get stderr() {
    try {
      return readFileSync(join(this.work, 'err'), 'utf8');
    } catch {
      return '';
    }
  }

  async close() {
    await this.watch.stop();
    killServer(this.socket);
    rmSync(this.work, {recursive: true, force: true});
  }
}

export function terminalFrontEnd({game}) {
  return {
    name: 'terminal',
    missing: existsSync('/usr/bin/tmux') ? '' : 'tmux not installed',
    live: true,
    record: file => new TerminalSession(game, ['--record', file]).open(),
    replay: file => new TerminalSession(game, ['--replay', file]).open(),
  };
}
