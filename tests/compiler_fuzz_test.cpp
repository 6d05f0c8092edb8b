// The content compilers against broken sources: the pack's own sources,
// mutated at random (flipped bits, lost, doubled and swapped lines, cuts,
// stray UTF-8 and control bytes, very long lines, numbers out of range), are
// fed to the built tools. A tool must either compile (exit 0, output
// written) or refuse with exit 1, "SOURCE:LINE: message" on stderr and no
// output; a signal, a sanitizer report, a hang or any other exit code is a
// fault. crunchc reads a binary screen and screenc_art pictures drawn in an
// ANSI editor, so their refusals need only name the input.
//
// ZEPA_FUZZ_CASES sets the number of mutations per tool, ZEPA_FUZZ_SEED the
// base seed. A failing case keeps its directory (the mutated input, stderr)
// and names it, the seed and the case number in the failure message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/headless/art_export.h"
#include "tests/test_support.h"

extern char** environ;

namespace zepa {
namespace {

namespace fs = std::filesystem;

// A sanitized tool takes ten times as long to start, mostly in the kernel.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultCases = 100;
#else
constexpr int kDefaultCases = 400;
#endif
constexpr std::uint64_t kDefaultSeed = 0x7A65'7061'F022'2026ull;
constexpr unsigned kTimeoutSeconds = 10;
// Exit code the sanitizers use in the tools we start, so that a report can
// never pass for an ordinary refusal (their default is 1).
constexpr int kSanitizerExit = 86;
constexpr const char* kMail = "apply@zepa.example.org";

using test::Random;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 0);
}

// --- mutations of a text source ---

std::vector<std::string> SplitKeepingEnds(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

std::string Utf8(std::uint32_t code_point) {
  std::string out;
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
  return out;
}

// Characters a source could hold, characters it must not, and bytes that are
// no UTF-8 at all.
std::string StrayBytes(Random& rng) {
  static const std::array<std::string_view, 10> kBroken = {
      "\x80",     "\xBF\xBF",     "\xC0\x80",         "\xC3",
      "\xE2\x94", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
      "\xFF\xFE", "\xEF\xBB\xBF"};
  switch (rng.Below(5)) {
    case 0:
      return std::string(1, static_cast<char>(rng.Below(32)));  // control bytes, NUL included
    case 1:
      return std::string(1, rng.OneIn(2) ? '\x7F' : '\r');
    case 2:
      return Utf8(0x80 + static_cast<std::uint32_t>(rng.Below(0x800 - 0x80)));
    case 3: {
      std::uint32_t cp = 0x800 + static_cast<std::uint32_t>(rng.Below(0x10FFFF - 0x800));
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x2592;  // surrogates are the broken list's job
      return Utf8(cp);
    }
    default:
      return std::string(rng.Pick(kBroken));
  }
}

std::string LongLine(Random& rng, const std::vector<std::string>& lines) {
  static const std::array<std::string_view, 8> kUnits = {"#", ".", "|", " ", "x", "\xE2\x94\x80", "7", "\t"};
  const std::size_t length = 200 + rng.Below(rng.OneIn(4) ? 70000 : 2000);
  std::string unit(rng.Pick(kUnits));
  if (!lines.empty() && rng.OneIn(3)) {
    unit = lines[rng.Below(lines.size())];
    if (!unit.empty() && unit.back() == '\n') unit.pop_back();
    if (unit.empty()) unit = "#";
  }
  std::string out;
  while (out.size() < length) out += unit;
  return out + "\n";
}

// Every number of the text, as positions and lengths (a leading '-' and a
// hexadecimal 0x prefix belong to it).
std::vector<std::pair<std::size_t, std::size_t>> Numbers(const std::string& text) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t start = i > 0 && text[i - 1] == '-' ? i - 1 : i;
    std::size_t end = i;
    if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) end += 2;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
    found.emplace_back(start, end - start);
    i = end;
  }
  return found;
}

