// zepa-run [--wav FILE] [--max-ms N] PROGRAM SCRIPT
// Runs a program on the headless host from a key script and writes what it
// sees. Machine time runs free, so the same script always gives the same output.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/apng_writer.h"
#include "host/headless/headless_session.h"
#include "host/headless/state_report.h"
#include "host/headless/wav_writer.h"
#include "host/programs.h"
#include "platform/cp437.h"
#include "platform/png_writer.h"
#include "platform/renderer.h"

namespace zepa {
namespace {

// Exit code for the runner's own failures and for a program stopped without a code; otherwise Main
// returns the program's code, which may be the same number.
constexpr int kRunnerFailure = 125;

enum class Op { kKey, kType, kIdle, kWait, kScreen, kAttrs, kPng, kApng, kState, kEnd };

struct Command {
  Op op;
  // Line in the script; -1 marks a blank or comment line, which ParseScript drops.
  int line = 0;
  std::string text{};  // key name, text to type, or file name
  int count = 1;       // key repeats, or milliseconds (wait, apng)
  // Set only by a repeat count: "key #" just posts the key, while "key # x1" also runs the program
  // until it waits again.
  bool idle_after = false;
};

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// '#' starts a comment wherever it stands, except where it is the key that a
// `key` line names ("key #", "key # x3", "key # # the hash key").
std::string StripComment(std::string_view line) {
  // For "key # x3 # note" the search for a comment starts at 5, just after the key, and finds the
  // '#' at 9. In "key #a" the '#' does not stand alone, so it starts a comment and the key name is
  // missing.
  std::size_t from = 0;
  const std::size_t lead = line.find_first_not_of(" \t");
  if (lead != std::string_view::npos && line.substr(lead).starts_with("key") && lead + 3 < line.size() &&
      IsBlank(line[lead + 3])) {
    const std::size_t name = line.find_first_not_of(" \t", lead + 3);
    if (name != std::string_view::npos && line[name] == '#' &&
        (name + 1 == line.size() || IsBlank(line[name + 1]))) {
      from = name + 1;
    }
  }
  return std::string(line.substr(0, line.find('#', from)));
}

bool ParseCount(std::string_view digits, int& value) {
  // Nine digits fit a 32-bit int, so the sum cannot overflow. Signs and blanks are refused; on
  // failure value may hold a part of the number.
  if (digits.empty() || digits.size() > 9) return false;
  value = 0;
  for (char d : digits) {
    if (d < '0' || d > '9') return false;
    value = value * 10 + (d - '0');
  }
  return true;
}

std::optional<Command> ParseKey(std::string rest, int line, std::string& error) {
  Command command{Op::kKey, line};
  const auto space = rest.find_last_of(" \t");
  // The last word is a count only if it is x and digits; anything else stays part of the name and
  // is judged by KeyInputByName. "# x3" gives the key # with a count of 3, while "x3" alone is
  // taken as a name.
  if (space != std::string::npos && rest.size() > space + 2 && rest[space + 1] == 'x') {
    int repeat = 0;
    if (ParseCount(std::string_view(rest).substr(space + 2), repeat)) {
      if (repeat < 1) {
        error = "repeat count must be at least 1";
        return std::nullopt;
      }
      command.count = repeat;
      command.idle_after = true;
      rest = Trim(rest.substr(0, space));
    }
  }
  // Checked while parsing, so Perform can ignore the result of Key.
  if (!KeyInputByName(rest)) {
    error = "unknown key name '" + rest + "'";
    return std::nullopt;
  }
  command.text = rest;
  return command;
}

std::optional<Command> ParseLine(std::string raw, int line, std::string& error) {
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  const std::size_t lead = std::min(raw.find_first_not_of(" \t"), raw.size());
  const std::string_view body = std::string_view(raw).substr(lead);
  // Comes before comments are stripped, because '#' can be typed. One blank after the word is
  // skipped and further ones are typed: with two blanks before an a, a blank and the a are typed.
  // body[4] exists because "type" alone is tested first.
  if (body == "type" || (body.starts_with("type") && IsBlank(body[4]))) {
    // The rest of the line is the text, blanks and '#' included.
    const std::string text(body.size() > 5 ? body.substr(5) : std::string_view{});
    if (!Utf8ToCp437(text)) {
      error = "text has a character with no code page 437 form";
      return std::nullopt;
    }
    return Command{Op::kType, line, text};
  }
  const std::string text = Trim(StripComment(raw));
  if (text.empty()) return Command{Op::kIdle, -1};  // blank or comment: no command
  const auto space = text.find_first_of(" \t");
  const std::string word = text.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : Trim(text.substr(space + 1));
  // The name is the whole rest of the line, so it may hold blanks but no '#'.
  auto file_command = [&](Op op) -> std::optional<Command> {
    if (rest.empty()) {
      error = "'" + word + "' needs a file name";
      return std::nullopt;
    }
    return Command{op, line, rest};
  };
  if (word == "key") {
    if (rest.empty()) {
      error = "'key' needs a key name";
      return std::nullopt;
    }
    return ParseKey(rest, line, error);
  }
  if (word == "idle" || word == "end") {
    if (!rest.empty()) {
      error = "'" + word + "' takes no argument";
      return std::nullopt;
    }
    return Command{word == "idle" ? Op::kIdle : Op::kEnd, line};
  }
  if (word == "wait") {
    Command command{Op::kWait, line};
    if (!ParseCount(rest, command.count)) {
      error = "'wait' needs a number of milliseconds";
      return std::nullopt;
    }
    return command;
  }
  if (word == "screen") return file_command(Op::kScreen);
  if (word == "attrs") return file_command(Op::kAttrs);
  if (word == "png") return file_command(Op::kPng);
  if (word == "apng") {
    // apng MS FILE: the milliseconds first, so the file name may hold blanks.
    const auto blank = rest.find_first_of(" \t");
    Command command{Op::kApng, line};
    if (blank == std::string::npos || !ParseCount(rest.substr(0, blank), command.count) ||
        command.count < 1) {
      error = "'apng' needs a number of milliseconds and a file name";
      return std::nullopt;
    }
    // Cannot be empty: rest was trimmed, so a blank inside it has text after it.
    command.text = Trim(rest.substr(blank));
    return command;
  }
  if (word == "state") return file_command(Op::kState);
  error = "unknown command '" + word + "'";
  return std::nullopt;
}

// The whole script is parsed before the program starts, so a mistake in its last line stops the
// run with nothing done; only the first mistake is reported.
bool ParseScript(std::istream& in, const std::string& name, std::vector<Command>& commands) {
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    std::string error;
    std::optional<Command> command = ParseLine(raw, line, error);
    if (!command) {
      std::cerr << "zepa-run: " << name << ":" << line << ": " << error << "\n";
      return false;
    }
    if (command->line >= 0) commands.push_back(*command);
  }
  return true;
}

bool WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
  if (!out) {
    std::cerr << "zepa-run: cannot write " << path << "\n";
    return false;
  }
  return true;
}

