// Reads the character-merge puzzle lists out of the assembled page and prints every Chinese
// target for review, one poem a line: "title: 床 = 广 + 木; 明 = 日 + 月; ...".
//   node tools/hg_listing.mjs [path of the assembled page, default build/web/index.html]
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const LIST_NAMES = ['HG_DECOYS', 'HG_ZH', 'HG_EN'];

// Each list is one line of the page script, `const NAME = [...];`, the array being plain JSON.
export function readHgLists(html) {
  const lists = {};
  for (const name of LIST_NAMES) {
    const lines = html.match(new RegExp(`^const ${name} = \\[.*\\];$`, 'gm')) || [];
    if (lines.length !== 1) {
      throw new Error(`expected one line "const ${name} = [...];", found ${lines.length}`);
    }
    lists[name] = JSON.parse(lines[0].slice(`const ${name} = `.length, -1));
  }
  return lists;
}

export function zhListing(zh) {
  return zh.map(([title, , targets]) => {
    const shown = targets.map(([ch, ...parts]) => `${ch} = ${parts.join(' + ')}`);
    return `${title}: ${shown.join('; ')}`;
  }).join('\n');
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
  const page = process.argv[2] || path.join(root, 'build/web/index.html');
  console.log(zhListing(readHgLists(readFileSync(page, 'utf8')).HG_ZH));
}
