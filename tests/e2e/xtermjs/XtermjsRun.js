#!/usr/bin/env node
// Runs kurvalina in xterm.js (the terminal of VS Code) inside headless chromium and checks what a
// person sees there: the three text rows, the picture pixel for pixel at the text area's corner,
// a black ground, the title, the key that ends the run and the exit status.
//
// The program runs in a pseudo-terminal from node-pty; its bytes go to the page through
// page.evaluate and the terminal's answers and keys come back through an exposed function, so
// xterm.js and its image addon answer the program's queries as they do in VS Code.
//
// Exit status: 0 all checks passed, 1 a check failed, 77 chromium or the npm packages are missing.
// Screenshots, the expected picture, a map of wrong pixels, the text and the program's bytes stay
// in the --out folder.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const SKIP = 77;
const CHROMIUM = '/usr/bin/chromium';

const PICTURE_SIZE = 700;
const LAST_STATUS = 'u16XPos=349=X:4.985714    ply60.000000=Y:0.993212';
const NOTE = 'Sinus soll nur den Wertebereich zeigen';
const PROMPT = 'Press any key to continue . . .';
const TEXT_COLOUR = 0xc0c0c0;
const GROUND = 0x000000;

// Short enough that a run that hangs fails well within the CTest timeout.
const BROWSER_START_TIMEOUT = 15000;
const PROMPT_TIMEOUT = 20000;
const QUIET_TIME = 400;
const EXIT_TIMEOUT = 5000;
const WHOLE_RUN_TIMEOUT = 55000;

// All with the WebGL renderer, VS Code's default where WebGL works: it makes a cell a whole number
// of pixels, where the DOM renderer keeps the font's fractional advance, so that a picture piece
// placed at a cell lands a pixel off from where the program, told the rounded cell size, put it.
// The terminals: VS Code's light theme in a tall editor-sized terminal where the whole picture
// fits, its dark theme in a 15-row panel where the picture is scaled down, and the kitty
// graphics capable development build of xterm.js with the WebGL renderer, which paints its
// opaque background over images placed below the text.
const CONFIGS = {
  'light': {
    cols: 120, rows: 60, fontSize: 15, webgl: true, next: false, form: 'sixel',
    theme: { background: '#ffffff', foreground: '#000000', cursor: '#000000', cursorAccent: '#ffffff' },
  },
  'dark-panel': {
    cols: 120, rows: 15, fontSize: 14, webgl: true, next: false, form: 'sixel',
    theme: { background: '#1e1e1e', foreground: '#cccccc', cursor: '#aeafad', cursorAccent: '#000000' },
  },
  'kitty-webgl': {
    cols: 120, rows: 50, fontSize: 15, webgl: true, next: true, form: 'kitty',
    theme: { background: '#1e1e1e', foreground: '#cccccc', cursor: '#aeafad', cursorAccent: '#000000' },
  },
};

function parseArgs(argv) {
  const args = {};
  for (let i = 2; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) {
      throw new Error('usage: XtermjsRun.js --config NAME --program EXE --expected-picture EXE --out DIR');
    }
    args[argv[i].slice(2)] = argv[i + 1];
  }
  for (const name of ['config', 'program', 'expected-picture', 'out']) {
    if (!args[name]) throw new Error('missing --' + name);
  }
  if (!CONFIGS[args.config]) throw new Error('unknown config ' + args.config);
  return args;
}

class Checks {
  constructor() { this.failures = []; }
  expect(condition, message) {
    if (!condition) {
      this.failures.push(message);
      console.log('FAIL: ' + message);
    }
    return condition;
  }
  note(message) { console.log(message); }
}

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

async function waitFor(predicate, timeout, interval = 100) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() >= end) return null;
    await sleep(interval);
  }
}

function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (e) {
    return false;
  }
}

