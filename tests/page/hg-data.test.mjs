// The character-merge puzzle data as the assembled page carries it: the lists given in full,
// every rule of an entry (as a table of checks, each shown to reject an entry that breaks it),
// the rules of the whole list and its profile.
// A reviewer's listing of every Chinese target, one poem a line, on request:
//   HG_LISTING=listing.txt node --test tests/page/hg-data.test.mjs   (or node tools/hg_listing.mjs)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { PAGE_FILE } from './harness.mjs';
import { readHgLists, zhListing } from '../../tools/hg_listing.mjs';

const { HG_DECOYS, HG_ZH, HG_EN } = readHgLists(readFileSync(PAGE_FILE, 'utf8'));
if (process.env.HG_LISTING) writeFileSync(process.env.HG_LISTING, `${zhListing(HG_ZH)}\n`);

const chars = (s) => [...s];
const count = (list, key) => {
  const out = {};
  for (const x of list) out[key(x)] = (out[key(x)] || 0) + 1;
  return out;
};
// "床 = 广 + 木; 明 = 日 + 月" -> [['床', '广', '木'], ['明', '日', '月']]
const targets = (s) => s.split('; ').map((t) => {
  const [ch, parts] = t.split(' = ');
  return [ch, ...parts.split(' + ')];
});
const partsKey = (t) => t.slice(1).sort().join('');
const clone = (x) => JSON.parse(JSON.stringify(x));

const DECOYS = '丁不中主乍乔也争亏云亡交京亭人亻今介仑付令何余儿元兄兆先免公关冫凡刀分则力办助勺包化区十半' +
  '单卢卯原又反发口古句只召可台各向吾哥唐因土圣圭垂夕大夭央女娄子孙孚宀宗寸小少尧尸尺尼山工己巴巾帝干平广' +
  '度弓录彡彳心忄戈成我户手扌才支攵斗斤方日早昔是月木未本朱条欠止正每毛氏民水氵火牛犭王瓜生甫田白皮皿目相' +
  '矛矢石禾秋穴立竟竹米纟约羊羽耳舌舟良色艹虫衣讠谷责贵足车辰辶连酉采里钅门阝雨青非音页风饣首马鱼鸟黄';
// In the component list as decoys only, never a part of a target.
const NOT_PARTS = '介兄刀包半未本止';

const TITLES = ['静夜思', '春晓', '登鹳雀楼', '咏鹅', '悯农', '江雪', '望庐山瀑布', '早发白帝城', '山行',
  '回乡偶书', '九月九日忆山东兄弟', '凉州词', '鹿柴', '相思', '泊船瓜洲', '题西林壁', '绝句', '春日', '小池',
  '村居', '元日', '清明', '江南春', '墨梅', '石灰吟', '竹石', '观书有感', '示儿', '秋夜将晓出篱门迎凉有感',
  '四时田园杂兴', '寻隐者不遇', '独坐敬亭山', '望洞庭', '六月二十七日望湖楼醉书', '题临安邸', '游园不值',
  '池上', '小儿垂钓', '己亥杂诗', '滁州西涧', '枫桥夜泊', '乐游原', '悯农（其一）', '江上渔者', '夜宿山寺',
  '咏柳', '竹里馆', '鸟鸣涧', '绝句（迟日江山丽）', '舟夜书所见', '山村咏怀', '所见', '雪梅', '望天门山'];

const ZH_GIVEN = [
  ['静夜思', '床前明月光，疑是地上霜。举头望明月，低头思故乡。',
    targets('床 = 广 + 木; 明 = 日 + 月; 地 = 土 + 也; 霜 = 雨 + 相; 思 = 田 + 心; 故 = 古 + 攵; 望 = 亡 + 月 + 王')],
  ['春晓', '春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。',
    targets('眠 = 目 + 民; 晓 = 日 + 尧; 闻 = 门 + 耳; 啼 = 口 + 帝; 花 = 艹 + 化; 知 = 矢 + 口; 多 = 夕 + 夕; 落 = 艹 + 氵 + 各')],
  ['独坐敬亭山', '众鸟高飞尽，孤云独去闲。相看两不厌，只有敬亭山。',
    targets('众 = 人 + 人 + 人; 孤 = 子 + 瓜; 闲 = 门 + 木; 相 = 木 + 目; 看 = 手 + 目')],
  ['池上', '小娃撑小艇，偷采白莲回。不解藏踪迹，浮萍一道开。',
    targets('娃 = 女 + 圭; 莲 = 艹 + 连; 浮 = 氵 + 孚; 道 = 辶 + 首')],
];

