/*
 * Drains the keyboard one read at a time, testing before each.
 */
#include "effects/keys.h"

namespace zepa {

void FlushKeys(Console& c) {
  while (c.KeyPressed()) c.ReadKey();
}

}  // namespace zepa
