#pragma once
// The forms of an application: personal information always, then one form
// for each chosen position (modder, artist, coder), every answer typed into
// a dotted field.
#include <cstdint>
#include <span>
#include <string_view>

#include "appgen/generator_state.h"
#include "platform/machine.h"

namespace zepa {

inline constexpr std::string_view kHintPersonal =
    "Please Fill Out  This Personal information Correctly So We Know Who You Are.";
inline constexpr std::string_view kHintModder =
    "These Questions  Help Us Know More About Your  Modding  Background & Skills.";
inline constexpr std::string_view kHintMediums =
    "     Use Your Space Bar To Toggle Drawing Mediums In Which You Draw In.     ";
inline constexpr std::string_view kHintArtist =
    "These Questions Help Us Understand Your Past and Present Drawing Abillities.";
inline constexpr std::string_view kHintCoder =
    "These Questions  Tell Us What To Expect  From Your Current Coding Knowledge.";

// A prompt line as stored: the question words between braces are drawn in
// white, everything else (brackets, dots, punctuation) in dark grey.
struct PromptLine {
  int column, row;
  std::string_view text;
};

inline constexpr int kFormFirstRow = 14, kFormLastRow = 24, kPersonalLastRow = 22;

// Draws the form screen, then asks every form that the flags call for,
// filling s.applicant; the modder's yes to coding adds the coder form.
void RunQuestionnaire(Machine& m, GeneratorState& s, std::span<const std::uint8_t> form_screen);

// Draws one prompt line at its place.
void DrawPromptLine(Machine& m, const PromptLine& line);

// Colours 0..3 fade to black and back, bringing up text on row 11 in cyan.
void ShowHint(Machine& m, PaletteState& p, std::string_view text);

}  // namespace zepa
