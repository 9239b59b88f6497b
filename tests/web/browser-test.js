'use strict';
// The web demo in a real browser: headless Chromium (the system's, found on
// PATH or named by VORLIK_CHROMIUM) driven by puppeteer-core over the DevTools
// protocol, on the built folder served from 127.0.0.1 by a small static server
// of this script. One fresh browser profile for the whole run, so IndexedDB
// carries the settings from one load of the page to the next.
//
// Usage: node tests/web/browser-test.js SITE_FOLDER [DESKTOP_GLYPHS WEB_GLYPHS]
// (NODE_PATH names the folder holding puppeteer-core; scripts/web.sh --test
// sets it up and writes the two glyph dumps, vorlik-glyph-dump's output on the
// desktop and under node, which must be the same).
// Prints "ok - ..." or "not ok - ..." per check and a closing
// "N passed, N failed" line; exits 1 when any check failed.

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const site = path.resolve(process.argv[2] || 'build/web/site');
const glyphDumps = process.argv.slice(3, 5);
const kTimeout = 30000; // ms for the page to start or a wait to hold

// ---- a static server on 127.0.0.1 ------------------------------------------

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', // what streaming compilation asks for
};

function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.resolve(root, '.' + (name.endsWith('/') ? name + 'index.html' : name));
    const type = kTypes[path.extname(file)];
    if (request.method !== 'GET' || !file.startsWith(root + path.sep) || !type ||
        !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': type, 'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- the browser ------------------------------------------------------------

function findChromium() {
  if (process.env.VORLIK_CHROMIUM)
    return process.env.VORLIK_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable'])
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch (e) { /* not here */ }
    }
  throw new Error('no Chromium on PATH; set VORLIK_CHROMIUM to its program');
}

function launch(profile) {
  const args = [
    // WebGL 2 on the CPU: ANGLE over SwiftShader, which needs the word "unsafe".
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync',
  ];
  // Chromium's sandbox refuses to run as root; as any other user it stays on.
  if (process.getuid && process.getuid() === 0)
    args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile,
    args,
    defaultViewport: {width: 1000, height: 720, deviceScaleFactor: 1},
  });
}

// Every message the page gives the browser's console, and its uncaught errors.
function watch(page, log) {
  page.on('console', (message) => log.push({type: message.type(), text: message.text()}));
  page.on('pageerror', (error) => log.push({type: 'error', text: 'uncaught: ' + error.message}));
  page.on('requestfailed', (request) =>
    log.push({type: 'error', text: 'request failed: ' + request.url()}));
  return page;
}

async function load(page, url) {
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(
    () => /^Running/.test(document.getElementById('status').textContent), {timeout: kTimeout});
  await page.focus('#canvas');
}

// ---- the page's inspection functions -----------------------------------------

function call(page, name, returns, ...args) {
  return page.evaluate((n, r, a) => Module.ccall(n, r, a.map((x) => typeof x), a),
    name, returns, args);
}
const variableText = (page, name) => call(page, 'variableText', 'string', name);
const commandLineText = (page) => call(page, 'commandLineText', 'string');
const scrollOffset = (page) => call(page, 'scrollOffset', 'number');
const consoleOpen = (page) => call(page, 'consoleOpen', 'number');

async function lines(page, count) {
  const out = [];
  for (let i = 0; i < count; ++i)
    out.push(await call(page, 'lineText', 'string', i));
  return out;
}

// Until the page's last flush to IndexedDB is done.
function flushed(page) {
  return page.waitForFunction(() => !Module.vorlikSync.running && !Module.vorlikSync.again,
    {timeout: kTimeout});
}

async function typeLine(page, text) {
  await page.keyboard.type(text, {delay: 5});
  await page.keyboard.press('Enter');
}

// ---- screenshots, as RGB pixels -----------------------------------------------

// A PNG of 8-bit RGB or RGBA, as Chromium writes them, to {width, height, at(x, y)}.
function decodePng(buffer) {
  let offset = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0)
        throw new Error('a PNG of a kind this decoder does not read');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0, b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = v & 255;
    }
  }
  return {
    width, height,
    at(x, y) {
      const i = (y * width + x) * channels;
      return {r: pixels[i], g: pixels[i + 1], b: pixels[i + 2]};
    },
    count(x0, y0, x1, y1, test) {
      let n = 0;
      for (let y = y0; y < y1; ++y)
        for (let x = x0; x < x1; ++x)
          if (test(this.at(x, y))) ++n;
      return n;
    },
  };
}