const SENTENCES = ['A red fox ran in the rain near a train.',
  'The plan: a neat, late plane on the lane.', 'Make a kite, take time.',
  'The cat sat on the mat and ate.', 'A king can sing and ring a bell.',
  'Look at the book on the desk.', 'The moon is full soon; look at the pool.',
  'A star can start a cart.', 'The light of the night is bright.', 'Five fine fish dive.',
  'A green tree grew by the stream.', 'One stone stands alone on the road.',
  'Good food cooks and cools.', 'Run in the sun and have fun.', 'Snow falls low on the old road.',
  'A small ball falls on the wall.', 'She sees three green trees.', 'Bake a cake in the lake.',
  'The cook took a good look.', 'Five bees live in the hive.',
  'A gray train ran in the rain again.', 'The slow crow will grow old.',
  'A deer can hear near the clear stream.', 'The bear eats a pear and a peach.',
  'A horn can warn the farm.', 'The owl saw a small wall.', 'The brave wave can save the cave.',
  'We went west to see the wet tent.', 'A fine line of pine is in the mine.',
  'Wave a hand and land on the sand.', 'The small cat can catch a ball.',
  'The tall man can call a small van.', 'A red hen fed ten pens.',
  'My dog can jog on a foggy log.', 'The big pig digs a big wig.',
  'A bee sees three bees in a tree.', 'The cook took a good look at the wood.',
  'A neat team can make a name.', 'The king will sing and ring in spring.',
  'A fine vine grows in the line of pine.', 'The old gold mold sold for a bold price.',
  'The bright light at night is quite right.', 'A green leaf fell near the stream.',
  'The rose grows close to the road.', 'The train ran in the rain again and again.',
  'She will fill the hill with lilies.', 'The cat will nap and pat the warm mat.',
  'The boy saw a toy in the soil.', 'The star can start a small cart.'];

const EN_GIVEN = [
  ['The cat sat on the mat and ate.', ['CAT', 'SAT', 'MAT', 'ATE', 'THE', 'AND']],
  ['Look at the book on the desk.', ['LOOK', 'BOOK', 'DESK']],
  ['A star can start a cart.', ['STAR', 'START', 'CART']],
  ['Good food cooks and cools.', ['GOOD', 'FOOD', 'COOKS', 'COOLS']],
  ['The bright light at night is quite right.', ['BRIGHT', 'LIGHT', 'NIGHT', 'RIGHT']],
];

// Where real poem texts and real decompositions cannot meet a rule or a figure, the data keeps
// the real ones. The parts of a selection match at most one target of the whole list, so a
// decomposition serves one poem only; the 54 named texts hold 261 different real ones (using only
// the listed parts; 247 of them are their targets here), far from the 483 targets of the
// profile, and most poems share their decomposable characters with others (花, 江, 红, 枝, 林 ...).
// Entries left with fewer than four two-part targets: 相思 has only 红, 枝 and 愿 besides 相, 思 and
// 多 (taken by 独坐敬亭山, 静夜思 and 春晓) and 枝 serves 山村咏怀, which has nothing else. The other
// decomposable characters of 滁州西涧 (独 怜 草 边 鸣 横) and 竹里馆 (林 里) serve named poems that
// have no two-part target to spare: six missing two-part targets are the least the 54 named poems
// alone allow, and the further poems take none of the decompositions those need.
const RULE_EXCEPTIONS = {
  'holds 4 to 15 targets': ['相思'],
  'has at least 4 two-part targets': ['相思', '滁州西涧', '竹里馆'],
};
// 圣 is a part only of 怪, and the one well-known poem with 怪 (舟过安仁) would itself fall short
// of four two-part targets, or push two more poems below it.
const UNUSED_PARTS = ['圣'];
// Figures of the profile this data cannot reach, for the reasons above: its own value instead.
const ZH_PROFILE_HERE = {
  'targets': 293,
  'two-part targets': 273,
  'entries by number of targets': { 3: 1, 4: 45, 5: 12, 6: 1, 7: 4, 8: 2 },
  'different parts used': 187,
  'entries with the fewest targets': '相思 (3)',
};

