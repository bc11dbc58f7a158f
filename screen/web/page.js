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
  // The newest keys sent to the game, for the page's tests.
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
  // The button fades out of the picture's way while the mouse rests, and
  // comes back when it moves.
  let buttonTimer = 0;
  function showButton() {
    fullScreenButton.classList.remove('resting');
    clearTimeout(buttonTimer);
    buttonTimer = setTimeout(() => fullScreenButton.classList.add('resting'), 3000);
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
      sentKeys.push(String.fromCharCode(first) + (second ? String.fromCharCode(second) : ''));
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
    showEnded() {
      ended.hidden = false;
      placeEndedLine();
    },
    restart() {
      location.reload();
    },
    // For the page's tests: what the page has done, whether the canvas shows
    // every change yet, and what the screen holds as text.
    counts,
    presented: () => !frameRequested,
    sentKeys: () => sentKeys.slice(),
    shape: () => (tall ? '4:3' : 'square'),
    rowText(row) {
      const at = Module._web_row_codes(row);
      return String.fromCharCode(...HEAPU8.subarray(at, at + 40));
    },
  };
})();
