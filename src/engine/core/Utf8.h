#pragma once
// UTF-8 encoding of one code point (shared by the text input and the text packing utilities).
#include <string>

namespace engine {

// Appends `cp` to `out` as UTF-8 (1 to 4 bytes). The caller passes valid code points.
void AppendUtf8(std::string& out, char32_t cp);

} // namespace engine