const ZH_LINE = /^([\u4e00-\u9fff]+)，([\u4e00-\u9fff]+)。([\u4e00-\u9fff]+)[，？]([\u4e00-\u9fff]+)。$/u;
const zhLines = (text) => (ZH_LINE.exec(text) || []).slice(1).map((l) => chars(l).length).join(',');
const oneChar = (s) => typeof s === 'string' && chars(s).length === 1;
const twoPart = (ts) => ts.filter((t) => t.length === 3).length;
const threePart = (ts) => ts.filter((t) => t.length === 4).length;
const decoySet = new Set(HG_DECOYS);

// The rules every Chinese entry obeys; each returns true when the entry keeps it.
const ZH_RULES = [
  ['is [title, text, targets]', (e) => Array.isArray(e) && e.length === 3 && typeof e[0] === 'string' &&
    typeof e[1] === 'string' && Array.isArray(e[2])],
  ['has a title of 2 to 11 characters', ([title]) => chars(title).length >= 2 && chars(title).length <= 11 &&
    !/\s/.test(title)],
  ['has four lines of 7, 5 or 3-5-5-5 characters, each with its mark', ([, text]) =>
    ['7,7,7,7', '5,5,5,5', '3,5,5,5'].includes(zhLines(text))],
  ['holds 4 to 15 targets', ([, , ts]) => ts.length >= 4 && ts.length <= 15],
  ['has targets of one character and two or three one-character parts', ([, , ts]) =>
    ts.every((t) => Array.isArray(t) && (t.length === 3 || t.length === 4) && t.every(oneChar))],
  ['has every target character in its text', ([, text, ts]) => ts.every(([ch]) => text.includes(ch))],
  ['has no target character twice', ([, , ts]) => new Set(ts.map(([ch]) => ch)).size === ts.length],
  ['has every part in HG_DECOYS', ([, , ts]) => ts.every((t) => t.slice(1).every((p) => decoySet.has(p)))],
  ['has at least 4 two-part targets', ([, , ts]) => twoPart(ts) >= 4],
  ['has at most 2 three-part targets', ([, , ts]) => threePart(ts) <= 2],
];

// An entry breaking each rule, made from a real one.
const ZH_BROKEN = {
  'is [title, text, targets]': (e) => e.slice(0, 2),
  'has a title of 2 to 11 characters': (e) => ['秋', ...e.slice(1)],
  'has four lines of 7, 5 or 3-5-5-5 characters, each with its mark': (e) =>
    [e[0], e[1].replace('。', '，'), e[2]],
  'holds 4 to 15 targets': (e) => [e[0], e[1], e[2].slice(0, 3)],
  'has targets of one character and two or three one-character parts': (e) =>
    [e[0], e[1], [...e[2], ['前', '亡', '月', '王', '王']]],
  'has every target character in its text': (e) => [e[0], e[1], [...e[2], ['林', '木', '木']]],
  'has no target character twice': (e) => [e[0], e[1], [...e[2], ['明', '日', '月']]],
  'has every part in HG_DECOYS': (e) => [e[0], e[1], [...e[2], ['光', '⺌', '儿']]],
  'has at least 4 two-part targets': (e) => [e[0], e[1], [...e[2].slice(0, 3), ['望', '亡', '月', '王']]],
  'has at most 2 three-part targets': (e) =>
    [e[0], e[1], [...e[2], ['前', '亡', '月', '王'], ['疑', '亡', '月', '王']]],
};

const enWords = (sentence) => new Set((sentence.match(/[A-Za-z]+/g) || []).map((w) => w.toUpperCase()));

// The rules every English entry obeys.
const EN_RULES = [
  ['is [sentence, words]', (e) => Array.isArray(e) && e.length === 2 && typeof e[0] === 'string' &&
    Array.isArray(e[1])],
  ['has a sentence of 20 to 42 characters from a capital to a full stop', ([s]) =>
    /^[A-Z].*\.$/.test(s) && s.length >= 20 && s.length <= 42],
  ['holds 3 to 6 words', ([, ws]) => ws.length >= 3 && ws.length <= 6],
  ['has words of 3 to 6 capital letters', ([, ws]) => ws.every((w) => /^[A-Z]{3,6}$/.test(w))],
  ['has every word as a whole word of its sentence', ([s, ws]) => ws.every((w) => enWords(s).has(w))],
  ['has no word twice', ([, ws]) => new Set(ws).size === ws.length],
];

