// The browser host's entry points, called by the page's JavaScript layer.
// One program runs at a time; its files are written into a folder of the
// in-memory file system and offered as downloads as soon as they are complete.
#include <emscripten.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/programs.h"
#include "host/web/web_host.h"
#include "host/web/web_keyboard.h"
#include "host/web/web_page.h"
#include "platform/cp437.h"

namespace {

constexpr int kHostFailure = 1;
const std::filesystem::path kProgramFolder = "/run";

std::unique_ptr<zepa::WebHost> running;
std::array<std::array<char, 64>, 2> key_texts{};

// Files are offered under their own names (the file service writes a
// hidden temporary one and renames it), again whenever their bytes change.
std::map<std::string, std::vector<std::uint8_t>> offered;

// A fresh, empty current directory for each run, so a restart offers only its own files.
void EnterEmptyFolder() {
  // The usual mask of a login: the in-memory file system starts with 0777,
  // which would leave the program's files unreadable, to the page as well.
  umask(022);
  std::error_code error;
  std::filesystem::remove_all(kProgramFolder, error);
  std::filesystem::create_directories(kProgramFolder);
  std::filesystem::current_path(kProgramFolder);
  offered.clear();
}

// The program's files as it wrote them, and a UTF-8 copy for today's
// editors: line ends, tabs and the end-of-file mark stay as they are, every
// other byte becomes the character the screen shows for it.
std::string Utf8CopyOf(const std::vector<std::uint8_t>& bytes) {
  std::string utf8;
  for (const std::uint8_t byte : bytes) {
    if (byte == '\t' || byte == '\n' || byte == '\r' || byte == 0x1A) {
      utf8 += static_cast<char>(byte);
    } else {
      zepa::AppendUtf8(utf8, zepa::Cp437ToUnicode(byte));
    }
  }
  return utf8;
}

void OfferWrittenFiles() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(kProgramFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.starts_with(".")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (const auto it = offered.find(name); it != offered.end() && it->second == bytes) continue;
    offered[name] = bytes;
    zepa::web_page::OfferFile(name, bytes, Utf8CopyOf(bytes));
  }
}

}  // namespace

extern "C" {

// Runs the named program to its end, its music on the Nuked OPL3 core when
// `nuked_opl` is set, else on the lighter one (as the window does unless
// told); the exit code, or 1 for an unknown name.
EMSCRIPTEN_KEEPALIVE int zepa_run(const char* name, int nuked_opl) {
  const std::optional<zepa::ProgramFn> program = zepa::ProgramByName(name);
  if (!program || running) return kHostFailure;
  EnterEmptyFolder();
  running = std::make_unique<zepa::WebHost>(nuked_opl ? zepa::OplCore::kNuked : zepa::OplCore::kFast);
  const int code = running->Run(*program);
  running.reset();
  OfferWrittenFiles();
  return code;
}

// Where the page writes a key press's KeyboardEvent.key (0) and .code (1),
// NUL-terminated, before calling zepa_key. Exports are called directly, not
// through ccall, as a program may be suspended in the middle of its run.
EMSCRIPTEN_KEEPALIVE char* zepa_key_text(int which) { return key_texts[which == 0 ? 0 : 1].data(); }

// A key press from the page: the WebKeyAction it means. A keystroke goes to
// the running program; the page carries out the host's own actions.
EMSCRIPTEN_KEEPALIVE int zepa_key(int ctrl, int alt, int shift) {
  const zepa::WebKey web_key = zepa::KeyOfBrowserEvent(
      key_texts[0].data(), key_texts[1].data(), {.ctrl = ctrl != 0, .alt = alt != 0, .shift = shift != 0});
  if (running && web_key.action == zepa::WebKeyAction::kKeystroke) running->PostKey(web_key.stroke);
  if (running && web_key.action == zepa::WebKeyAction::kBreak) running->PostBreak();
  return static_cast<int>(web_key.action);
}

EMSCRIPTEN_KEEPALIVE void zepa_break() {
  if (running) running->PostBreak();
}

// 1 while the program waits for a key with its keyboard buffer empty.
EMSCRIPTEN_KEEPALIVE int zepa_idle() { return running && running->Idle() ? 1 : 0; }

// Show frame `number` exactly and hold it; a negative number lets the picture go on.
EMSCRIPTEN_KEEPALIVE void zepa_freeze(double number) {
  if (!running) return;
  running->FreezeAt(number < 0 ? std::nullopt
                               : std::optional<std::uint64_t>(static_cast<std::uint64_t>(number)));
}

// Offers the files the running program has written since the last look;
// the page asks a few times a second, so a file is there to take while the
// program still shows that it saved it.
EMSCRIPTEN_KEEPALIVE void zepa_offer_new_files() {
  if (running) OfferWrittenFiles();
}

EMSCRIPTEN_KEEPALIVE int zepa_frozen() { return running && running->Frozen() ? 1 : 0; }

}  // extern "C"
