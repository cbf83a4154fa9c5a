// The script of meshsimplify's --html page: the input and the result side by side, one camera
// for both, the result coloured by its distance to the input, and the table of figures.
// Bundled with three.js by embed.mjs; the program writes the data into the page
// (#ms-report as JSON, the meshes as base64 of little-endian Float32 and Uint32 arrays).

import * as THREE from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';

// Blue (no distance) through green and yellow to red (the largest distance).
const STOPS = [
  [0.0, [0x2b, 0x83, 0xba]],
  [0.25, [0xab, 0xdd, 0xa4]],
  [0.5, [0xff, 0xff, 0xbf]],
  [0.75, [0xfd, 0xae, 0x61]],
  [1.0, [0xd7, 0x19, 0x1c]],
];
const GREY = 0xb8bec6;

const report = { ready: false, frames: 0, error: null };
window.meshsimplifyReport = report;

function decodeBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function readArray(id, Type) {
  const element = document.getElementById(id);
  const bytes = decodeBase64(element.textContent.trim());
  element.textContent = '';  // let the browser drop the text
  return new Type(bytes.buffer, bytes.byteOffset, bytes.byteLength / Type.BYTES_PER_ELEMENT);
}

function stopColour(t) {
  t = Math.min(1, Math.max(0, t));
  for (let i = 1; i < STOPS.length; i++) {
    const [t1, c1] = STOPS[i];
    const [t0, c0] = STOPS[i - 1];
    if (t <= t1) {
      const f = (t - t0) / (t1 - t0);
      return c0.map((c, k) => (c + f * (c1[k] - c)) / 255);
    }
  }
  return STOPS[STOPS.length - 1][1].map((c) => c / 255);
}

// 1024 colours of the scale, converted once to three.js's linear working space.
function colourTable() {
  const table = new Float32Array(1024 * 3);
  const colour = new THREE.Color();
  for (let i = 0; i < 1024; i++) {
    const [r, g, b] = stopColour(i / 1023);
    colour.setRGB(r, g, b, THREE.SRGBColorSpace);
    table.set([colour.r, colour.g, colour.b], 3 * i);
  }
  return table;
}

function inputGeometry(positions, triangles) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
  geometry.setIndex(new THREE.BufferAttribute(triangles, 1));
  geometry.computeVertexNormals();
  geometry.computeBoundingSphere();
  return geometry;
}

// One copy of the corners per triangle, so that each triangle has its own colour.
function resultGeometry(positions, triangles, distance, largest) {
  const count = triangles.length / 3;
  const corners = new Float32Array(count * 9);
  const colours = new Float32Array(count * 9);
  const table = colourTable();
  for (let t = 0; t < count; t++) {
    for (let k = 0; k < 3; k++) {
      const v = 3 * triangles[3 * t + k];
      corners[9 * t + 3 * k] = positions[v];
      corners[9 * t + 3 * k + 1] = positions[v + 1];
      corners[9 * t + 3 * k + 2] = positions[v + 2];
    }
    const level = largest > 0 ? Math.round(Math.min(1, distance[t] / largest) * 1023) : 0;
    for (let k = 0; k < 3; k++) {
      colours[9 * t + 3 * k] = table[3 * level];
      colours[9 * t + 3 * k + 1] = table[3 * level + 1];
      colours[9 * t + 3 * k + 2] = table[3 * level + 2];
    }
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(corners, 3));
  geometry.setAttribute('color', new THREE.BufferAttribute(colours, 3));
  geometry.computeVertexNormals();
  geometry.computeBoundingSphere();
  return geometry;
}

function makeView(figure, geometry, material, countsText) {
  figure.querySelector('.counts').textContent = countsText;
  const host = figure.querySelector('.canvas-host');
  const renderer = new THREE.WebGLRenderer({ antialias: true });
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setClearColor(0xf4f6f8, 1);
  host.appendChild(renderer.domElement);

  const scene = new THREE.Scene();
  scene.add(new THREE.HemisphereLight(0xffffff, 0x8d9399, 1.3));
  const light = new THREE.DirectionalLight(0xffffff, 1.8);
  scene.add(light);
  scene.add(light.target);
  const solid = new THREE.Mesh(geometry, material);
  const wire = new THREE.Mesh(
    geometry,
    new THREE.MeshBasicMaterial({ color: 0x1d232a, wireframe: true, transparent: true, opacity: 0.45 }),
  );
  wire.visible = false;
  scene.add(solid, wire);
  return { host, renderer, scene, light, solid, wire };
}

