/*
 * Turns a key script into Command records and carries each one out against a headless session.
 * ParseScript cuts the text into lines, ParseLine finds the line's row in kCommands and lets that
 * row's parser check the argument and store it in the command. The runner later calls the row's
 * action with a ScriptRun, whose session, recorder and art credits are shared by the whole script.
 * Arguments are checked while parsing, so a misspelt key or a bad count on a late line is reported
 * before the first command runs. Dump and art actions build the file's bytes in memory and hand
 * them to WriteOutputFile.
 */
#include "host/headless/script_commands.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>

#include "host/headless/apng_recorder.h"
#include "host/headless/art_export.h"
#include "host/headless/output_file.h"
#include "host/headless/state_report.h"
#include "host/terminal/glyph_names.h"
#include "platform/cp437.h"
#include "platform/renderer.h"

namespace zepa {

namespace {

using ParseError = std::optional<std::string>;

// Counts and milliseconds: up to nine digits, so that they fit an int.
constexpr int kCountDigits = 9;

// A carriage return counts as a blank here, so lines with CRLF ends parse like the others. Text of
// nothing but blanks gives an empty string.
std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Empty text is refused too, and so is a sign: "-5" and "+5" are not numbers here.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char d) { return d >= '0' && d <= '9'; });
}

// Too large is kept apart from not a number because ParseKey treats the two differently: "x" and a
// word belongs to the key's name, while "x" and a huge number is an error.
enum class Count { kOk, kNotANumber, kTooLarge };

// Sets `value` for kOk alone; on the other results it keeps what the caller had in it.
Count ParseCount(std::string_view digits, int& value) {
  if (!AllDigits(digits)) return Count::kNotANumber;
  // Leading zeros do not count towards the nine digits, so "0000000012" is 12. For "000" the
  // search finds nothing, the minimum makes `lead` the whole length, and the loop below adds no
  // digit, which leaves 0.
  const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
  if (digits.size() - lead > kCountDigits) return Count::kTooLarge;
  value = 0;
  for (char d : digits.substr(lead)) value = value * 10 + (d - '0');
  return Count::kOk;
}

// The limit in the message is built from kCountDigits as a row of nines (999999999), so it follows
// the constant.
std::string TooLarge(std::string_view what, std::string_view digits) {
  return std::string(what) + " " + std::string(digits) + " is too large (at most " +
         std::string(kCountDigits, '9') + ")";
}

// '#' starts a comment wherever it stands, except where it is the key that a
// `key` line names ("key #", "key # x3", "key # # the hash key").
std::string StripComment(std::string_view line) {
  // Where the search for a comment's '#' begins; it moves only past a '#' that is a key name.
  std::size_t from = 0;
  const std::size_t lead = line.find_first_not_of(" \t");
  // A blank must follow "key", so a longer word that merely begins with it gets no exception. The
  // length test comes first because it guards the index.
  if (lead != std::string_view::npos && line.substr(lead).starts_with("key") && lead + 3 < line.size() &&
      IsBlank(line[lead + 3])) {
    // The '#' must stand alone to be a name. In "key #5" it starts a comment, and the command is
    // left without a key name.
    const std::size_t name = line.find_first_not_of(" \t", lead + 3);
    if (name != std::string_view::npos && line[name] == '#' &&
        (name + 1 == line.size() || IsBlank(line[name + 1]))) {
      // In "key # # the hash key" the name is at index 4, so the search starts at 5 and finds the
      // comment at 6; "key # " remains, which ParseLine trims.
      from = name + 1;
    }
  }
  return std::string(line.substr(0, line.find('#', from)));
}

// --- parsers: the rest of the line into the command ---

