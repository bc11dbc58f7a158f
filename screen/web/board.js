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
  const witnessKey = 'gulpquest-witness'; // set while the page reloads to play for the board
  const maxMessageBytes = 32 << 10; // well under the server's 64 KiB a message
  const sendEveryMs = 100; // lines go out at most about 10 times a second
  const giveUpAfterMs = 60000; // a server lost this long after the game ended

  const panel = document.getElementById('board');
  const status = document.getElementById('board-status');
  const submitButton = document.getElementById('submit-score');
  const playButton = document.getElementById('play-for-board');
  const nameForm = document.getElementById('name-form');
  const nameInput = document.getElementById('player-name');
  const nameProblem = document.getElementById('name-problem');
  const replaying = page.replaySize() >= 0;

  let served = false;
  let ready = false;
  let ended = false;
  let keysSent = false;
  let submitted = false;
  let witness = null; // the game played for the board, while it streams

  function say(text, wanted) {
    status.textContent = text;
    status.hidden = text === '';
    panel.classList.toggle('quiet', !wanted);
  }

  // Keys typed into the form are the form's, never the game's.
  nameForm.addEventListener('keydown', event => {
    event.stopPropagation();
    if (event.key === 'Escape') nameForm.reset();
  });

  function storedPlayer() {
    try {
      const player = JSON.parse(localStorage.getItem(playerKey));
      return player && typeof player.token === 'string' && typeof player.name === 'string' ? player : null;
    } catch (error) {
      return null;
    }
  }
  function forgetPlayer() {
    try {
      localStorage.removeItem(playerKey);
    } catch (error) {
      // Nothing was kept.
    }
  }

  // The player's name and token: the kept ones, or a name asked on the page
  // and registered. Resolves null when the player cancels.
  function player(why) {
    const kept = storedPlayer();
    if (kept) return Promise.resolve(kept);
    if (!nameForm.hidden) return Promise.resolve(null);  // asked already
    return new Promise(resolve => {
      nameProblem.textContent = why || '';
      nameProblem.hidden = !why;
      nameForm.hidden = false;
      panel.classList.remove('quiet');
      nameInput.focus();
      nameForm.onsubmit = event => {
        event.preventDefault();
        register(nameInput.value.trim()).then(answer => {
          if (typeof answer === 'string') {
            nameProblem.textContent = answer;
            nameProblem.hidden = false;
            nameInput.select();
            return;
          }
          closeForm();
          resolve(answer);
        });
      };
      nameForm.onreset = () => {
        closeForm();
        resolve(null);
      };
    });
  }
  function closeForm() {
    nameForm.hidden = true;
    nameForm.onsubmit = nameForm.onreset = null;
    nameInput.blur();
  }

  // The player, or why the name was not taken.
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
    try {
      localStorage.setItem(playerKey, JSON.stringify(registered));
    } catch (error) {
      // This browser keeps nothing: the name holds for this page only.
    }
    return registered;
  }

  async function answerOf(response) {
    try {
      const body = await response.json();
      return body && typeof body === 'object' ? body : {};
    } catch (error) {
      return {};
    }
  }

  function refusal(response, body) {
    const after = response.headers.get('Retry-After');
    if (response.status === 429 || response.status === 503) {
      return `The board is busy: try again${after ? ` in ${after} s` : ' soon'}.`;
    }
    if (response.status === 413) return 'The board takes no recording this long.';
    const why = typeof body.error === 'string' ? body.error : `HTTP ${response.status}`;
    return body.line ? `${why} (line ${body.line})` : why;
  }

  // What a verdict says to the player: the board and the rank, and why a
  // game played for the board went on the recorded one.
  function verdictText(verdict) {
    const board = verdict.board === 'witnessed' ? 'the witnessed board' : 'the recorded board';
    const points = `${verdict.score} point${verdict.score === 1 ? '' : 's'}`;
    let text = verdict.rank ? `Ranked #${verdict.rank} on ${board} with ${points}.` :
        `On ${board} with ${points}, unranked.`;
    if (verdict.reason) text += ` Not witnessed: ${verdict.reason}.`;
    return text;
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
    if (response.status === 401) {
      forgetPlayer();
      say('', true);
      submit(`The board does not know ${who.name}: choose a name.`);
      return;
    }
    if (response.status === 201) {
      submitted = true;
      submitButton.hidden = true;
      say(verdictText(body), true);
    } else if (response.status === 409) {
      submitted = true;
      submitButton.hidden = true;
      say(`This game is on the board already${body.id ? ` (run ${body.id})` : ''}.`, true);
    } else {
      say(`The board refused this game: ${refusal(response, body)}`, true);
      if (response.status === 400) submitButton.hidden = true;
    }
  }
  submitButton.addEventListener('click', () => submit(''));

  // "Play for the board": a fresh game, after the name is settled.
  playButton.addEventListener('click', async () => {
    if (keysSent && !ended && !confirm('Play for the board? The game in play ends.')) return;
    if (!(await player(''))) return;
    try {
      sessionStorage.setItem(witnessKey, 'yes');
    } catch (error) {
      say('This browser keeps nothing across a reload: the game cannot be played for the board.', true);
      return;
    }
    location.reload();
  });

  // A game played for the board. Every line of its recording is kept and
  // numbered, and sent on the socket as it is written; a dropped
  // connection is taken up again with backoff, and the server says how
  // many lines it holds, so nothing is lost or sent twice.
  function witnessGame(who) {
    const state = {
      who, lines: [], taken: 0, game: null, socket: null, joined: false, sent: 0, done: false,
      lastTake: -Infinity, takeTimer: 0, retries: 0, retryTimer: 0, lostAt: 0,
    };
    witness = state;
    say(`Playing for the board as ${who.name}: the server sees this game as it is played.`, false);
    connect();
    addEventListener('online', () => {
      if (!state.socket && !state.done) reconnectNow();
    });
    return state;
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
      if (state.game !== null) hello.game = state.game;
      socket.send(JSON.stringify(hello));
    };
    socket.onmessage = event => heard(event.data);
    socket.onclose = () => {
      if (state.socket !== socket) return;
      state.socket = null;
      state.joined = false;
      if (!state.done) lost();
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
    if (!message || typeof message !== 'object') return;
    if (message.verdict && typeof message.verdict === 'object') {
      finish(verdictText(message.verdict));
    } else if (typeof message.error === 'string') {
      // A token refused before the game began is one the server does not
      // know (its board was made anew): the next time asks a name.
      if (state.game === null && /token/i.test(message.error)) forgetPlayer();
      finish(`Not witnessed: ${message.error}${message.line ? ` (line ${message.line})` : ''}.`);
      if (ended && !submitted) submitButton.hidden = false;
    } else if (message.game !== undefined && typeof message.have === 'number') {
      state.game = message.game;
      state.sent = Math.max(0, Math.min(message.have, state.lines.length));
      state.joined = true;
      state.retries = 0;
      state.lostAt = 0;
      say(ended ? 'The server is judging the game\u2026' :
          `Playing for the board as ${state.who.name}: the server sees this game as it is played.`, ended);
      take();
      send();
    }
  }

  function finish(text) {
    const state = witness;
    state.done = true;
    clearTimeout(state.takeTimer);
    clearTimeout(state.retryTimer);
    if (state.socket) state.socket.close();
    state.socket = null;
    say(text, true);
  }

  // The connection dropped: the game plays on, and its lines wait.
  function lost() {
    const state = witness;
    const now = Date.now();
    if (!state.lostAt) state.lostAt = now;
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
    if (!ready) return;  // the game has written nothing yet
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
    if (!state.joined || !state.socket) return;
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

  const rest = page.rest;
  page.rest = (milliseconds, keysWake) => {
    atRest();
    return rest(milliseconds, keysWake);
  };
  const keyArrived = page.keyArrived;
  page.keyArrived = (first, second) => {
    keysSent = true;
    keyArrived(first, second);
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
  };
  const runtimeReady = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = () => {
    if (runtimeReady) runtimeReady();
    ready = true;
    if (watchId !== null) watchRun(watchId);
  };

  // "/?watch=ID": the board's run, replayed as a chosen file is. The
  // address loses its question first, so the replay's "Play again" plays.
  const watchId = replaying ? null : new URLSearchParams(location.search).get('watch');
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
      page.watch(new File([await recording.blob()], name, {type: 'text/plain'}));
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
    if (ended && !replaying && !witness && !submitted) submitButton.hidden = false;
  }

  // Reloaded to play for the board: the stream starts with the page.
  let asked = false;
  try {
    asked = sessionStorage.getItem(witnessKey) !== null;
    sessionStorage.removeItem(witnessKey);
  } catch (error) {
    asked = false;
  }
  if (asked && !replaying) {
    const who = storedPlayer();
    if (who) {
      panel.hidden = false;
      witnessGame(who);
    }
  }
  detect();
})();
