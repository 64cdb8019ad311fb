// Helpers shared by the Windows sources of the platform layer.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zeltra::platform {

// wchar_t and char16_t are both UTF-16 code units here; the strings are copied unit
// by unit, since the two types may not alias each other.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Windows API works in UTF-16 code units");

std::wstring ToWide(std::u16string_view text);
std::u16string FromWide(std::wstring_view text);
std::u16string FromWide(const wchar_t* text);

// Text in a narrow code page (CP_ACP, CP_OEMCP, ...); a character the code page cannot
// represent becomes its default character.
std::string ToCodePage(std::u16string_view text, UINT codePage);

// The system's message text for an error code, trimmed; empty when it has none.
std::u16string SystemErrorText(DWORD error);

}  // namespace zeltra::platform
