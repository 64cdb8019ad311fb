// The name=value look-up of the command line's parameters, and an ordered list of
// strings that may hold duplicates built on it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeltra {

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

class TStringList {
 public:
  static constexpr char16_t NameValueSeparator = u'=';

  void Add(std::u16string item) { items_.push_back(std::move(item)); }

  // The value of the first item named `name` (FindParameter); empty when no item matches.
  [[nodiscard]] std::u16string Values(std::u16string_view name) const;

 private:
  std::vector<std::u16string> items_;
};

}  // namespace zeltra
