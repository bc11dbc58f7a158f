// The page and the scoreboard server: where gulpquest-server serves the
// page, a finished game can be sent to its board ("Submit score"), a run of
// the board can be watched (/?watch=ID), and a game can be played for the
// board, its recording streamed to the server as it is written so that the
// server sees its pace ("Play for the board"). Anywhere else (a file, a
// static host, offline) none of this shows. Built into game.js after
// page.js, over the same Module.page.
(() => {
  'use strict';
  const page = Module.page;
  const api = '/api/v1';
  const playerKey = 'gulpquest-player'; // {name, token}, kept by the browser
  const witnessKey = 'gulpquest-witness'; // "yes" or "daily" while the page reloads to play for the board
  const newKeyKey = 'gulpquest-new-key'; // set while the page reloads after a name was registered
  const maxMessageBytes = 32 << 10; // well under the server's 64 KiB a message
  const sendEveryMs = 100; // lines go out at most about 10 times a second
  const giveUpAfterMs = 60000; // a server lost this long after the game ended
  const helloWaitMs = 5000; // a new game waits this long for the board's answer, then plays unwitnessed

  const panel = document.getElementById('board');
  const status = document.getElementById('board-status');
  const submitButton = document.getElementById('submit-score');
  const playButton = document.getElementById('play-for-board');
  const nameForm = document.getElementById('name-form');
  const nameInput = document.getElementById('player-name');
  const nameProblem = document.getElementById('name-problem');
  const keyForm = document.getElementById('key-form');
  const keyInput = document.getElementById('key-input');
  const keyProblem = document.getElementById('key-problem');
  const keyButton = document.getElementById('show-key');
  const keyBox = document.getElementById('key-box');
  const keyText = document.getElementById('key-text');
  const copyNote = document.getElementById('copy-note');
  const mark = document.getElementById('witness-mark');
  const markState = document.getElementById('witness-state');
  const watchers = document.getElementById('watchers');
  const replaying = page.replaySize() >= 0;

  let served = false;
  let ready = false;
  let ended = false;
  let keysSent = false;
  let submitted = false;
  let waitingForKey = true; // until the game rests in play
  let witness = null; // the game played for the board, while it streams
  let known = null; // the player, where the browser keeps nothing

  function say(text, wanted) {
    status.textContent = text;
    status.hidden = text === '';
    panel.classList.toggle('quiet', !wanted);
    placeBoard();
  }

  // Keys typed into the board's forms are the forms', never the game's.
  for (const form of [nameForm, keyForm]) {
    form.addEventListener('keydown', event => {
      event.stopPropagation();
      if (event.key === 'Escape') form.reset();
    });
  }

  function storedPlayer() {
    try {
      const player = JSON.parse(localStorage.getItem(playerKey));
      if (player && typeof player.token === 'string' && typeof player.name === 'string') return player;
    } catch (error) {
      // Nothing kept, or nothing readable.
    }
    return known;
  }
  function keepPlayer(player) {
    known = player;
    try {
      localStorage.setItem(playerKey, JSON.stringify(player));
    } catch (error) {
      // This browser keeps nothing: the name holds for this page only.
    }
    showKey(player);
  }
  function forgetPlayer() {
    known = null;
    try {
      localStorage.removeItem(playerKey);
    } catch (error) {
      // Nothing was kept.
    }
    showKey(null);
  }

  // The server's answers, read in one place. Only a key the server says it
  // never gave is forgotten; a board that cannot keep scores for now keeps
  // the key and says when to try again.
  const unknownKey = (statusCode, body) => statusCode === 401 && body.code === 'unknown_token';
  const cannotKeep = (statusCode, body) =>
    statusCode === 503 || body.code === 'store_unavailable' || body.code === 'busy';
  function retryAfter(response, body) {
    const header = response ? Number(response.headers.get('Retry-After')) : 0;
    const seconds = header > 0 ? header : Number(body.retry_after);
    return seconds > 0 ? Math.ceil(seconds) : 0;
  }
  const inSeconds = seconds => (seconds ? `in ${seconds} s` : 'in a moment');
  const notNow = seconds => `The board cannot keep scores right now: try again ${inSeconds(seconds)}.`;

  async function answerOf(response) {
    try {
      const body = await response.json();
      return body && typeof body === 'object' ? body : {};
    } catch (error) {
      return {};
    }
  }

  function refusal(response, body) {
    if (cannotKeep(response.status, body)) return notNow(retryAfter(response, body));
    if (response.status === 429) return `The board is busy: try again ${inSeconds(retryAfter(response, body))}.`;
    if (response.status === 413) return 'The board takes no recording this long.';
    const why = typeof body.error === 'string' ? body.error : `HTTP ${response.status}`;
    return body.line ? `${why} (line ${body.line})` : why;
  }

  // The player's name and key: the kept ones, or asked on the page: a new
  // name to register, or a key the player has ("I have a key"). Resolves
  // null when the player cancels.
  let asking = null;
  function player(why) {
    const kept = storedPlayer();
    if (kept) return Promise.resolve(kept);
    if (asking) return Promise.resolve(null);
    return ask(resolve => askName(why, resolve));
  }
  function ask(open) {
    asking = new Promise(open).then(answer => {
      asking = null;
      return answer;
    });
    return asking;
  }
  function problem(line, text) {
    line.textContent = text;
    line.hidden = !text;
    placeBoard();
  }
  function openForm(form, input, why, problemLine, resolve, answer) {
    nameForm.hidden = keyForm.hidden = true;
    form.hidden = false;
    problem(problemLine, why);
    panel.classList.remove('quiet');
    input.focus();
    form.onsubmit = event => {
      event.preventDefault();
      answer(input.value.trim()).then(got => {
        if (typeof got === 'string') {
          problem(problemLine, got);
          input.select();
          return;
        }
        closeForms();
        resolve(got);
      });
    };
    form.onreset = () => {
      closeForms();
      resolve(null);
    };
  }
  function askName(why, resolve) {
    openForm(nameForm, nameInput, why, nameProblem, resolve, register);
    document.getElementById('have-key').onclick = () => askKey('', resolve);
  }
  function askKey(why, resolve) {
    keyInput.value = '';
    openForm(keyForm, keyInput, why, keyProblem, resolve, adopt);
  }
  function closeForms() {
    for (const form of [nameForm, keyForm]) {
      form.hidden = true;
      form.onsubmit = form.onreset = null;
    }
    nameInput.blur();
    keyInput.blur();
    placeBoard();
  }

  // The player, or why the name was not taken. A new key is shown at once:
  // the server keeps only its hash, so it is the only copy.
  async function register(name) {
    if (name === '') return 'A name, please.';
    let response;
    try {
      response = await fetch(`${api}/players`, {
        method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify({name}),
      });
    } catch (error) {
      return 'The board cannot be reached.';
    }
    const body = await answerOf(response);
    if (response.status === 409) return `"${name}" is taken: choose another name.`;
    if (response.status !== 201 || typeof body.token !== 'string') return refusal(response, body);
    const registered = {name: typeof body.name === 'string' ? body.name : name, token: body.token};
    keepPlayer(registered);
    openKeyBox(true);
    try {
      sessionStorage.setItem(newKeyKey, 'yes');  // shown again after a reload to play
    } catch (error) {
      // It is shown now, and under "Your key".
    }
    return registered;
  }

  // "I have a key": the server says whose it is, and the page keeps it.
  async function adopt(token) {
    if (token === '') return 'Paste your key, please.';
    if (!/^[\x21-\x7e]{1,200}$/.test(token)) return 'That is not a key the board gives.';
    let response;
    try {
      response = await fetch(`${api}/me`, {headers: {'Authorization': `Bearer ${token}`}, cache: 'no-store'});
    } catch (error) {
      return 'The board cannot be reached.';
    }
    const body = await answerOf(response);
    if (unknownKey(response.status, body)) return 'The board does not know this key.';
    if (response.status !== 200 || typeof body.name !== 'string') return refusal(response, body);
    const who = {name: body.name, token};
    keepPlayer(who);
    return who;
  }

  // The kept key, with Copy: the player takes it to another device.
  function showKey(who) {
    keyButton.hidden = !who;
    if (!who) openKeyBox(false);
    document.getElementById('key-name').textContent = who ? who.name : '';
    // The board with the player's own rows marked, and their page.
    const name = who ? encodeURIComponent(who.name) : '';
    document.getElementById('my-rank').href = who ? `/scores?board=witnessed&me=${name}#me` : '/scores';
    document.getElementById('my-page').href = who ? `/players?name=${name}` : '/scores';
    keyText.textContent = who ? who.token : '';
    copyNote.textContent = '';
    placeBoard();
  }
  function openKeyBox(open) {
    keyBox.hidden = !open;
    if (open) panel.classList.remove('quiet');
    keyButton.setAttribute('aria-expanded', String(open));
    placeBoard();
  }
  keyButton.addEventListener('click', () => openKeyBox(keyBox.hidden));
  document.getElementById('copy-key').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(keyText.textContent);
      copyNote.textContent = 'Copied.';
    } catch (error) {
      // No clipboard here (a page that is not the server's own secure
      // origin): the key is selected for the player to copy.
      getSelection().selectAllChildren(keyText);
      copyNote.textContent = 'Selected: copy it with Ctrl+C.';
    }
  });
  document.getElementById('other-key').addEventListener('click', () => {
    if (asking) return;
    ask(resolve => askKey('', resolve)).then(who => {
      if (who) say(`This page plays as ${who.name} from now on.`, true);
    });
  });

  // What a verdict says to the player: the board and the rank, and why a
  // game played for the board went on the recorded one.
  function verdictText(verdict) {
    const board = verdict.board === 'witnessed' ? 'the witnessed board' : 'the recorded board';
    const points = `${verdict.score} point${verdict.score === 1 ? '' : 's'}`;
    const where = verdict.rank ? `Ranked #${verdict.rank} on ${board} with ${points}` :
        `On ${board} with ${points}, unranked`;
    if (!verdict.reason) return `${where}.`;
    // A witnessed game that is not ranked (a later daily try) says why.
    return verdict.board === 'witnessed' ? `${where}: ${verdict.reason}.` : `${where}. Not witnessed: ${verdict.reason}.`;
  }

  function recordingText() {
    const at = Module._web_recording_text();
    return new TextDecoder('ascii').decode(HEAPU8.subarray(at, at + Module._web_recording_size()));
  }

  // "Submit score": the recording of the game that ended, to the board.
  async function submit(why) {
    const who = await player(why);
    if (!who) return;
    submitButton.disabled = true;
    say('Sending the game to the board\u2026', true);
    let response;
    try {
      response = await fetch(`${api}/runs`, {
        method: 'POST', headers: {'Authorization': `Bearer ${who.token}`, 'Content-Type': 'text/plain'},
        body: recordingText(),
      });
    } catch (error) {
      submitButton.disabled = false;
      say('The board cannot be reached: try again.', true);
      return;
    }
    const body = await answerOf(response);
    submitButton.disabled = false;
    if (unknownKey(response.status, body)) {
      forgetPlayer();
      say('', true);
      submit(`The board does not know ${who.name}: choose a name, or give your key ("I have a key").`);
      return;
    }
    if (response.status === 201) {
      submitted = true;
      submitButton.hidden = true;
      say(verdictText(body), true);
    } else if (response.status === 409 && body.code !== 'name_taken') {
      submitted = true;
      submitButton.hidden = true;
      say(`This game is on the board already${body.id ? ` (run ${body.id})` : ''}.`, true);
    } else if (cannotKeep(response.status, body)) {
      say(`${notNow(retryAfter(response, body))} "Submit score" sends it again.`, true);
    } else {
      say(`The board refused this game: ${refusal(response, body)}`, true);
      if (response.status === 400) submitButton.hidden = true;
    }
  }
  submitButton.addEventListener('click', () => submit(''));

  // "Play for the board": a fresh game, after the name is settled; in a
  // daily game, that day's game, for the day's table.
  playButton.addEventListener('click', async () => {
    if (keysSent && !ended && !confirm('Play for the board? The game in play ends.')) return;
    if (!(await player(''))) return;
    try {
      sessionStorage.setItem(witnessKey, page.dailyWanted() || dailyGame ? 'daily' : 'yes');
    } catch (error) {
      say('This browser keeps nothing across a reload: the game cannot be played for the board.', true);
      return;
    }
    location.reload();
  });

  // A game played for the board. The page says hello before the game
  // starts, and starts it from the server's answer: a new game with the
  // seed the server hands out, a daily game with its day. Every line of its
  // recording is kept and numbered, and sent on the socket as it is
  // written; a dropped connection is taken up again with backoff, and the
  // server says how many lines it holds, so nothing is lost or sent twice.
  // Resolves the game's command line.
  function witnessGame(who, day) {
    const state = {
      who, day, lines: [], taken: 0, game: null, socket: null, joined: false, sent: 0, done: false,
      lastTake: -Infinity, takeTimer: 0, retries: 0, retryTimer: 0, lostAt: 0, begin: null, watchers: null,
    };
    witness = state;
    const command = new Promise(resolve => state.begin = resolve);
    state.helloTimer = setTimeout(() => unwitnessed('the board did not answer in time'), helloWaitMs);
    say('Asking the board for a game\u2026', true);
    connect();
    addEventListener('online', () => {
      showMark();
      if (!state.socket && !state.done && !state.begin) reconnectNow();
    });
    // The socket may take a while to notice; the browser knows at once.
    addEventListener('offline', showMark);
    return command;
  }

  // The game starts, once.
  function begin(command) {
    const state = witness;
    clearTimeout(state.helloTimer);
    if (!state.begin) return;
    state.begin(command);
    state.begin = null;
  }
  const ownCommand = state => (state.day !== null ? `--daily=${state.day}` : '');

  // The board will not witness this game: it plays as any other, and
  // "Submit score" can still send it.
  function unwitnessed(why) {
    const state = witness;
    if (state.done) return;
    finish(ended ? `Not witnessed: ${why}. "Submit score" sends its recording.` :
        `Not witnessed: ${why}. The game plays on unwitnessed; "Submit score" sends it once it has ended.`);
    begin(ownCommand(state));
    if (ended && !submitted && served) submitButton.hidden = false;
  }

  function socketUrl() {
    const url = new URL(`${api}/witness`, location.href);
    url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
    return url.href;
  }

  function connect() {
    const state = witness;
    state.retryTimer = 0;
    let socket;
    try {
      socket = new WebSocket(socketUrl());
    } catch (error) {
      lost();
      return;
    }
    state.socket = socket;
    socket.onopen = () => {
      const hello = {token: state.who.token};
      if (state.game !== null) {
        hello.game = state.game;
      } else if (state.day !== null) {
        hello.daily = state.day;
      }
      socket.send(JSON.stringify(hello));
    };
    socket.onmessage = event => heard(event.data);
    socket.onclose = () => {
      if (state.socket !== socket) return;
      state.socket = null;
      state.joined = false;
      if (state.done) return;
      if (state.begin) {
        unwitnessed('the board cannot be reached');
      } else {
        lost();
      }
    };
  }

  function heard(data) {
    const state = witness;
    let message;
    try {
      message = JSON.parse(data);
    } catch (error) {
      return;
    }
    if (!message || typeof message !== 'object' || state.done) return;
    if (message.verdict && typeof message.verdict === 'object') {
      finish(verdictText(message.verdict));
    } else if (typeof message.error === 'string') {
      refused(message);
    } else if (typeof message.watchers === 'number') {
      state.watchers = message.watchers;
      showMark();
    } else if (message.game !== undefined && typeof message.have === 'number') {
      joined(message);
    }
  }

  function joined(message) {
    const state = witness;
    if (state.begin) {
      // A new game: the daily one plays its day, any other the seed.
      const seed = message.seed;
      if (state.day === null && !(Number.isSafeInteger(seed) && seed >= 0)) {
        unwitnessed('the board gave this game no seed');
        return;
      }
      begin(state.day !== null ? `--daily=${state.day}` : `--seed=${seed}`);
    }
    state.game = message.game;
    state.sent = Math.max(0, Math.min(message.have, state.lines.length));
    state.joined = true;
    state.retries = 0;
    state.lostAt = 0;
    say(ended ? 'The server is judging the game\u2026' :
        `Playing for the board as ${state.who.name}: the server sees this game as it is played.`, ended);
    showMark();
    take();
    send();
  }

  // An error from the socket: the game plays on unwitnessed. A key the
  // server never gave is forgotten, so that the next submit asks a name.
  function refused(message) {
    const state = witness;
    const line = message.line ? ` (line ${message.line})` : '';
    if (unknownKey(401, message)) {
      forgetPlayer();
      unwitnessed(`the board does not know ${state.who.name}`);
    } else if (cannotKeep(0, message)) {
      unwitnessed(`the board cannot keep scores right now; try again ${inSeconds(retryAfter(null, message))}`);
    } else if (state.begin || !ended) {
      unwitnessed(`${message.error}${line}`);
    } else {
      finish(`Not witnessed: ${message.error}${line}.`);
      if (!submitted) submitButton.hidden = false;
    }
  }

  function finish(text) {
    const state = witness;
    state.done = true;
    clearTimeout(state.takeTimer);
    clearTimeout(state.retryTimer);
    clearTimeout(state.helloTimer);
    const socket = state.socket;
    state.socket = null;
    if (socket) socket.close();
    say(text, true);
    showMark();
  }

  // The connection dropped: the game plays on, and its lines wait.
  function lost() {
    const state = witness;
    const now = Date.now();
    if (!state.lostAt) state.lostAt = now;
    showMark();
    if (ended && now - state.lostAt > giveUpAfterMs) {
      finish('The board was lost: this game was not witnessed. "Submit score" sends its recording.');
      if (!submitted) submitButton.hidden = false;
      return;
    }
    say('The board\'s connection dropped: the game goes on, and the page sends its lines again once it is back.',
        true);
    // 0.25 s, then twice as long each time, up to 2 s; 10 s once the
    // server has been away for half a minute.
    const delay = now - state.lostAt > 30000 ? 10000 : Math.min(2000, 250 * Math.pow(2, state.retries));
    ++state.retries;
    clearTimeout(state.retryTimer);
    state.retryTimer = setTimeout(connect, delay);
  }
  function reconnectNow() {
    clearTimeout(witness.retryTimer);
    connect();
  }

  // The recording's new complete lines, into the kept ones.
  function take() {
    const state = witness;
    if (!ready || state.begin) return;  // the game has written nothing yet
    state.lastTake = performance.now();
    const at = Module._web_recording_text();
    const size = Module._web_recording_size();
    if (size <= state.taken) return;
    const text = new TextDecoder('ascii').decode(HEAPU8.subarray(at + state.taken, at + size));
    const end = text.lastIndexOf('\n') + 1;
    state.taken += end;
    if (end === 0) return;
    for (const line of text.slice(0, end - 1).split('\n')) state.lines.push(line);
  }

  // Every kept line the server does not hold yet, in messages of a
  // bounded size.
  function send() {
    const state = witness;
    // A socket closing keeps its lines: they go again once it is taken up.
    if (!state.joined || !state.socket || state.socket.readyState !== WebSocket.OPEN) return;
    while (state.sent < state.lines.length) {
      let count = 0;
      let bytes = 0;
      while (state.sent + count < state.lines.length && (count === 0 || bytes < maxMessageBytes)) {
        bytes += state.lines[state.sent + count].length + 2;
        ++count;
      }
      const lines = state.lines.slice(state.sent, state.sent + count);
      state.socket.send(JSON.stringify({from: state.sent + 1, lines: `${lines.join('\n')}\n`}));
      state.sent += count;
    }
  }

  // At every rest of the game, at most every sendEveryMs: a rest that
  // comes sooner leaves a timer for the lines, so none waits longer.
  function atRest() {
    const state = witness;
    if (!state || state.done || !ready) return;
    const wait = state.lastTake + sendEveryMs - performance.now();
    if (wait <= 0) {
      clearTimeout(state.takeTimer);
      state.takeTimer = 0;
      take();
      send();
    } else if (!state.takeTimer) {
      state.takeTimer = setTimeout(() => {
        state.takeTimer = 0;
        if (state.done) return;
        take();
        send();
      }, wait);
    }
  }

  // The mark of a witnessed game: steady while it plays, "lost" at once
  // when the connection drops, with the server's count of watchers.
  function showMark() {
    const state = witness;
    const on = state !== null && !state.done && !state.begin;
    mark.hidden = !on;
    if (on) {
      const held = state.joined && navigator.onLine !== false;
      mark.classList.toggle('lost', !held);
      markState.textContent = held ? 'Witnessed' : 'Witness lost';
      const count = state.watchers;
      watchers.hidden = !held || count === null || !(count >= 0);
      watchers.textContent = watchers.hidden ? '' : `${count} watching`;
    }
    placeBoard();
  }

  // Where the board's panel and the mark go: in the picture's margins
  // where the page has room, the mark first, each clear of the page's
  // buttons and lines. Where there is none, over the picture, but only
  // while the game waits for a key (or a form is open), never in play.
  const gap = 4;
  const area = box => Math.max(0, box.right - box.left) * Math.max(0, box.bottom - box.top);
  function avoid(box, other) {
    if (other.right <= box.left || other.left >= box.right || other.bottom <= box.top || other.top >= box.bottom) {
      return box;
    }
    const pieces = [
      Object.assign({}, box, {bottom: Math.min(box.bottom, other.top - gap)}),
      Object.assign({}, box, {top: Math.max(box.top, other.bottom + gap)}),
      Object.assign({}, box, {right: Math.min(box.right, other.left - gap)}),
      Object.assign({}, box, {left: Math.max(box.left, other.right + gap)}),
    ];
    return pieces.reduce((best, piece) => (area(piece) > area(best) ? piece : best));
  }
  function obstacles() {
    const boxes = [];
    for (const id of ['tools', 'ended', 'notice']) {
      const element = document.getElementById(id);
      if (element.hidden || getComputedStyle(element).display === 'none') continue;
      // The ended line spans the page, but its words only the middle.
      const range = document.createRange();
      range.selectNodeContents(element);
      const box = id === 'ended' ? range.getBoundingClientRect() : element.getBoundingClientRect();
      if (box.width > 0) boxes.push(box);
    }
    return boxes;
  }
  // The margins above, below, left and right of the picture, best first.
  function margins(avoiding) {
    const picture = page.pictureBox();
    if (!picture) return [];
    const free = page.freeBox();
    const sides = [
      {left: free.left, top: free.top, right: free.right, bottom: picture.top},
      {left: free.left, top: picture.bottom, right: free.right, bottom: free.bottom},
      {left: free.left, top: free.top, right: picture.left, bottom: free.bottom},
      {left: picture.right, top: free.top, right: free.right, bottom: free.bottom},
    ];
    return sides.map(side => avoiding.reduce(avoid, side)).filter(side => area(side) > 0);
  }
  // Puts the element in the first margin it fits, at its left or right
  // end; returns its box there, or null (then it stands where the page's
  // style puts it).
  function placeIn(element, boxes, atLeft) {
    for (const box of boxes) {
      element.style.left = '0px';
      element.style.top = '0px';
      element.style.right = 'auto';
      element.style.maxWidth = `${Math.max(0, box.right - box.left - 2 * gap)}px`;
      const width = element.offsetWidth;
      const height = element.offsetHeight;
      if (width + 2 * gap > box.right - box.left || height + 2 * gap > box.bottom - box.top) continue;
      const left = atLeft ? box.left + gap : box.right - gap - width;
      element.style.left = `${left}px`;
      element.style.top = `${box.top + gap}px`;
      return {left, top: box.top + gap, right: left + width, bottom: box.top + gap + height};
    }
    element.style.left = element.style.top = element.style.right = element.style.maxWidth = '';
    return null;
  }
  let markInMargin = false;
  let panelInMargin = false;
  function placeBoard() {
    if (!page.pictureBox()) return;
    const avoiding = obstacles();
    markInMargin = !mark.hidden && placeIn(mark, margins(avoiding), true) !== null;
    if (markInMargin) avoiding.push(mark.getBoundingClientRect());
    panelInMargin = !panel.hidden && placeIn(panel, margins(avoiding), false) !== null;
    showOverPicture();
  }
  function showOverPicture() {
    const inPlay = !waitingForKey && !ended && keysSent;
    const formOpen = !nameForm.hidden || !keyForm.hidden;
    mark.classList.toggle('away', !markInMargin && inPlay);
    panel.classList.toggle('away', !panelInMargin && inPlay && !formOpen);
  }

  const rest = page.rest;
  page.rest = (milliseconds, keysWake) => {
    atRest();
    const waiting = milliseconds < 0 && Boolean(keysWake);
    if (waiting !== waitingForKey) {
      waitingForKey = waiting;
      showOverPicture();
    }
    return rest(milliseconds, keysWake);
  };
  const keyArrived = page.keyArrived;
  page.keyArrived = (first, second) => {
    keysSent = true;
    keyArrived(first, second);
  };
  const laidOut = page.laidOut;
  page.laidOut = () => {
    laidOut();
    placeBoard();
  };
  const showEnded = page.showEnded;
  page.showEnded = message => {
    showEnded(message);
    if (replaying) return;
    ended = true;
    playButton.hidden = !served;
    if (witness && !witness.done) {
      take();
      send();
      say(witness.joined ? 'The server is judging the game\u2026' : status.textContent, true);
    } else if (served && !submitted) {
      submitButton.hidden = false;
    }
    placeBoard();
  };
  const runtimeReady = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    if (runtimeReady) runtimeReady();
    ready = true;
    if (watchId !== null) watchRun(watchId);
  };

  // "/?watch=ID": the board's run, replayed as a chosen file is. The
  // address loses its question first, so the replay's "Play again" plays.
  // "&t=SECONDS" or "&level=N" asks for a moment of it (timeline.js).
  const question = new URLSearchParams(location.search);
  const watchId = replaying ? null : question.get('watch');
  const moment = {t: Number(question.get('t')) || 0, level: Math.floor(Number(question.get('level'))) || 0};
  async function watchRun(id) {
    history.replaceState(null, '', location.pathname);
    const run = `${api}/runs/${encodeURIComponent(id)}`;
    try {
      const answers = await Promise.all([fetch(`${run}/recording`), fetch(run)]);
      const recording = answers[0];
      const about = answers[1];
      if (!recording.ok) {
        page.showNotice(`Run ${id}: ${recording.status === 404 ? 'not on the board' : `HTTP ${recording.status}`}`);
        return;
      }
      const body = about.ok ? await answerOf(about) : {};
      const name = typeof body.name === 'string' ? `run ${id} by ${body.name}` : `run ${id}`;
      page.watch(new File([await recording.blob()], name, {type: 'text/plain'}), {id, want: moment});
    } catch (error) {
      page.showNotice(`Run ${id}: the board cannot be reached`);
    }
  }

  // The page is the server's when the server's board answers as JSON.
  async function detect() {
    if (location.protocol === 'file:') return;
    try {
      const response = await fetch(`${api}/scores?board=recorded&limit=1`, {cache: 'no-store'});
      const type = response.headers.get('Content-Type') || '';
      if (!response.ok || !type.includes('json')) return;
      const body = await response.json();
      if (!body || !Array.isArray(body.runs)) return;
    } catch (error) {
      return;
    }
    served = true;
    panel.hidden = false;
    playButton.hidden = replaying || (witness !== null && !ended);
    if (ended && !replaying && (!witness || witness.done) && !submitted) submitButton.hidden = false;
    showKey(storedPlayer());
    if (newKey && storedPlayer()) openKeyBox(true);
  }

  // Reloaded to play for the board: the page asks the server for the game
  // before the game starts. An ordinary game or a daily one otherwise.
  let asked = null;
  try {
    asked = sessionStorage.getItem(witnessKey);
    sessionStorage.removeItem(witnessKey);
  } catch (error) {
    asked = null;
  }
  let newKey = false;
  try {
    newKey = sessionStorage.getItem(newKeyKey) !== null;
    sessionStorage.removeItem(newKeyKey);
  } catch (error) {
    newKey = false;
  }
  let dailyGame = false;
  let witnessCommand = null;
  if (asked !== null && !replaying) {
    const who = storedPlayer();
    dailyGame = asked === 'daily';
    if (who) {
      panel.hidden = false;
      witnessCommand = witnessGame(who, dailyGame ? Math.floor(Date.now() / 86400000) : null);
    }
  }
  page.showDaily(page.dailyWanted() || dailyGame);
  const command = page.command;
  page.command = () => witnessCommand || (dailyGame ? Promise.resolve('--daily') : command());
  detect();
})();
