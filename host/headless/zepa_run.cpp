// zepa-run [--wav FILE] [--max-ms N] PROGRAM SCRIPT
// Runs a program on the headless host from a key script and writes what it
// sees. Machine time runs free, so the same script always gives the same output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host/headless/apng_recorder.h"
#include "host/headless/headless_session.h"
#include "host/headless/output_file.h"
#include "host/headless/script_commands.h"
#include "host/headless/wav_writer.h"
#include "host/programs.h"

namespace zepa {
namespace {

// Exit code for the runner's own failures and for a program stopped without a code; otherwise Main
// returns the program's code, which may be the same number.
constexpr int kRunnerFailure = 125;

// Machine time counts dots in 64 bits.
constexpr long long kLongestRunMs = INT64_MAX / kDotsPerMs;

// A script longer than this is not one (a device such as /dev/zero, or the
// wrong file): reading stops there.
constexpr std::size_t kLongestScriptBytes = 16 << 20;

struct Options {
  std::string wav_path;
  long long max_ms = 600000;
  std::vector<std::string> positional{};
};

// What the command line asks for: a run, or an exit code now.
using Arguments = std::variant<Options, int>;

// An option that takes a value; `apply` returns an exit code (after its message) for a refused value.
struct OptionSpec {
  std::string_view name;
  std::string_view value;  // as --help shows it
  std::string_view help;
  std::optional<int> (*apply)(Options& options, const char* value);
};

int Usage() {
  std::cerr << "usage: zepa-run [--wav FILE] [--max-ms N] PROGRAM SCRIPT\n"
               "  PROGRAM: zepamag or zepaapp; SCRIPT: a file, or - for standard input\n";
  return kRunnerFailure;
}

std::optional<int> SetWav(Options& options, const char* value) {
  options.wav_path = value;
  return std::nullopt;
}

std::optional<int> SetMaxMs(Options& options, const char* value) {
  char* end = nullptr;
  errno = 0;
  options.max_ms = std::strtoll(value, &end, 10);
  if (*end != '\0' || options.max_ms <= 0) return Usage();
  if (options.max_ms > kLongestRunMs || errno == ERANGE) {
    std::cerr << "zepa-run: --max-ms " << value << " is more machine time than zepa-run can count (at most "
              << kLongestRunMs << ")\n";
    return kRunnerFailure;
  }
  return std::nullopt;
}

constexpr OptionSpec kOptions[] = {
    {"--wav", "FILE", "record the music at 48000 Hz, 16-bit stereo, into FILE", SetWav},
    {"--max-ms", "N", "limit machine time to N milliseconds (default 600000)", SetMaxMs},
};

void Help() {
  std::cout << "usage: zepa-run [--wav FILE] [--max-ms N] PROGRAM SCRIPT\n"
               "       zepa-run --help | --version\n"
               "Runs PROGRAM (zepamag or zepaapp) on the headless host from the key script\n"
               "SCRIPT (a file, or - for standard input), in the current directory, with\n"
               "machine time running free.\n"
               "Options:\n";
  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const OptionSpec& option : kOptions) {
    rows.emplace_back(std::string(option.name) + " " + std::string(option.value), option.help);
  }
  rows.emplace_back("--help, -h", "print this help and exit");
  rows.emplace_back("--version", "print the version and exit");
  std::size_t width = 0;
  for (const auto& [term, text] : rows) width = std::max(width, term.size());
  for (const auto& [term, text] : rows) PrintHelpRow(std::cout, term, width, text);
  std::cout << "Commands, one a line (# starts a comment):\n";
  PrintCommandHelp(std::cout);
  std::cout << "See zepa-run(1).\n";
}

Arguments ParseArguments(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    Help();
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "zepa-run " << ZEPA_VERSION << "\n";
    return 0;
  }
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const OptionSpec* option = nullptr;
    for (const OptionSpec& spec : kOptions) {
      if (arg == spec.name) option = &spec;
    }
    if (option && i + 1 < argc) {
      if (std::optional<int> code = option->apply(options, argv[++i])) return *code;
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      options.positional.emplace_back(arg);
    }
  }
  if (options.positional.size() != 2) return Usage();
  return options;
}