ParseError ParseKey(std::string_view rest_view, Command& command) {
  // Takes a last word of the form xN as a repeat count and the rest as the key's name. "Up x3"
  // splits at index 2 into the name "Up" and the digits "3". A lone "x" has no blank before it and
  // stays a name.
  if (rest_view.empty()) return "'key' needs a key name";
  std::string rest(rest_view);
  const auto space = rest.find_last_of(" \t");
  if (space != std::string::npos && rest.size() > space + 2 && rest[space + 1] == 'x') {
    const std::string_view digits = std::string_view(rest).substr(space + 2);
    int repeat = 0;
    switch (ParseCount(digits, repeat)) {
      case Count::kTooLarge:
        return TooLarge("repeat count", digits);
      case Count::kOk:
        if (repeat < 1) return "repeat count must be at least 1";
        command.count = repeat;
        // Set for x1 as well, so "key Up x1" runs until idle after the press while "key Up" does
        // not.
        command.idle_after = true;
        rest = Trim(rest.substr(0, space));
        break;
      case Count::kNotANumber:
        break;  // part of the key's name
    }
  }
  // Looked up here only to refuse an unknown name early; the command keeps the name, and PressKey
  // passes it to the session.
  if (!KeyInputByName(rest)) return "unknown key name '" + rest + "'";
  command.text = rest;
  return std::nullopt;
}

// The conversion is only a test: the command keeps the UTF-8 text, and its result is dropped.
ParseError ParseText(std::string_view rest, Command& command) {
  command.text = std::string(rest);
  if (!Utf8ToCp437(command.text)) return "text has a character with no code page 437 form";
  return std::nullopt;
}

ParseError ParseNothing(std::string_view rest, Command& command) {
  if (!rest.empty()) return "'" + std::string(command.spec->word) + "' takes no argument";
  return std::nullopt;
}

// Zero is accepted, unlike the repeat count of `key` and the span of `apng`, which must be at
// least 1.
ParseError ParseWait(std::string_view rest, Command& command) {
  switch (ParseCount(rest, command.count)) {
    case Count::kOk:
      return std::nullopt;
    case Count::kTooLarge:
      return TooLarge("'wait'", rest);
    case Count::kNotANumber:
      break;
  }
  return "'wait' needs a number of milliseconds";
}

// A NUL would end the name early in system calls that take C strings, so the file opened would not
// be the one the script names.
ParseError FileName(std::string_view name, Command& command) {
  if (name.find('\0') != std::string_view::npos) return "the file name holds a NUL byte";
  command.text = std::string(name);
  return std::nullopt;
}

ParseError ParseFile(std::string_view rest, Command& command) {
  if (rest.empty()) return "'" + std::string(command.spec->word) + "' needs a file name";
  return FileName(rest, command);
}

// apng MS FILE: the milliseconds first, so the file name may hold blanks.
ParseError ParseSpanAndFile(std::string_view rest, Command& command) {
  // For "500 my file.png" the first blank is at 3, giving the digits "500" and the name "my
  // file.png". Without a blank, `digits` is the whole argument.
  const auto blank = rest.find_first_of(" \t");
  const std::string_view digits = rest.substr(0, blank);
  const Count count = ParseCount(digits, command.count);
  if (count == Count::kTooLarge) return TooLarge("'apng'", digits);
  // The missing blank must be refused before the substr below, which throws for a position past
  // the end. The argument arrives trimmed, so a blank found here has a name after it.
  if (blank == std::string_view::npos || count != Count::kOk || command.count < 1) {
    return "'apng' needs a number of milliseconds and a file name";
  }
  return FileName(Trim(rest.substr(blank)), command);
}

// --- actions ---

RunFailure PressKey(ScriptRun& run, const Command& command) {
  // The end is tested before each press, so a program that quits at the second of five repeats
  // gets no third key.
  for (int i = 0; i < command.count && !run.session.Ended(); ++i) {
    run.session.Key(command.text);
    if (command.idle_after) run.session.Idle();
  }
  return std::nullopt;
}

RunFailure TypeText(ScriptRun& run, const Command& command) {
  run.session.Type(command.text);
  return std::nullopt;
}

RunFailure Idle(ScriptRun& run, const Command&) {
  run.session.Idle();
  return std::nullopt;
}

RunFailure Wait(ScriptRun& run, const Command& command) {
  run.session.Wait(command.count);
  return std::nullopt;
}

RunFailure RunToEnd(ScriptRun& run, const Command&) {
  run.session.RunToEnd();
  return std::nullopt;
}

// Only starts the recording. RunScript calls the recorder's Finish after each command and once
// more at the end of the run, which is why later commands can go on meanwhile.
RunFailure RecordApng(ScriptRun& run, const Command& command) {
  return run.recorder.Start(run.session, command.text, command.count);
}