// Chromium in a process group of its own, so that its helpers end with it.
function startChromium(userDataDir, webgl) {
  const args = [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + userDataDir, '--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1',
    '--force-device-scale-factor=1', '--hide-scrollbars', '--font-render-hinting=none',
  ];
  if (webgl) {
    // Without a GPU WebGL runs on SwiftShader, which chromium offers only when asked.
    args.push('--use-angle=swiftshader', '--enable-unsafe-swiftshader');
  }
  args.push('about:blank');
  const child = childProcess.spawn(CHROMIUM, args, { detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
  const endpoint = new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('chromium gave no DevTools address: ' + seen.slice(-500))),
      BROWSER_START_TIMEOUT);
    child.stderr.on('data', (data) => {
      seen += data.toString();
      const match = /DevTools listening on (ws:\/\/\S+)/.exec(seen);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error('chromium ended early (' + code + '): ' + seen.slice(-500)));
    });
  });
  endpoint.catch(() => {});
  return { child, endpoint };
}

async function stopChromium(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  try { process.kill(-child.pid, 'SIGTERM'); } catch (e) { /* already gone */ }
  const done = await Promise.race([exited.then(() => true), sleep(3000).then(() => false)]);
  if (!done) {
    try { process.kill(-child.pid, 'SIGKILL'); } catch (e) { /* already gone */ }
    await Promise.race([exited, sleep(2000)]);
  }
}

function readPpm(file) {
  const data = fs.readFileSync(file);
  // Header: P6, width, height, maxval, one whitespace byte, then RGB.
  const fields = [];
  let pos = 0;
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(data[pos]))) pos++;
    let start = pos;
    while (!/\s/.test(String.fromCharCode(data[pos]))) pos++;
    fields.push(data.toString('latin1', start, pos));
  }
  pos++;
  if (fields[0] !== 'P6' || fields[3] !== '255') throw new Error(file + ': not an 8-bit binary PPM');
  const width = Number(fields[1]);
  const height = Number(fields[2]);
  if (data.length - pos < width * height * 3) throw new Error(file + ': short pixel data');
  return { width, height, rgb: data.subarray(pos, pos + width * height * 3) };
}

function hex(colour) { return colour === null ? 'none' : colour.toString(16).padStart(6, '0'); }

// The length of the longest status line the run prints, from its format and its 700 samples in
// single precision as the program computes them, with the three spaces after it: earlier, longer
// lines leave written cells behind the last one.
function longestStatus() {
  const f = Math.fround;
  let longest = 0;
  for (let column = 0; column < PICTURE_SIZE; column++) {
    const x = f(f(f(f(10) / PICTURE_SIZE) * column) - 5);
    const y = f(1 / (Math.exp(-x) + 1));
    const plotted = f(f(PICTURE_SIZE * y) / f(2.4));
    const line = 'u16XPos=' + (column - PICTURE_SIZE / 2) + '=X:' + x.toFixed(6) + '    ply' +
      (PICTURE_SIZE / 2 - Math.round(plotted)).toFixed(6) + '=Y:' + y.toFixed(6) + '   ';
    longest = Math.max(longest, line.length);
  }
  return longest;
}

// The cells the program writes text into: the blanked start of row 1, every cell a status line
// wrote on row 2, the note, the prompt and the cell after it where the cursor waits, and any
// other cell that holds a character.
function writtenCells(screen) {
  const cells = new Set();
  const add = (row, col) => cells.add(row * screen.cols + col);
  for (let col = 0; col < 30; col++) add(0, col);
  for (let col = 0; col < longestStatus(); col++) add(1, col);
  for (let col = 0; col < NOTE.length; col++) add(2, col);
  for (let col = 0; col <= PROMPT.length; col++) add(3, col);
  screen.lines.forEach((line, row) => {
    for (let col = 0; col < line.length; col++) if (line[col] !== ' ') add(row, col);
  });
  return cells;
}

