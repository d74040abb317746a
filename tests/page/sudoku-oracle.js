// Sudoku's puzzle making written plainly, as the rules read: arrays of rows, every test a scan
// of the row, column and box. The tests and the benchmark compare the game's puzzles with it.
// The file is one expression, evaluated in the page (it uses the page's Math.random).
(() => {
  function allowed(g, n, br, bc, r, c, d) {
    for (let k = 0; k < n; k++) {
      if (g[r][k] === d || g[k][c] === d) return false;
    }
    const r0 = Math.floor(r / br) * br, c0 = Math.floor(c / bc) * bc;
    for (let rr = r0; rr < r0 + br; rr++) {
      for (let cc = c0; cc < c0 + bc; cc++) if (g[rr][cc] === d) return false;
    }
    return true;
  }

  function shuffle(list) {
    for (let i = list.length - 1; i > 0; i--) {
      const j = Math.floor(Math.random() * (i + 1));
      [list[i], list[j]] = [list[j], list[i]];
    }
    return list;
  }

  function solve(n, br, bc) {
    const g = Array.from({ length: n }, () => new Array(n).fill(0));
    const fill = (pos) => {
      if (pos === n * n) return true;
      const r = Math.floor(pos / n), c = pos % n;
      const digits = shuffle(Array.from({ length: n }, (_, i) => i + 1));
      for (const d of digits) {
        if (!allowed(g, n, br, bc, r, c, d)) continue;
        g[r][c] = d;
        if (fill(pos + 1)) return true;
        g[r][c] = 0;
      }
      return false;
    };
    return fill(0) ? g : null;
  }

  function countSol(g, n, br, bc, limit) {
    let best = null;
    for (let r = 0; r < n; r++) {
      for (let c = 0; c < n; c++) {
        if (g[r][c] !== 0) continue;
        const cand = [];
        for (let d = 1; d <= n; d++) if (allowed(g, n, br, bc, r, c, d)) cand.push(d);
        if (!cand.length) return 0;
        if (!best || cand.length < best.cand.length) best = { r, c, cand };
      }
    }
    if (!best) return 1;
    let total = 0;
    for (const d of best.cand) {
      g[best.r][best.c] = d;
      total += countSol(g, n, br, bc, limit - total);
      g[best.r][best.c] = 0;
      if (total >= limit) break;
    }
    return total;
  }

  function gen(n, br, bc, target) {
    const board = solve(n, br, bc);
    const given = board.map((row) => row.map(() => true));
    const cells = shuffle(Array.from({ length: n * n }, (_, i) => i));
    let blanked = 0;
    for (const i of cells) {
      if (blanked >= target) break;
      const r = Math.floor(i / n), c = i % n;
      const d = board[r][c];
      board[r][c] = 0;
      given[r][c] = false;
      if (countSol(board, n, br, bc, 2) !== 1) {
        board[r][c] = d;
        given[r][c] = true;
      } else {
        blanked++;
      }
    }
    return { board, given };
  }

  return { solve, countSol, gen };
})()