// --- dumps: what the machine shows now, as a file's bytes ---

std::string ScreenBytes(HeadlessSession& session) { return session.ScreenText(); }

// Reads the text image as it stands at this moment, not the last completed frame that PngBytes and
// WriteArt use.
std::string AttrsBytes(HeadlessSession& session) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      // Cells are pairs of character and attribute, row by row, so the attribute is the odd byte:
      // with 80 columns, column 3 of row 1 is at 2 * 83 + 1 = 167.
      const std::uint8_t a = session.machine().text().Image()[2 * (y * kColumns + x) + 1];
      // High four bits first: 0x1F is written as "1f".
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

// The last completed frame as an RGBA PNG, made by libpng.
std::string PngBytes(HeadlessSession& session) {
  const std::vector<std::uint8_t> picture = RenderFrame(session.machine().LastFrame());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kPictureWidth;
  image.height = kPictureHeight;
  image.format = PNG_FORMAT_RGBA;
  // The macro gives an upper bound for the compressed size. libpng sets `size` to the bytes really
  // written, and the resize below cuts the rest off.
  std::string png(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
  png_alloc_size_t size = png.size();
  // The first 0 asks for no conversion to 8 bits, the second for rows packed without gaps; an RGBA
  // picture has no colour map, hence the null.
  const bool written = png_image_write_to_memory(&image, png.data(), &size, 0, picture.data(), 0, nullptr);
  png_image_free(&image);
  // The message is an array inside `image`, so it can still be read after png_image_free. Main
  // catches the exception and ends the run with exit code 125.
  if (!written) throw std::runtime_error(std::string("cannot make the PNG: ") + image.message);
  png.resize(size);
  return png;
}

std::string StateBytes(HeadlessSession& session) {
  return StateReport(session.machine(), session.ExitCode());
}

// --- the last completed frame as a text-art file ---

ParseError ParseTitle(std::string_view rest, Command& command) {
  // The row sets raw_rest, so the text comes untrimmed and a '#' in it is kept: "title  My #1 "
  // gives "My #1". An empty title is accepted and blanks the earlier one.
  command.text = Trim(rest);
  return std::nullopt;
}

// Stays in the run's credits until the next title line, so files written before this one keep
// their earlier title.
RunFailure SetTitle(ScriptRun& run, const Command& command) {
  run.credits.title = command.text;
  return std::nullopt;
}

RunFailure WriteArt(ScriptRun& run, const Command& command, ArtKind kind) {
  const FrameCapture& frame = run.session.machine().LastFrame();
  GlyphCharacters characters{};
  // Only the UTF-8 form gets the table of characters made from the frame's font; the other kinds
  // are handed a value-initialized one.
  if (kind == ArtKind::kAnsiUtf8) characters = CharactersOfFont(frame.font, NamedGlyphsOfThePack());
  return WriteOutputFile(command.text, ExportArt(frame, kind, run.credits, characters));
}

// An action is a plain function pointer with no room for an art kind, so each kind has its own
// small function.
RunFailure WriteXBin(ScriptRun& run, const Command& command) {
  return WriteArt(run, command, ArtKind::kXBin);
}
RunFailure WriteAnsi(ScriptRun& run, const Command& command) {
  return WriteArt(run, command, ArtKind::kAnsi);
}
RunFailure WriteAnsiUtf8(ScriptRun& run, const Command& command) {
  return WriteArt(run, command, ArtKind::kAnsiUtf8);
}
RunFailure WriteBinaryText(ScriptRun& run, const Command& command) {
  return WriteArt(run, command, ArtKind::kBinaryText);
}

// Row order is the order of the help list. Fields left out take their defaults: no dump, argument
// trimmed and stripped of comments, and run even after the program has ended. A row whose action
// is WriteDump must set `dump`, since WriteDump calls it without a test. Commands point at these
// rows, which live as long as the program.
constexpr CommandSpec kCommands[] = {
    {.word = "key",
     .syntax = "key NAME [xN]",
     .help = "one keystroke into the BIOS keyboard buffer (N times, each followed by idle); NAME: Enter Esc "
             "Space Backspace Tab Up Down Left Right Home End PgUp PgDn Ins Del F1...F10 CtrlBreak, a single "
             "character, or code N",
     .parse = ParseKey,
     .act = PressKey,
     .drives_program = true},
    {.word = "type",
     .syntax = "type TEXT",
     .help = "each character of the rest of the line as a keystroke followed by idle",
     .parse = ParseText,
     .act = TypeText,
     .raw_rest = true,
     .drives_program = true},
    {.word = "idle",
     .syntax = "idle",
     .help = "run until the program waits for a key with its buffer empty (or ends)",
     .parse = ParseNothing,
     .act = Idle,
     .drives_program = true},
    {.word = "wait",
     .syntax = "wait MS",
     .help = "let MS milliseconds of machine time pass",
     .parse = ParseWait,
     .act = Wait,
     .drives_program = true},
    {.word = "screen",
     .syntax = "screen FILE",
     .help = "write the 25 rows as UTF-8 text",
     .parse = ParseFile,
     .act = WriteDump,
     .dump = ScreenBytes},
    {.word = "attrs",
     .syntax = "attrs FILE",
     .help = "write 25 lines of 80 hexadecimal attributes",
     .parse = ParseFile,
     .act = WriteDump,
     .dump = AttrsBytes},
    {.word = "png",
     .syntax = "png FILE",
     .help = "write the last completed frame as a 720x400 PNG",
     .parse = ParseFile,
     .act = WriteDump,
     .dump = PngBytes},
    {.word = "apng",
     .syntax = "apng MS FILE",
     .help = "record the frames shown over the next MS milliseconds of machine time as an animated PNG "
             "(written once that time has passed, or when the run ends); the commands after it run meanwhile",
     .parse = ParseSpanAndFile,
     .act = RecordApng},
    {.word = "state",
     .syntax = "state FILE",
     .help = "write JSON: time, cursor, window, attribute, DAC, font, mode sets, music, exit code",
     .parse = ParseFile,
     .act = WriteDump,
     .dump = StateBytes},
    {.word = "title",
     .syntax = "title TEXT",
     .help = "the title in the SAUCE record of the art files written after it (at most 35 characters; "
             "before any title line, the program's name)",
     .parse = ParseTitle,
     .act = SetTitle,
     .raw_rest = true},
    {.word = "xbin",
     .syntax = "xbin FILE",
     .help = "write the last completed frame as an XBin with its font and its 16 text colours (the DAC as "
             "the frame began) and a SAUCE record; attribute bit 7 blinks",
     .parse = ParseFile,
     .act = WriteXBin},
    {.word = "ans",
     .syntax = "ans FILE",
     .help = "write the last completed frame as ANSI art in code page 437, with a SAUCE record",
     .parse = ParseFile,
     .act = WriteAnsi},
    {.word = "ans-utf8",
     .syntax = "ans-utf8 FILE",
     .help = "write the last completed frame as ANSI art in UTF-8, each glyph as the character it shows, "
             "with a SAUCE record",
     .parse = ParseFile,
     .act = WriteAnsiUtf8},
    {.word = "bin",
     .syntax = "bin FILE",
     .help = "write the last completed frame as binary text (character, attribute) with a SAUCE record",
     .parse = ParseFile,
     .act = WriteBinaryText},
    {.word = "end",
     .syntax = "end",
     .help = "run until the program ends",
     .parse = ParseNothing,
     .act = RunToEnd,
     .drives_program = true},
};

// Compares whole words, so "ans" and "ans-utf8" cannot be taken for each other whatever their
// order.
const CommandSpec* SpecOf(std::string_view word) {
  for (const CommandSpec& spec : kCommands) {
    if (spec.word == word) return &spec;
  }
  return nullptr;
}

// A command whose argument is the rest of the line as typed: the word, then
// a blank or the line's end.
const CommandSpec* RawCommandOf(std::string_view body) {
  for (const CommandSpec& spec : kCommands) {
    // The size test comes before the index, since a line that is just the word has no character
    // after it.
    if (spec.raw_rest && body.starts_with(spec.word) &&
        (body.size() == spec.word.size() || IsBlank(body[spec.word.size()]))) {
      return &spec;
    }
  }
  return nullptr;
}

}  // namespace

