#include "platform/windows/code_page.h"

#include <cstddef>
#include <iterator>

#include "base/text.h"

namespace zeltra::platform {

std::wstring ToWide(std::u16string_view text) {
  std::wstring wide(text.size(), L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    wide[i] = static_cast<wchar_t>(text[i]);
  }
  return wide;
}

std::u16string FromWide(std::wstring_view text) {
  std::u16string units(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    units[i] = static_cast<char16_t>(text[i]);
  }
  return units;
}

std::u16string FromWide(const wchar_t* text) {
  return text == nullptr ? std::u16string() : FromWide(std::wstring_view(text));
}

namespace {
// One call of WideCharToMultiByte on a piece that fits its int lengths.
void AppendInCodePage(std::string& out, std::wstring_view piece, UINT codePage) {
  const auto length = static_cast<int>(piece.size());
  // Without "best fit" a character the code page lacks becomes the default character
  // instead of a look-alike; UTF-8 and a few other code pages refuse the flag.
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  int size = ::WideCharToMultiByte(codePage, flags, piece.data(), length, nullptr, 0, nullptr, nullptr);
  if (size == 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
    size = ::WideCharToMultiByte(codePage, flags, piece.data(), length, nullptr, 0, nullptr, nullptr);
  }
  if (size <= 0) {
    // Not a code page of this system: the text cannot be shown at all.
    out.append(piece.size(), '?');
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(size));
  const int written = ::WideCharToMultiByte(codePage, flags, piece.data(), length, &out[start], size, nullptr, nullptr);
  out.resize(start + static_cast<std::size_t>(written > 0 ? written : 0));
}
}  // namespace

std::string ToCodePage(std::u16string_view text, UINT codePage) {
  // The code page's number itself, so that the flag test above sees UTF-8 as UTF-8.
  if (codePage == CP_ACP) {
    codePage = ::GetACP();
  } else if (codePage == CP_OEMCP) {
    codePage = ::GetOEMCP();
  }
  const std::wstring wide = ToWide(text);
  std::wstring_view rest(wide);
  std::string out;
  out.reserve(rest.size());
  // Pieces well inside the int range; a surrogate pair is never split.
  constexpr std::size_t kPiece = std::size_t{1} << 28U;
  while (!rest.empty()) {
    std::size_t take = rest.size() < kPiece ? rest.size() : kPiece;
    if (take < rest.size() && rest[take - 1] >= 0xD800 && rest[take - 1] <= 0xDBFF) {
      --take;
    }
    AppendInCodePage(out, rest.substr(0, take), codePage);
    rest.remove_prefix(take);
  }
  return out;
}

std::u16string SystemErrorText(DWORD error) {
  wchar_t buffer[2048] = {};
  const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  return TrimSystemText(FromWide(std::wstring_view(buffer, length)));
}

}  // namespace zeltra::platform