async function shot(page) {
  const canvas = await page.$('#canvas');
  return decodePng(await canvas.screenshot({type: 'png'}));
}

// As on the desktop: the band's colour (0.8, 0.2, 0.3) at "console.blend" 0.75 over black.
const near = (c, w, t) => Math.abs(c.r - w.r) <= t && Math.abs(c.g - w.g) <= t && Math.abs(c.b - w.b) <= t;
const isBand = (c) => near(c, {r: 153, g: 38, b: 57}, 4);
const isBlack = (c) => c.r < 8 && c.g < 8 && c.b < 8;
const isText = (c) => c.r > 200 && c.g > 200 && c.b < 140; // yellow lines over the band

async function until(what, probe, timeout = kTimeout) {
  const end = Date.now() + timeout;
  for (;;) {
    const result = await probe();
    if (result)
      return result;
    if (Date.now() > end)
      throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Once fully slid in, on a canvas of `scale` device pixels per CSS pixel.
function bandSlidIn(page, scale = 1) {
  return until('the band fully slid in', async () => {
    const s = await shot(page);
    return isBand(s.at(750 * scale, 445 * scale)) ? s : null;
  });
}

// ---- the checks -----------------------------------------------------------------

const checks = [];
function check(name, body) {
  checks.push({name, body});
}

function expect(condition, message) {
  if (!condition)
    throw new Error(message);
}

// Each check starts with the console open and its line empty, whatever the
// check before it left.
async function settle(page) {
  if (await consoleOpen(page) === 0)
    await page.keyboard.press('Backquote');
  for (let i = 0; i < 200 && (await commandLineText(page)) !== ''; ++i)
    await page.keyboard.press('Backspace');
}

// Whether the line editor's keys have landed in the library this page was
// built from: Left moves the cursor back into the line.
async function editingKeys(page) {
  await page.keyboard.type('ab');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.type('c');
  const line = await commandLineText(page);
  await page.keyboard.press('End');
  for (let i = 0; i < 3; ++i)
    await page.keyboard.press('Backspace');
  return line === 'acb';
}

if (glyphDumps.length === 2)
  check('the page\'s glyphs are the desktop\'s (the same images at 12 and 24 pixels)', async () => {
    const [desktop, web] = glyphDumps.map((f) => fs.readFileSync(f, 'utf8'));
    expect(desktop.split('\n').length > 190, 'the desktop dump is short');
    const a = desktop.split('\n'), b = web.split('\n');
    const first = a.findIndex((line, i) => line !== b[i]);
    expect(first < 0 && a.length === b.length,
      `first difference:\n    desktop: ${a[first]}\n    web:     ${b[first]}`);
  });

check('start-up: banner in the browser\'s console, band over the top three quarters, text drawn',
  async ({page, log}) => {
    const s = await bandSlidIn(page);
    expect(log.some((m) => m.type === 'log' && m.text.includes('Vorlik Web Example App version 0.500000')),
      'no banner in the browser\'s console');
    expect(s.width === 800 && s.height === 600, `canvas of ${s.width}x${s.height} device pixels`);
    // Down the right edge (clear of the text and of the triangle): band, then the scene's black.
    for (const y of [5, 100, 250, 400, 445])
      expect(isBand(s.at(790, y)), `no band at (790, ${y}): ${JSON.stringify(s.at(790, y))}`);
    for (const y of [455, 520, 595])
      expect(isBlack(s.at(790, y)), `band below three quarters at (790, ${y})`);
    const ink = s.count(0, 5, 800, 420, isText);
    expect(ink > 1000, `only ${ink} text pixels in the scrollback rows`);
  });

// Extended mode's text is UTF-8: what the keyboard types beyond ASCII is
// echoed as typed and comes back from the history after a reload.
check('text beyond ASCII is typed, echoed and kept in the history', async ({page, url}) => {
  const typed = 'echo caf\u00e9 \u0416\u0443\u043a';
  // The headless browser has only a US layout and inserts other characters as
  // text, with no key event; a layout that has them sends keypress events,
  // as here, and the page hands their characters to the console.
  for (const c of typed) {
    if (c.charCodeAt(0) < 128) {
      await page.keyboard.type(c);
    } else {
      await page.evaluate((code) => {
        window.dispatchEvent(new KeyboardEvent('keypress', {charCode: code, bubbles: true}));
      }, c.codePointAt(0));
    }
  }
  await page.keyboard.press('Enter');
  const [answer] = await lines(page, 1);
  expect(answer === 'caf\u00e9 \u0416\u0443\u043a', `echo answered ${JSON.stringify(answer)}`);
  await flushed(page);
  await load(page, url);
  let found = false;
  for (let i = 0; i < 4 && !found; ++i) {
    await page.keyboard.press('ArrowUp');
    found = (await commandLineText(page)) === typed;
  }
  expect(found, `"${typed}" is not in the history after the reload`);
  for (let i = 0; i < 4; ++i)
    await page.keyboard.press('ArrowDown');
});

check('an assignment is kept in IndexedDB and restored after a reload', async ({page, url}) => {
  await typeLine(page, 'triangle.size = 2');
  expect(await variableText(page, 'triangle.size') === '2.000000', 'the assignment did not take');
  expect((await lines(page, 1))[0] === 'triangle.size: 2.000000', 'no answer line');
  await flushed(page);
  await load(page, url);
  expect(await variableText(page, 'triangle.size') === '2.000000',
    `after the reload triangle.size is ${await variableText(page, 'triangle.size')}`);
  // With the line editor's history of earlier runs, Up finds the command too.
  if (await editingKeys(page)) {
    let found = false;
    for (let i = 0; i < 4 && !found; ++i) {
      await page.keyboard.press('ArrowUp');
      found = (await commandLineText(page)) === 'triangle.size = 2';
    }
    expect(found, 'the command is not in the history after the reload');
    for (let i = 0; i < 4; ++i)
      await page.keyboard.press('ArrowDown');
  }
  await typeLine(page, 'triangle.size = 1');
  await flushed(page);
});

check('Tab lists the names that complete the line', async ({page}) => {
  await page.keyboard.type('console.');
  await page.keyboard.press('Tab');
  const newest = await lines(page, 3);
  const list = newest.find((l) => l.startsWith('Suggestions: '));
  expect(list && list.includes('console.blend') && list.includes('console.overlay'),
    `no suggestions listed: ${JSON.stringify(newest)}`);
  expect((await commandLineText(page)).startsWith('console.'), 'the line lost its text');
  await page.keyboard.press('Enter'); // "console." alone: an unknown name, an error line
});

check('Escape closes the console and saves; Backquote opens it again', async ({page}) => {
  await page.keyboard.press('Escape');
  expect(await consoleOpen(page) === 0, 'Escape left the console open');
  await until('the band gone', async () => isBlack((await shot(page)).at(790, 100)));
  await flushed(page);
  await page.keyboard.press('Backquote');
  expect(await consoleOpen(page) === 1, 'Backquote did not open the console');
  expect(await commandLineText(page) === '', 'the toggle key was typed');
  await bandSlidIn(page);
});

check('a drag with the left button scrolls the text', async ({page}) => {
  for (let i = 0; i < 3; ++i)
    await typeLine(page, 'help');
  await page.mouse.move(400, 200);
  await page.mouse.down();
  await page.mouse.move(400, 260, {steps: 6});
  await page.mouse.up();
  const offset = await scrollOffset(page);
  expect(offset > 0, 'dragging down did not scroll back');
  await page.mouse.move(400, 300);
  await page.mouse.down();
  await page.mouse.move(400, 200, {steps: 6});
  await page.mouse.up();
  expect(await scrollOffset(page) < offset, 'dragging up did not scroll forward');
});

check('the wheel scrolls the text', async ({page}) => {
  if (!(await editingKeys(page)))
    return 'skip: the library gives the wheel no meaning yet (the line editor\'s keys)';
  for (let i = 0; i < 3; ++i)
    await typeLine(page, 'help');
  const before = await shot(page);
  await page.mouse.move(400, 300);
  await page.mouse.wheel({deltaY: -100});
  await page.mouse.wheel({deltaY: -100});
  const offset = await scrollOffset(page);
  expect(offset > 0, 'the wheel did not scroll back');
  const after = await shot(page);
  expect(before.count(0, 5, 800, 420, isText) !== after.count(0, 5, 800, 420, isText) ||
         [...Array(400).keys()].some((y) => !near(before.at(100, y + 5), after.at(100, y + 5), 0)),
         'the text did not move');
  await page.mouse.wheel({deltaY: 300});
  expect(await scrollOffset(page) < offset, 'the wheel did not scroll forward');
});

check('the browser\'s paste goes into the command line', async ({page}) => {
  if (!(await editingKeys(page)))
    return 'skip: the library has no paste yet (the line editor\'s keys)';
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', 'add 1 2\n');
    document.getElementById('canvas').dispatchEvent(
      new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));
  });
  const newest = await lines(page, 3);
  expect(newest.some((l) => l.trim() === 'Sum: 3.000000'),
    `the pasted line did not run: ${JSON.stringify(newest)}`);
});