// The bytes are made before WriteOutputFile is entered, so a dump that throws, as PngBytes can,
// leaves the target file untouched.
RunFailure WriteDump(ScriptRun& run, const Command& command) {
  return WriteOutputFile(command.text, command.spec->dump(run.session));
}

std::span<const CommandSpec> ScriptCommands() { return kCommands; }

// A blank line and a bad line both return nothing; only `error` tells them apart. It is not
// cleared here, so the caller must pass an empty string.
std::optional<Command> ParseLine(std::string raw, int line, std::string& error) {
  // getline leaves the '\r' of a CRLF line in place, and `type` takes its text untrimmed, so it
  // would become part of the typed text.
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  const std::size_t lead = std::min(raw.find_first_not_of(" \t"), raw.size());
  const std::string_view body = std::string_view(raw).substr(lead);
  Command command{nullptr, line};
  std::string rest;
  // Raw commands are looked for before comments are stripped, otherwise a '#' in a typed text or a
  // title would cut it short.
  if ((command.spec = RawCommandOf(body))) {
    // Skips the word and exactly one blank: "type  hi" types " hi". For a bare "type" the minimum
    // keeps the position at the end of the line, and the argument is empty.
    rest = std::string(body.substr(std::min(body.size(), command.spec->word.size() + 1)));
  } else {
    const std::string text = Trim(StripComment(raw));
    if (text.empty()) return std::nullopt;  // blank or comment: no command
    const auto space = text.find_first_of(" \t");
    const std::string word = text.substr(0, space);
    command.spec = SpecOf(word);
    if (!command.spec) {
      error = "unknown command '" + word + "'";
      return std::nullopt;
    }
    rest = space == std::string::npos ? "" : Trim(text.substr(space + 1));
  }
  // The spec must already be set, because ParseNothing and ParseFile read the command's word from
  // it for their messages.
  if (ParseError why = command.spec->parse(rest, command)) {
    error = *why;
    return std::nullopt;
  }
  return command;
}

