'use strict';
// The img_zeltra_text command line that writes what the text panel downloads: its
// parameters' names and defaults are the program's table's (TEXT_PARAMETERS).

// The names the text panel gives its downloads, and its command line: the program's own
// picture for a text= message without o= (the table's default), and the display data
// beside it as the converter names them from the picture's name.
const TEXT_FILES = {
  bmp: TEXT_PARAMETERS.o.default,
  csv: replaceExtension(TEXT_PARAMETERS.o.default, BMP2CSV_PARAMETERS.o.extension),
};

// A word of the command line as a shell takes it: bare where it can be, the value in
// double quotes where cmd.exe and a POSIX shell read them alike (a POSIX shell keeps a
// backslash before any letter, so the \\n escapes pass), else in single quotes (for a
// POSIX shell: cmd.exe has no way to pass a double quote inside a word).
function shellWord(word) {
  if (/^[A-Za-z0-9_=.,:/+@%-]+$/.test(word)) return word;
  const equals = word.indexOf('=');
  const [name, value] = [word.slice(0, equals + 1), word.slice(equals + 1)];
  if (!/["$`!]|\\\\/.test(value)) return `${name}"${value}"`;
  return `${name}'${value.replaceAll("'", "'\\''")}'`;
}

// The text= value of the box's content: its backslashes and line breaks as the
// program's escapes.
function textParameter(message) {
  return message.replaceAll('\\', '\\\\').replaceAll('\n', '\\n');
}

// `name=value` of one of the program's parameters; a name it does not have is a slip here.
function textWord(name, value) {
  if (!(name in TEXT_PARAMETERS)) throw new Error(`img_zeltra_text has no parameter ${name}=`);
  return `${name}=${value}`;
}

// The word of a yes-or-no parameter that a ticked box stands for: the one not the default.
function otherWord(name) {
  const { words, default: chosen } = TEXT_PARAMETERS[name];
  return words.find((word) => word !== chosen);
}

// The command line for `settings` (the panel's, as the module takes them, with the words
// of align and valign: alignWord, valignWord; the colours by their codes, outline null
// for none; fallbackWords, the chain's fonts as fallback= names them). `fontFile`: the
// name of the user's font.
function textCommand(message, settings, fontFile) {
  const p = TEXT_PARAMETERS;
  const words = ['img_zeltra_text', textWord('text', textParameter(message))];
  if (settings.font === 'file') {
    words.push(textWord('font', fontFile ?? ''));
  } else if (settings.font !== p.font.default) {
    words.push(textWord('font', settings.font));
  }
  if (settings.face !== p.face.default) words.push(textWord('face', settings.face));
  if (settings.dots !== p.dots.default) words.push(textWord('dots', settings.dots));
  if (settings.fallbackWords.length > 0) words.push(textWord('fallback', settings.fallbackWords.join(',')));
  if (settings.width !== p.size.default.width || settings.height !== p.size.default.height) {
    words.push(textWord('size', `${settings.width}x${settings.height}`));
  }
  for (const name of ['colour', 'background']) {
    const colour = p[name].names[settings[name]];
    if (colour !== p[name].default) words.push(textWord(name, colour));
  }
  const outline = settings.outline === null ? p.outline.none : p.outline.names[settings.outline];
  if (outline !== p.outline.default) words.push(textWord('outline', outline));
  if (settings.alignWord !== p.align.default) words.push(textWord('align', settings.alignWord));
  if (settings.valignWord !== p.valign.default) words.push(textWord('valign', settings.valignWord));
  if (settings.spacing !== p.spacing.default) words.push(textWord('spacing', settings.spacing));
  if (settings.leading !== p.leading.default) words.push(textWord('leading', settings.leading));
  if (settings.scale !== p.scale.default) words.push(textWord('scale', settings.scale));
  if (settings.wrap) words.push(textWord('wrap', otherWord('wrap')));
  if (settings.missingBox) words.push(textWord('missing', otherWord('missing')));
  words.push(textWord('o', TEXT_FILES.bmp), textWord('csv', TEXT_FILES.csv));
  return words.map(shellWord).join(' ');
}