// Two hex digits a cell, high nibble first, with no gaps: attribute 0x1F prints as 1f, and a row
// of 80 cells is 160 characters.
std::string AttrsText(const Machine& m) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const std::uint8_t a = m.text().Image()[2 * (y * kColumns + x) + 1];
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

// The frames shown over a stretch of machine time, for an animated PNG. The
// frame on screen when it starts comes first; each frame after it is shown
// from the time it was completed.
struct Recording {
  std::string path;
  Dots start = 0, end = 0;
  // frames[i] is shown from shown_from[i], so both lists must grow together.
  std::vector<FrameCapture> frames{};
  std::vector<Dots> shown_from{};
};

struct Recorder {
  std::optional<Recording> open;

  void Start(HeadlessSession& session, const Command& command) {
    // Only one recording can be open; a new one writes out the old one, even before its time is
    // up.
    Finish(session);
    const Dots now = session.Now();
    open = Recording{command.text, now, now + static_cast<Dots>(command.count) * kDotsPerMs};
    open->frames.push_back(session.machine().LastFrame());
    open->shown_from.push_back(now);
    // The listener holds this recorder and the session by reference, so it must be taken off, as
    // Finish does, before either goes away. It drops frames completed at or after the end of the
    // recording.
    session.OnFrame([this, &session](const FrameCapture& frame) {
      if (!open || session.Now() >= open->end) return;
      open->frames.push_back(frame);
      open->shown_from.push_back(session.Now());
    });
  }

  // Writes the recording once its time has passed, or now when `force`.
  void Finish(HeadlessSession& session, bool force = true) {
    if (!open || (!force && session.Now() < open->end)) return;
    session.OnFrame(nullptr);
    // A run that ends early cuts the recording short; one that goes past the end does not lengthen
    // it.
    const Dots stop = std::min(session.Now(), open->end);
    // Rounds positions, not lengths, so errors do not add up: frames starting at 0, 14.3 and 28.6
    // ms and stopping at 42.9 ms last 14, 15 and 14 ms, 43 together, where rounding each length
    // gives 42.
    auto ms_in = [&](Dots t) { return static_cast<int>((t - open->start + kDotsPerMs / 2) / kDotsPerMs); };
    std::vector<RecordedFrame> frames;
    for (std::size_t i = 0; i < open->frames.size(); ++i) {
      const Dots until = i + 1 < open->frames.size() ? open->shown_from[i + 1] : stop;
      frames.push_back({std::move(open->frames[i]), ms_in(until) - ms_in(open->shown_from[i])});
    }
    if (std::optional<std::string> error = WriteApng(open->path, frames)) {
      std::cerr << "zepa-run: " << *error << "\n";
    }
    open.reset();
  }
};

// The dumps look at different moments: text and attributes come from text memory as it is now, the
// picture from the last completed frame.
void Dump(HeadlessSession& session, const Command& command) {
  Machine& m = session.machine();
  switch (command.op) {
    case Op::kScreen:
      WriteFile(command.text, session.ScreenText());
      break;
    case Op::kAttrs:
      WriteFile(command.text, AttrsText(m));
      break;
    case Op::kPng: {
      const std::vector<std::uint8_t> picture = RenderFrame(m.LastFrame());
      if (const auto error = WritePng(command.text, picture.data(), kPictureWidth, kPictureHeight)) {
        std::cerr << "zepa-run: " << *error << "\n";
      }
      break;
    }
    case Op::kState:
      WriteFile(command.text, StateReport(m, session.ExitCode()));
      break;
    default:
      break;
  }
}