function solidMaterial(options) {
  return new THREE.MeshLambertMaterial({
    side: THREE.DoubleSide,
    flatShading: true,
    polygonOffset: true,
    polygonOffsetFactor: 1,
    polygonOffsetUnits: 1,
    ...options,
  });
}

function formatCount(value) {
  return Number(value).toLocaleString('en-US');
}
function formatDistance(value) {
  return Number(value).toPrecision(6);
}
function formatSeconds(value) {
  return `${Number(value).toFixed(2)} s`;
}
function formatPercent(value, diagonal) {
  return diagonal > 0 ? `${((100 * value) / diagonal).toPrecision(3)} %` : '0 %';
}

function buildTable(data) {
  const body = document.querySelector('#figures tbody');
  const section = (title) => {
    const row = body.insertRow();
    row.className = 'section';
    const th = document.createElement('th');
    th.colSpan = 2;
    th.textContent = title;
    row.appendChild(th);
  };
  // key: the figure's place in meshsimplify's --json document, for readers and tests.
  const row = (label, text, key, numeric = true) => {
    const tr = body.insertRow();
    const th = document.createElement('th');
    th.textContent = label;
    tr.appendChild(th);
    const td = tr.insertCell();
    td.textContent = text;
    if (numeric) td.className = 'number';
    if (key) td.dataset.figure = key;
  };
  const d = data.distance;
  section('Meshes');
  row('Input file', data.input, 'input', false);
  row('Input vertices', formatCount(data.input_vertices), 'input_vertices');
  row('Input triangles', formatCount(data.input_triangles), 'input_triangles');
  if (data.input_faces !== data.input_triangles)
    row('Input faces', formatCount(data.input_faces), 'input_faces');
  row('Result file', data.output, 'output', false);
  row('Result vertices', formatCount(data.output_vertices), 'output_vertices');
  row('Result triangles', formatCount(data.output_triangles), 'output_triangles');
  row('Target triangles', formatCount(data.target), 'target');
  row('Border mode', data.border, 'border', false);
  row('Status', `${data.status}: ${data.status_text}`, 'status', false);
  if (data.interrupted) row('Note', 'interrupted: the result is partial', null, false);
  section('Times');
  row('Load', formatSeconds(data.seconds.load), 'seconds.load');
  row('Simplify', formatSeconds(data.seconds.simplify), 'seconds.simplify');
  row('\u2003prepare', formatSeconds(data.seconds.prepare), 'seconds.prepare');
  row('\u2003contract', formatSeconds(data.seconds.contract), 'seconds.contract');
  row('\u2003build', formatSeconds(data.seconds.build), 'seconds.build');
  row('Write', formatSeconds(data.seconds.write), 'seconds.write');
  row('Error measurement', formatSeconds(d.seconds), 'distance.seconds');
  section('Distance between the surfaces (model units, and per cent of the input\u2019s bounding-box diagonal)');
  row('Hausdorff distance', `${formatDistance(d.hausdorff)}  (${formatPercent(d.hausdorff, d.diagonal)})`, 'distance.hausdorff');
  for (const [name, key] of [['Input to result', 'input_to_output'], ['Result to input', 'output_to_input']]) {
    for (const [figure, label] of [['max', 'largest'], ['mean', 'mean'], ['rms', 'RMS']]) {
      const value = d[key][figure];
      row(`${name}: ${label}`, `${formatDistance(value)}  (${formatPercent(value, d.diagonal)})`, `distance.${key}.${figure}`);
    }
  }
  row('Bounding-box diagonal', formatDistance(d.diagonal), 'distance.diagonal');
  row('Samples', `${formatCount(d.samples_per_direction)} per direction, area-weighted, plus every vertex`, 'distance.samples_per_direction');
}

function buildLegend(largest) {
  const css = STOPS.map(([t, c]) => `rgb(${c.join(',')}) ${100 * t}%`).join(', ');
  document.getElementById('legend-bar').style.background = `linear-gradient(to right, ${css})`;
  const ticks = document.getElementById('legend-ticks');
  for (let i = 0; i <= 4; i++) {
    const span = document.createElement('span');
    span.style.left = `${25 * i}%`;
    span.textContent = i === 0 ? '0' : Number((largest * i) / 4).toPrecision(3);
    ticks.appendChild(span);
  }
}

function showMessage(text) {
  for (const host of document.querySelectorAll('.canvas-host')) {
    const div = document.createElement('div');
    div.className = 'message';
    div.textContent = text;
    host.appendChild(div);
  }
}