function checkText(checks, screen) {
  const lines = screen.lines;
  checks.expect(lines[0].trim() === '', 'row 1 holds blanked cells only, found ' + JSON.stringify(lines[0]));
  checks.expect(lines[1].trimEnd() === LAST_STATUS,
    'row 2 shows the last status line, found ' + JSON.stringify(lines[1]));
  // Every cell of the window is written, blanks where there is no text.
  checks.expect(lines[2].trimEnd() === NOTE, 'row 3 shows the note, found ' + JSON.stringify(lines[2]));
  checks.expect(lines[3].trimEnd() === PROMPT, 'row 4 shows the prompt, found ' + JSON.stringify(lines[3]));
  const extra = lines.map((line, row) => [row + 1, line]).slice(4).filter(([, line]) => line.trim() !== '');
  checks.expect(extra.length === 0, 'nothing else on screen, found ' + JSON.stringify(extra.slice(0, 3)));
  checks.expect(screen.cursorY === 3 && screen.cursorX === PROMPT.length,
    'cursor waits after the prompt (row 4, column ' + (PROMPT.length + 1) + '), found row ' +
    (screen.cursorY + 1) + ', column ' + (screen.cursorX + 1));
  checks.expect(screen.baseY === 0, 'the screen never scrolled, found ' + screen.baseY + ' rows scrolled off');

  // Colours as the terminal stores them: every cell black, text light grey, all in 24-bit.
  const notBlack = [];
  const wrongText = [];
  screen.cells.forEach((row, y) => row.forEach((cell, x) => {
    if (!(cell.bgRGB && cell.bg === GROUND)) notBlack.push([y + 1, x + 1, cell.bgRGB ? hex(cell.bg) : 'default']);
    if (cell.chars !== '' && cell.chars !== ' ' && !(cell.fgRGB && cell.fg === TEXT_COLOUR)) {
      wrongText.push([y + 1, x + 1, cell.chars, cell.fgRGB ? hex(cell.fg) : 'palette/default']);
    }
  }));
  checks.expect(notBlack.length === 0, notBlack.length + ' cells have a background other than 24-bit black, ' +
    'e.g. (row, column, background) ' + JSON.stringify(notBlack.slice(0, 4)));
  checks.expect(wrongText.length === 0, wrongText.length + ' characters are not 24-bit #c0c0c0, e.g. ' +
    JSON.stringify(wrongText.slice(0, 4)));
}

