#pragma once
// The opening show: a white flash of the screen, the logo assembled piece by
// piece from its script, and highlight passes over the group's name.
#include <span>

#include "appgen/content/logo_script.h"
#include "effects/palette.h"
#include "platform/pc.h"

namespace zepa {

inline constexpr int kNamePassMs = 160;

// Runs every step of script and all seven passes over the name; keys are
// left in the buffer. Leaves the cursor hidden and the text colour light grey.
void LogoBuildUp(Pc m, PaletteState& p, std::span<const content::LogoStep> script,
                 const content::LogoName& name);

}  // namespace zepa
