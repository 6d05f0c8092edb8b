#pragma once
// The application generator's state: one struct, owned by RunGenerator and
// passed by reference to every part of the program.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "effects/palette.h"
#include "platform/bios_keyboard.h"

namespace zepa {

// On/off bytes of the generator hold 0 or 5; the forms test for 5, the file
// writer for a value above 1.
inline constexpr std::uint8_t kOff = 0;
inline constexpr std::uint8_t kOn = 5;

struct PositionFlags {
  std::uint8_t modder_wanted = kOff;
  std::uint8_t artist_wanted = kOff;
  std::uint8_t coder_wanted = kOff;
};

// The selected entry of the position menu and where its text starts (the
// menu's table says where; the menu sets it before use).
struct MenuCursor {
  int column = 0;
  int row = 0;
  int entry = 1;  // 1..5
};

// Every answer of the questionnaire, as typed (code page 437 bytes), and the
// four drawing-medium toggles.
struct ApplicantRecord {
  std::string handle, handle_abbrev, real_name, mail_address, voice_phone, data_phone;
  std::array<std::string, 3> postal_address;
  std::string mod_software, mod_kinds, mod_coding_involved, mod_coded_time, modding_time, best_mod,
      mods_per_month, mod_current_groups, mod_past_groups;
  std::uint8_t medium_ansi = kOff, medium_askii = kOff, medium_vga = kOff, medium_rip = kOff;
  std::string text_art_style, text_art_time, text_art_two_days, pixel_art_style, pixel_art_time,
      art_per_month, art_current_groups, art_past_groups;
  std::string code_languages, coding_time, loader_time;
  std::array<std::string, 5> best_code;
};

inline constexpr int kMenuEntries = 5;

struct HintTexts {
  std::string_view personal, modder, mediums, artist, coder;
};

struct GeneratorState {
  PositionFlags positions;
  MenuCursor menu_cursor;
  std::uint8_t last_key = 0;
  ApplicantRecord applicant;
  bool insert_mode = true;  // the field editor's mode, carried from field to field
  PaletteState palette;
  std::array<std::string_view, kMenuEntries + 1> menu_texts{};  // 1-based; [0] unused
  HintTexts hints;
};

// The yes answers of the modder's coding question, compared as a whole.
inline bool CodingInvolved(const ApplicantRecord& a) {
  return a.mod_coding_involved == "y" || a.mod_coding_involved == "Y";
}

}  // namespace zepa