std::string OutOfRangeNumber(Random& rng) {
  static const std::array<std::string_view, 16> kValues = {"0",
                                                           "-1",
                                                           "-0",
                                                           "255",
                                                           "256",
                                                           "65535",
                                                           "65536",
                                                           "2147483647",
                                                           "2147483648",
                                                           "-2147483649",
                                                           "4294967296",
                                                           "18446744073709551616",
                                                           "99999999999999999999999999999",
                                                           "0x",
                                                           "0xFFFFFFFFFFFF",
                                                           "1e9"};
  return std::string(rng.Pick(kValues));
}

void MutateText(Random& rng, std::string& text) {
  auto lines = SplitKeepingEnds(text);
  switch (rng.Below(9)) {
    case 0:  // flip one bit
      if (!text.empty()) text[rng.Below(text.size())] ^= static_cast<char>(1 << rng.Below(8));
      return;
    case 1:  // lose a line
      if (!lines.empty()) lines.erase(lines.begin() + static_cast<long>(rng.Below(lines.size())));
      break;
    case 2:  // a line twice
      if (!lines.empty()) {
        const std::size_t i = rng.Below(lines.size());
        lines.insert(lines.begin() + static_cast<long>(i), lines[i]);
      }
      break;
    case 3:  // two lines change places
      if (!lines.empty()) std::swap(lines[rng.Below(lines.size())], lines[rng.Below(lines.size())]);
      break;
    case 4:  // cut short anywhere, inside a UTF-8 character too
      text.resize(rng.Below(text.size() + 1));
      return;
    case 5:
    case 6:  // stray bytes
      text.insert(rng.Below(text.size() + 1), StrayBytes(rng));
      return;
    case 7:  // a very long line
      lines.insert(lines.begin() + static_cast<long>(rng.Below(lines.size() + 1)), LongLine(rng, lines));
      break;
    default: {  // a number out of its range
      const auto numbers = Numbers(text);
      if (numbers.empty()) return;
      const auto [at, length] = numbers[rng.Below(numbers.size())];
      text.replace(at, length, OutOfRangeNumber(rng));
      return;
    }
  }
  text = Join(lines);
}

void MutateBinary(Random& rng, std::string& bytes) {
  switch (rng.Below(5)) {
    case 0:
      if (!bytes.empty()) bytes[rng.Below(bytes.size())] ^= static_cast<char>(1 << rng.Below(8));
      return;
    case 1:
      if (!bytes.empty()) bytes[rng.Below(bytes.size())] = static_cast<char>(rng.Below(256));
      return;
    case 2:
      bytes.resize(rng.Below(bytes.size() + 1));
      return;
    case 3:
      bytes.insert(rng.Below(bytes.size() + 1),
                   std::string(1 + rng.Below(8), static_cast<char>(rng.Below(256))));
      return;
    default:  // many bytes at once: characters, colours and blink bits all over the screen
      for (std::size_t n = rng.Below(200); n > 0 && !bytes.empty(); --n) {
        bytes[rng.Below(bytes.size())] = static_cast<char>(rng.Below(256));
      }
      return;
  }
}

// --- the tools ---

struct Seed {
  std::string file_name;
  std::string bytes;
};

struct Tool {
  const char* name;
  std::vector<std::string> seed_dirs;  // under the source tree, or the binary tree for built inputs
  bool seeds_in_binary_tree;
  bool binary_input;
  // Arguments after the tool's name; the random source picks among variants.
  std::function<std::vector<std::string>(const std::string& in, const std::string& out, Random& rng)> args;
  std::optional<std::size_t> output_bytes;      // the fixed size of a compiled item, when it has one
  const char* executable = nullptr;             // the tool's file in tools/, when it is not `name`
  std::vector<Seed> (*make_seeds)() = nullptr;  // the seeds, when they are made here, not found
};

std::string BinaryPath(std::string_view relative) {
  return std::string(ZEPA_BINARY_DIR) + "/" + std::string(relative);
}

std::string ExecutableOf(const Tool& tool) { return tool.executable ? tool.executable : tool.name; }

