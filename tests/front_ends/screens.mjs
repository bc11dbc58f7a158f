// Screens as the table compares them: 25 rows of text (code page 437 shown
// as Unicode, blank cells as spaces) and, where a front end shows colours
// as pixels, 25 rows of colour digits ('.' for a blank cell). Pictures are
// read back into cells with the glyph table; the headless replay's cells
// come from front_end_reference.
import {execFileSync} from 'node:child_process';

export const rows = 25;
export const columns = 40;

// The palette, glyphs and characters of the game, from the headless build.
export function loadFont(reference) {
  const font = JSON.parse(execFileSync(reference, ['glyphs'], {encoding: 'utf8'}));
  // A glyph's rows as a text key; the first code with those rows stands for
  // all that look alike (0, space and 255 are all blank).
  const keyOf = glyph => glyph.join(',');
  const codeOfGlyph = new Map();
  font.glyphs.forEach((glyph, code) => {
    if (!codeOfGlyph.has(keyOf(glyph))) codeOfGlyph.set(keyOf(glyph), code);
  });
  const blank = keyOf(font.glyphs[0]);
  const rgb = font.palette.map(value => [(value >> 16) & 255, (value >> 8) & 255, value & 255]);
  return {...font, keyOf, codeOfGlyph, blank, rgb};
}

const hexDigits = '0123456789abcdef';

function character(font, code) {
  return font.keyOf(font.glyphs[code]) === font.blank ? ' ' : String.fromCodePoint(font.characters[code]);
}

function makeScreen(text, colours) {
  return {text, colours, key: text.join('\n') + (colours ? `\n${colours.join('\n')}` : '')};
}

// A headless screen (codes and colours as hex) as the table's screen; a
// cell the picture would show blank (a blank glyph, or colour 0) is blank.
export function fromCells(font, codes, colours) {
  const text = [];
  const shown = [];
  for (let row = 0; row < rows; ++row) {
    let line = '';
    let colourLine = '';
    for (let column = 0; column < columns; ++column) {
      const at = row * columns + column;
      const code = parseInt(codes.substr(at * 2, 2), 16);
      const colour = colours[at];
      const blank = character(font, code) === ' ' || colour === '0';
      line += blank ? ' ' : character(font, font.codeOfGlyph.get(font.keyOf(font.glyphs[code])));
      colourLine += blank ? '.' : colour;
    }
    text.push(line);
    shown.push(colourLine);
  }
  return makeScreen(text, shown);
}

// A 320 x 200 picture of palette indices (an array, or a text of one
// character 'a' + index a pixel; -1 or '?' for a colour not in the text
// palette) read back into cells. A cell that no glyph in one colour
// explains reads as U+FFFD.
export function fromPicture(font, picture) {
  const at = typeof picture === 'string' ? i => (picture[i] === '?' ? -1 : picture.charCodeAt(i) - 97) : i => picture[i];
  const text = [];
  const shown = [];
  for (let row = 0; row < rows; ++row) {
    let line = '';
    let colourLine = '';
    for (let column = 0; column < columns; ++column) {
      let colour = 0;
      let readable = true;
      const glyph = [];
      for (let y = 0; y < 8; ++y) {
        let bits = 0;
        for (let x = 0; x < 8; ++x) {
          const index = at((row * 8 + y) * 320 + column * 8 + x);
          if (index === 0) continue;
          if (index < 0 || (colour && index !== colour)) readable = false;
          colour = index;
          bits |= 0x80 >> x;
        }
        glyph.push(bits);
      }
      const code = font.codeOfGlyph.get(font.keyOf(glyph));
      if (!readable || code === undefined) {
        line += '\uFFFD';
        colourLine += '?';
      } else if (colour === 0) {
        line += ' ';
        colourLine += '.';
      } else {
        line += character(font, code);
        colourLine += hexDigits[colour];
      }
    }
    text.push(line);
    shown.push(colourLine);
  }
  return makeScreen(text, shown);
}

