// Splitting a Windows command-line text into words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeltra {

// The words of a command line, the program's own name first. Blanks and control
// characters separate words; a double quote opens a stretch, up to the next double
// quote or the end, in which they do not; the quotes themselves are dropped. There is
// no escape character. Splitting stops at the first empty word.
std::vector<std::u16string> SplitCommandLine(std::u16string_view text);

}  // namespace zeltra
