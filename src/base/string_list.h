// An ordered list of strings that may hold duplicates, with the name=value look-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zeltra {

class TStringList {
 public:
  static constexpr char16_t NameValueSeparator = u'=';

  void Add(std::u16string item) { items_.push_back(std::move(item)); }

  // The text after the first "=" of the first item whose text before that "=" is
  // `name`, compared without regard to the case of ASCII letters; empty when no item
  // matches. Items without "=" are passed over.
  [[nodiscard]] std::u16string Values(std::u16string_view name) const;

 private:
  std::vector<std::u16string> items_;
};

}  // namespace zeltra
