// The page's file names: the browser hands it bare names, which the page's outputs are
// named after as the tools on POSIX systems name theirs.
#include "platform/platform.h"

namespace zeltra::platform {

const std::u16string_view kExtensionDelimiters = u".\\:/";

// The browser's names are bare: a picture's path stays as the message writes it.
std::u16string PathBeside(const std::u16string& /*beside*/, const std::u16string& path) { return path; }

}  // namespace zeltra::platform