// The screen's pixels against the picture: inside the T x T area every pixel outside the written
// text cells equals the expected picture; everywhere else outside them the ground is black; the
// written cells show light grey text on black and nothing of the picture.
function checkPixels(checks, shot, screen, expected, size, cellWidth, cellHeight, diffFile) {
  const written = writtenCells(screen);
  const cursorCell = screen.cursorY * screen.cols + screen.cursorX;
  const width = Math.round(screen.cols * cellWidth);
  const height = Math.round(screen.rows * cellHeight);
  // With the DOM renderer a cell is a fraction of a pixel wide (xterm.js takes the font's
  // advance as it is): a pixel on a cell's edge mixes both cells, so it belongs to neither the
  // picture nor the text. Whole-pixel cells have no such edge.
  const spans = (extent, cell, count) => {
    const margin = Number.isInteger(cell) ? 0 : 1;
    const touching = [];
    const inside = [];
    for (let p = 0; p < extent; p++) {
      const first = Math.max(0, Math.floor((p - margin) / cell));
      const last = Math.min(count - 1, Math.floor((p + 1 + margin - 1e-9) / cell));
      touching.push([first, last]);
      inside.push(first === last ? first : -1);
    }
    return { touching, inside };
  };
  // Likewise the text area's last pixel column or row when cells are fractional: the rows'
  // glyph spans may end a fraction short of it, leaving the terminal's own background there.
  const checkedWidth = Number.isInteger(cellWidth) ? width : width - 1;
  const checkedHeight = Number.isInteger(cellHeight) ? height : height - 1;
  const columns = spans(width, cellWidth, screen.cols);
  const rows = spans(height, cellHeight, screen.rows);
  const at = (x, y) => {
    const i = (y * shot.width + x) * 4;
    return (shot.data[i] << 16) | (shot.data[i + 1] << 8) | shot.data[i + 2];
  };
  const touchesWritten = (x, y) => {
    const [c0, c1] = columns.touching[x];
    const [r0, r1] = rows.touching[y];
    for (let r = r0; r <= r1; r++) for (let c = c0; c <= c1; c++) if (written.has(r * screen.cols + c)) return true;
    return false;
  };
  const wrongPicture = [];
  const wrongGround = [];
  const wrongText = [];
  const diff = Buffer.alloc(width * height * 4, 0);
  let brightTextCells = 0;
  const textCellsBright = new Map();
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (x >= checkedWidth || y >= checkedHeight) continue;
      const col = columns.inside[x];
      const row = rows.inside[y];
      const cell = col < 0 || row < 0 ? -1 : row * screen.cols + col;
      const seen = at(x, y);
      let bad = false;
      if (touchesWritten(x, y)) {
        // The terminal's own cursor colours, and edge pixels shared with a neighbour.
        if (cell < 0 || !written.has(cell) || cell === cursorCell) continue;
        const r = seen >> 16, g = (seen >> 8) & 255, b = seen & 255;
        // Antialiased grey glyph pixels blend #c0c0c0 into black: grey, never brighter.
        const grey = Math.max(r, g, b) - Math.min(r, g, b) <= 24 && Math.max(r, g, b) <= 0xd0;
        if (!grey) {
          bad = true;
          wrongText.push([x, y, seen]);
        } else if (Math.max(r, g, b) >= 0x80) {
          textCellsBright.set(cell, true);
        }
      } else if (x < size && y < size) {
        const i = (y * size + x) * 3;
        const want = (expected.rgb[i] << 16) | (expected.rgb[i + 1] << 8) | expected.rgb[i + 2];
        if (seen !== want) {
          bad = true;
          wrongPicture.push([x, y, seen, want]);
        }
      } else if (seen !== GROUND) {
        bad = true;
        wrongGround.push([x, y, seen]);
      }
      const d = (y * width + x) * 4;
      if (bad) {
        diff[d] = 255; diff[d + 1] = 0; diff[d + 2] = 0;
      } else {
        diff[d] = shot.data[(y * shot.width + x) * 4] >> 2;
        diff[d + 1] = shot.data[(y * shot.width + x) * 4 + 1] >> 2;
        diff[d + 2] = shot.data[(y * shot.width + x) * 4 + 2] >> 2;
      }
      diff[d + 3] = 255;
    }
  }
  const { PNG } = require('pngjs');
  const png = new PNG({ width, height });
  diff.copy(png.data);
  fs.writeFileSync(diffFile, PNG.sync.write(png));

  const show = (list) => list.slice(0, 5).map((p) => '(' + p[0] + ', ' + p[1] + ') is ' + hex(p[2]) +
    (p.length > 3 ? ' drawn ' + hex(p[3]) : '')).join(', ');
  checks.expect(wrongPicture.length === 0, 'picture area (' + size + ' x ' + size + ' at the text area\'s corner): ' +
    wrongPicture.length + ' pixels differ from the expected picture: ' + show(wrongPicture) + ' (map: ' + diffFile + ')');
  checks.expect(wrongGround.length === 0, 'ground outside the picture: ' + wrongGround.length +
    ' pixels are not black: ' + show(wrongGround) + ' (map: ' + diffFile + ')');
  checks.expect(wrongText.length === 0, 'written text cells: ' + wrongText.length +
    ' pixels are neither black nor grey text: ' + show(wrongText) + ' (map: ' + diffFile + ')');
  // Every character cell of the three text rows shows some of its glyph.
  const glyphCells = [];
  screen.lines.slice(1, 4).forEach((line, i) => {
    for (let col = 0; col < line.length; col++) if (line[col] !== ' ') glyphCells.push((i + 1) * screen.cols + col);
  });
  brightTextCells = glyphCells.filter((cell) => textCellsBright.has(cell)).length;
  checks.expect(glyphCells.length > 0 && brightTextCells === glyphCells.length,
    'text readable: ' + brightTextCells + ' of ' + glyphCells.length + ' character cells show a light glyph');
}