// The terminal's grid: rows of characters and, where the terminal's
// colours could be told, rows of colour digits as the pictures have them.
export function fromText(lines, colourLines = null) {
  const pad = (line, filler) => {
    const cells = Array.from(line ?? '').slice(0, columns);
    while (cells.length < columns) cells.push(filler);
    return cells.join('');
  };
  const text = [];
  for (let row = 0; row < rows; ++row) text.push(pad(lines[row], ' '));
  return makeScreen(text, colourLines && text.map((line, row) => pad(colourLines[row], '.')));
}

// Whether a front end's screen is the headless one, cell for cell: text
// and colours.
export function same(shown, headless) {
  if (shown.text.some((line, row) => line !== headless.text[row])) return false;
  return shown.colours.every((line, row) => line === headless.colours[row]);
}

// What differs, for a failure's message.
export function difference(shown, headless) {
  const lines = [];
  for (let row = 0; row < rows; ++row) {
    if (shown.text[row] !== headless.text[row]) {
      lines.push(`row ${row + 1} shows  ${JSON.stringify(shown.text[row])}`,
          `  headless shows ${JSON.stringify(headless.text[row])}`);
    } else if (shown.colours[row] !== headless.colours[row]) {
      lines.push(`row ${row + 1} colours ${shown.colours[row]}`, `  headless colours ${headless.colours[row]}`);
    }
  }
  return lines.join('\n');
}

export function print(screen) {
  return screen.text.map(line => line.trimEnd()).join('\n');
}

// The screens that wait for the player, told by their texts.
const kinds = {
  title: screen => screen.text[0].startsWith('Gulpquest') && screen.text[11].startsWith('Press any key to begin.'),
  'level start': screen => screen.text[24].includes('(Press any key to begin)'),
  question: screen => screen.text[24].includes('Are you sure? (Y/N)'),
};

export function kindOf(screen) {
  for (const [kind, test] of Object.entries(kinds)) if (test(screen)) return kind;
  return '';
}

export const isLevelOne = screen => screen.text[0].includes(' Level 1 ');
export const isWipe = screen => screen.text.some(line => line === '*'.repeat(columns));
export const isBlank = screen => screen.text.every(line => line.trim() === '');

// The waits of a timeline ([{at, screen}], times in ms): each run of
// screens of one kind, from when it first showed to when another screen
// took its place (null while it stays), with the screen of the run that
// stayed longest,
// and then the wipe after the last question, from its first row of stars
// to the screen it leaves.
export function waits(timeline) {
  const found = [];
  let open = null;
  timeline.forEach(({at, screen}, index) => {
    const kind = kindOf(screen);
    // A reading that met the screen half painted stays up a reading at
    // most: the run's screen is the one that stayed longest.
    const lasted = (timeline[index + 1]?.at ?? Infinity) - at;
    if (open && kind === open.kind) {
      if (lasted > open.lasted) Object.assign(open, {screen, lasted});
      return;
    }
    if (open) open.until = at;
    open = null;
    if (kind) {
      open = {kind, at, until: null, screen, index, lasted};
      found.push(open);
    }
  });
  // The wipe that ends the game follows its last question (a monster's
  // catch has a wipe of its own).
  const lastQuestion = found.findLast(wait => wait.kind === 'question');
  const from = lastQuestion ? lastQuestion.index : 0;
  const wipe = timeline.findIndex(({screen}, index) => index > from && isWipe(screen));
  if (wipe >= 0) {
    const after = timeline.slice(wipe).findIndex(({screen}) => !isWipe(screen));
    const last = after < 0 ? null : timeline[wipe + after];
    found.push({kind: 'wipe', at: timeline[wipe].at, until: last ? last.at : null, screen: timeline[wipe].screen,
                index: wipe});
  }
  return found;
}

// The waits as text: what stayed how long.
export function describeWaits(list) {
  return list.map(wait => `${wait.kind} ${wait.until === null ? 'to the end' : `${Math.round(wait.until - wait.at)} ms`}`)
      .join(', ');
}
