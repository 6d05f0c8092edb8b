#pragma once
// Keyboard helpers over the console.
#include "platform/console.h"

namespace zepa {

// Reads and drops keystrokes while any is waiting (extended keys included).
void FlushKeys(Console& c);

}  // namespace zepa
