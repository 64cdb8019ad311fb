/*
 * Builds the error types' messages from fixed texts and templates, and turns an input/output error
 * code into a message, named where the table knows the code and by number otherwise.
 */
#include "base/errors.h"

#include "base/messages.h"
#include "base/text.h"

namespace zeltra {

EFOpenError::EFOpenError(std::u16string_view absolutePath, std::u16string_view systemText)
    : EFileStreamError(FillTemplate(messages::kFOpenTemplate, {absolutePath, systemText})) {}

EFCreateError::EFCreateError(std::u16string_view absolutePath, std::u16string_view systemText)
    : EFileStreamError(FillTemplate(messages::kFCreateTemplate, {absolutePath, systemText})) {}

EReadError::EReadError() : EFilerError(std::u16string(messages::kReadError)) {}

EWriteError::EWriteError() : EFilerError(std::u16string(messages::kWriteError)) {}

std::u16string_view EOutOfMemory::Message() const { return messages::kOutOfMemory; }

EInvalidGraphic::EInvalidGraphic() : Exception(std::u16string(messages::kInvalidGraphic)) {}

EDisplayDataError::EDisplayDataError(std::int64_t line, std::int64_t value, std::u16string_view text,
                                     std::u16string_view expected)
    : Exception(FillTemplate(messages::kDisplayDataTemplate, {DecimalText(line), DecimalText(value), text, expected})) {
}

// Looks the code up in the table of named texts; the first entry with that code wins.
EInOutError EInOutError::FromCode(std::int32_t errorCode) {
  for (const messages::TInOutText& entry : messages::kInOutTexts) {
    if (entry.code == errorCode) {
      return EInOutError(std::u16string(entry.text));
    }
  }
  return Unnamed(errorCode);
}

std::u16string_view ClosingFullStop(std::u16string_view message) {
  // A full stop only for a non-empty message not already ending in one: 'Disk full' gets '.', and
  // an empty message gets nothing.
  return (!message.empty() && message.back() != u'.') ? u"." : u"";
}

std::u16string MessageWithFullStop(const Exception& error) {
  std::u16string text(error.Message());
  text.append(ClosingFullStop(text));
  return text;
}

EInOutError EInOutError::Unnamed(std::int32_t errorCode) {
  // For a code the table does not name, its decimal value is filled into the template.
  return EInOutError(FillTemplate(messages::kUnnamedInOutTemplate, {DecimalText(errorCode)}));
}

}  // namespace zeltra
