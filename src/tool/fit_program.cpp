#include "tool/fit_program.h"

#include <array>
#include <limits>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "io/files.h"

namespace zeltra::fit_program {

namespace {
// A word's index is its mode or colour step (fit/fit.h).
constexpr std::array<TIntegerRange, 1> kThreshold{
    {{.min = kMinThreshold, .max = kMaxThreshold, .defaultValue = TFitOptions{}.threshold}}};
// Any side a number holds: a size too large for a BMP file has a message of its own,
// which names the size, rather than the size message.
constexpr std::int32_t kMaxSide = std::numeric_limits<std::int32_t>::max();
constexpr std::array<TIntegerRange, 2> kSides{{{.min = 1, .max = kMaxSide}, {.min = 1, .max = kMaxSide}}};

constexpr std::array<TParameterSpec, 7> kSpecs{{
    {.name = u"i", .missingMessage = messages::kFitNoInputParameter, .placeholder = u"input_filename", .note = u"BMP"},
    {.name = u"o", .placeholder = u"output_filename", .note = u"BMP (default: input.fit.bmp)"},
    {.name = u"size",
     .kind = pkSize,
     .ranges = kSides,
     .heightStep = kFitHeightStep,
     .defaultText = u"256x24",
     .badValueMessage = messages::kFitSizeTemplate,
     .placeholder = u"WxH",
     .note = u"(default: 256x24)"},
    {.name = u"fit", .kind = pkWord, .words = kFitModeNames, .badValueMessage = messages::kFitModeTemplate},
    {.name = u"colours", .kind = pkWord, .words = kFitColoursNames, .badValueMessage = messages::kFitColoursTemplate},
    {.name = u"threshold", .kind = pkInteger, .ranges = kThreshold, .badValueMessage = messages::kFitThresholdTemplate},
    {.name = u"background",
     .kind = pkColour,
     .defaultText = u"000000",
     .badValueMessage = messages::kFitBackgroundTemplate,
     .placeholder = u"RRGGBB",
     .note = u"(default: 000000)"},
}};

constexpr TParameterTable kTable{
    .specs = kSpecs, .unknownMessage = messages::kUnknownParameterTemplate, .usageColumn = 18};
}  // namespace

void PrintUsage() { PrintUsageScreen(kProgramName, messages::kFitDescription, kTable); }

std::u16string DefaultOutputPath(std::u16string_view inputFileName) {
  return ReplaceExtension(inputFileName, u".fit.bmp");
}

TRequest ParseParameters(const TParameters& parameters) {
  const TParsedParameters parsed = kTable.Parse(parameters);
  TRequest request;
  request.inputFileName = parsed[u"i"].text;
  const TParameterValue& output = parsed[u"o"];
  request.outputFileName = output.given ? output.text : DefaultOutputPath(request.inputFileName);
  const TParameterValue& size = parsed[u"size"];
  // Before anything is allocated or read: the picture must fit a BMP file at all.
  if (!FitPictureFits(size.width, size.height)) {
    Raise(EParameterError(
        FillTemplate(messages::kFitPictureTooLargeTemplate, {DecimalText(size.width), DecimalText(size.height)})));
  }
  request.options.width = size.width;
  request.options.height = size.height;
  request.options.mode = static_cast<TFitMode>(parsed[u"fit"].number);
  request.options.colours = static_cast<TFitColours>(parsed[u"colours"].number);
  request.options.threshold = static_cast<std::uint8_t>(parsed[u"threshold"].number);
  request.options.background = parsed[u"background"].colour;
  return request;
}

void Run(const TParameters& parameters) {
  if (parameters.empty()) {
    PrintUsage();
    return;
  }
  const TRequest request = ParseParameters(parameters);
  RequireInputFile(request.inputFileName);
  // The whole picture is read and fitted before the output file is touched: a failure
  // leaves an old file of that name as it was.
  TRgbPicture picture;
  ReadInputFile(request.inputFileName, [&](TByteReader& reader) { picture = FitBmp(reader, request.options); });
  // Written as it comes: the sign's picture is small.
  WriteOutputFile(request.outputFileName, 0,
                  [&picture](const TByteSink& sink, TChunkBuffers /*buffers*/) { WriteFitBmp(picture, sink); });
}

}  // namespace zeltra::fit_program
