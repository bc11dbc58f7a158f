// Watching a front end: its screen read over and over, every change kept
// with the moment it was seen, so the table can tell what showed and for
// how long.
import {performance} from 'node:perf_hooks';

export const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));

// Milliseconds on the clock every watcher shares (the page's too).
export const now = () => performance.timeOrigin + performance.now();

export class Watch {
  // `read` resolves to the screen now shown, or null when none can be read.
  constructor(read, everyMs = 15) {
    this.read = read;
    this.everyMs = everyMs;
    this.timeline = [];
    this.running = false;
    this.failure = null;
  }

  start() {
    this.running = true;
    this.done = (async () => {
      while (this.running) {
        const at = now();
        try {
          const screen = await this.read();
          if (screen) this.add(at, screen);
        } catch (error) {
          this.failure = error;
          this.running = false;
          return;
        }
        await sleep(Math.max(0, this.everyMs - (now() - at)));
      }
    })();
    return this;
  }

  async stop() {
    this.running = false;
    await this.done;
  }

  add(at, screen) {
    const last = this.timeline.at(-1);
    if (!last || last.screen.key !== screen.key) this.timeline.push({at, screen});
  }

  latest() {
    return this.timeline.at(-1) ?? null;
  }

  // The first entry from `from` on (an index) whose screen passes the test.
  async until(test, what, timeoutMs = 15000, from = 0) {
    const end = now() + timeoutMs;
    for (;;) {
      const index = this.timeline.findIndex((entry, at) => at >= from && test(entry.screen));
      if (index >= 0) return {...this.timeline[index], index};
      if (this.failure) throw this.failure;
      if (now() > end) {
        const last = this.latest();
        throw new Error(`${what} never showed; the screen is:\n${last ? last.screen.text.join('\n') : '(none)'}`);
      }
      await sleep(10);
    }
  }

  // Whether the screen stays as it is for the time.
  async holds(milliseconds) {
    const count = this.timeline.length;
    await sleep(milliseconds);
    return this.timeline.length === count;
  }
}