check('"exit" ends the program and keeps its settings', async ({page, url}) => {
  await typeLine(page, 'triangle.size = 3');
  await typeLine(page, 'exit');
  await page.waitForFunction(() => /^Ended/.test(document.getElementById('status').textContent),
    {timeout: kTimeout});
  await flushed(page);
  await load(page, url);
  expect(await variableText(page, 'triangle.size') === '3.000000', 'triangle.size not kept');
  await typeLine(page, 'triangle.size = 1');
  await flushed(page);
});

check('HiDPI: the canvas in device pixels, the font scaled with them', async ({page, url}) => {
  await page.setViewport({width: 1000, height: 720, deviceScaleFactor: 2});
  await load(page, url);
  const s = await bandSlidIn(page, 2);
  expect(s.width === 1600 && s.height === 1200, `canvas of ${s.width}x${s.height}`);
  expect(await call(page, 'consoleFontSize', 'number') === 24, 'the font was not scaled');
  await page.setViewport({width: 1000, height: 720, deviceScaleFactor: 1});
});

check('the saved font size is the size at scale 1, and the text follows the pixel ratio', async ({page, url}) => {
  await page.setViewport({width: 1000, height: 720, deviceScaleFactor: 2});
  await load(page, url);
  await bandSlidIn(page, 2);
  await typeLine(page, 'triangle.size = 1'); // the page saves after a command
  await flushed(page);
  expect(await call(page, 'consoleFontSize', 'number') === 24, 'not drawn at 24 pixels');
  expect(await variableText(page, 'console.font_size') === '12', 'the scaled size was saved');
  // A zoom or another screen: the same page follows without a reload.
  await page.setViewport({width: 1000, height: 720, deviceScaleFactor: 1});
  await until('12-pixel text', async () => await call(page, 'consoleFontSize', 'number') === 12);
  await load(page, url);
  expect(await call(page, 'consoleFontSize', 'number') === 12, 'a reload at scale 1 drew it scaled');
});

