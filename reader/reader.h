#pragma once
// zepamag, the magazine reader: intro, music, contents menu and pages.
#include "platform/pc.h"
#include "reader/reader_state.h"

namespace zepa {

// Runs the reader on its built-in content; returns the exit code.
int RunReader(Pc m);
// The same program on the given content.
int RunReaderOn(Pc m, const ReaderContent& content);

// The built-in content.
ReaderContent BuiltInReaderContent();

}  // namespace zepa
