#pragma once
// zepa-run's script language: one command a line, each word with its parser,
// its action and the help line that `zepa-run --help` prints (and that the
// manual page's command list is checked against). A new command is one more
// row of the table in script_commands.cpp.
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/art_export.h"
#include "host/headless/headless_session.h"

namespace zepa {

class ApngRecorder;
struct CommandSpec;

// One parsed script line.
struct Command {
  const CommandSpec* spec = nullptr;
  int line = 0;
  std::string text{};  // key name, text to type, or file name
  int count = 1;       // key repeats, or milliseconds (wait, apng)
  bool idle_after = false;
};

// What the commands act on while a script runs.
struct ScriptRun {
  HeadlessSession& session;
  ApngRecorder& recorder;
  ArtCredits credits{};  // the SAUCE record's words in the art files written
};

// A message that ends the run (without the "zepa-run: " in front), or nothing.
using RunFailure = std::optional<std::string>;

struct CommandSpec {
  std::string_view word;
  std::string_view syntax;  // as --help shows it, arguments in capitals
  std::string_view help;
  // Fills the command from the rest of the line: trimmed and without its
  // comment, or as typed when `raw_rest`. Returns an error message or nothing.
  std::optional<std::string> (*parse)(std::string_view rest, Command& command);
  RunFailure (*act)(ScriptRun& run, const Command& command);
  // For a command that writes a file of what the machine shows now (act
  // WriteDump): the file's bytes.
  std::string (*dump)(HeadlessSession& session) = nullptr;
  bool raw_rest = false;        // blanks and '#' belong to the argument
  bool drives_program = false;  // does nothing once the program has ended
};

// The action of a dump command: writes the bytes its entry's dump gives to the command's file.
RunFailure WriteDump(ScriptRun& run, const Command& command);

// Every command, in the order --help lists them.
std::span<const CommandSpec> ScriptCommands();

// One script line: a command, nothing for a blank or comment line, or an
// error message in `error`.
std::optional<Command> ParseLine(std::string raw, int line, std::string& error);

// Every command of a script; false after reporting the first bad line as
// "zepa-run: NAME:LINE: why" on standard error.
bool ParseScript(std::string_view script, const std::string& name, std::vector<Command>& commands);

// One entry of a help list: the term in a column `width` wide, then the
// text, wrapped at 80 columns under itself.
void PrintHelpRow(std::ostream& out, std::string_view term, std::size_t width, std::string_view text);

// The command list of --help: syntax then help, one entry each.
void PrintCommandHelp(std::ostream& out);

}  // namespace zepa