// On failure `commands` still holds the lines parsed before the bad one, so the caller must look
// at the result before using it.
bool ParseScript(std::string_view script, const std::string& name, std::vector<Command>& commands) {
  std::istringstream in{std::string(script)};
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    // Fresh for each line, as ParseLine needs it empty.
    std::string error;
    std::optional<Command> command = ParseLine(raw, line, error);
    if (!error.empty()) {
      std::cerr << "zepa-run: " << name << ":" << line << ": " << error << "\n";
      return false;
    }
    if (command) commands.push_back(std::move(*command));
  }
  return true;
}

// `width` must be at least the length of the term: the resize to the indent would cut off a term
// longer than the column and its gap.
void PrintHelpRow(std::ostream& out, std::string_view term, std::size_t width, std::string_view text) {
  // The help is read in the user's terminal, not on the emulated screen: the
  // width a terminal is taken to have.
  constexpr std::size_t kLineWidth = 80;
  // Two blanks of margin, the term's column, then two blanks of gap; a width of 10 puts the text
  // at column 14, counted from 0.
  const std::size_t indent = 2 + width + 2;
  std::string line = "  " + std::string(term);
  line.resize(indent, ' ');
  std::size_t words_on_line = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    // Drops the word and the blank after it; the last word has none, so the count is held to what
    // is left.
    text.remove_prefix(std::min(end + 1, text.size()));
    // A line may be exactly 80 wide. The first word of a line is placed whatever its length, so an
    // overlong word gets a line to itself and no empty line is printed.
    if (words_on_line > 0 && line.size() + 1 + word.size() > kLineWidth) {
      out << line << "\n";
      line.assign(indent, ' ');
      words_on_line = 0;
    }
    if (words_on_line++ > 0) line += ' ';
    line += word;
  }
  out << line << "\n";
}

void PrintCommandHelp(std::ostream& out) {
  std::size_t width = 0;
  // The widest syntax must be known before the first row is printed, hence two passes over the
  // table.
  for (const CommandSpec& spec : kCommands) width = std::max(width, spec.syntax.size());
  for (const CommandSpec& spec : kCommands) PrintHelpRow(out, spec.syntax, width, spec.help);
}

}  // namespace zepa
