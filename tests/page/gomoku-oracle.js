// The computer's reply of five in a row written plainly, as the rules read: every node rescans
// the whole board. The tests and the benchmark compare the game's fast reply with it. The
// file is one expression, evaluated in the page (it uses the page's Math.random).
(() => {
  const DIRS = [[1, 0], [0, 1], [1, 1], [1, -1]];
  const TBL = [0, 2, 22, 260, 3200, 600000];

  function checkWinAt(b, r, c, who) {
    const n = b.length;
    for (const [dr, dc] of DIRS) {
      let count = 1;
      for (let k = 1; k <= 4; k++) {
        const rr = r + k * dr, cc = c + k * dc;
        if (rr < 0 || cc < 0 || rr >= n || cc >= n || b[rr][cc] !== who) break;
        count++;
      }
      for (let k = 1; k <= 4; k++) {
        const rr = r - k * dr, cc = c - k * dc;
        if (rr < 0 || cc < 0 || rr >= n || cc >= n || b[rr][cc] !== who) break;
        count++;
      }
      if (count >= 5) return true;
    }
    return false;
  }

  function lineScore(line, me, opp) {
    let v = 0;
    for (let s = 0; s <= line.length - 5; s++) {
      let m = 0, o = 0;
      for (let k = 0; k < 5; k++) {
        if (line[s + k] === me) m++;
        else if (line[s + k] === opp) o++;
      }
      if (o === 0 && m > 0) v += TBL[m];
    }
    for (let s = 0; s <= line.length - 6; s++) {
      let m = 0, o = 0, e = 0;
      for (let k = 0; k < 6; k++) {
        if (line[s + k] === me) m++;
        else if (line[s + k] === opp) o++;
        else e++;
      }
      if (o === 0 && m === 4 && e === 2 && (line[s] === 0 || line[s + 5] === 0)) v += 220000;
    }
    return v;
  }

  function lines(b) {
    const n = b.length;
    const out = [];
    for (let r = 0; r < n; r++) out.push(b[r].slice());
    for (let c = 0; c < n; c++) out.push(b.map((row) => row[c]));
    for (let d = -(n - 1); d <= n - 1; d++) {
      const down = [];
      const up = [];
      for (let r = 0; r < n; r++) {
        const c1 = r + d;
        if (c1 >= 0 && c1 < n) down.push(b[r][c1]);
        const c2 = n - 1 - r + d;
        if (c2 >= 0 && c2 < n) up.push(b[r][c2]);
      }
      out.push(down, up);
    }
    return out.filter((l) => l.length >= 5);
  }

  function evalBoard(b) {
    let A = 0, P = 0;
    for (const l of lines(b)) {
      A += lineScore(l, 2, 1);
      P += lineScore(l, 1, 2);
    }
    return A - 1.1 * P;
  }

  function likely(b, r, c, who) {
    const n = b.length;
    const opp = 3 - who;
    b[r][c] = who;
    let sum = 0;
    for (const [dr, dc] of DIRS) {
      for (let off = 0; off < 5; off++) {
        const sr = r - off * dr, sc = c - off * dc;
        const er = sr + 4 * dr, ec = sc + 4 * dc;
        if (sr < 0 || sc < 0 || sr >= n || sc >= n || er < 0 || ec < 0 || er >= n || ec >= n) continue;
        let own = 0, other = 0;
        for (let k = 0; k < 5; k++) {
          const v = b[sr + k * dr][sc + k * dc];
          if (v === who) own++;
          else if (v === opp) other++;
        }
        if (other === 0) sum += TBL[own];
      }
    }
    b[r][c] = 0;
    return sum;
  }

  function neighbors(b, r, c) {
    const n = b.length;
    for (let rr = r - 2; rr <= r + 2; rr++) {
      for (let cc = c - 2; cc <= c + 2; cc++) {
        if (rr < 0 || cc < 0 || rr >= n || cc >= n || (rr === r && cc === c)) continue;
        if (b[rr][cc] !== 0) return true;
      }
    }
    return false;
  }

  function candidates(b, limit) {
    const n = b.length;
    if (b.every((row) => row.every((v) => v === 0))) {
      return [{ r: n >> 1, c: n >> 1, score: 0 }];
    }
    const list = [];
    for (let r = 0; r < n; r++) {
      for (let c = 0; c < n; c++) {
        if (b[r][c] !== 0 || !neighbors(b, r, c)) continue;
        list.push({ r, c, score: likely(b, r, c, 2) + 0.92 * likely(b, r, c, 1) });
      }
    }
    list.sort((x, y) => y.score - x.score); // stable
    return list.slice(0, limit);
  }

  function findWin(b, who, limit = 81) {
    for (const m of candidates(b, limit)) {
      b[m.r][m.c] = who;
      const win = checkWinAt(b, m.r, m.c, who);
      b[m.r][m.c] = 0;
      if (win) return m;
    }
    return null;
  }

  function search(b, depth, alpha, beta, turn) {
    const limit = depth >= 4 ? 7 : depth === 3 ? 8 : 7;
    const moves = candidates(b, limit);
    if (!moves.length) return evalBoard(b);
    let kept = turn === 2 ? -Infinity : Infinity;
    for (const m of moves) {
      b[m.r][m.c] = turn;
      let v;
      if (checkWinAt(b, m.r, m.c, turn)) v = turn === 2 ? 1000000 + 500 * depth : -(1000000 + 500 * depth);
      else if (depth <= 1) v = evalBoard(b);
      else v = search(b, depth - 1, alpha, beta, 3 - turn);
      b[m.r][m.c] = 0;
      if (turn === 2) {
        if (v > kept) kept = v;
        if (kept > alpha) alpha = kept;
      } else {
        if (v < kept) kept = v;
        if (kept < beta) beta = kept;
      }
      if (alpha >= beta) break;
    }
    return kept;
  }

  // The reply: the same result shape as the game's own choice.
  function choose(board, diff) {
    const b = board.map((row) => Array.from(row));
    const n = b.length;
    const roots = [];
    let pick = findWin(b, 2) || findWin(b, 1);
    if (!pick && diff === 'easy') {
      const top = candidates(b, 4);
      if (top.length) pick = top[Math.floor(Math.random() * top.length)];
    } else if (!pick) {
      const depth = diff === 'hard' ? 5 : 2;
      let best = -Infinity;
      let list = [];
      for (const m of candidates(b, 8)) {
        b[m.r][m.c] = 2;
        const value = search(b, depth, -Infinity, Infinity, 1);
        b[m.r][m.c] = 0;
        const noisy = value + (Math.random() * 2 - 1);
        roots.push({ point: [m.r, m.c], value, noisy });
        if (noisy > best + 0.01) {
          best = noisy;
          list = [m];
        } else if (Math.abs(noisy - best) <= 0.01) {
          list.push(m);
        }
      }
      if (list.length) pick = list[Math.floor(Math.random() * list.length)];
    }
    if (!pick) {
      for (let r = 0; r < n && !pick; r++) {
        for (let c = 0; c < n && !pick; c++) if (b[r][c] === 0) pick = { r, c };
      }
    }
    return { point: pick ? [pick.r, pick.c] : null, roots };
  }

  // Seeded positions (their own generator, apart from Math.random): game-like ones where
  // black picks among its five best points and white among its three best, stopping before
  // any five, and random fills up to a near-full board with no five on it.
  function positions(size, count, seed) {
    let s = seed >>> 0;
    const rnd = () => {
      s = (s + 0x6d2b79f5) >>> 0;
      let t = Math.imul(s ^ (s >>> 15), s | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const out = [];
    const empty = () => Array.from({ length: size }, () => new Array(size).fill(0));
    while (out.length < count) {
      const b = empty();
      if (out.length % 4 === 3) {
        // near full: stones in random order, skipping any that would make five
        const target = Math.floor(size * size * (0.6 + 0.35 * rnd()));
        let placed = 0;
        let who = 1;
        for (let tries = 0; tries < 4000 && placed < target; tries++) {
          const r = Math.floor(rnd() * size), c = Math.floor(rnd() * size);
          if (b[r][c] !== 0) continue;
          b[r][c] = who;
          if (checkWinAt(b, r, c, who)) { b[r][c] = 0; continue; }
          placed++;
          who = 3 - who;
        }
        if (who === 2) out.push(b.map((row) => row.slice()));
        continue;
      }
      const moves = 1 + Math.floor(rnd() * (out.length % 4 === 0 ? 4 : 30));
      let ok = true;
      for (let m = 0; m < moves && ok; m++) {
        for (const who of [1, 2]) {
          const top = candidates(b, who === 1 ? 5 : 3);
          if (!top.length) { ok = false; break; }
          const p = top[Math.floor(rnd() * top.length)];
          b[p.r][p.c] = who;
          if (checkWinAt(b, p.r, p.c, who)) { ok = false; break; }
          if (who === 1 && m === moves - 1) {
            out.push(b.map((row) => row.slice()));
            ok = false;
            break;
          }
        }
      }
    }
    return out;
  }

  return { checkWinAt, lineScore, evalBoard, likely, candidates, findWin, search, choose, positions };
})()
