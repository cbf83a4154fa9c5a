// Opens meshsimplify's --html page of a small mesh in headless Chromium and checks what a person
// would: no console errors and no network, both views draw the meshes, the wireframe switch
// changes the picture, and the table shows the figures of the program's JSON.
//
//   node page-test.mjs MESHSIMPLIFY WORK_DIR [CHROMIUM]
//
// Exit codes: 0 passed, 1 failed, 77 skipped (Chromium cannot start at all).
// Run by run-page-test.sh, which installs puppeteer-core and pngjs with `npm ci` first.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

const [exe, work, chromium = '/usr/bin/chromium'] = process.argv.slice(2);
if (!exe || !work) {
  console.error('usage: node page-test.mjs MESHSIMPLIFY WORK_DIR [CHROMIUM]');
  process.exit(2);
}
const SKIP = 77;
let passed = 0;
let failed = 0;
function check(ok, what, detail = '') {
  if (ok) {
    passed++;
    console.log(`ok      ${what}`);
  } else {
    failed++;
    console.log(`FAILED  ${what}${detail ? `: ${detail}` : ''}`);
  }
}

// A small closed mesh with some relief: a bumpy latitude/longitude sphere of 1,224 triangles
// (small, because the sanitizer build checks its bookkeeping after every contraction).
function writeBumpySphere(file, rings = 18, segments = 36) {
  const lines = [];
  for (let i = 0; i <= rings; i++) {
    const v = (Math.PI * i) / rings;
    for (let j = 0; j < segments; j++) {
      if ((i === 0 || i === rings) && j > 0) break;
      const u = (2 * Math.PI * j) / segments;
      const r = 1 + 0.08 * Math.sin(5 * u) * Math.sin(4 * v) ** 2;
      lines.push(`v ${r * Math.sin(v) * Math.cos(u)} ${r * Math.cos(v)} ${r * Math.sin(v) * Math.sin(u)}`);
    }
  }
  const index = (i, j) => (i === 0 ? 1 : i === rings ? 2 + (rings - 1) * segments : 2 + (i - 1) * segments + (j % segments));
  for (let i = 0; i < rings; i++) {
    for (let j = 0; j < segments; j++) {
      const a = index(i, j), b = index(i, j + 1), c = index(i + 1, j), d = index(i + 1, j + 1);
      if (i > 0) lines.push(`f ${a} ${b} ${c}`);
      if (i < rings - 1) lines.push(`f ${b} ${d} ${c}`);
    }
  }
  fs.writeFileSync(file, `${lines.join('\n')}\n`);
}

// The pixels of a PNG that differ from the colour rgb, as a fraction of all pixels.
function fractionUnlike(png, rgb) {
  const image = PNG.sync.read(Buffer.from(png));
  let count = 0;
  for (let i = 0; i < image.data.length; i += 4) {
    const d = Math.abs(image.data[i] - rgb[0]) + Math.abs(image.data[i + 1] - rgb[1]) + Math.abs(image.data[i + 2] - rgb[2]);
    if (d > 30) count++;
  }
  return count / (image.width * image.height);
}

// The fraction of pixels that differ between two PNGs of the same size.
function fractionChanged(pngA, pngB) {
  const a = PNG.sync.read(Buffer.from(pngA));
  const b = PNG.sync.read(Buffer.from(pngB));
  if (a.width !== b.width || a.height !== b.height) return 1;
  let count = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
    if (d > 30) count++;
  }
  return count / (a.width * a.height);
}

function lookup(json, key) {
  return key.split('.').reduce((value, part) => (value == null ? undefined : value[part]), json);
}

fs.mkdirSync(work, { recursive: true });
const mesh = path.join(work, 'bumpy-sphere.obj');
const page = path.join(work, 'bumpy-sphere.html');
writeBumpySphere(mesh);
fs.rmSync(page, { force: true });
const json = JSON.parse(execFileSync(exe, [mesh, '-o', path.join(work, 'bumpy-sphere-small.obj'), '--ratio', '0.2', '--html', page, '--json'], { encoding: 'utf8' }));
check(json.ok === true && fs.existsSync(page), 'meshsimplify wrote the page', JSON.stringify(json));
check(json.distance && json.distance.hausdorff > 0, 'the JSON has the error figures');