// The stored screens the build compiled, exported as an ANSI editor saves
// them (XBin, ANSI and binary text, each with its SAUCE record), for
// screenc's reading of pictures drawn elsewhere.
std::vector<Seed> ExportedArtSeeds() {
  std::vector<Seed> seeds;
  const std::pair<ArtKind, const char*> kinds[] = {
      {ArtKind::kXBin, ".xb"}, {ArtKind::kAnsi, ".ans"}, {ArtKind::kBinaryText, ".bin"}};
  for (const char* stored : {"reader/content/screens/contents.bin", "appgen/content/form.bin"}) {
    const std::string screen = test::ReadFile(BinaryPath(stored));
    if (screen.size() != 4000) continue;
    FrameCapture frame;
    std::copy(screen.begin(), screen.end(), frame.text.begin());
    for (const auto& [kind, extension] : kinds) {
      seeds.push_back({fs::path(stored).stem().string() + extension,
                       ExportArt(frame, kind, ArtCredits{"fuzz"}, GlyphCharacters{})});
    }
  }
  return seeds;
}

const std::vector<Tool>& Tools() {
  static const std::vector<Tool> tools = {
      {"screenc",
       {"appgen/content/screens", "reader/content/screens"},
       false,
       false,
       [](const std::string& in, const std::string& out, Random&) {
         return std::vector<std::string>{in, out, "--set", std::string("MAIL=") + kMail};
       },
       4000},
      {"fontc",
       {"appgen/content/font", "reader/content/font"},
       false,
       false,
       [](const std::string& in, const std::string& out, Random&) {
         return std::vector<std::string>{in, BinaryPath("platform/rom_font.bin"), out};
       },
       4096},
      {"linesc",
       {"reader/content/pages", "appgen/content/app_file"},
       false,
       false,
       [](const std::string& in, const std::string& out, Random&) {
         return std::vector<std::string>{in, out, "kFuzzLines"};
       },
       std::nullopt},
      {"formc",
       {"appgen/content/forms"},
       false,
       false,
       [](const std::string& in, const std::string& out, Random&) {
         return std::vector<std::string>{in, out};
       },
       std::nullopt},
      {"promptc",
       {"appgen/content/prompts"},
       false,
       false,
       [](const std::string& in, const std::string& out, Random&) {
         return std::vector<std::string>{in, out, "kFuzzPrompt"};
       },
       std::nullopt},
      {"sectionsc",
       {"appgen/content/app_file"},
       false,
       false,
       [](const std::string& in, const std::string& out, Random&) {
         return std::vector<std::string>{in, out};
       },
       std::nullopt},
      {"logoc",
       {"appgen/content/logo"},
       false,
       false,
       [](const std::string& in, const std::string& out, Random&) {
         return std::vector<std::string>{in, out};
       },
       std::nullopt},
      {"tunec",
       {"reader/content/tune"},
       false,
       false,
       [](const std::string& in, const std::string& out, Random&) {
         return std::vector<std::string>{in, out};
       },
       std::nullopt},
      {"screenc_art",
       {},
       true,
       true,
       [](const std::string& in, const std::string& out, Random&) {
         return std::vector<std::string>{in, out};
       },
       4000,
       "screenc",
       ExportedArtSeeds},
      {"crunchc",
       {"appgen/content", "reader/content"},
       true,
       true,
       [](const std::string& in, const std::string& out, Random& rng) {
         static const std::array<std::string_view, 4> kRows = {"25", "23", "0", "1"};
         static const std::array<std::string_view, 4> kMaxBytes = {"2056", "309", "65535", "4000"};
         return std::vector<std::string>{in,
                                         out,
                                         "--rows",
                                         std::string(rng.Pick(kRows)),
                                         "--max-bytes",
                                         std::string(rng.Pick(kMaxBytes))};
       },
       std::nullopt},
  };
  return tools;
}

using test::ReadFile;

