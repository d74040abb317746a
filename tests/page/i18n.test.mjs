// The dictionary's shape and texts in both languages, the lookup's fallbacks and placeholders, and the
// choice of the first language from storage and the browser.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { withPage, browser, closeBrowser, PAGE_FILE, ORIGIN } from './harness.mjs';

after(closeBrowser);

const FAMILY_COUNTS = {
  game: 14, hint: 16, r: 14, p: 14, rule: 14, ui: 2, state: 4, btn: 5, msg: 2, diff: 3,
  pause: 1, tip: 2, lang: 1, level: 1, more: 3, help: 1, set: 16, up: 8, snake: 4, brick: 7,
  tetris: 2, sh: 3, fl: 3, g2048: 5, mine: 4, memory: 2, puz: 2, gm: 7, su: 3, soko: 5, wb: 3,
  hg: 12,
};
const GAME_IDS = ['snake', 'g2048', 'mine', 'brick', 'tetris', 'memory', 'shooter', 'gomoku',
  'flappy', 'sudoku', 'sokoban', 'puzzle', 'word', 'hg'];
const PLACEHOLDERS = new Set(['s', 'n', 'm', 'lv', 'total', 'f', 'l', 'r', 'c', 'w', 'done']);

// Opens the page with a script of our own run before it, for what the harness cannot set up:
// an empty browser language.
async function withInitPage(initScript, fn) {
  const b = await browser();
  const context = await b.newContext({ viewport: { width: 308, height: 460 } });
  const html = readFileSync(PAGE_FILE);
  await context.route(`${ORIGIN}/**`, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html }));
  const page = await context.newPage();
  try {
    await page.addInitScript(initScript);
    await page.addInitScript(() => {
      window.__nubrikTestHook = (evalInScope) => { window.__nubrikScope = evalInScope; };
    });
    await page.goto(`${ORIGIN}/index.html`);
    await fn({ scope: (src) => page.evaluate((s) => window.__nubrikScope(s), src) });
  } finally {
    await context.close();
  }
}

test('both languages hold the same 183 keys in the 32 families', async () => {
  await withPage({}, async ({ scope }) => {
    const d = await scope('JSON.parse(JSON.stringify(I18N))');
    assert.deepEqual(Object.keys(d), ['zh', 'en']);
    const zh = Object.keys(d.zh);
    const en = Object.keys(d.en);
    assert.equal(zh.length, 183);
    assert.deepEqual([...en].sort(), [...zh].sort());

    const counts = {};
    for (const k of zh) {
      const fam = k.slice(0, k.indexOf('.'));
      counts[fam] = (counts[fam] || 0) + 1;
    }
    assert.deepEqual(counts, FAMILY_COUNTS);
    for (const fam of ['game', 'hint', 'r', 'p', 'rule']) {
      for (const id of GAME_IDS) assert.ok(`${fam}.${id}` in d.zh, `${fam}.${id}`);
    }
    assert.deepEqual(zh.filter((k) => k.split('.').length > 2), ['hint.common.flappy']);
  });
});

test('texts are non-empty, with the same placeholders in both languages', async () => {
  await withPage({}, async ({ scope }) => {
    const d = await scope('JSON.parse(JSON.stringify(I18N))');
    const names = (s) => [...s.matchAll(/\{([a-z]+)\}/g)].map((m) => m[1]).sort();
    for (const k of Object.keys(d.zh)) {
      for (const lang of ['zh', 'en']) {
        const text = d[lang][k];
        assert.equal(typeof text, 'string', `${lang} ${k}`);
        assert.notEqual(text.trim(), '', `${lang} ${k} is empty`);
        for (const n of names(text)) assert.ok(PLACEHOLDERS.has(n), `${lang} ${k}: {${n}}`);
        // Only rule and hint texts are inserted as mark-up; the rest must not look like it.
        if (!k.startsWith('rule.') && !k.startsWith('hint.')) {
          assert.doesNotMatch(text, /[<>]/, `${lang} ${k}`);
        }
        if (!k.startsWith('rule.')) assert.doesNotMatch(text, /\n/, `${lang} ${k}`);
      }
      assert.deepEqual(names(d.en[k]), names(d.zh[k]), `placeholders of ${k}`);
    }
    for (const id of GAME_IDS) {
      const lines = id === 'hg' ? 3 : 2;
      for (const lang of ['zh', 'en']) {
        const parts = d[lang][`rule.${id}`].split('\n');
        assert.equal(parts.length, lines, `${lang} rule.${id}`);
        assert.ok(parts.every((p) => p.trim() !== ''), `${lang} rule.${id} has an empty line`);
      }
    }
    for (const k of ['tip.first', 'hint.common', 'hint.common.flappy']) {
      for (const lang of ['zh', 'en']) assert.match(d[lang][k], /Alt\+T/, `${lang} ${k}`);
    }
    for (const k of ['hint.common', 'hint.common.flappy']) {
      for (const lang of ['zh', 'en']) assert.match(d[lang][k], /^<b>Alt\+T [^<]+<\/b> · /);
    }
  });
});

