// The table of games. Each file in games/ runs in a function scope of its own and ends by
// registering one entry, GAMES[id] = { ... }; the shell looks the current game up here and
// knows no game by name. A game without an entry shows an empty board with its ready text
// and cannot be started.
//
// Members (required unless marked optional):
//   ready()       builds and draws the ready board; the shell then writes the ready text
//   start()       builds and draws the run's board; called after the shell wrote the playing
//                 text, so a game with a text of its own writes it here
//   loop          optional: the frame function of a real-time game, started after start()
//                 and restart(), and again on resume
//   restart()     optional: the current board or level again; without it, start()
//   draw()        draws the board without the pause card
//   key(k, e)     optional: keys while running unpaused; k is e.key lower-cased
//   keyAll(e)     optional: sees every key after R and before Space, in every run state;
//                 the routing ends there
//   keyUp(e)      optional: key up, in every state
//   swipe(dx, dy) optional: a touch that moved on the canvas, unless paused
//   pause()       optional: called by pauseGame before its pause card is drawn
//   release()     optional: held input is let go (blur, the host's hidden event)
//   lang()        optional: a language switch while a run goes on
//   hintCommon    optional: the dictionary key of the keys hint's common line
//   bump          optional: the score bumps when it changes

const GAMES = Object.create(null);

function gameEntry(g) {
  return GAMES[g === undefined ? game : g] || null;
}

function gamePlayable(g) {
  return gameEntry(g) !== null;
}

// refreshForGame: the ready board, drawn, and the ready text.
function gameReady() {
  const e = gameEntry();
  if (e) e.ready();
  else clearBoard();
  setMsg(t('r.' + game));
}

// startGame: the playing text, the run's board, drawn; a frame-loop game's loop starts.
function gameStart() {
  const e = gameEntry();
  setMsg(t('p.' + game));
  e.start();
  if (e.loop && running) startLoop(e.loop);
}

// restartCurrent: the current board or level again (most games: the same as their start).
function gameRestart() {
  const e = gameEntry();
  if (!e.restart) {
    gameStart();
    return;
  }
  e.restart();
  if (e.loop && running) startLoop(e.loop);
}

// Draws the current game's board (theme change, resume, language switch, a game's own timer
// or animation). While a run is paused every redraw ends with the pause card.
function redrawGame() {
  const e = gameEntry();
  if (e) e.draw();
  else clearBoard();
  if (running && paused) drawPauseOverlay();
}

// Key routing, last step: only while a run goes on unpaused.
function gameKey(k, e) {
  const g = gameEntry();
  if (g && g.key) g.key(k, e);
}

// Calls an optional member of the current game's entry.
function gameHook(name, a, b) {
  const e = gameEntry();
  if (e && e[name]) return e[name](a, b);
  return undefined;
}

// A game's deferred step (the step after an answer): it acts only while game `id` is still
// current and no deal happened since (`rec.gen` unchanged). A pause does not hold it back. The
// record keeps its one pending step in `rec.timer`; a new step replaces the pending one.
function gameStep(id, rec, ms, fn) {
  const gen = rec.gen;
  if (rec.timer) clearTimeout(rec.timer);
  rec.timer = setTimeout(function () {
    rec.timer = 0;
    if (game === id && rec.gen === gen) fn();
  }, ms);
}
