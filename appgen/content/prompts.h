#pragma once
// The closing sequence's key prompt, as compiled from its source.
#include "effects/smash_prompt.h"

namespace zepa::content {

extern const SweepPrompt kSmashPrompt;

}  // namespace zepa::content
