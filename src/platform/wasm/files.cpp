// The page's file names: the browser hands it bare names, which the page's outputs are
// named after as the tools on POSIX systems name theirs.
#include "platform/platform.h"

namespace zeltra::platform {

const std::u16string_view kExtensionDelimiters = u".\\:/";

}  // namespace zeltra::platform