// Whose key is it: open, the host's key callback gets the
// releases alone (a bare Ctrl or Up is the console's; Escape, which it keeps,
// closes the console here); closed, it gets every
// key but the toggle. GLFW's key numbers: Up 265, Down 264, left Ctrl 341,
// left Shift 340, the backquote 96 (whose release follows the toggle).
check('open, the host gets only the releases; closed, every key but the toggle', async ({page}) => {
  await call(page, 'hostKeysSeen', 'string');
  const seen = async (keys) => {
    for (const k of keys)
      await page.keyboard.press(k);
    return call(page, 'hostKeysSeen', 'string');
  };
  expect(await consoleOpen(page) === 1, 'the console is not open');
  const open = await seen(['ControlLeft', 'ShiftLeft', 'ArrowUp']);
  expect(open === 'release 341\nrelease 340\nrelease 265\n', `open, the host got ${JSON.stringify(open)}`);
  const toggled = await seen(['Backquote']);
  expect(await consoleOpen(page) === 0, 'the toggle did not close the console');
  expect(toggled === 'release 96\n', `the toggle gave the host ${JSON.stringify(toggled)}`);
  const closed = await seen(['ControlLeft', 'ArrowUp', 'ArrowDown']);
  expect(closed === 'press 341\nrelease 341\npress 265\nrelease 265\npress 264\nrelease 264\n',
    `closed, the host got ${JSON.stringify(closed)}`);
  await page.keyboard.press('Backquote');
  expect(await consoleOpen(page) === 1, 'the toggle did not open the console');
});

