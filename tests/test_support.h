// Helpers the test programs share: whole files, commands run as child
// processes, temporary directories and a repeatable random sequence.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace zepa::test {

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RunResult {
  int exit_code = -1;  // -1 when the command could not start or did not exit
  std::string output;  // what it wrote to its standard output
};

// Runs a shell command; append " 2>&1" to capture its errors as well.
inline RunResult RunCommand(const std::string& command) {
  RunResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = ::pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// What a zepa-run wrote and how it ended.
struct ZepaRunResult {
  int code;
  std::string out, err;
};

// Runs zepa-run with args and the script in dir, made afresh, as its current
// directory, so that the dumps and any files the program writes stay apart;
// the script comes as a file, or on standard input when from_stdin.
inline ZepaRunResult RunZepaRunIn(const std::string& dir, const std::string& args, const std::string& script,
                                  bool from_stdin = false) {
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  std::ofstream(dir + "/script.txt", std::ios::binary) << script;
  const std::string run = std::string(ZEPA_BINARY_DIR) + "/host/zepa-run " + args +
                          (from_stdin ? " - <script.txt" : " script.txt");
  const int status = std::system(("cd '" + dir + "' && " + run + " >out.txt 2>err.txt").c_str());
  return {WEXITSTATUS(status), ReadFile(dir + "/out.txt"), ReadFile(dir + "/err.txt")};
}

// Starts zepa-run as a child with args and then the script, written into
// dir made afresh, as its current directory; its standard output goes to
// /dev/null. For a test that watches the running child (its memory, a signal).
inline pid_t StartZepaRunIn(const std::string& dir, const std::vector<std::string>& args,
                            const std::string& script) {
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  std::ofstream(dir + "/script.txt") << script;
  const std::string binary = std::string(ZEPA_BINARY_DIR) + "/host/zepa-run";
  std::vector<char*> argv{const_cast<char*>("zepa-run")};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(const_cast<char*>("script.txt"));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::freopen("/dev/null", "w", stdout);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

// The names of what dir holds, sorted.
inline std::vector<std::string> Entries(const std::filesystem::path& dir = ".") {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs fn in a child process whose files may not grow past limit_bytes, with
// SIGXFSZ ignored so that a write past it fails with EFBIG; the child exits
// with what fn returns. Returns the child's wait status.
template <typename Fn>
int WaitStatusWithFileSizeLimit(rlim_t limit_bytes, Fn fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{limit_bytes, limit_bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(fn());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// A new empty directory named prefix plus a unique suffix under the system's
// temporary directory; an empty path when none could be made.
inline std::filesystem::path MakeTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// A root for scratch files of this test process: test processes run at once.
inline std::string ScratchRoot() { return ::testing::TempDir() + "zepa-" + std::to_string(::getpid()) + "/"; }

// Makes dir the current directory for as long as it lives.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDirectory() { std::filesystem::current_path(old_); }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

// Runs every test in a fresh temporary directory, its current one while the
// test runs, removed afterwards: programs under test write into the current
// directory.
class InTempDir : public ::testing::Test {
 protected:
  explicit InTempDir(std::string prefix = "zepa-test-") : prefix_(std::move(prefix)) {}

  void SetUp() override {
    old_dir = std::filesystem::current_path();
    dir = MakeTempDir(prefix_);
    ASSERT_FALSE(dir.empty()) << "cannot make a temporary directory";
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  std::filesystem::path old_dir, dir;

 private:
  std::string prefix_;
};

// splitmix64: fast, and the same sequence on every platform.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Below(N)];
  }
};

// The generator's personal form answered whole, nine answers that each end
// with Enter: about 150 keys, far more than the BIOS buffer's 15, for the
// tests that paste them into a live host at once.
inline constexpr const char* kPersonalFormAnswers[] = {"Zed Zebra the Third",
                                                       "ZZ",
                                                       "Zoe Quentin Public",
                                                       "zed.zebra@zepa.example.org",
                                                       "555-0142",
                                                       "555-0199",
                                                       "12 Sample Lane, Flat 3",
                                                       "Exampleton Upper Town",
                                                       "EX 01234 Examplia"};

}  // namespace zepa::test
