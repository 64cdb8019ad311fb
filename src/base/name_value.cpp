/*
 * Splits command-line parameters at their first '=' and finds the first whose name matches `name`,
 * ignoring ASCII case. Every view in a result points into the caller's strings, so those strings
 * must outlive it.
 */
#include "base/name_value.h"

#include "base/text.h"

namespace zeltra {

std::optional<TNameValue> SplitNameValue(std::u16string_view parameter) {
  const std::size_t separator = parameter.find(kNameValueSeparator);
  if (separator == std::u16string_view::npos) {
    return std::nullopt;
  }
  // For "a=b=c" the name is "a" and the value is "b=c"; "=x" gives an empty name.
  return TNameValue{parameter, parameter.substr(0, separator), parameter.substr(separator + 1)};
}

std::optional<TNameValue> FindParameter(std::span<const std::u16string> parameters, std::u16string_view name) {
  for (const std::u16string& parameter : parameters) {
    const std::optional<TNameValue> item = SplitNameValue(parameter);
    // The first match wins, so later parameters with the same name are ignored.
    if (item && SameTextAscii(item->name, name)) {
      return item;
    }
  }
  return std::nullopt;
}

}  // namespace zeltra