const EN_BROKEN = {
  'is [sentence, words]': (e) => [e[0]],
  'has a sentence of 20 to 42 characters from a capital to a full stop': (e) => [e[0].slice(0, -1), e[1]],
  'holds 3 to 6 words': (e) => [e[0], e[1].slice(0, 2)],
  'has words of 3 to 6 capital letters': (e) => [e[0], [...e[1].slice(0, 3), 'Ball']],
  // "all" is inside "small", "ball", "falls" and "wall" but is no word of the sentence.
  'has every word as a whole word of its sentence': () =>
    ['A small ball falls on the wall.', ['SMALL', 'BALL', 'ALL']],
  'has no word twice': (e) => [e[0], [...e[1], e[1][0]]],
};

// A rule check that passes the sample but also passes its broken copy would prove nothing.
function assertEachRuleRejects(rules, broken, sample) {
  assert.deepEqual(Object.keys(broken), rules.map(([name]) => name));
  for (const [name, holds] of rules) {
    assert.equal(holds(clone(sample)), true, name);
    assert.equal(holds(broken[name](clone(sample))), false, name);
  }
}

function failing(rules, list, keyOf) {
  return Object.fromEntries(rules.map(([name, holds]) =>
    [name, list.filter((e) => !holds(e)).map(keyOf)]));
}

test('the component list is the given one: 196 single characters in code-point order', () => {
  assert.deepEqual(HG_DECOYS, chars(DECOYS));
  assert.equal(HG_DECOYS.length, 196);
  assert.equal(new Set(HG_DECOYS).size, 196);
  assert.ok(HG_DECOYS.every(oneChar));
  const points = HG_DECOYS.map((c) => c.codePointAt(0));
  assert.deepEqual(points, [...points].sort((a, b) => a - b));
});

test('Chinese entries: every rule of an entry holds, but for the listed exceptions', () => {
  const got = failing(ZH_RULES, HG_ZH, (e) => e[0]);
  const want = Object.fromEntries(ZH_RULES.map(([name]) => [name, RULE_EXCEPTIONS[name] || []]));
  assert.deepEqual(got, want);
});

test('Chinese entries: each rule rejects an entry that breaks it', () => {
  assertEachRuleRejects(ZH_RULES, ZH_BROKEN, ZH_GIVEN[0]);
});

test('Chinese list: 65 entries, the 54 titles in order, the four given entries exactly', () => {
  assert.equal(HG_ZH.length, 65);
  assert.deepEqual(HG_ZH.slice(0, 54).map((e) => e[0]), TITLES);
  assert.equal(new Set(HG_ZH.map((e) => e[0])).size, 65);
  for (const entry of ZH_GIVEN) assert.deepEqual(HG_ZH.find((e) => e[0] === entry[0]), entry);
});

test('Chinese list: no two targets share their sorted parts, so a selection fits one target', () => {
  const seen = new Map();
  const clashes = [];
  for (const [title, , ts] of HG_ZH) {
    for (const t of ts) {
      const key = partsKey(t);
      if (seen.has(key)) clashes.push(`${seen.get(key)} / ${title}:${t[0]}`);
      else seen.set(key, `${title}:${t[0]}`);
    }
  }
  assert.deepEqual(clashes, []);
  // The check tells parts apart by their multiset, not their order or set.
  assert.equal(partsKey(['古', '十', '口']), partsKey(['叶', '口', '十']));
  assert.notEqual(partsKey(['从', '人', '人']), partsKey(['众', '人', '人', '人']));
});

test('Chinese list: every part is in HG_DECOYS, which adds only its eight further characters', () => {
  const used = new Set(HG_ZH.flatMap(([, , ts]) => ts.flatMap((t) => t.slice(1))));
  assert.deepEqual([...used].filter((p) => !decoySet.has(p)), []);
  assert.deepEqual(chars(NOT_PARTS).filter((c) => used.has(c)), []);
  assert.deepEqual(HG_DECOYS.filter((c) => !used.has(c) && !NOT_PARTS.includes(c)), UNUSED_PARTS);
});

test('Chinese list: the texts are 43 of 32, 21 of 24 and one of 22 characters, one with a question', () => {
  assert.deepEqual(count(HG_ZH, ([, text]) => chars(text).length), { 32: 43, 24: 21, 22: 1 });
  assert.deepEqual(count(HG_ZH, ([, text]) => zhLines(text)), { '7,7,7,7': 43, '5,5,5,5': 21, '3,5,5,5': 1 });
  const asking = HG_ZH.filter(([, text]) => text.includes('？'));
  assert.equal(asking.length, 1);
  assert.match(asking[0][1], /^[^？]+，[^？]+。[^？]+？[^？]+。$/);
});

