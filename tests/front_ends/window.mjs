// The window: the real gulpquest -W on a virtual X server of its own with a
// window manager, typed into with xdotool. Xvfb keeps its screen in a file
// (-fbdir), so the window's pixels are read straight from there, as often
// as a frame, with no capture program in between.
import {spawn, execFile} from 'node:child_process';
import {openSync, closeSync, readSync, existsSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {promisify} from 'node:util';

import {fromPicture} from './screens.mjs';
import {Watch, now, sleep} from './watch.mjs';

const run = promisify(execFile);

// Whatever a session started goes with the table, however it ends.
const started = new Set();
process.on('exit', () => {
  for (const child of started) child.kill('SIGKILL');
});
function keep(child) {
  started.add(child);
  child.on('exit', () => started.delete(child));
  return child;
}
const tools = ['Xvfb', 'openbox', 'xdotool', 'xwininfo', 'xprop'];

// The keys of the table's game, as xdotool names them.
const keyNames = {
  space: 'space', right: 'Right', left: 'Left', up: 'Up', down: 'Down', b: 'b', esc: 'Escape', y: 'y', n: 'n',
  x: 'x', plus: 'plus', minus: 'minus', period: 'period',
};

async function waitFor(test, what, seconds) {
  const end = now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (now() > end) throw new Error(`window: ${what}`);
    await sleep(50);
  }
}

// The picture in the framebuffer file: one reading of every third pixel
// row of the window, mapped to palette indices ('a' + index, '?' for a
// colour the text palette lacks).
class Framebuffer {
  constructor(path, palette) {
    this.fd = openSync(path, 'r');
    const header = Buffer.alloc(100);
    readSync(this.fd, header, 0, 100, 0);
    const field = i => header.readUInt32BE(i * 4);
    this.data = field(0) + field(19) * 12;  // header, then its colour map
    this.bytesPerLine = field(12);
    if (field(11) !== 32) throw new Error(`window: Xvfb's screen has ${field(11)} bits a pixel, not 32`);
    this.colours = new Map(palette.map(([r, g, b], index) => [(r << 16) | (g << 8) | b, String.fromCharCode(97 + index)]));
    this.row = Buffer.alloc(this.bytesPerLine);
  }

  picture({left, top, factor}) {
    let text = '';
    for (let y = 0; y < 200; ++y) {
      const offset = this.data + (top + y * factor + (factor >> 1)) * this.bytesPerLine + left * 4;
      readSync(this.fd, this.row, 0, 320 * factor * 4, offset);
      for (let x = 0; x < 320; ++x) {
        const at = (x * factor + (factor >> 1)) * 4;  // blue, green, red, pad
        const value = (this.row[at + 2] << 16) | (this.row[at + 1] << 8) | this.row[at];
        text += this.colours.get(value) ?? '?';
      }
    }
    return text;
  }

  close() {
    closeSync(this.fd);
  }
}

class WindowSession {
  constructor(game, font, args) {
    this.game = game;
    this.font = font;
    this.args = args;
    this.work = mkdtempSync(join(tmpdir(), 'gulpquest-table-window-'));
    this.helpers = [];
  }

  env() {
    return {...process.env, DISPLAY: this.display};
  }

  async open() {
    const xvfb = keep(spawn('Xvfb', ['-noreset', '-nolisten', 'tcp', '-screen', '0', '1280x1024x24', '-fbdir', this.work,
      '-displayfd', '3'], {stdio: ['ignore', 'ignore', 'ignore', 'pipe']}));
    this.helpers.push(xvfb);
    let number = '';
    xvfb.stdio[3].on('data', data => { number += data; });
    await waitFor(() => number.includes('\n'), 'Xvfb did not start', 10);
    this.display = `:${number.trim()}`;
    this.helpers.push(keep(spawn('openbox', [], {stdio: 'ignore', env: this.env()})));
    await waitFor(async () => {
      try {
        return (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], {env: this.env(), timeout: 5000}))
            .stdout.includes('window id');
      } catch {
        return false;
      }
    }, 'openbox did not start', 10);
    this.framebuffer = new Framebuffer(join(this.work, 'Xvfb_screen0'), this.font.rgb);
    this.stderr = '';
    this.process = keep(spawn(this.game, ['-W', ...this.args], {stdio: ['ignore', 'ignore', 'pipe'], env: this.env()}));
    this.process.stderr.on('data', data => { this.stderr += data; });
    this.exit = new Promise(resolve => this.process.on('exit', (code, signal) => resolve(signal ? signal : code)));
    this.watch = new Watch(() => this.read()).start();
    return this;
  }

  async x(...command) {
    return (await run(command[0], command.slice(1), {env: this.env(), timeout: 5000})).stdout;
  }

  // The game's window (its title may say what a replay is doing) and where
  // its picture stands, found once it shows.
  async findWindow() {
    if (this.place) return this.place;
    if (this.finding) return null;
    this.finding = true;
    try {
      const ids = (await this.x('xdotool', 'search', '--onlyvisible', '--name', '^Gulpquest( - .*)?$')).trim().split('\n');
      const id = ids.at(-1);
      const info = await this.x('xwininfo', '-id', id);
      const number = name => Number(info.match(new RegExp(`${name}:\\s+(-?\\d+)`))[1]);
      const width = number('Width');
      const height = number('Height');
      const factor = Math.min(Math.floor(width / 320), Math.floor(height / 200));
      if (factor < 1) return null;
      this.id = id;
      this.place = {
        left: number('Absolute upper-left X') + ((width - 320 * factor) >> 1),
        top: number('Absolute upper-left Y') + ((height - 200 * factor) >> 1),
        factor,
      };
      return this.place;
    } catch {
      return null;
    } finally {
      this.finding = false;
    }
  }

  async read() {
    if (this.ended) return null;
    const place = this.place ?? (await this.findWindow());
    if (!place) return null;
    const picture = this.framebuffer.picture(place);
    if (picture !== this.picture) {
      this.picture = picture;
      this.screen = fromPicture(this.font, picture);
    }
    return this.screen;
  }

  async press(key) {
    await waitFor(() => this.findWindow(), 'no window to type into', 15);
    await this.x('xdotool', 'windowactivate', '--sync', this.id).catch(() => {});
    await this.x('xdotool', 'key', '--clearmodifiers', keyNames[key]);
  }

  // The game's exit status, once it has ended (null if it does not in time).
  async status(seconds = 15) {
    const status = await Promise.race([this.exit, sleep(seconds * 1000).then(() => null)]);
    if (status !== null) this.ended = true;
    return status;
  }

  async close() {
    await this.watch.stop();
    if (this.process.exitCode === null && this.process.signalCode === null) this.process.kill('SIGTERM');
    await this.status(5);
    this.framebuffer.close();
    for (const helper of this.helpers.reverse()) helper.kill('SIGTERM');
    await sleep(100);
    rmSync(this.work, {recursive: true, force: true});
  }
}

export function windowFrontEnd({game, font}) {
  const missing = tools.filter(tool => !existsSync(`/usr/bin/${tool}`));
  return {
    name: 'window',
    missing: missing.length ? `${missing.join(', ')} not installed` : '',
    live: true,
    // Plays and records into `file`; the game goes on until the script ends it.
    record: file => new WindowSession(game, font, ['--record', file]).open(),
    replay: file => new WindowSession(game, font, ['--replay', file]).open(),
  };
}
