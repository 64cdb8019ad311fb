/*
 * Looks up the value of a name=value item in a string list.
 */
#include "base/string_list.h"

#include "base/text.h"

namespace zeltra {

std::u16string TStringList::Values(std::u16string_view name) const {
  for (const std::u16string& item : items_) {
    const std::size_t separator = item.find(NameValueSeparator);
    // Items without '=' are skipped; the name is matched ignoring ASCII case.
    if (separator != std::u16string::npos && SameTextAscii(std::u16string_view(item).substr(0, separator), name)) {
      return item.substr(separator + 1);
    }
  }
  // An empty value and no match both give an empty string.
  return {};
}

}  // namespace zeltra