function main() {
  const data = JSON.parse(document.getElementById('ms-report').textContent);
  document.getElementById('title').innerHTML = '';
  const title = document.getElementById('title');
  title.append(`${data.input} \u2192 ${data.output} `);
  const small = document.createElement('small');
  small.textContent = `(border ${data.border}, status ${data.status})`;
  title.appendChild(small);
  document.title = `meshsimplify: ${data.input}`;
  buildTable(data);
  // The legend in model units; the arrays are in model units times unit_scale.
  buildLegend(data.legend_max);
  const largest = data.legend_max * (data.unit_scale ?? 1);

  const inputPositions = readArray('ms-input-positions', Float32Array);
  const inputTriangles = readArray('ms-input-triangles', Uint32Array);
  const outputPositions = readArray('ms-output-positions', Float32Array);
  const outputTriangles = readArray('ms-output-triangles', Uint32Array);
  const outputDistance = readArray('ms-output-distance', Float32Array);

  const inputMaterial = solidMaterial({ color: GREY });
  const outputMaterial = solidMaterial({ color: 0xffffff, vertexColors: true });
  const views = [
    makeView(document.getElementById('view-input'), inputGeometry(inputPositions, inputTriangles),
      inputMaterial, `${formatCount(data.input_vertices)} vertices, ${formatCount(data.input_triangles)} triangles`),
    makeView(document.getElementById('view-output'),
      resultGeometry(outputPositions, outputTriangles, outputDistance, largest), outputMaterial,
      `${formatCount(data.output_vertices)} vertices, ${formatCount(data.output_triangles)} triangles, coloured by distance`),
  ];

  // One camera for both views; each view's controls move it around one shared target.
  const sphere = views[0].solid.geometry.boundingSphere;
  const radius = Math.max(sphere.radius, 1e-9);
  const camera = new THREE.PerspectiveCamera(35, 1, radius / 100, radius * 100);
  const target = sphere.center.clone();
  const controls = views.map((view) => {
    const c = new OrbitControls(camera, view.renderer.domElement);
    c.target = target;
    return c;
  });
  const home = () => {
    const distance = radius / Math.sin(THREE.MathUtils.degToRad(camera.fov / 2)) * 1.05;
    target.copy(sphere.center);
    camera.position.copy(sphere.center).add(new THREE.Vector3(0.55, 0.45, 0.7).normalize().multiplyScalar(distance));
    camera.up.set(0, 1, 0);
    camera.lookAt(target);
  };
  home();

  let pending = false;
  const render = () => {
    pending = false;
    for (const view of views) {
      view.light.position.copy(camera.position);
      view.light.target.position.copy(target);
      view.light.target.updateMatrixWorld();
      view.renderer.render(view.scene, camera);
    }
    report.frames++;
    if (!report.ready) {
      report.ready = true;
      report.readyMilliseconds = performance.now();
      document.documentElement.dataset.ready = 'true';
    }
  };
  const requestRender = () => {
    if (!pending) {
      pending = true;
      requestAnimationFrame(render);
    }
  };
  for (const c of controls) {
    c.addEventListener('change', requestRender);
    c.update();
  }

  const resize = () => {
    for (const view of views) {
      const { clientWidth: w, clientHeight: h } = view.host;
      view.renderer.setSize(Math.max(1, w), Math.max(1, h), false);
    }
    const { clientWidth: w, clientHeight: h } = views[0].host;
    camera.aspect = Math.max(1, w) / Math.max(1, h);
    camera.updateProjectionMatrix();
    requestRender();
  };
  new ResizeObserver(resize).observe(views[0].host);
  resize();

  document.getElementById('wireframe').addEventListener('change', (event) => {
    for (const view of views) view.wire.visible = event.target.checked;
    requestRender();
  });
  document.getElementById('colour').addEventListener('change', (event) => {
    outputMaterial.vertexColors = event.target.checked;
    outputMaterial.color.set(event.target.checked ? 0xffffff : GREY);
    outputMaterial.needsUpdate = true;
    document.getElementById('legend').style.opacity = event.target.checked ? '1' : '0.35';
    requestRender();
  });
  document.getElementById('reset').addEventListener('click', () => {
    home();
    for (const c of controls) c.update();
    requestRender();
  });
  report.render = render;
}

try {
  main();
} catch (error) {
  report.error = String(error && error.message ? error.message : error);
  showMessage(`This page could not show the meshes: ${report.error}`);
  throw error;
}
