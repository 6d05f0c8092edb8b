#pragma once
// The dotted one-line text input of the generator's forms.
#include <cstdint>
#include <string>

#include "platform/pc.h"

namespace zepa {

// Marks the empty cells of a field (code page 437 small centred dot).
inline constexpr std::uint8_t kFieldDot = 249;

// Edits text in place over max_len cells starting at the cursor, in the
// current colour, until Enter. insert_mode is the program's one mode flag:
// only the Insert key changes it, so it carries over to the next field.
void EditField(Pc m, bool& insert_mode, std::string& text, int max_len);

// The BIOS cursor shapes that show overwrite (block) and insert (underline).
void CursorUnderline(Pc m);
void CursorBlock(Pc m);

}  // namespace zepa