// Reads the whole script, with a bound, from a file or standard input ("-").
// Returns why it could not, or nothing.
std::optional<std::string> ReadScript(const std::string& name, std::string& script) {
  auto failure = [&](const std::string& why) { return "cannot read " + name + ": " + why; };
  const int fd = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failure(std::strerror(errno));
  struct stat st {};
  int error = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : 0;
  char chunk[1 << 16];
  while (!error && script.size() <= kLongestScriptBytes) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    script.append(chunk, static_cast<std::size_t>(n));
  }
  if (fd != STDIN_FILENO) ::close(fd);
  if (error) return failure(std::strerror(error));
  if (script.size() > kLongestScriptBytes) return failure("longer than 16 MiB, too long for a script");
  return std::nullopt;
}

RunFailure RunScript(ScriptRun& run, const std::vector<Command>& commands) {
  for (const Command& command : commands) {
    if (!(command.spec->drives_program && run.session.Ended())) {
      if (RunFailure failure = command.spec->act(run, command)) return failure;
    }
    if (RunFailure failure = run.recorder.Finish(run.session, false)) return failure;
  }
  if (!run.session.Ended()) run.session.RunToEnd();
  return run.recorder.Finish(run.session);
}

// The --wav recording, written as the music is made.
struct SoundRecording {
  explicit SoundRecording(const std::string& path) : file(path), wav(file, kSampleRateHz) {}
  std::optional<std::string> Finish() {
    if (std::optional<std::string> failure = wav.Finish())
      return "cannot write " + file.path() + ": " + *failure;
    return file.Commit();
  }
  OutputFile file;
  WavWriter wav;
};

long long WholeMs(Dots t) { return static_cast<long long>(t / kDotsPerMs); }

// The last line of standard output, and zepa-run's exit code.
int Report(const HeadlessSession& session) {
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

int Fail(const std::string& message) {
  std::cerr << "zepa-run: " << message << "\n";
  return kRunnerFailure;
}

int Run(const Options& options) {
  const std::string& program_name = options.positional[0];
  const std::string& script_name = options.positional[1];
  std::string script;
  if (std::optional<std::string> failure = ReadScript(script_name, script)) return Fail(*failure);
  std::vector<Command> commands;
  if (!ParseScript(script, script_name, commands)) return kRunnerFailure;
  std::optional<ProgramFn> program = ProgramByName(program_name);
  if (!program) return Fail(UnknownProgramMessage(program_name));
  std::unique_ptr<SoundRecording> sound;  // outlives the session too: its program thread writes the music
  if (!options.wav_path.empty()) {
    if (std::optional<std::string> refused = RefusedOutputPath(options.wav_path)) return Fail(*refused);
    sound = std::make_unique<SoundRecording>(options.wav_path);
    if (std::optional<std::string> failure = sound->file.Failure()) return Fail(*failure);
  }

  ApngRecorder recorder;  // outlives the session, whose program thread reports frames to it
  HeadlessSession session(*program, static_cast<Dots>(options.max_ms) * kDotsPerMs);
  if (sound) {
    session.RecordSoundTo(
        [&sound](const std::int16_t* samples, std::size_t count) { sound->wav.Add(samples, count); });
  }
  ScriptRun run{session, recorder};
  run.credits.title = program_name;
  if (RunFailure failure = RunScript(run, commands)) return Fail(*failure);
  if (sound) {
    if (std::optional<std::string> failure = sound->Finish()) return Fail(*failure);
  }
  return Report(session);
}

// A signal that ends the run takes the files being written with it, then
// ends zepa-run as it would have (the shell sees the same status).
extern "C" void EndBySignal(int signal) {
  RemovePartialOutputs();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

int Main(int argc, char** argv) {
  // A file size limit makes a write fail with EFBIG, reported as any failed write.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU}) {
    std::signal(signal, EndBySignal);
  }
  Arguments arguments = ParseArguments(argc, argv);
  if (const int* code = std::get_if<int>(&arguments)) return *code;
  try {
    return Run(std::get<Options>(arguments));
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace
}  // namespace zepa

int main(int argc, char** argv) { return zepa::Main(argc, argv); }
