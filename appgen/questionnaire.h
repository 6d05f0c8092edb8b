#pragma once
// The forms of an application: personal information always, then one form
// for each chosen position (modder, artist, coder), every answer typed into
// a dotted field.
#include <cstdint>
#include <span>
#include <string_view>

#include "appgen/content/forms.h"
#include "appgen/generator_state.h"
#include "platform/pc.h"

namespace zepa {

inline constexpr int kFormFirstRow = 14, kFormLastRow = 24, kPersonalLastRow = 22;

// Draws the form screen, then asks every form that the flags call for,
// filling s.applicant; the modder's yes to coding adds the coder form.
void RunQuestionnaire(Pc m, GeneratorState& s, std::span<const std::uint8_t> form_screen,
                      const QuestionnaireForms& forms);

// Draws one prompt line at its place.
void DrawPromptLine(Pc m, const PromptLine& line);

// Colours 0..3 fade to black and back, bringing up text on row 11 in cyan.
void ShowHint(Pc m, PaletteState& p, std::string_view text);

}  // namespace zepa