if (!fs.existsSync(chromium)) {
  console.log(`SKIPPED: ${chromium} is missing (Debian's package chromium; scripts/run.sh installs it)`);
  process.exit(SKIP);
}
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'meshsimplify-chromium-'));
let browser;
try {
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    timeout: 60000,
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`,
      // WebGL without a GPU: ANGLE on SwiftShader, the software renderer inside Chromium.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    ],
  });
} catch (error) {
  console.log(`SKIPPED: Chromium cannot start here: ${String(error.message).split('\n')[0]}`);
  fs.rmSync(profile, { recursive: true, force: true });
  process.exit(SKIP);
}

try {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 900 });
  const problems = [];
  const foreign = [];
  tab.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  tab.on('pageerror', (error) => problems.push(String(error.message)));
  await tab.setRequestInterception(true);
  tab.on('request', (request) => {
    const url = request.url();
    if (url.startsWith('file:') || url.startsWith('data:') || url.startsWith('blob:')) {
      request.continue();
    } else {
      foreign.push(url);
      request.abort();
    }
  });

  const start = Date.now();
  await tab.goto(`file://${page}`, { waitUntil: 'load', timeout: 60000 });
  await tab.waitForFunction(() => window.meshsimplifyReport && (window.meshsimplifyReport.ready || window.meshsimplifyReport.error), { timeout: 60000 });
  const state = await tab.evaluate(() => ({ ...window.meshsimplifyReport }));
  console.log(`page ready after ${Date.now() - start} ms (script done at ${Math.round(state.readyMilliseconds)} ms)`);
  check(state.ready && !state.error, 'the page drew its views', state.error || '');
  const renderer = await tab.evaluate(() => {
    const gl = document.querySelector('#view-input canvas').getContext('webgl2');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'unknown';
  });
  console.log(`WebGL renderer: ${renderer}`);

  const frames = async () => tab.evaluate(() => window.meshsimplifyReport.frames);
  const shoot = async (name) => {
    const shots = {};
    for (const view of ['input', 'output']) {
      const canvas = await tab.$(`#view-${view} canvas`);
      shots[view] = await canvas.screenshot();
      fs.writeFileSync(path.join(work, `${name}-${view}.png`), shots[view]);
    }
    return shots;
  };
  const background = [0xf4, 0xf6, 0xf8];
  const solid = await shoot('solid');
  for (const view of ['input', 'output']) {
    const drawn = fractionUnlike(solid[view], background);
    check(drawn > 0.05, `the ${view} view draws the mesh`, `${(100 * drawn).toFixed(1)} % of its pixels`);
  }
  const colourful = (png) => {
    const image = PNG.sync.read(Buffer.from(png));
    let count = 0;
    for (let i = 0; i < image.data.length; i += 4) {
      const [r, g, b] = [image.data[i], image.data[i + 1], image.data[i + 2]];
      if (Math.max(r, g, b) - Math.min(r, g, b) > 40) count++;
    }
    return count / (image.width * image.height);
  };
  check(colourful(solid.output) > 0.02, 'the result is coloured by distance');
  check(colourful(solid.input) < 0.001, 'the input is grey');

  const before = await frames();
  await tab.click('#wireframe');
  await tab.waitForFunction((n) => window.meshsimplifyReport.frames > n, { timeout: 30000 }, before);
  const wire = await shoot('wireframe');
  for (const view of ['input', 'output']) {
    const changed = fractionChanged(solid[view], wire[view]);
    check(changed > 0.01, `the wireframe switch changes the ${view} view`, `${(100 * changed).toFixed(2)} % of its pixels`);
  }

  // Turning one view turns both: one camera.
  const box = await (await tab.$('#view-input canvas')).boundingBox();
  const turned = await frames();
  await tab.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await tab.mouse.down();
  await tab.mouse.move(box.x + box.width / 2 + 150, box.y + box.height / 2 + 40, { steps: 8 });
  await tab.mouse.up();
  await tab.waitForFunction((n) => window.meshsimplifyReport.frames > n, { timeout: 30000 }, turned);
  const after = await shoot('turned');
  check(fractionChanged(wire.output, after.output) > 0.01, 'dragging the input view turns the result view too');

  // The table against the program's JSON.
  const cells = await tab.$$eval('td[data-figure]', (tds) => tds.map((td) => [td.dataset.figure, td.textContent]));
  const shown = new Map(cells);
  for (const key of ['input_triangles', 'output_triangles', 'output_vertices', 'target', 'border', 'status',
    'seconds.simplify', 'distance.hausdorff', 'distance.input_to_output.max', 'distance.input_to_output.mean',
    'distance.input_to_output.rms', 'distance.output_to_input.max', 'distance.output_to_input.mean',
    'distance.output_to_input.rms', 'distance.diagonal', 'distance.samples_per_direction']) {
    check(shown.has(key), `the table shows ${key}`);
  }
  for (const [key, text] of cells) {
    const expected = lookup(json, key);
    if (key === 'status') {
      check(text === `${json.status}: ${json.status_text}`, `table ${key}`, `${text} vs ${json.status}`);
    } else if (typeof expected === 'string') {
      check(text === expected, `table ${key}`, `${text} vs ${expected}`);
    } else if (typeof expected === 'number') {
      const value = Number(text.replace(/,/g, '').split(/\s+/)[0]);
      const tolerance = key.startsWith('seconds') || key === 'distance.seconds' ? 0.0051 : Math.abs(expected) * 1e-5 + 1e-12;
      check(Math.abs(value - expected) <= tolerance, `table ${key} = ${text}`, `JSON has ${expected}`);
    } else {
      check(false, `table ${key}`, 'not in the JSON');
    }
  }

  check(problems.length === 0, 'no console errors', problems.join(' | '));
  check(foreign.length === 0, 'no network requests', foreign.join(' '));
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