test('Chinese list: where the repeated-part examples are targets they have those parts', () => {
  const examples = targets('多 = 夕 + 夕; 林 = 木 + 木; 从 = 人 + 人; 众 = 人 + 人 + 人');
  for (const [ch, ...parts] of examples) {
    const found = HG_ZH.flatMap(([, , ts]) => ts).filter((t) => t[0] === ch);
    assert.ok(found.length > 0, ch);
    for (const t of found) assert.deepEqual(t.slice(1), parts, ch);
  }
});

test('Chinese list: the profile, with the figures this data cannot reach', () => {
  const all = HG_ZH.flatMap(([, , ts]) => ts);
  const fewest = Math.min(...HG_ZH.map(([, , ts]) => ts.length));
  const figures = [
    ['targets', 483, all.length],
    ['two-part targets', 463, all.filter((t) => t.length === 3).length],
    ['three-part targets', 20, all.filter((t) => t.length === 4).length],
    ['entries by number of three-part targets', { 0: 48, 1: 14, 2: 3 },
      count(HG_ZH, ([, , ts]) => threePart(ts))],
    ['entries by number of targets',
      { 4: 1, 5: 10, 6: 14, 7: 17, 8: 9, 9: 3, 10: 4, 11: 3, 12: 1, 13: 1, 14: 1, 15: 1 },
      count(HG_ZH, ([, , ts]) => ts.length)],
    ['different parts used', 188, new Set(all.flatMap((t) => t.slice(1))).size],
    ['entries with the fewest targets', '池上 (4)',
      `${HG_ZH.filter(([, , ts]) => ts.length === fewest).map(([title]) => title).join(', ')} (${fewest})`],
    ['two-part targets of 独坐敬亭山', 4, twoPart(HG_ZH.find(([title]) => title === '独坐敬亭山')[2])],
  ];
  const names = figures.map(([name]) => name);
  assert.deepEqual(Object.keys(ZH_PROFILE_HERE).filter((n) => !names.includes(n)), []);
  for (const [name, part, actual] of figures) {
    if (name in ZH_PROFILE_HERE) {
      assert.notDeepEqual(ZH_PROFILE_HERE[name], part, `${name} is listed as differing`);
    }
    assert.deepEqual(actual, name in ZH_PROFILE_HERE ? ZH_PROFILE_HERE[name] : part, name);
  }
});

test('English list: the 49 sentences in order and the five given word lists exactly', () => {
  assert.deepEqual(HG_EN.map(([s]) => s), SENTENCES);
  for (const entry of EN_GIVEN) assert.deepEqual(HG_EN.find(([s]) => s === entry[0]), entry);
  const text = SENTENCES.join(' ');
  assert.equal(text.split(':').length - 1, 1);
  assert.equal(text.split(';').length - 1, 1);
  assert.ok(text.includes(','));
});

test('English entries: every rule of an entry holds', () => {
  const got = failing(EN_RULES, HG_EN, (e) => e[0]);
  assert.deepEqual(got, Object.fromEntries(EN_RULES.map(([name]) => [name, []])));
});

test('English entries: each rule rejects an entry that breaks it', () => {
  assertEachRuleRejects(EN_RULES, EN_BROKEN, EN_GIVEN[3]);
  // A word may begin another word of its entry.
  const prefix = ['The small cat can catch a ball.', ['CAT', 'CATCH', 'BALL']];
  assert.equal(EN_RULES.every(([, holds]) => holds(prefix)), true);
});

test('English list: the profile', () => {
  const words = HG_EN.flatMap(([, ws]) => ws);
  assert.equal(words.length, 206);
  assert.deepEqual(count(words, (w) => w.length), { 3: 47, 4: 118, 5: 36, 6: 5 });
  assert.deepEqual(count(HG_EN, ([, ws]) => ws.length), { 3: 5, 4: 30, 5: 13, 6: 1 });
  const six = HG_EN.filter(([, ws]) => ws.length === 6);
  assert.deepEqual(six.map(([s]) => s), ['The cat sat on the mat and ate.']);
  assert.ok(six[0][1].every((w) => w.length === 3));
  // Some entries use a word that begins another of theirs, as the data model allows.
  const prefixed = HG_EN.filter(([, ws]) => ws.some((a) => ws.some((b) => a !== b && b.startsWith(a))));
  assert.ok(prefixed.length >= 4);
});
