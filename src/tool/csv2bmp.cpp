#include "tool/csv2bmp.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/errors.h"
#include "base/string_list.h"
#include "base/text.h"
#include "platform/platform.h"
#include "preview/display_data_reader.h"

namespace zeltra::csv2bmp {

namespace {
constexpr std::array<std::u16string_view, 4> kNames{u"i", u"o", u"style", u"scale"};

constexpr std::u16string_view kUnknownTemplate = u"パラメータ \"%s\" は使えません。使えるのは i, o, style, scale です";
constexpr std::u16string_view kNoInput = u"パラメータ i がありません。i=表示データファイル を指定してください";
constexpr std::u16string_view kNoInputFileTemplate = u"パラメータ i のファイル \"%s\" がありません";
constexpr std::u16string_view kStyleTemplate = u"パラメータ \"%s\" の値が正しくありません。style は led か pixel です";
constexpr std::u16string_view kScaleTemplate =
    u"パラメータ \"%s\" の値が正しくありません。scale は %d から 256 までの整数です";

// The first parameter of that name, whole, as it was given (for a message); nothing
// when no parameter has the name.
std::optional<std::u16string> Given(const TParameters& parameters, std::u16string_view name) {
  for (const std::u16string& parameter : parameters) {
    const std::size_t separator = parameter.find(TStringList::NameValueSeparator);
    if (separator != std::u16string::npos && SameTextAscii(std::u16string_view(parameter).substr(0, separator), name)) {
      return parameter;
    }
  }
  return std::nullopt;
}

void CheckNames(const TParameters& parameters) {
  for (const std::u16string& parameter : parameters) {
    const std::size_t separator = parameter.find(TStringList::NameValueSeparator);
    const std::u16string_view name = std::u16string_view(parameter).substr(0, separator);
    const bool known = separator != std::u16string::npos &&
                       std::any_of(kNames.begin(), kNames.end(), [name](auto k) { return SameTextAscii(name, k); });
    if (!known) {
      Raise(EParameterError(FillTemplate(kUnknownTemplate, {parameter})));
    }
  }
}

// A whole number from min to kMaxScale in decimal digits, or nothing.
std::int32_t ScaleValue(std::u16string_view text, std::int32_t min) {
  std::int32_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') {
      return 0;
    }
    value = value * 10 + (c - u'0');
    if (value > kMaxScale) {
      return 0;
    }
  }
  return !text.empty() && value >= min ? value : 0;
}
}  // namespace

void PrintUsage() {
  static constexpr std::array<std::u16string_view, 13> kUsage{
      u"NAME",
      u"\timg_zeltra_csv2bmp Ver" ZELTRA_VERSION,
      u"",
      u"SYNOPSIS",
      u"\timg_zeltra_csv2bmp [OPTION]...",
      u"",
      u"DESCRIPTION",
      u"\tZELTRA用データ(CSV)を検査し、表示のプレビュー画像(BMP)に変換します。",
      u"",
      u"\ti=input_filename  CSV",
      u"\to=output_filename BMP (default: input.preview.bmp)",
      u"\tstyle=led|pixel   (default: led)",
      u"\tscale=N           (led: 3-256, default 8; pixel: 1-256, default 1)",
  };
  for (const std::u16string_view line : kUsage) {
    PrintLine(line);
  }
}

std::u16string DefaultOutputPath(std::u16string_view inputFileName) {
  return ReplaceExtension(inputFileName, u".preview.bmp");
}

TRequest ParseParameters(const TParameters& parameters) {
  CheckNames(parameters);
  TStringList arguments;
  for (const std::u16string& parameter : parameters) {
    arguments.Add(parameter);
  }

  TRequest request;
  request.inputFileName = arguments.Values(u"i");
  if (request.inputFileName.empty()) {
    Raise(EParameterError(std::u16string(kNoInput)));
  }

  if (const std::optional<std::u16string> style = Given(parameters, u"style")) {
    const std::u16string value = arguments.Values(u"style");
    if (SameTextAscii(value, u"led")) {
      request.options.style = psLed;
    } else if (SameTextAscii(value, u"pixel")) {
      request.options.style = psPixel;
    } else {
      Raise(EParameterError(FillTemplate(kStyleTemplate, {*style})));
    }
  }

  const std::int32_t min = MinScale(request.options.style);
  if (const std::optional<std::u16string> scale = Given(parameters, u"scale")) {
    request.options.scale = ScaleValue(arguments.Values(u"scale"), min);
    if (request.options.scale == 0) {
      Raise(EParameterError(FillTemplate(kScaleTemplate, {*scale, DecimalText(min)})));
    }
  } else {
    request.options.scale = request.options.style == psLed ? kDefaultLedScale : kDefaultPixelScale;
  }

  if (!platform::InputFilePresent(request.inputFileName)) {
    Raise(EParameterError(FillTemplate(kNoInputFileTemplate, {request.inputFileName})));
  }
  const std::u16string output = arguments.Values(u"o");
  request.outputFileName = !output.empty() ? output : DefaultOutputPath(request.inputFileName);
  return request;
}

void Run(const TParameters& parameters) {
  if (parameters.empty()) {
    PrintUsage();
    return;
  }
  const TRequest request = ParseParameters(parameters);
  // The whole input is read and checked, and the picture's size too, before the
  // picture file is touched: a failure leaves an old file of that name as it was.
  TBitPlanes planes;
  {
    platform::TInputFile input(request.inputFileName);
    planes = ReadDisplayData(input);
  }
  const TPreview preview(std::move(planes), request.options);
  platform::TOutputFile output(request.outputFileName);
  WriteBmp(preview, [&output](std::span<const std::uint8_t> bytes) { output.Write(bytes); });
}

}  // namespace zeltra::csv2bmp
