// The timeline of a board's run watched on the page (/?watch=ID): a bar
// to drag with each level's start marked, the previous and the next level
// or level N, the speeds from 1/4 to 16 times, and a link to the moment
// (/?watch=ID&t=SECONDS, or &level=N). The page first reads the whole
// recording unseen, to learn where each level starts and where it ends,
// then replays it. Seeking forward runs the replay on unseen to the
// moment; back, the page replays it again from the start, unseen up to
// there. Built into game.js after board.js, over the same Module.page.
(() => {
  'use strict';
  const page = Module.page;
  const run = page.replay();
  if (!run || !run.id) return;

  const bar = document.getElementById('timeline');
  const slider = document.getElementById('timeline-bar');
  const marks = document.getElementById('level-marks');
  const time = document.getElementById('timeline-time');
  const levelNumber = document.getElementById('level-number');
  const speedChoice = document.getElementById('replay-speed');
  const link = document.getElementById('moment-link');
  const replayLine = document.getElementById('replay');

  const levels = []; // [level, milliseconds] where each level starts, in order
  let lastLevel = 0;
  let position = 0;
  let shownSecond = -1;
  let seeking = !run.scan || run.seekTo >= 0;
  let target = run.seekTo;
  let goOnTo = null; // where to seek once the paused viewer goes on
  let speed = 1;
  let paused = false;
  let dragging = false;

  const clock = milliseconds => {
    const seconds = Math.floor(milliseconds / 1000);
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
  };
  const levelStart = level => {
    const found = (run.scan ? run.scan.levels : []).find(mark => mark[0] === level);
    return found ? found[1] : null;
  };

  page.replaySeek = () => (!run.scan ? Infinity : run.seekTo >= 0 ? run.seekTo : -1);

  // At every rest: the levels as they start, and where the replay stands.
  page.replayAt = (milliseconds, level) => {
    position = milliseconds;
    if (level > 0 && level !== lastLevel) levels.push([level, milliseconds]);
    if (level > 0) lastLevel = level;
    if (!seeking) show();
  };

  // Read whole: where the levels start and where it ends; then the replay,
  // from the moment the address asked for.
  page.replayScanned = end => {
    const scan = {levels, end};
    const want = run.want || {};
    const level = want.level ? levels.find(mark => mark[0] === want.level) : null;
    const seekTo = level ? level[1] : want.t > 0 ? Math.min(end, want.t * 1000) : -1;
    if (!page.replayAgain(Object.assign({}, run, {scan, seekTo, want: null}))) {
      replayLine.textContent = 'This browser cannot keep the run while the page reloads to replay it.';
    }
  };

  page.seekDone = () => {
    seeking = false;
    showReplay(speed, paused);
    setSpeed(run.speed || 1);
    show();
  };
  const runtimeReady = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    if (runtimeReady) runtimeReady();
    if (!seeking) setSpeed(run.speed || 1);
  };

  const showReplay = page.showReplay;
  page.showReplay = (newSpeed, nowPaused) => {
    speed = newSpeed;
    paused = nowPaused;
    speedChoice.value = String(newSpeed);
    showReplay(newSpeed, nowPaused);
    if (!nowPaused && goOnTo !== null) {
      const to = goOnTo;
      goOnTo = null;
      seek(to);
    }
    if (!seeking) return;
    replayLine.textContent = run.scan ? `Going to ${clock(target)} of ${run.name}\u2026` :
        `Reading ${run.name} for its timeline\u2026`;
  };

  function show() {
    if (!run.scan) return;
    const second = Math.floor(position / 1000);
    if (!dragging) slider.value = String(position);
    if (second === shownSecond) return;
    shownSecond = second;
    time.textContent = `${clock(position)} / ${clock(run.scan.end)}`;
    if (lastLevel > 0 && document.activeElement !== levelNumber) levelNumber.value = String(lastLevel);
    const moment = new URL(location.pathname, location.href);
    moment.search = `?watch=${encodeURIComponent(run.id)}&t=${second}`;
    link.href = moment.href;
  }

  // To a moment: forward in place, back by replaying again from the start.
  function seek(milliseconds) {
    const to = Math.max(0, Math.min(run.scan.end, milliseconds));
    if (to > position) {
      target = to;
      // A paused viewer goes on first: a seek skips the keys that come meanwhile.
      if (paused) {
        goOnTo = to;
        page.sendKey(' ');
        return;
      }
      seeking = true;
      Module._web_replay_seek(to);
      page.wakeRest();
      page.showReplay(speed, false);
      return;
    }
    page.replayAgain(Object.assign({}, run, {seekTo: to, speed}));
  }

  // The viewer's own keys, + and -, until it plays at the speed chosen.
  function setSpeed(wanted) {
    let presses = Math.round(Math.log2(wanted / speed));
    while (presses > 0) {
      page.sendKey('+');
      --presses;
    }
    while (presses < 0) {
      page.sendKey('-');
      ++presses;
    }
  }

  function build() {
    if (!run.scan) return;
    slider.max = String(run.scan.end);
    for (const mark of run.scan.levels) {
      const option = document.createElement('option');
      option.value = String(mark[1]);
      option.label = `Level ${mark[0]}`;
      marks.append(option);
    }
    const highest = run.scan.levels.reduce((most, mark) => Math.max(most, mark[0]), 1);
    levelNumber.max = String(highest);
    bar.hidden = false;
    show();
  }

  // Keys typed into the timeline's fields are theirs, not the viewer's.
  bar.addEventListener('keydown', event => event.stopPropagation());
  slider.addEventListener('input', () => {
    dragging = true;
    time.textContent = `${clock(Number(slider.value))} / ${clock(run.scan.end)}`;
  });
  slider.addEventListener('change', () => {
    dragging = false;
    seek(Number(slider.value));
  });
  document.getElementById('level-on').addEventListener('click', () => {
    const next = run.scan.levels.find(mark => mark[1] > position + 500);
    if (next) seek(next[1]);
  });
  document.getElementById('level-back').addEventListener('click', () => {
    const earlier = run.scan.levels.filter(mark => mark[1] < position - 1500);
    seek(earlier.length ? earlier[earlier.length - 1][1] : 0);
  });
  levelNumber.addEventListener('change', () => {
    const start = levelStart(Number(levelNumber.value));
    if (start !== null) seek(start);
  });
  speedChoice.addEventListener('change', () => {
    run.speed = Number(speedChoice.value);
    setSpeed(run.speed);
  });
  build();
})();