// Text sources are the .txt files of the content folders; crunchc takes the
// 4000-byte screens screenc made of them during the build, and screenc's
// pictures drawn elsewhere are those screens exported.
std::vector<Seed> Seeds(const Tool& tool) {
  if (tool.make_seeds) return tool.make_seeds();
  std::vector<Seed> seeds;
  const fs::path root = tool.seeds_in_binary_tree ? ZEPA_BINARY_DIR : ZEPA_SOURCE_DIR;
  for (const std::string& dir : tool.seed_dirs) {
    if (!fs::is_directory(root / dir)) continue;
    std::vector<fs::path> paths;
    for (const auto& e : fs::directory_iterator(root / dir)) {
      const bool wanted = tool.binary_input
                              ? e.path().extension() == ".bin" && fs::file_size(e.path()) == 4000
                              : e.path().extension() == ".txt";
      if (e.is_regular_file() && wanted) paths.push_back(e.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) seeds.push_back({p.filename().string(), ReadFile(p)});
  }
  return seeds;
}

// --- running one case ---

struct Case {
  int number = 0;
  fs::path dir, input, output;
  std::vector<std::string> argv;
  std::size_t input_lines = 0;
};

struct Outcome {
  int status = 0;
  std::string stderr_text;
};

// The environment of the tools: ours, with the sanitizers' exit code set.
std::vector<std::string> ToolEnvironment() {
  std::vector<std::string> env;
  std::string asan = "ASAN_OPTIONS=", ubsan = "UBSAN_OPTIONS=";
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    if (entry.starts_with("ASAN_OPTIONS=")) {
      asan = std::string(entry) + ":";
    } else if (entry.starts_with("UBSAN_OPTIONS=")) {
      ubsan = std::string(entry) + ":";
    } else {
      env.emplace_back(entry);
    }
  }
  const std::string code = "exitcode=" + std::to_string(kSanitizerExit);
  env.push_back(asan + code);
  env.push_back(ubsan + code + ":print_stacktrace=1");
  return env;
}

// Starts the tool with stderr going to the case's directory; alarm() lives
// on through exec, so a tool that hangs dies of SIGALRM.
pid_t Start(const Case& c, const std::vector<std::string>& env) {
  std::vector<char*> argv, envp;
  for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string err_path = (c.dir / "stderr").string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null_fd < 0 || err_fd < 0 || chdir(c.dir.c_str()) != 0) _exit(127);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    alarm(kTimeoutSeconds);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

std::string Describe(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    return sig == SIGALRM ? "hung (no end within " + std::to_string(kTimeoutSeconds) + " s)"
                          : "killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
  }
  return "exit code " + std::to_string(WEXITSTATUS(status));
}

// "PATH:LINE:" at the start of the message; the line a positive number.
std::optional<long> ReportedLine(std::string_view message, std::string_view path) {
  if (!message.starts_with(path) || message.size() <= path.size() || message[path.size()] != ':')
    return std::nullopt;
  message.remove_prefix(path.size() + 1);
  std::size_t digits = 0;
  while (digits < message.size() && digits < 12 &&
         std::isdigit(static_cast<unsigned char>(message[digits]))) {
    ++digits;
  }
  if (digits == 0 || digits >= message.size() || message[digits] != ':') return std::nullopt;
  return std::stol(std::string(message.substr(0, digits)));
}

// What is wrong with the tool's answer to the case, or nothing.
std::optional<std::string> Verdict(const Tool& tool, const Case& c, const Outcome& o) {
  const std::string& err = o.stderr_text;
  if (err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos) {
    return "sanitizer report";
  }
  if (!WIFEXITED(o.status)) return Describe(o.status);
  const int code = WEXITSTATUS(o.status);
  const bool has_output = fs::exists(c.output);
  if (code == 0) {
    if (!has_output) return std::string("exit code 0 without an output file");
    if (tool.output_bytes && fs::file_size(c.output) != *tool.output_bytes) {
      return "output of " + std::to_string(fs::file_size(c.output)) + " bytes, not " +
             std::to_string(*tool.output_bytes);
    }
    return std::nullopt;
  }
  if (code != 1) return Describe(o.status);
  if (has_output) return std::string("refused, but left an output file");
  const std::string path = c.input.string();
  if (tool.binary_input) {
    if (!err.starts_with(path + ": ") || err.size() <= path.size() + 3) {
      return "refusal does not start with \"" + path + ": \" and a message";
    }
    return std::nullopt;
  }
  const auto line = ReportedLine(err, path);
  if (!line) return "refusal does not start with \"" + path + ":LINE:\"";
  if (*line < 1) return "refusal names line " + std::to_string(*line);
  // One past the last line is where a source that ends too early is reported.
  if (static_cast<std::size_t>(*line) > c.input_lines + 1) {
    return "refusal names line " + std::to_string(*line) + " of a source of " +
           std::to_string(c.input_lines) + " lines";
  }
  return std::nullopt;
}