test('texts whose blanks and wording matter to their callers', async () => {
  await withPage({}, async ({ scope }) => {
    const d = await scope('JSON.parse(JSON.stringify(I18N))');
    const cases = [
      // [key, zh, en]
      ['set.panicFail', '切换失败（可能被占用）：', 'Failed (maybe in use): '],
      ['g2048.done', '（已达成 2048）', ' (2048 reached)'],
      ['g2048.over', '无路可走啦！最终 {s} 分{done}', 'No moves left! Final score {s}{done}'],
      ['lang.btn', 'EN', '中文'],
      ['level.n', '第 {n} 关', 'Lv.{n}'],
      ['hg.done', '合出「{c}」！', 'Made “{c}”!'],
      ['hg.enlabel', 'Word Hunt', 'Word Hunt'],
      ['snake.self', '咬到自己啦！这局 {s} 分', 'Bit yourself! Score {s}'],
      ['hint.common', '<b>Alt+T 隐藏/显示</b> · 空格暂停 · R 重开',
        '<b>Alt+T Hide/Show</b> · Space pause · R restart'],
    ];
    for (const [k, zh, en] of cases) {
      assert.equal(d.zh[k], zh, `zh ${k}`);
      assert.equal(d.en[k], en, `en ${k}`);
    }
  });
});

test('every text in both languages, in key order, is exactly the one of the fixture', async () => {
  const want = JSON.parse(readFileSync(new URL('./fixtures/i18n-texts.json', import.meta.url), 'utf8'));
  await withPage({}, async ({ scope }) => {
    const d = await scope('JSON.parse(JSON.stringify(I18N))');
    assert.deepEqual(Object.keys(d), Object.keys(want));
    // Entries, so that the order of the keys counts as well as the texts.
    for (const lang of Object.keys(want)) {
      assert.deepEqual(Object.entries(d[lang]), Object.entries(want[lang]), lang);
    }
  });
});

test('t falls back to the Chinese text, then to the key', async () => {
  await withPage({ storage: { nubrik_lang: 'en' } }, async ({ scope }) => {
    assert.equal(await scope('LANG'), 'en');
    const got = await scope(`(() => {
      I18N.zh['x.onlyZh'] = '只有中文';
      I18N.zh['x.emptyEn'] = '中文在';
      I18N.en['x.emptyEn'] = '';
      return {
        en: t('game.snake'),
        onlyZh: t('x.onlyZh'),
        emptyEn: t('x.emptyEn'),
        missing: t('no.such.key'),
        missingVars: t('no.such.{n}', { n: 4 }),
        proto: t('constructor'),
        protoFamily: t('toString'),
      };
    })()`);
    assert.deepEqual(got, {
      en: 'Snake',
      onlyZh: '只有中文',
      emptyEn: '中文在',
      missing: 'no.such.key',
      missingVars: 'no.such.4',
      proto: 'constructor',
      protoFamily: 'toString',
    });
  });
});

test('t fills placeholders in member order and leaves unknown ones', async () => {
  await withPage({ locale: 'zh-CN' }, async ({ scope }) => {
    const got = await scope(`(() => {
      I18N.zh['x.chain'] = '{a}-{b}-{a}';
      const r = {
        zhLevel: t('level.n', { n: 3 }),
        zhPlain: t('level.n'),
        chainAB: t('x.chain', { a: '{b}', b: 2 }),
        chainBA: t('x.chain', { b: 2, a: '{b}' }),
        several: t('mine.prog', { lv: 2, n: 0, total: 81.5 }),
        unknown: t('brick.hud', { s: 40, zz: 1 }),
      };
      LANG = 'en';
      r.enLevel = t('level.n', { n: 3 });
      r.enPlain = t('level.n');
      r.enDone = t('g2048.over', { s: 2048, done: t('g2048.done') });
      LANG = 'zh';
      return r;
    })()`);
    assert.deepEqual(got, {
      zhLevel: '第 3 关',
      zhPlain: '第 {n} 关',
      chainAB: '2-2-2',
      chainBA: '{b}-2-{b}',
      several: '第 2 关 · 已挖开 0 / 81.5 格 · 右键插旗',
      unknown: '生命 {l} · 第 {lv} 关 · 分数 40',
      enLevel: 'Lv.3',
      enPlain: 'Lv.{n}',
      enDone: 'No moves left! Final score 2048 (2048 reached)',
    });
  });
});

test('the first language comes from storage, else from the browser language', async () => {
  const cases = [
    // [browser locale, stored nubrik_lang or undefined, expected LANG]
    ['zh-CN', undefined, 'zh'],
    ['zh-TW', undefined, 'zh'],
    ['ZH-cn', undefined, 'zh'],
    ['en-GB', undefined, 'en'],
    ['ja-JP', undefined, 'en'],
    ['zh-CN', 'en', 'en'],
    ['en-US', 'zh', 'zh'],
    ['en-US', 'fr', 'zh'],
    ['en-US', 'EN', 'zh'],
    ['en-US', '', 'en'],
  ];
  for (const [locale, stored, want] of cases) {
    const opts = { locale };
    if (stored !== undefined) opts.storage = { nubrik_lang: stored };
    await withPage(opts, async ({ scope }) => {
      assert.equal(await scope('LANG'), want, `${locale} with ${JSON.stringify(stored)}`);
    });
  }
});

test('an empty browser language gives Chinese; unreadable storage keeps Chinese', async () => {
  await withInitPage(() => {
    Object.defineProperty(Navigator.prototype, 'language', { get: () => '' });
  }, async ({ scope }) => {
    assert.equal(await scope('LANG'), 'zh');
  });
  // An English browser must not be consulted when reading storage throws.
  await withPage({ locale: 'en-US', storageBroken: true }, async ({ scope }) => {
    assert.equal(await scope('LANG'), 'zh');
    assert.equal(await scope("t('btn.start')"), '开始');
  });
});
