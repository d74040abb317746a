// Size of the assembled document, raw and as Brotli at the highest quality.
// node bench/page/size.mjs [file]
import { readFileSync } from 'node:fs';
import { brotliCompressSync, constants } from 'node:zlib';
import { PAGE_FILE } from '../../tests/page/harness.mjs';

const file = process.argv[2] || PAGE_FILE;
const raw = readFileSync(file);
const br = brotliCompressSync(raw, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } });
console.log(`${file}: ${raw.length} bytes, Brotli q11 ${br.length} bytes`);
