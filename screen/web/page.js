// The page around the game: puts the 320 x 200 picture on the canvas when it
// changed, keeps it the largest whole multiple that fits, and serves the
// front end's rests, shortcuts and ending. Built into game.js ahead of
// emscripten's own code, so it sees Module and the wasm memory.
Module.page = (() => {
  'use strict';
  const pictureWidth = 320;
  const pictureHeight = 200;
  const tallHeight = pictureHeight * 6 / 5; // the 4:3 shape shows 200 rows as 240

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
  const counts = {presents: 0, firstPresentAt: 0, lastPresentAt: 0, wakes: 0, keys: 0};
  // The newest keys sent to the game and when, for the page's tests.
  const sentKeys = [];

  // (emscripten's optimizer here drops destructuring: no `const {a} = b`.)

  // The largest whole multiple of the picture that fits the page, centred,
  // all in device pixels.
  function place() {
    const ratio = window.devicePixelRatio || 1;
    const outWidth = Math.round(document.documentElement.clientWidth * ratio);
    const outHeight = Math.round(document.documentElement.clientHeight * ratio);
    const shownHeight = tall ? tallHeight : pictureHeight;
    const factor = Math.max(1, Math.min(Math.floor(outWidth / pictureWidth), Math.floor(outHeight / shownHeight)));
    const width = pictureWidth * factor;
    const height = shownHeight * factor;
    return {
      ratio, factor, width, height,
      x: Math.floor((outWidth - width) / 2),
      y: Math.floor((outHeight - height) / 2),
      upscaleY: Math.ceil(height / pictureHeight),
    };
  }

  function layOut() {
    const at = placement = place();
    canvas.width = at.width;
    canvas.height = at.height;
    Object.assign(canvas.style, {
      left: `${at.x / at.ratio}px`, top: `${at.y / at.ratio}px`,
      width: `${at.width / at.ratio}px`, height: `${at.height / at.ratio}px`,
    });
    placeEndedLine();
    draw();
  }

  // A part of the picture, each pixel a square of whole device pixels.
  function drawSquare(x, y, width, height) {
    const factor = placement.factor;
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, x, y, width, height, x * factor, y * factor, width * factor, height * factor);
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
    context.drawImage(upscaled, 0, 0, at.width, at.height);
  }

  // Only what changed goes to the canvas: a monster step redraws a few
  // cells, not the whole picture.
  function present() {
    frameRequested = false;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, Module._web_picture_rgba(), pictureWidth * pictureHeight * 4);
    const image = new ImageData(pixels, pictureWidth, pictureHeight);
    const damage = new Int32Array(HEAPU8.buffer, Module._web_picture_damage(), 1 + 4 * 25);
    for (let i = 0; i < damage[0]; ++i) {
      const x = damage[1 + 4 * i], y = damage[2 + 4 * i], width = damage[3 + 4 * i], height = damage[4 + 4 * i];
      pictureContext.putImageData(image, 0, 0, x, y, width, height);
      if (!tall) drawSquare(x, y, width, height);
    }
    if (tall) draw();
    counts.lastPresentAt = performance.now();
    if (counts.presents++ === 0) counts.firstPresentAt = counts.lastPresentAt;
  }

  // Below the picture when there is room, else over its foot.
  const ended = document.getElementById('ended');
  function placeEndedLine() {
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
  // The buttons fade out of the picture's way while the mouse rests, and
  // come back when it moves.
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
  window.addEventListener('resize', layOut);
  // A window moved to a screen of another density may not resize.
  (function watchDensity() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      layOut();
      watchDensity();
    }, {once: true});
  })();
  layOut();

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
  const startedAt = new Date();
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
  Module.onRuntimeInitialized = () => {
    ready = true;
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
    link.download = recordingName(startedAt);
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

  async function watch(file) {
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
    // A good recording is plain ASCII.
    const text = new TextDecoder('ascii').decode(bytes);
    try {
      sessionStorage.setItem(pendingKey, JSON.stringify({name: file.name, text}));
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
  if (location.protocol === 'file:') {
    cannotStart('a page opened from a file cannot load its game. Serve this folder from a web server, ' +
        'for example with bash scripts/web.sh.');
  }

  return {
    // Resolves after the time (never, when negative) or, with keysWake (a
    // number from C++), at the next key.
    rest(milliseconds, keysWake) {
      return new Promise(resolve => {
        const timer = milliseconds >= 0 ? setTimeout(done, Math.ceil(milliseconds)) : 0;
        wake = keysWake ? done : null;
        function done() {
          ++counts.wakes;
          clearTimeout(timer);
          wake = null;
          resolve();
        }
      });
    },
    stopForever() {
      return new Promise(() => {});
    },
    keyArrived(first, second) {
      ++counts.keys;
      sentKeys.push({key: String.fromCharCode(first) + (second ? String.fromCharCode(second) : ''), at: performance.now()});
      if (sentKeys.length > 100) sentKeys.shift();
      if (wake) wake();
    },
    pictureChanged() {
      if (frameRequested) return;
      frameRequested = true;
      requestAnimationFrame(present);
    },
    toggleFullScreen,
    toggleShape() {
      tall = !tall;
      layOut();
    },
    hidePointer() {
      canvas.style.cursor = 'none';
    },
    showEnded(message) {
      endedText.textContent = message || 'The game has ended.';
      replayLine.hidden = true;
      ended.hidden = false;
      placeEndedLine();
    },
    showReplay(speed, paused) {
      replayLine.textContent = `Replay of ${replay.name}: ${paused ? 'paused' : speedText(speed)}. ` +
          'Space pauses, + and - change the speed, . steps while paused, Escape ends.';
      replayLine.hidden = false;
    },
    showReplayEnd(note) {
      replayLine.textContent = `${note || 'The recording ends here.'} Press a key.`;
      replayLine.hidden = false;
    },
    showNotice,
    replaySize: () => (replay ? replay.text.length : -1),
    copyReplay(into) {
      const text = replay.text;
      for (let i = 0; i < text.length; ++i) HEAPU8[into + i] = text.charCodeAt(i);
      replay.text = '';
    },
    restart() {
      location.reload();
    },
    // For the page's tests: what the page has done, whether the canvas shows
    // every change yet, and what the screen holds as text.
    counts,
    presented: () => !frameRequested,
    sentKeys: () => sentKeys.map(sent => sent.key),
    sentKeyTimes: () => sentKeys.map(sent => sent.at),
    shape: () => (tall ? '4:3' : 'square'),
    rowText(row) {
      const at = Module._web_row_codes(row);
      return String.fromCharCode(...HEAPU8.subarray(at, at + 40));
    },
  };
})();