void Perform(HeadlessSession& session, Recorder& recorder, const Command& command) {
  // Allowed after the program's end too: time then stands still, and the file holds just the last
  // frame, which FrameControl gives the minimum of 1 ms.
  if (command.op == Op::kApng) {
    recorder.Start(session, command);
    return;
  }
  // Commands that drive the program fall into Dump's default case and do nothing, while files can
  // still be written from the final state.
  if (session.Ended()) {
    Dump(session, command);
    return;
  }
  switch (command.op) {
    case Op::kKey:
      for (int i = 0; i < command.count && !session.Ended(); ++i) {
        session.Key(command.text);
        if (command.idle_after) session.Idle();
      }
      break;
    case Op::kType:
      session.Type(command.text);
      break;
    case Op::kIdle:
      session.Idle();
      break;
    case Op::kWait:
      session.Wait(command.count);
      break;
    case Op::kEnd:
      session.RunToEnd();
      break;
    default:
      Dump(session, command);
      break;
  }
}

// Machine time counts dots in 64 bits.
constexpr long long kLongestRunMs = INT64_MAX / kDotsPerMs;

long long WholeMs(Dots t) { return static_cast<long long>(t / kDotsPerMs); }

int Usage() {
  std::cerr << "usage: zepa-run [--wav FILE] [--max-ms N] PROGRAM SCRIPT\n"
               "  PROGRAM: zepamag or zepaapp; SCRIPT: a file, or - for standard input\n";
  return kRunnerFailure;
}

int Main(int argc, char** argv) {
  std::string wav_path;
  long long max_ms = 600000;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that comes last and lacks its value falls through to the "--" test and gives the
    // usage text.
    if (arg == "--wav" && i + 1 < argc) {
      wav_path = argv[++i];
    } else if (arg == "--max-ms" && i + 1 < argc) {
      char* end = nullptr;
      max_ms = std::strtoll(argv[++i], &end, 10);
      if (*end != '\0' || max_ms <= 0) return Usage();
      // Tested before the multiplication by kDotsPerMs below, which could otherwise overflow the
      // 64-bit time.
      if (max_ms > kLongestRunMs) {
        std::cerr << "zepa-run: --max-ms " << argv[i]
                  << " is more machine time than zepa-run can count (at most " << kLongestRunMs << ")\n";
        return kRunnerFailure;
      }
    } else if (arg.starts_with("--") && arg != "-") {
      return Usage();
    } else {
      // Takes a lone "-" as well, which as the script name means standard input.
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) return Usage();
  const std::string& program_name = positional[0];
  const std::string& script_name = positional[1];

  std::vector<Command> commands;
  if (script_name == "-") {
    if (!ParseScript(std::cin, "-", commands)) return kRunnerFailure;
  } else {
    std::ifstream script(script_name);
    if (!script) {
      std::cerr << "zepa-run: cannot read " << script_name << "\n";
      return kRunnerFailure;
    }
    if (!ParseScript(script, script_name, commands)) return kRunnerFailure;
  }

  std::optional<ProgramFn> program = ProgramByName(program_name);
  if (!program) {
    std::cerr << "zepa-run: " << UnknownProgramMessage(program_name) << "\n";
    return kRunnerFailure;
  }

  HeadlessSession session(*program, static_cast<Dots>(max_ms) * kDotsPerMs);
  // Must come before the first command, since samples are kept only from here on.
  session.RecordSound(!wav_path.empty());
  Recorder recorder;
  for (const Command& command : commands) {
    Perform(session, recorder, command);
    // Checked after each command, so a recording whose time passes in the middle of a long command
    // is written when that command returns.
    recorder.Finish(session, false);
  }
  // A script need not finish the program: what remains runs until it ends, waits for a key or
  // reaches the limit.
  if (!session.Ended()) session.RunToEnd();
  // Writes a recording still open, whose time may not be up, and takes the listener off.
  recorder.Finish(session);

  if (!wav_path.empty()) {
    const std::string error = WriteWav(wav_path, session.Sound(), kSampleRateHz);
    if (!error.empty()) std::cerr << "zepa-run: " << error << "\n";
  }
  const long long at_ms = WholeMs(session.Now());
  if (std::optional<int> code = session.ExitCode()) {
    std::cout << "exit " << *code << " at " << at_ms << " ms" << std::endl;
    return *code;
  }
  if (session.Reason() == StopReason::kTimeLimit) {
    std::cout << "stopped at " << at_ms << " ms: time limit" << std::endl;
  } else {
    std::cout << "stopped at " << at_ms << " ms: waiting for a key" << std::endl;
  }
  return kRunnerFailure;
}

}  // namespace
}  // namespace zepa

int main(int argc, char** argv) { return zepa::Main(argc, argv); }