std::size_t CountLines(const std::string& text) {
  const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

struct FuzzRun {
  std::uint64_t base_seed = kDefaultSeed;
  int cases = kDefaultCases;
  fs::path root;
  std::vector<std::string> failures;
  int compiled = 0, refused = 0;
};

// Inputs every tool must survive, whatever its sources hold: nothing at
// all, a lone line end or NUL, and the first source with CR LF line ends
// (as an editor on another system saves it) or without its last line end.
std::vector<std::string> EdgeInputs(const Tool& tool, const std::string& first) {
  if (tool.binary_input) return {"", first.substr(0, first.size() - 1), first + '\0', first + first};
  std::string crlf;
  for (char ch : first) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  std::string unended = first;
  while (!unended.empty() && (unended.back() == '\n' || unended.back() == '\r')) unended.pop_back();
  return {"", "\n", std::string(1, '\0'), crlf, unended};
}

// Cases 0 .. sources-1 are the sources as they stand, which must compile;
// then the edge inputs; then the random mutations.
Case MakeCase(const Tool& tool, const std::vector<Seed>& seeds, const std::vector<std::string>& edges,
              FuzzRun& run, int number) {
  Case c;
  c.number = number;
  Random rng{run.base_seed ^ (0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(number + 1))};
  const auto n = static_cast<std::size_t>(number);
  const Seed& seed = n < seeds.size()                  ? seeds[n]
                     : n < seeds.size() + edges.size() ? seeds[0]
                                                       : seeds[rng.Below(seeds.size())];
  std::string bytes = seed.bytes;
  if (n >= seeds.size() + edges.size()) {
    // Half the cases change one thing, so more of them get past the first check.
    for (std::size_t k = rng.OneIn(2) ? 1 : 2 + rng.Below(3); k > 0; --k)
      (tool.binary_input ? MutateBinary : MutateText)(rng, bytes);
  } else if (n >= seeds.size()) {
    bytes = edges[n - seeds.size()];
  }
  c.dir = run.root / ("case-" + std::to_string(number));
  fs::create_directories(c.dir);
  c.input = c.dir / seed.file_name;
  c.output = c.dir / "out.bin";
  std::ofstream(c.input, std::ios::binary) << bytes;
  c.input_lines = CountLines(bytes);
  c.argv = tool.args(c.input.string(), c.output.string(), rng);
  c.argv.insert(c.argv.begin(), BinaryPath(std::string("tools/") + ExecutableOf(tool)));
  return c;
}

void Finish(const Tool& tool, const Case& c, int status, FuzzRun& run) {
  const Outcome outcome{status, ReadFile(c.dir / "stderr")};
  if (const auto fault = Verdict(tool, c, outcome)) {
    std::ostringstream what;
    what << tool.name << " case " << c.number << " (ZEPA_FUZZ_SEED=0x" << std::hex << run.base_seed
         << std::dec << "): " << *fault << "\n  input kept in " << c.input.string()
         << "\n  stderr: " << outcome.stderr_text.substr(0, 300);
    run.failures.push_back(what.str());
    return;
  }
  (WEXITSTATUS(status) == 0 ? run.compiled : run.refused) += 1;
  fs::remove_all(c.dir);
}

// Runs every case with a few tools at a time.
void RunAll(const Tool& tool, const std::vector<Seed>& seeds, FuzzRun& run) {
  const std::vector<std::string> env = ToolEnvironment();
  const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 6u));
  const std::vector<std::string> edges = EdgeInputs(tool, seeds[0].bytes);
  const int total = static_cast<int>(seeds.size() + edges.size()) + run.cases;
  std::map<pid_t, Case> running;
  int next = 0;
  while (next < total || !running.empty()) {
    while (next < total && static_cast<int>(running.size()) < workers) {
      Case c = MakeCase(tool, seeds, edges, run, next++);
      const pid_t pid = Start(c, env);
      ASSERT_GT(pid, 0) << "fork failed: " << std::strerror(errno);
      running.emplace(pid, std::move(c));
    }
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    if (done < 0 && errno == EINTR) continue;
    ASSERT_GT(done, 0) << std::strerror(errno);
    const auto it = running.find(done);
    if (it == running.end()) continue;
    Finish(tool, it->second, status, run);
    running.erase(it);
  }
}

