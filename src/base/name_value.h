// The name=value look-up of the command line's parameters.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zeltra {

inline constexpr char16_t kNameValueSeparator = u'=';

// A parameter split at its first '=': the name before it, the value after it (which may
// hold more '='), and the whole text as it was given, for messages.
struct TNameValue {
  std::u16string_view given;
  std::u16string_view name;
  std::u16string_view value;
};

// The parameter split at its first '='; nothing when it has none.
std::optional<TNameValue> SplitNameValue(std::u16string_view parameter);

// The first parameter whose name is `name`, compared without regard to the case of
// ASCII letters; nothing when none has it. Parameters without '=' are passed over. The
// result views the texts of `parameters`.
std::optional<TNameValue> FindParameter(std::span<const std::u16string> parameters, std::u16string_view name);

}  // namespace zeltra
