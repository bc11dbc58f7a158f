// The test build only: what the page's tests read of it. Counts of what
// the page did, the keys sent to the game and when, whether the canvas
// shows every change yet, and what the screen holds as text. Built into
// game.js after page.js, over the same Module.page.
(() => {
  'use strict';
  const page = Module.page;
  const counts = {presents: 0, firstPresentAt: 0, lastPresentAt: 0, wakes: 0, keys: 0};
  const sentKeys = [];
  let pending = false;

  const rest = page.rest;
  page.rest = (...args) => rest(...args).then(() => {
    ++counts.wakes;
  });
  const keyArrived = page.keyArrived;
  page.keyArrived = (first, second) => {
    ++counts.keys;
    sentKeys.push({key: String.fromCharCode(first) + (second ? String.fromCharCode(second) : ''), at: performance.now()});
    if (sentKeys.length > 100) sentKeys.shift();
    keyArrived(first, second);
  };
  const pictureChanged = page.pictureChanged;
  page.pictureChanged = () => {
    pending = true;
    pictureChanged();
  };
  const present = page.present;
  page.present = () => {
    present();
    pending = false;
    counts.lastPresentAt = performance.now();
    if (counts.presents++ === 0) counts.firstPresentAt = counts.lastPresentAt;
  };

  Object.assign(page, {
    counts,
    presented: () => !pending,
    sentKeys: () => sentKeys.map(sent => sent.key),
    sentKeyTimes: () => sentKeys.map(sent => sent.at),
    shape() {
      const at = page.placement();
      return at.width * 200 === at.height * 320 ? 'square' : '4:3';
    },
    rowText(row) {
      const at = Module._web_row_codes(row);
      return String.fromCharCode(...HEAPU8.subarray(at, at + 40));
    },
  });
})();