function checkOutput(checks, output, form, promptAt) {
  const text = output.toString('latin1');
  checks.expect(text.startsWith('\x1b[22;0t'), 'the window title is pushed before anything else, output starts ' +
    JSON.stringify(text.slice(0, 24)));
  const kittyQuery = text.indexOf('\x1b_G');
  const cellQuery = text.indexOf('\x1b[16t');
  const areaQuery = text.indexOf('\x1b[14t');
  const da1 = text.indexOf('\x1b[c');
  const title = text.indexOf('\x1b]2;Kurvalina');
  checks.expect(kittyQuery >= 0 && cellQuery > kittyQuery && areaQuery > cellQuery && da1 > areaQuery,
    'queries in one go with DA1 last: kitty query, CSI 16t, CSI 14t, DA1 at ' +
    [kittyQuery, cellQuery, areaQuery, da1].join(', '));
  checks.expect(title > da1, 'the title "Kurvalina" is set after the queries, at ' + title);
  if (form === 'sixel') {
    checks.expect(/\x1bP[0-9;]*q/.test(text), 'the picture comes as sixel');
  } else {
    checks.expect(/\x1b_Ga=[Tp]|\x1b_G[^\x1b]*a=[Tp]/.test(text), 'the picture comes as kitty graphics');
  }
  const after = promptAt >= 0 ? text.slice(promptAt) : '';
  checks.expect(/\x1b\[0?m/.test(after), 'colours are reset (SGR 0) on the way out');
  // The cursor may be shown again for the prompt already; what counts is that it is left shown.
  checks.expect(text.lastIndexOf('\x1b[?25h') > text.lastIndexOf('\x1b[?25l'), 'the cursor is left shown');
}

async function run(args, checks, cleanup) {
  const config = CONFIGS[args.config];
  const here = __dirname;
  const modules = path.join(here, 'node_modules');
  const xtermDir = path.join(modules, config.next ? 'xterm-next' : '@xterm/xterm');
  const imageDir = path.join(modules, config.next ? 'xterm-next-addon-image' : '@xterm/addon-image');
  const webglDir = path.join(modules, config.next ? 'xterm-next-addon-webgl' : '@xterm/addon-webgl');
  const needed = [path.join(xtermDir, 'lib/xterm.js'), path.join(imageDir, 'lib/addon-image.js'),
    path.join(modules, 'node-pty'), path.join(modules, 'playwright-core'), path.join(modules, 'pngjs')];
  if (config.webgl) needed.push(path.join(webglDir, 'lib/addon-webgl.js'));
  for (const file of needed) {
    if (!fs.existsSync(file)) {
      console.log('SKIP: ' + file + ' is missing (npm ci in ' + here + ')');
      return SKIP;
    }
  }
  if (!fs.existsSync(CHROMIUM)) {
    console.log('SKIP: ' + CHROMIUM + ' is not installed');
    return SKIP;
  }
  const pty = require('node-pty');
  const { chromium } = require('playwright-core');
  const { PNG } = require('pngjs');
  fs.mkdirSync(args.out, { recursive: true });
  const out = (name) => path.join(args.out, args.config + '-' + name);

  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kurvalina-xtermjs-'));
  cleanup.push(async () => fs.rmSync(userDataDir, { recursive: true, force: true }));
  const browserProcess = startChromium(userDataDir, config.webgl);
  cleanup.push(() => stopChromium(browserProcess.child));
  const browser = await chromium.connectOverCDP(await browserProcess.endpoint, { timeout: BROWSER_START_TIMEOUT });
  cleanup.push(() => Promise.race([browser.close().catch(() => {}), sleep(3000)]));
  const context = await browser.newContext({ viewport: { width: 1400, height: 1200 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  page.setDefaultTimeout(10000);
  page.on('pageerror', (error) => console.log('page error: ' + error.message));

  await page.setContent(fs.readFileSync(path.join(here, 'TerminalPage.html'), 'utf8'));
  await page.addStyleTag({ path: path.join(xtermDir, 'css/xterm.css') });
  await page.addScriptTag({ path: path.join(xtermDir, 'lib/xterm.js') });
  await page.addScriptTag({ path: path.join(imageDir, 'lib/addon-image.js') });
  if (config.webgl) await page.addScriptTag({ path: path.join(webglDir, 'lib/addon-webgl.js') });

  let program = null;
  // What the terminal sends back (its answers, then the key), with the time since the start.
  const started = Date.now();
  const answers = [];
  await page.exposeFunction('toProgram', (data) => {
    answers.push((Date.now() - started) + ' ms ' + JSON.stringify(data));
    if (program) program.write(data);
  });
  await page.evaluate((options) => window.startTerminal(options), {
    cols: config.cols, rows: config.rows, theme: config.theme, webgl: config.webgl,
    fontFamily: '"DejaVu Sans Mono", monospace', fontSize: config.fontSize,
  });
  if (config.webgl) {
    const webglOn = await page.evaluate(() => !!document.querySelector('.xterm-screen canvas') && !window.webglLost);
    if (!checks.expect(webglOn, 'the WebGL renderer draws the terminal (a canvas, no lost context)')) return 1;
  }

  // The terminal is up and answering before the program starts, as in an editor whose terminal
  // panel is open: the first write sets up the parser and the image decoder, which takes seconds
  // here and would outlast the program's wait for answers.
  const warmedUp = await page.evaluate(() => new Promise((resolve) => {
    const timer = setTimeout(() => resolve(false), 10000);
    const answer = window.term.onData(() => {
      clearTimeout(timer);
      answer.dispose();
      window.term.reset();
      window.term.write('', () => resolve(true));
    });
    window.term.write('\x1b[c');
  }));
  if (!checks.expect(warmedUp, 'xterm.js answers DA1 before the program starts')) return 1;
  // Then the page settles (first layout and paint): until it does, a round trip takes seconds.
  const settled = await waitFor(async () => {
    const t = Date.now();
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    return Date.now() - t < 100;
  }, 10000, 50);
  if (!checks.expect(settled, 'the page settles before the program starts')) return 1;

  // The program's bytes reach the terminal in the order they were read.
  const chunks = [];
  let lastData = Date.now();
  let writing = Promise.resolve();
  program = pty.spawn(args.program, [], {
    name: 'xterm-256color', cols: config.cols, rows: config.rows, cwd: args.out, encoding: null,
    env: {
      PATH: process.env.PATH || '/usr/bin:/bin', HOME: process.env.HOME || '/tmp', LANG: 'C.UTF-8',
      TERM: 'xterm-256color', COLORTERM: 'truecolor', TERM_PROGRAM: 'vscode',
    },
  });
  answers.push((Date.now() - started) + ' ms: program started');
  const programPid = program.pid;
  let exit = null;
  program.onExit((e) => { exit = e; });
  cleanup.push(async () => {
    if (exit === null && processAlive(programPid)) {
      try { process.kill(programPid, 'SIGHUP'); } catch (e) { /* gone */ }
      await waitFor(() => exit !== null || !processAlive(programPid), 2000);
      if (processAlive(programPid)) try { process.kill(programPid, 'SIGKILL'); } catch (e) { /* gone */ }
    }
  });
  program.onData((data) => {
    const bytes = Buffer.from(data);
    if (chunks.length === 0) answers.push((Date.now() - started) + ' ms: first output');
    chunks.push(bytes);
    lastData = Date.now();
    writing = writing.then(() => page.evaluate((b64) => window.fromProgram(b64), bytes.toString('base64')))
      .catch(() => {});
  });

  const readScreen = () => page.evaluate(() => window.readScreen());
  // A light look at row 4 only: reading the whole screen this often would hold up the bytes.
  const row4 = () => page.evaluate(() => {
    const buffer = window.term.buffer.active;
    return buffer.getLine(buffer.viewportY + 3).translateToString(true).trimEnd();
  });
  const prompted = await waitFor(async () => (await row4()) === PROMPT, PROMPT_TIMEOUT);
  checks.expect(prompted, 'the prompt shows on row 4 within ' + PROMPT_TIMEOUT / 1000 + ' s');
  // Everything written so far is drawn: no new bytes for a while, xterm.js done parsing, and two
  // animation frames for the renderer and the image layer.
  await waitFor(async () => Date.now() - lastData > QUIET_TIME &&
    (await writing.then(() => page.evaluate(() => window.pending))) === 0, 5000);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const outputBeforeKey = Buffer.concat(chunks).length;

  const screen = await readScreen();
  fs.writeFileSync(out('text.txt'), screen.lines.join('\n') + '\n');
  const cellWidth = screen.cellWidth;
  const cellHeight = screen.cellHeight;
  checks.note('terminal ' + screen.cols + 'x' + screen.rows + ', cell ' + cellWidth + 'x' + cellHeight +
    ' px, text area at (' + screen.screen.x + ', ' + screen.screen.y + ') ' + screen.screen.width + 'x' +
    screen.screen.height + ' px');
  if (!checks.expect(screen.screen.x === 0 && screen.screen.y === 0, 'the text area is at the page\'s corner')) return 1;
  const shotFile = out('screen.png');
  await page.screenshot({
    path: shotFile, clip: { x: 0, y: 0, width: Math.round(screen.cols * cellWidth), height: Math.round(screen.rows * cellHeight) },
  });
  const shot = PNG.sync.read(fs.readFileSync(shotFile));
  checks.note('screenshot: ' + shotFile);

  checkText(checks, screen);
  checks.expect(screen.titles.length > 0 && screen.titles[screen.titles.length - 1] === 'Kurvalina',
    'the title is "Kurvalina", titles set: ' + JSON.stringify(screen.titles));

  // The program knows the cell size xterm.js reports (CSI 16t), its rendered size rounded.
  const size = Math.min(PICTURE_SIZE, screen.cols * Math.round(cellWidth), (screen.rows - 1) * Math.round(cellHeight));
  const expectedFile = out('expected.ppm');
  // The whole picture is the tool's plain form; a smaller one is its scaled form.
  const toolArgs = size === PICTURE_SIZE ? [expectedFile] : [expectedFile, String(size)];
  const tool = childProcess.spawnSync(args['expected-picture'], toolArgs, { timeout: 15000, encoding: 'utf8' });
  let expected = null;
  if (checks.expect(tool.status === 0, 'kurvalina_expected_picture ' + toolArgs.join(' ') + ' exits 0, got ' +
      tool.status + ': ' + (tool.stderr || '').trim())) {
    expected = readPpm(expectedFile);
    checks.expect(expected.width === size && expected.height === size, 'expected picture is ' + size + ' x ' +
      size + ', got ' + expected.width + ' x ' + expected.height);
  }
  checks.note('picture size T = ' + size);
  if (expected && expected.width === size && expected.height === size) {
    checkPixels(checks, shot, screen, expected, size, cellWidth, cellHeight, out('wrong-pixels.png'));
  }

  // One key ends the run.
  await page.evaluate(() => window.term.focus());
  await page.keyboard.press('x');
  const ended = await waitFor(() => exit !== null, EXIT_TIMEOUT);
  checks.expect(ended, 'the program ends within ' + EXIT_TIMEOUT / 1000 + ' s of a key');
  if (ended) checks.expect(exit.exitCode === 0 && !exit.signal, 'exit status 0, got ' + JSON.stringify(exit));
  await writing;
  const output = Buffer.concat(chunks);
  fs.writeFileSync(out('output.bin'), output);
  fs.writeFileSync(out('answers.txt'), answers.join('\n') + '\n');
  const promptAt = output.lastIndexOf(Buffer.from(PROMPT));
  checks.expect(promptAt >= 0 && promptAt < outputBeforeKey, 'the prompt was printed before the key');
  checkOutput(checks, output, config.form, promptAt);
  return checks.failures.length === 0 ? 0 : 1;
}

async function main() {
  let args;
  try {
    args = parseArgs(process.argv);
  } catch (e) {
    console.error(e.message);
    return 2;
  }
  const checks = new Checks();
  const cleanup = [];
  let status;
  const watchdog = new Promise((resolve) => setTimeout(() => {
    checks.expect(false, 'the whole run takes under ' + WHOLE_RUN_TIMEOUT / 1000 + ' s');
    resolve(1);
  }, WHOLE_RUN_TIMEOUT));
  try {
    status = await Promise.race([run(args, checks, cleanup), watchdog]);
  } catch (e) {
    checks.expect(false, 'run failed: ' + (e.stack || e));
    status = 1;
  }
  for (const step of cleanup.reverse()) {
    try { await step(); } catch (e) { console.log('cleanup: ' + e.message); }
  }
  if (status === 0 && checks.failures.length > 0) status = 1;
  console.log(status === SKIP ? 'skipped' : status === 0 ? 'all checks passed' :
    checks.failures.length + ' checks failed');
  return status;
}

main().then((status) => process.exit(status));
