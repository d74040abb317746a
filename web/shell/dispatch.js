// The shell's branches on the current game: one explicit test of the id per game and chain.
// A game joins by adding its test to every chain here (see web/README.md). A game whose file
// is not written yet shows an empty board with its ready text and cannot be started.

function gamePlayable(g) {
  return g === 'snake';
}

// refreshForGame: the ready board, drawn, and the ready text.
function gameReady() {
  if (game === 'snake') {
    snakeReset();
    drawSnake();
  } else {
    drawEmptyBoard();
  }
  setMsg(t('r.' + game));
}

// startGame: the run's board, drawn, the playing text; frame-loop games call startLoop.
function gameStart() {
  if (game === 'snake') {
    snakeReset();
    drawSnake();
    setMsg(t('p.snake'));
    startLoop(snakeLoop);
  }
}

// restartCurrent: the current board or level again (most games: the same as their start).
function gameRestart() {
  if (game === 'snake') gameStart();
}

// Draws the current game's board, no pause card (theme change, resume, language switch).
function redrawGame() {
  if (game === 'snake') drawSnake();
  else drawEmptyBoard();
}

// Key routing, last step: only while a run goes on unpaused; k is the key lower-cased.
// Tested in this order: shooter, tetris, sokoban, puzzle, snake, g2048, sudoku.
function gameKey(k, e) {
  if (game === 'snake') snakeKey(k, e);
}

function drawEmptyBoard() {
  ctx.fillStyle = PAL.bg;
  ctx.fillRect(0, 0, 360, 360);
}
