#include "base/errors.h"

#include "base/text.h"

namespace zeltra {

namespace {
constexpr std::u16string_view kFOpenTemplate = u"ファイル %s は開けません。 %s ";
constexpr std::u16string_view kFCreateTemplate = u"ファイル \"%s\" を作成できません。%s";
constexpr std::u16string_view kReadError = u"ストリームからの読み取りエラー";
constexpr std::u16string_view kWriteError = u"ストリームへの書き込みエラー";
constexpr std::u16string_view kOutOfMemory = u"メモリが足りません";
constexpr std::u16string_view kInvalidGraphic = u"ビットマップイメージが不正です";
constexpr std::u16string_view kUnnamedInOutTemplate = u"I/O エラー (%d)";
constexpr std::u16string_view kDisplayDataTemplate = u"表示データ %d 行目の %d 番目の値 \"%s\" が正しくありません。%s";
}  // namespace

EFOpenError::EFOpenError(std::u16string_view absolutePath, std::u16string_view systemText)
    : EFileStreamError(FillTemplate(kFOpenTemplate, {absolutePath, systemText})) {}

EFCreateError::EFCreateError(std::u16string_view absolutePath, std::u16string_view systemText)
    : EFileStreamError(FillTemplate(kFCreateTemplate, {absolutePath, systemText})) {}

EReadError::EReadError() : EFilerError(std::u16string(kReadError)) {}

EWriteError::EWriteError() : EFilerError(std::u16string(kWriteError)) {}

std::u16string_view EOutOfMemory::Message() const { return kOutOfMemory; }

EInvalidGraphic::EInvalidGraphic() : Exception(std::u16string(kInvalidGraphic)) {}

EDisplayDataError::EDisplayDataError(std::int64_t line, std::int64_t value, std::u16string_view text,
                                     std::u16string_view expected)
    : Exception(FillTemplate(kDisplayDataTemplate, {DecimalText(line), DecimalText(value), text, expected})) {}

EInOutError EInOutError::FromCode(std::int32_t errorCode) {
  switch (errorCode) {
    case 2:
      return {errorCode, u"指定されたファイルが見つかりません"};
    case 3:
      // The stored text names a file that the program never supplies, so its
      // placeholder stays as it stands.
      return {errorCode, u"不正なファイル名 - %s"};
    case 4:
      return {errorCode, u"開かれたファイルが多すぎます。"};
    case 5:
      return {errorCode, u"ファイルへのアクセスが拒否されました"};
    case 100:
      return {errorCode, u"ファイルの末尾以降を読み取りました"};
    case 101:
      return {errorCode, u"ディスクがいっぱいです"};
    case 106:
      return {errorCode, u"入力値が数値ではありません"};
    default:
      return Unnamed(errorCode);
  }
}

std::u16string_view ClosingFullStop(std::u16string_view message) {
  return (!message.empty() && message.back() != u'.') ? u"." : u"";
}

std::u16string MessageWithFullStop(const Exception& error) {
  std::u16string text(error.Message());
  text.append(ClosingFullStop(text));
  return text;
}

EInOutError EInOutError::Unnamed(std::int32_t errorCode) {
  return {errorCode, FillTemplate(kUnnamedInOutTemplate, {DecimalText(errorCode)})};
}

}  // namespace zeltra
