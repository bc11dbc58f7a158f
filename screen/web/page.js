// The page around the game: puts the 320 x 200 picture on the canvas when it
// changed, keeps it the largest whole multiple that fits, and serves the
// front end's rests, shortcuts and ending. Built into game.js ahead of
// emscripten's own code, so it sees Module and the wasm memory.
Module.page = (() => {
  'use strict';
  const pictureWidth = 320;
  const pictureHeight = 200;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  // The last picture, kept so a resize or a change of shape redraws it
  // without the game.
  const picture = document.createElement('canvas');
  picture.width = pictureWidth;
  picture.height = pictureHeight;
  const pictureContext = picture.getContext('2d', {alpha: false});
  // The 4:3 shape: a sharp whole-factor upscale, then one smooth step.
  const upscaled = document.createElement('canvas');
  const upscaledContext = upscaled.getContext('2d', {alpha: false});

  let tall = false;
  let frameRequested = false;
  let placement = null;
  let wake = null;
  let api = null; // what this returns: the front end calls it, and presents go through it

  // (emscripten's optimizer here drops destructuring, `?.` and `??`.)

  // The canvas covers the page, one canvas pixel a device pixel, as the
  // browser reports them: then nothing the browser rounds can stretch a
  // row or a column of the picture, or blend its edges.
  let deviceWidth = 0;
  let deviceHeight = 0;
  function measureCanvas(entry) {
    const ratio = window.devicePixelRatio || 1;
    // Whole device pixels, where the page is a fraction of one more.
    deviceWidth = Math.round(innerWidth * ratio);
    deviceHeight = Math.round(innerHeight * ratio);
    canvas.style.width = `${deviceWidth / ratio}px`;
    canvas.style.height = `${deviceHeight / ratio}px`;
    // The browser's own count where it has one, unless it plainly ignores
    // the ratio (Chromium's emulated densities).
    const box = entry && entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    if (box && Math.abs(box.inlineSize - deviceWidth) <= 1 && Math.abs(box.blockSize - deviceHeight) <= 1) {
      deviceWidth = box.inlineSize;
      deviceHeight = box.blockSize;
    }
  }
  try {
    new ResizeObserver(entries => {
      measureCanvas(entries[entries.length - 1]);
      layOut();
    }).observe(canvas, {box: 'device-pixel-content-box'});
  } catch (error) {
    // An older browser: its own rounding will do.
  }

  // The largest whole multiple of the picture that fits the page beside
  // the controls shown, centred, all in device pixels (the module's rule,
  // the window's too). Where the page's buttons would lie over it, it goes
  // below them, or beside them as a column where that keeps it larger.
  function place() {
    const free = freeArea();
    let at = fit(free);
    if (document.body.classList.contains('touch') || getComputedStyle(tools).display === 'none') return at;
    tools.classList.remove('beside');
    if (!covers(tools.getBoundingClientRect(), at)) return at;
    const above = fit(Object.assign({}, free, {top: Math.max(free.top, tools.getBoundingClientRect().bottom + 4)}));
    tools.classList.add('beside');
    const beside = fit(Object.assign({}, free, {right: Math.min(free.right, tools.getBoundingClientRect().left - 4)}));
    if (beside.fits && (!above.fits || beside.factor > above.factor)) return beside;
    tools.classList.remove('beside');
    // A page too small for both keeps the picture whole, under them.
    return above.fits ? above : at;
  }

  // Whether a box in CSS pixels lies over the picture placed at `at`.
  function covers(box, at) {
    return box.right > at.x / at.ratio && box.left < (at.x + at.width) / at.ratio &&
        box.bottom > at.y / at.ratio && box.top < (at.y + at.height) / at.ratio;
  }

  // The picture in an area given in CSS pixels.
  function fit(free) {
    const ratio = window.devicePixelRatio || 1;
    if (deviceWidth === 0) measureCanvas(null);
    const left = Math.round(free.left * ratio);
    const top = Math.round(free.top * ratio);
    const outWidth = Math.min(deviceWidth, Math.round(free.right * ratio)) - left;
    const outHeight = Math.min(deviceHeight, Math.round(free.bottom * ratio)) - top;
    const placedAt = Module._web_picture_place(left, top, outWidth, outHeight, tall ? 1 : 0);
    const placed = new Int32Array(HEAPU8.buffer, placedAt, 6);
    return {
      ratio, x: placed[0], y: placed[1], width: placed[2], height: placed[3], factor: placed[4], upscaleY: placed[5],
      fits: placed[2] <= outWidth && placed[3] <= outHeight,
    };
  }

  function layOut() {
    document.body.classList.toggle('landscape', innerWidth > innerHeight);
    if (deviceWidth === 0) measureCanvas(null);
    if (canvas.width !== deviceWidth || canvas.height !== deviceHeight) {
      canvas.width = deviceWidth;
      canvas.height = deviceHeight;
    }
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    // The module places the picture; until it runs there is none.
    if (!ready) return;
    placement = place();
    placeEndedLine();
    draw();
    if (api) api.laidOut();
  }

  // A part of the picture, each pixel a square of whole device pixels.
  function drawSquare(x, y, width, height) {
    const at = placement;
    const factor = at.factor;
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, x, y, width, height, at.x + x * factor, at.y + y * factor, width * factor,
        height * factor);
  }

  function draw() {
    const at = placement;
    if (!tall) {
      drawSquare(0, 0, pictureWidth, pictureHeight);
      return;
    }
    if (upscaled.width !== pictureWidth * at.factor || upscaled.height !== pictureHeight * at.upscaleY) {
      upscaled.width = pictureWidth * at.factor;
      upscaled.height = pictureHeight * at.upscaleY;
    }
    upscaledContext.imageSmoothingEnabled = false;
    upscaledContext.drawImage(picture, 0, 0, upscaled.width, upscaled.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(upscaled, at.x, at.y, at.width, at.height);
  }

  // Only what changed goes to the canvas: a monster step redraws a few
  // cells, not the whole picture.
  function present() {
    frameRequested = false;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, Module._web_picture_rgba(), pictureWidth * pictureHeight * 4);
    const image = new ImageData(pixels, pictureWidth, pictureHeight);
    const damageAt = Module._web_picture_damage();
    const count = new Int32Array(HEAPU8.buffer, damageAt, 1)[0];
    const damage = new Int32Array(HEAPU8.buffer, damageAt, 1 + 4 * count);
    for (let i = 0; i < damage[0]; ++i) {
      const x = damage[1 + 4 * i], y = damage[2 + 4 * i], width = damage[3 + 4 * i], height = damage[4 + 4 * i];
      pictureContext.putImageData(image, 0, 0, x, y, width, height);
      if (!tall) drawSquare(x, y, width, height);
    }
    if (tall) draw();
  }

  // Below the picture when there is room, else over its foot.
  const ended = document.getElementById('ended');
  function placeEndedLine() {
    if (ended.hidden) return;
    const below = (placement.y + placement.height) / placement.ratio + 8;
    const room = document.documentElement.clientHeight - ended.offsetHeight - 8;
    ended.style.top = `${Math.min(below, room)}px`;
  }

  const tools = document.getElementById('tools');
  const fullScreenButton = document.getElementById('full-screen');
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.fullscreenEnabled) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  // A click must not leave the focus on a button, where Space and Enter
  // would press it again.
  for (const button of document.querySelectorAll('button')) {
    button.addEventListener('mousedown', event => event.preventDefault());
  }
  fullScreenButton.addEventListener('click', toggleFullScreen);
  // The buttons leave the picture's way while the mouse rests, and come
  // back when it moves; at once, since a fade would cost the resting tab
  // its frames.
  let buttonTimer = 0;
  function showButton() {
    tools.classList.remove('resting');
    clearTimeout(buttonTimer);
    buttonTimer = setTimeout(() => tools.classList.add('resting'), 3000);
  }
  document.addEventListener('mousemove', showButton);
  showButton();
  fullScreenButton.hidden = !document.fullscreenEnabled;
  document.getElementById('again').addEventListener('click', () => location.reload());
  window.addEventListener('resize', () => {
    measureCanvas(null);
    layOut();
  });
  // A window moved to a screen of another density may not resize.
  (function watchDensity() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      measureCanvas(null);
      layOut();
      watchDensity();
    }, {once: true});
  })();

  // Recordings. Every game is recorded as it is played, and "Save
  // recording" downloads what it holds so far. A recording chosen or
  // dropped on the page is checked at once; a good one is kept for the tab
  // while the page reloads to replay it from the start.
  const maxRecordingBytes = 8 << 20;
  const pendingKey = 'gulpquest-replay';
  const saveButton = document.getElementById('save-recording');
  const fileInput = document.getElementById('recording-file');
  const notice = document.getElementById('notice');
  const replayLine = document.getElementById('replay');
  const endedText = document.getElementById('ended-text');
  let ready = false;
  let replay = null; // {name, text} of the recording this page replays
  try {
    const stored = sessionStorage.getItem(pendingKey);
    if (stored !== null) {
      sessionStorage.removeItem(pendingKey);
      replay = JSON.parse(stored);
    }
  } catch (error) {
    replay = null;
  }
  if (replay && (typeof replay.name !== 'string' || typeof replay.text !== 'string')) replay = null;
  saveButton.hidden = replay !== null;

  // "Daily" reloads the page into a game of today's levels; the game is
  // told once, and "Play again" starts an ordinary game.
  const dailyKey = 'gulpquest-daily';
  const dailyButton = document.getElementById('daily');
  let daily = false;
  try {
    daily = replay === null && sessionStorage.getItem(dailyKey) !== null;
    sessionStorage.removeItem(dailyKey);
  } catch (error) {
    daily = false;
  }
  dailyButton.classList.toggle('on', daily);
  dailyButton.addEventListener('click', () => {
    if (gameInPlay() && !confirm('Start today\'s daily game? The game in play ends.')) return;
    try {
      sessionStorage.setItem(dailyKey, 'yes');
    } catch (error) {
      showNotice('This browser keeps nothing for the tab, so the page cannot reload into a daily game');
      return;
    }
    location.reload();
  });
  Module.onRuntimeInitialized = () => {
    ready = true;
    layOut();
  };

  const twoDigits = number => String(number).padStart(2, '0');
  function recordingName(at) {
    return `gulpquest-${at.getFullYear()}${twoDigits(at.getMonth() + 1)}${twoDigits(at.getDate())}-` +
        `${twoDigits(at.getHours())}${twoDigits(at.getMinutes())}${twoDigits(at.getSeconds())}.rec`;
  }

  function saveRecording() {
    if (!ready) return;
    const at = Module._web_recording_text();
    const bytes = HEAPU8.slice(at, at + Module._web_recording_size());
    const url = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = recordingName(new Date());
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }
  function hideNotice() {
    notice.hidden = true;
  }

  // `more`: what the timeline keeps of a board's run (timeline.js).
  async function watch(file, more) {
    if (!ready) return;
    if (file.size > maxRecordingBytes) {
      showNotice(`${file.name}: larger than 8 MB, more than any recording`);
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      showNotice(`${file.name}: the file cannot be read`);
      return;
    }
    HEAPU8.set(bytes, Module._web_recording_buffer(bytes.length));
    const wrong = UTF8ToString(Module._web_recording_check());
    if (wrong) {
      showNotice(`${file.name}: ${wrong}`);
      return;
    }
    if (gameInPlay() && !confirm(`Watch ${file.name}? The game in play ends.`)) return;
    // A good recording is plain ASCII.
    const text = new TextDecoder('ascii').decode(bytes);
    try {
      sessionStorage.setItem(pendingKey, JSON.stringify(Object.assign({}, more || {}, {name: file.name, text})));
    } catch (error) {
      showNotice(`${file.name}: too large for this browser to keep while the page reloads to replay it`);
      return;
    }
    location.reload();
  }

  saveButton.addEventListener('click', saveRecording);
  document.getElementById('open-recording').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    const file = fileInput.files[0];
    fileInput.value = '';
    if (file) watch(file);
  });
  addEventListener('dragover', event => {
    if (!event.dataTransfer || !event.dataTransfer.types.includes('Files')) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  addEventListener('drop', event => {
    if (!event.dataTransfer || event.dataTransfer.files.length === 0) return;
    event.preventDefault();
    watch(event.dataTransfer.files[0]);
  });
  addEventListener('keydown', hideNotice, true);
  addEventListener('touchstart', hideNotice, true);
  addEventListener('mousedown', hideNotice, true);

  function speedText(speed) {
    return speed >= 1 ? `${speed}\u00D7` : `1/${Math.round(1 / speed)}\u00D7`;
  }

  // A page opened straight from the disk cannot fetch its game.wasm, and
  // the game may fail to start in other ways: say so where the ended line
  // goes, rather than stay black.
  function cannotStart(why) {
    ended.textContent = `The game could not start: ${why}`;
    ended.hidden = false;
    placeEndedLine();
  }
  Module.onAbort = what => cannotStart(String(what));

  // The game's code, fetched as plain bytes so that any static host serves
  // it whatever type it gives it; from game.wasm.js where the page was
  // opened from a file. Its name carries the build's version, as game.js's.
  const version = new URL(document.currentScript.src).searchParams.get('v') || '';
  Module.instantiateWasm = (imports, done) => {
    const bytes = window.gulpquestWasm ? Promise.resolve(fromHex(window.gulpquestWasm)) :
        fetch(`game.wasm?v=${version}`).then(response => {
          if (!response.ok) throw new Error(`game.wasm: HTTP ${response.status}`);
          return response.arrayBuffer();
        });
    bytes.then(code => WebAssembly.instantiate(code, imports))
        .then(result => done(result.instance))
        .catch(error => cannotStart(String(error)));
    return {};
  };
  function fromHex(text) {
    const bytes = new Uint8Array(text.length / 2);
    for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(text.substr(i * 2, 2), 16);
    delete window.gulpquestWasm;
    return bytes;
  }

  // After one visit the page plays offline, where the browser has service
  // workers; elsewhere (a file, an old browser) it only loses that.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    addEventListener('load', () => navigator.serviceWorker.register('service-worker.js').catch(() => {}));
  }

  // Gamepads. Listening for them makes the browser poll them all the time,
  // so the page listens only for a player who asks ("Gamepad") or who last
  // played here with a pad, and stops as soon as the keyboard or a touch
  // plays.
  const padKey = 'gulpquest-gamepad';
  let listening = false;
  function listenForPads(on) {
    if (on === listening || !ready) return;
    listening = on;
    Module._web_gamepad_listen(on ? 1 : 0);
    padButton.classList.toggle('on', on);
  }
  function padsWanted() {
    try {
      listening = localStorage.getItem(padKey) === 'yes';
    } catch (error) {
      listening = false;
    }
    padButton.classList.toggle('on', listening);
    return listening;
  }
  function padPlayed() {
    try {
      localStorage.setItem(padKey, 'yes');
    } catch (error) {
      // The next visit asks again.
    }
  }
  function forgetPads() {
    if (!listening) return;
    listenForPads(false);
    try {
      localStorage.removeItem(padKey);
    } catch (error) {
      // Nothing kept.
    }
  }
  const padButton = document.getElementById('gamepad');
  padButton.addEventListener('click', () => listenForPads(true));

  // Touch controls, shown where the device has touch and no keyboard has
  // played. They send the game the keys a keyboard would; the D-pad is read
  // as a pad's, so a held direction repeats as a held pad's or key's does.
  const touchControls = document.getElementById('touch');
  const replayBar = document.getElementById('replay-bar');
  const dpad = document.getElementById('dpad');
  const hasTouch = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  let keyboardPlayed = false;
  let gameEnded = false;
  let keysSent = false;
  function showTouch() {
    const touch = hasTouch && !keyboardPlayed;
    touchControls.hidden = !touch || replay !== null || gameEnded;
    if (document.body.classList.contains('touch') === touch) return;
    document.body.classList.toggle('touch', touch);
    layOut();
  }
  function showReplayBar() {
    if (!replayBar.hidden) return;
    replayBar.hidden = false;
    layOut();
  }
  addEventListener('keydown', event => {
    if (!event.isTrusted) return;
    forgetPads();
    if (!keyboardPlayed) {
      keyboardPlayed = true;
      showTouch();
    }
  }, true);
  addEventListener('touchstart', () => {
    forgetPads();
    if (keyboardPlayed) {
      keyboardPlayed = false;
      showTouch();
    }
  }, {capture: true, passive: true});
  addEventListener('contextmenu', event => event.preventDefault());

  const keyCodes = {Escape: 27};
  function sendKey(key) {
    if (!ready) return;
    Module._web_touch_key(key in keyCodes ? keyCodes[key] : key.charCodeAt(0), 0);
  }
  // The first touch that plays asks for full screen and landscape, where
  // the browser allows either.
  let askedFullScreen = false;
  function fullScreenForTouch() {
    if (askedFullScreen || !hasTouch || document.fullscreenElement || !document.fullscreenEnabled) return;
    askedFullScreen = true;
    document.documentElement.requestFullscreen({navigationUI: 'hide'})
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
        .catch(() => {});
  }
  for (const button of document.querySelectorAll('[data-key]')) {
    button.addEventListener('pointerdown', event => {
      event.preventDefault();
      if (event.pointerType === 'touch') fullScreenForTouch();
      sendKey(button.dataset.key);
    });
    // A key or a click that reaches a button without a pointer (the
    // keyboard's Enter on a focused button) sends nothing twice.
    button.addEventListener('click', event => event.preventDefault());
  }
  // A tap on the picture is the key the screen asks for.
  canvas.addEventListener('pointerdown', event => {
    if (event.pointerType !== 'touch' || gameEnded) return;
    event.preventDefault();  // no mouse events after it
    fullScreenForTouch();
    sendKey(' ');
  });

  // The D-pad: the direction is the side of its centre the finger is on,
  // and follows the finger until it lets go.
  let dpadPointer = null;
  function directionAt(event) {
    const box = dpad.getBoundingClientRect();
    const dx = event.clientX - (box.left + box.width / 2);
    const dy = event.clientY - (box.top + box.height / 2);
    if (Math.hypot(dx, dy) < box.width * 0.12) return -1;
    if (Math.abs(dx) > Math.abs(dy)) return dx < 0 ? 14 : 15;
    return dy < 0 ? 12 : 13;
  }
  function hold(button) {
    if (String(button) === dpad.dataset.held) return;
    dpad.dataset.held = String(button);
    if (ready) Module._web_touch_direction(button);
  }
  dpad.addEventListener('pointerdown', event => {
    event.preventDefault();
    if (event.pointerType === 'touch') fullScreenForTouch();
    dpadPointer = event.pointerId;
    dpad.setPointerCapture(event.pointerId);
    hold(directionAt(event));
  });
  dpad.addEventListener('pointermove', event => {
    if (event.pointerId === dpadPointer) hold(directionAt(event));
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    dpad.addEventListener(type, event => {
      if (event.pointerId !== dpadPointer) return;
      dpadPointer = null;
      hold(-1);
    });
  }

  // A game is in play once a key has reached it, until it ends; a replay
  // is no game.
  function gameInPlay() {
    return replay === null && keysSent && !gameEnded;
  }

  // What the controls shown leave free for the picture, in CSS pixels:
  // beside the touch controls in landscape, above them in portrait, and
  // above the replay's line and controls.
  function freeArea() {
    const free = {left: 0, top: 0, right: innerWidth, bottom: innerHeight};
    if (document.body.classList.contains('touch')) {
      free.top = tools.getBoundingClientRect().bottom + 4;
      if (!touchControls.hidden) {
        if (document.body.classList.contains('landscape')) {
          free.left = dpad.getBoundingClientRect().right + 8;
          free.right = document.getElementById('touch-keys').getBoundingClientRect().left - 8;
        } else {
          free.bottom = Math.min(dpad.getBoundingClientRect().top, touchControls.lastElementChild.getBoundingClientRect().top) - 8;
        }
      }
    }
    if (!replayBar.hidden) free.bottom = Math.min(free.bottom, replayBar.getBoundingClientRect().top);
    return free;
  }

  showTouch();
  layOut();

  api = {
    // Resolves after the time (never, when negative) or, with keysWake (a
    // number from C++), at the next key.
    rest(milliseconds, keysWake) {
      return new Promise(resolve => {
        const timer = milliseconds >= 0 ? setTimeout(done, Math.ceil(milliseconds)) : 0;
        wake = keysWake ? done : null;
        function done() {
          clearTimeout(timer);
          wake = null;
          resolve();
        }
      });
    },
    stopForever() {
      return new Promise(() => {});
    },
    keyArrived() {
      keysSent = true;
      if (wake) wake();
    },
    // A seek ends the rest in progress (timeline.js).
    wakeRest() {
      if (wake) wake();
    },
    pictureChanged() {
      if (frameRequested) return;
      frameRequested = true;
      requestAnimationFrame(() => api.present());
    },
    present,
    toggleFullScreen,
    toggleShape() {
      tall = !tall;
      layOut();
    },
    hidePointer() {
      canvas.style.cursor = 'none';
    },
    showEnded(message) {
      gameEnded = true;
      endedText.textContent = message || 'The game has ended.';
      replayBar.hidden = true;
      touchControls.hidden = true;
      ended.hidden = false;
      placeEndedLine();
    },
    showReplay(speed, paused) {
      replayLine.textContent = `Replay of ${replay.name}: ${paused ? 'paused' : speedText(speed)}. ` +
          'Space pauses, + and - change the speed, . steps while paused, Escape ends.';
      showReplayBar();
    },
    showReplayEnd(note) {
      replayLine.textContent = `${note || 'The recording ends here.'} Press a key.`;
      showReplayBar();
    },
    showNotice,
    watch, // a recording as a File, replayed as one chosen is (board.js)
    replaySize: () => (replay ? replay.text.length : -1),
    copyReplay(into) {
      const text = replay.text;
      for (let i = 0; i < text.length; ++i) HEAPU8[into + i] = text.charCodeAt(i);
      if (!replay.id) replay.text = '';  // a board's run keeps it, to seek back by replaying it again
    },
    // The recording replayed and what the page keeps of it; the same
    // replayed again from the start, with what the timeline wants of it.
    replay: () => replay,
    replayAgain(next) {
      try {
        sessionStorage.setItem(pendingKey, JSON.stringify(next));
      } catch (error) {
        return false;
      }
      location.reload();
      return true;
    },
    sendKey,
    // The replay's timeline (timeline.js): where to run to unseen first,
    // where the replay stands, that it got there, that it was read whole.
    replaySeek: () => -1,
    replayAt() {},
    seekDone() {},
    replayScanned() {},
    restart() {
      location.reload();
    },
    // The game's command line (web_page::command): board.js may answer it
    // later, for a game the board witnesses.
    command: () => Promise.resolve(daily ? '--daily' : ''),
    copyCommand(into) {
      const text = api.commandText;
      for (let i = 0; i < text.length; ++i) HEAPU8[into + i] = text.charCodeAt(i);
    },
    dailyWanted: () => daily,
    showDaily(on) {
      dailyButton.classList.toggle('on', on);
    },
    // The picture was placed anew (board.js keeps its marks clear of it).
    laidOut() {},
    // Where the picture stands and what the page's controls leave free, in
    // CSS pixels; null until the module has placed it.
    pictureBox: () => (placement ? {left: placement.x / placement.ratio, top: placement.y / placement.ratio,
      right: (placement.x + placement.width) / placement.ratio,
      bottom: (placement.y + placement.height) / placement.ratio} : null),
    freeBox: freeArea,
    padsWanted,
    padPlayed,
    // Where the picture stands on the canvas, in device pixels; null until
    // the module has placed it.
    placement: () => (placement ? {x: placement.x, y: placement.y, factor: placement.factor, width: placement.width,
      height: placement.height} : null),
  };
  return api;
})();
