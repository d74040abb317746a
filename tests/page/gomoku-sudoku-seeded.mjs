// Source of a function, for the page, that puts a seeded generator in place of Math.random and
// answers the list of numbers it draws from then on. The comparisons with the plain games give
// both sides the same seed and compare the lists.
export const SEEDED = `(seed) => {
  let s = seed >>> 0;
  const draws = [];
  Math.random = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), s | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    const v = ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    draws.push(v);
    return v;
  };
  return draws;
}`;