// A bind names the key's place (KeyboardEvent.code), not what the layout
// types there: the key at the place of Y types z on a German layout. Closed
// it fires before the host; open it types.
check('binds fire closed by the key\'s place, and never while open', async ({page}) => {
  const session = await page.createCDPSession();
  const germanY = async () => {
    for (const type of ['keyDown', 'keyUp'])
      await session.send('Input.dispatchKeyEvent',
        {type, code: 'KeyY', key: 'z', windowsVirtualKeyCode: 90, text: type === 'keyDown' ? 'z' : undefined});
  };
  expect(await consoleOpen(page) === 1, 'the console is not open');
  await typeLine(page, 'bind y "player.name = by place"');
  await typeLine(page, 'bind w "player.name = by w"');
  await page.keyboard.press('Backquote');
  expect(await consoleOpen(page) === 0, 'the toggle did not close the console');
  await germanY();
  await until('the bind on y', async () => await variableText(page, 'player.name') === 'by place');
  await page.keyboard.press('KeyW');
  await until('the bind on w', async () => await variableText(page, 'player.name') === 'by w');
  await page.keyboard.press('Backquote');
  await typeLine(page, 'player.name = typed');
  await germanY();
  await page.keyboard.press('KeyW');
  expect(await variableText(page, 'player.name') === 'typed', 'a bind fired while open');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await typeLine(page, 'unbind y; unbind w');
});

check('a quoted text keeps its case, and the toggle is never typed', async ({page}) => {
  await page.keyboard.press('Backquote');
  await page.keyboard.press('Backquote');
  await typeLine(page, 'player.name = "The Big One"');
  expect(await variableText(page, 'player.name') === 'The Big One',
    `player.name is ${JSON.stringify(await variableText(page, 'player.name'))}`);
});

// The console releases its GL objects when the browser takes the context away
// and makes them anew when it gives it back: the band draws again after.
const kContextRestoreReady = true; // on once Console::releaseContext and restoreContext remake the GL objects
if (kContextRestoreReady)
  check('a lost WebGL context is released, and the console draws again once it is restored', async ({page}) => {
    await page.evaluate(() => {
      window.vorlikLose = document.getElementById('canvas').getContext('webgl2')
        .getExtension('WEBGL_lose_context');
      window.vorlikLose.loseContext();
    });
    await page.waitForFunction(() => document.getElementById('canvas').getContext('webgl2').isContextLost(),
      {timeout: kTimeout});
    await page.evaluate(() => window.vorlikLose.restoreContext());
    await page.keyboard.press('Backquote');
    await page.keyboard.press('Backquote'); // the slide-in again, on the new context
    await bandSlidIn(page);
  });

check('without IndexedDB the console works and says so once', async ({browser, url, log}) => {
  const context = await browser.createBrowserContext();
  const page = watch(await context.newPage(), log);
  await page.evaluateOnNewDocument(() => Object.defineProperty(window, 'indexedDB', {value: undefined}));
  await load(page, url);
  const status = await page.$eval('#status', (e) => e.textContent);
  expect(/not kept/.test(status), `status: ${status}`);
  const all = await lines(page, 100);
  expect(all.filter((l) => /keeps no settings/.test(l)).length === 1, 'no single note in the scrollback');
  await typeLine(page, 'triangle.size = 3');
  expect(await variableText(page, 'triangle.size') === '3.000000', 'the assignment did not take');
  await context.close();
});

// ---- the run ----------------------------------------------------------------------

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlik-chromium-'));
  const log = [];
  let browser, passed = 0, failed = 0, skipped = 0;
  try {
    browser = await launch(profile);
    const page = watch(await browser.newPage(), log);
    await load(page, url);
    for (const {name, body} of checks) {
      try {
        await settle(page);
        const result = await body({browser, page, url, log});
        if (typeof result === 'string' && result.startsWith('skip')) {
          ++skipped;
          console.log(`ok - ${name} # ${result}`);
        } else {
          ++passed;
          console.log(`ok - ${name}`);
        }
      } catch (error) {
        ++failed;
        console.log(`not ok - ${name}: ${error.message}`);
      }
    }
    const errors = log.filter((m) => m.type === 'error');
    if (errors.length === 0) {
      ++passed;
      console.log('ok - the browser\'s console holds no error');
    } else {
      ++failed;
      console.log('not ok - the browser\'s console holds errors:');
      for (const m of errors)
        console.log('    ' + m.text);
    }
  } finally {
    if (browser)
      await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  if (process.env.VORLIK_WEB_LOG)
    for (const m of log)
      console.log(`  [${m.type}] ${m.text}`);
  console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ''));
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.log(`not ok - the run: ${error.stack || error}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