void PrintTo(const Tool& tool, std::ostream* os) { *os << tool.name; }

class CompilerFuzz : public ::testing::TestWithParam<Tool> {};

TEST_P(CompilerFuzz, EveryMutatedSourceCompilesOrIsRefusedCleanly) {
  const Tool& tool = GetParam();
  ASSERT_TRUE(fs::exists(BinaryPath(std::string("tools/") + ExecutableOf(tool))))
      << tool.name << " was not built";
  const std::vector<Seed> seeds = Seeds(tool);
  ASSERT_FALSE(seeds.empty()) << "no content sources for " << tool.name;

  FuzzRun run;
  run.base_seed = EnvNumber("ZEPA_FUZZ_SEED", kDefaultSeed);
  run.cases = static_cast<int>(EnvNumber("ZEPA_FUZZ_CASES", kDefaultCases));
  run.root = test::MakeTempDir(std::string("zepa-fuzz-") + tool.name + "-");
  ASSERT_FALSE(run.root.empty());

  RunAll(tool, seeds, run);

  std::cout << tool.name << ": " << seeds.size() << " sources and " << run.cases << " mutations, "
            << run.compiled << " compiled, " << run.refused << " refused, " << run.failures.size()
            << " faults\n";
  for (const std::string& f : run.failures) ADD_FAILURE() << f;
  if (run.failures.empty()) fs::remove_all(run.root);
}

INSTANTIATE_TEST_SUITE_P(Tools, CompilerFuzz, ::testing::ValuesIn(Tools()),
                         [](const ::testing::TestParamInfo<Tool>& info) {
                           return std::string(info.param.name);
                         });

// The harness itself: a refusal must name the source and a line within it.
TEST(CompilerFuzzVerdict, JudgesTheToolsAnswers) {
  const Tool& text_tool = Tools()[0];
  const Tool& binary_tool = Tools().back();
  Case c;
  c.input = "/x/in.txt";
  c.output = "/nonexistent/zepa-fuzz-out.bin";
  c.input_lines = 10;
  const auto exit_with = [](int code) { return code << 8; };
  const struct {
    const Tool* tool;
    int status;
    std::string err;
    bool fault;
  } cases[] = {
      {&text_tool, exit_with(1), "/x/in.txt:3: unknown layer\n", false},
      {&text_tool, exit_with(1), "/x/in.txt:11: source ends inside a layer\n", false},
      {&text_tool, exit_with(1), "/x/in.txt:12: too far\n", true},
      {&text_tool, exit_with(1), "/x/in.txt:0: no line\n", true},
      {&text_tool, exit_with(1), "/x/in.txt: no line\n", true},
      {&text_tool, exit_with(1), "in.txt:3: another name\n", true},
      {&text_tool, exit_with(2), "/x/in.txt:3: usage\n", true},
      {&text_tool, exit_with(0), "", true},  // no output written
      {&text_tool, SIGSEGV, "", true},
      {&text_tool, SIGALRM, "", true},
      {&text_tool, exit_with(1), "/x/in.txt:3: x\n==1==ERROR: AddressSanitizer: heap-buffer-overflow\n",
       true},
      {&text_tool, exit_with(1), "tools/screenc.cpp:10:5: runtime error: signed integer overflow\n", true},
      {&binary_tool, exit_with(1), "/x/in.txt: not a 4000-byte screen\n", false},
      {&binary_tool, exit_with(1), "/x/in.txt\n", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.err);
    EXPECT_EQ(Verdict(*k.tool, c, {k.status, k.err}).has_value(), k.fault);
  }
}

}  // namespace
}  // namespace zepa
