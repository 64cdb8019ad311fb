/*
 * Declares the fitting program's eight parameters as one constant table and runs the fit. The
 * table turns the command line into a TRequest, and ParseParameters then refuses sizes the BMP
 * check rejects. Run decodes and fits the input picture in memory before writing anything. The
 * picture is always written. When csv= is given, the fitted picture is also turned into display
 * data: it is written as BMP bytes in memory and read back with the converter's own loader, so the
 * CSV has the bytes bmp2csv would make of that BMP. Both outputs are built in full before either
 * file is written.
 */
#include "tool/fit_program.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "convert/bitmap.h"
#include "convert/column_encoder.h"
#include "io/files.h"
#include "tool/picture_file.h"

namespace zeltra::fit_program {

namespace {
// A word's index is its mode or colour step (fit/fit.h).
constexpr std::array<TIntegerRange, 1> kThreshold{
    {{.min = kMinThreshold, .max = kMaxThreshold, .defaultValue = TFitOptions{}.threshold}}};
// Any side a number holds: a size too large for a BMP file has a message of its own,
// which names the size, rather than the size message.
constexpr std::int32_t kMaxSide = std::numeric_limits<std::int32_t>::max();
// The width's range, then the height's, as ReadShaped reads a pkSize; when size= is absent, the
// size comes from the spec's defaultText 256x24 rather than from these ranges.
constexpr std::array<TIntegerRange, 2> kSides{{{.min = 1, .max = kMaxSide}, {.min = 1, .max = kMaxSide}}};

// In the order of kFitModeNames and kFitColoursNames.
constexpr std::array<TWordDoc, 4> kModeDocs{{
    {.about = u"the whole picture, its proportions kept, centred; the rest is the background",
     .pageLabel = u"全体を収める"},
    {.about = u"the whole target filled, proportions kept, centred; what goes past the edges is cut off",
     .pageLabel = u"全体を覆う (はみ出しは切る)"},
    {.about = u"the whole picture onto the whole target, proportions not kept", .pageLabel = u"引き伸ばす"},
    {.about = u"the picture at its own size, centred: padded with the background or cut off",
     .pageLabel = u"拡大縮小しない"},
}};
// One doc for each word of kFitColoursNames, in its order; the labels are the browser page's.
constexpr std::array<TWordDoc, 3> kColoursDocs{{
    {.about = u"a channel is on when its level is at least `threshold=`", .pageLabel = u"しきい値"},
    {.about = u"Floyd-Steinberg error diffusion: gradients and soft edges become patterns of dots, as in a "
              u"newspaper photograph",
     .pageLabel = u"誤差拡散"},
    {.about = u"an 8 x 8 Bayer pattern: regular dots, and a flat area stays a steady pattern",
     .pageLabel = u"組織的ディザ"},
}};

// Eight parameters in check order. size is a single pkSize spec stored into the options' width and
// height, and a height that is not a multiple of kFitHeightStep is refused with kFitSizeTemplate.
// threshold is range-checked even when colours= is not threshold.
constexpr std::array<TParameterSpec, 8> kSpecs{{
    {.name = u"i",
     .target = Into<&TRequest::inputFileName>(),
     .missingMessage = messages::kFitNoInputParameter,
     .placeholder = u"input_filename",
     .note = u"BMP, PNG, JPEG, GIF, WebP",
     .about = u"the picture to fit: any BMP file the converter reads, or a PNG, JPEG, GIF or WebP picture",
     .details = u"The format is known by the file's first bytes, not by its name. PNG: every colour type and bit "
                u"depth, transparency, interlacing; 16-bit channels are averaged at their full precision. JPEG: "
                u"baseline and progressive, grey, RGB, CMYK (Adobe's inverted CMYK too); its EXIF orientation is "
                u"applied, and a large one is decoded at 1/2, 1/4 or 1/8 of its size when that still leaves at "
                u"least twice the size it takes on the sign (not with `fit=none`). ICC profiles and gamma are not "
                u"applied: the pixels are taken as sRGB. A cut or corrupt file is an error, warnings of the JPEG "
                u"library included.",
     .synopsisValue = u"logo.bmp"},
    {.name = u"o",
     .target = Into<&TRequest::outputFileName>(),
     .defaultPath = {.from = u"i", .extension = u".fit.bmp"},
     .placeholder = u"output_filename",
     .note = u"BMP",
     .about = u"the picture to write: a PNG when the name ends in `.png` (in any case), else a BMP; without it (or "
              u"with `o=` alone) the input path with its extension replaced "
              u"by `.fit.bmp`",
     .details = u"The path is used exactly as given: no `.bmp` is added to it. A PNG is 8-bit RGB of the same "
                u"pixels as the BMP. It is written with `csv=` too.",
     .synopsisValue = u"logo.fit.bmp"},
    {.name = u"csv",
     .target = Into<&TRequest::csvFileName>(),
     .placeholder = u"csv_filename",
     .note = u"CSV",
     .about = u"also the display data of the fitted picture, the same bytes as `img_zeltra_bmp2csv` makes of its BMP",
     .details = u"Without it no display data are written. Both files are written only once the whole picture is "
                u"fitted, and neither where that fails.",
     .synopsisValue = u"logo.csv"},
    {.name = u"size",
     .target = Into<&TRequest::options>(),
     .kind = pkSize,
     .ranges = kSides,
     .heightStep = kFitHeightStep,
     .defaultText = u"256x24",
     .badValueMessage = messages::kFitSizeTemplate,
     .placeholder = u"WxH",
     .about = u"the size of the picture written, in pixels",
     .details = u"The sign shows rows in groups of eight, so that every row of such a picture reaches the display "
                u"data. `X` works as well as `x`."},
    {.name = u"fit",
     .target = Into<&TRequest::options, &TFitOptions::mode>(),
     .kind = pkWord,
     .words = kFitModeNames,
     .about = u"how the picture is placed on the target",
     .details = u"See `The fitting`.",
     .wordDocs = kModeDocs},
    {.name = u"colours",
     .target = Into<&TRequest::options, &TFitOptions::colours>(),
     .kind = pkWord,
     .words = kFitColoursNames,
     .about = u"how levels become lit or dark LEDs",
     .details = u"See `The colours`.",
     .wordDocs = kColoursDocs},
    {.name = u"threshold",
     .target = Into<&TRequest::options, &TFitOptions::threshold>(),
     .kind = pkInteger,
     .ranges = kThreshold,
     .about = u"the level from which a channel is lit; used by `colours=threshold` only",
     .details = u"It is checked whichever `colours=` is given. With `threshold=1` every channel that is not zero "
                u"is lit, as the converter lights it."},
    {.name = u"background",
     .target = Into<&TRequest::options, &TFitOptions::background>(),
     .kind = pkColour,
     .defaultText = u"000000",
     .placeholder = u"RRGGBB",
     .about = u"the colour under transparent pixels and around a picture that does not fill the target, red "
              u"first (`000000` is black, an unlit LED)"},
}};

constexpr TParameterTable kTable{
    .specs = kSpecs, .unknownMessage = messages::kUnknownParameterTemplate, .usageColumn = 18};
// Fails the build if any spec stores into a type other than this program's TRequest.
static_assert(kTable.BindsTo<TRequest>());

// The fitted picture as the converter reads its BMP file.
TBitmap ConvertedBmp(const TRgbPicture& picture) {
  // Every piece WriteFitBmp hands over is appended in order, giving the whole BMP file as one byte
  // vector.
  std::vector<std::uint8_t> bytes;
  WriteFitBmp(picture,
              [&bytes](std::span<const std::uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
  // The bytes are read back through a TByteReader, as an input file's would be, and loaded by the
  // converter's own BMP loader.
  TMemorySource source(bytes);
  TByteReader reader(source);
  TBitmap bitmap;
  bitmap.LoadFromReader(reader);
  return bitmap;
}

void Run(const TParameters& parameters) {
  // Parsing comes first, so a bad command line stops the run before the input path reaches
  // RequireInputFile under its parameter name i.
  const TRequest request = ParseParameters(parameters);
  RequireInputFile(u"i", request.inputFileName);
  // The whole picture is read and fitted before the output file is touched: a failure
  // leaves an old file of that name as it was.
  TRgbPicture picture;
  // FitPicture reads from the input's reader; its result is assigned out of the lambda so that it
  // is still there after ReadInputFile returns.
  ReadInputFile(request.inputFileName, [&](TByteReader& reader) { picture = FitPicture(reader, request.options); });
  // Only describes the picture file (its path, bytes and make callback); nothing is written until
  // WriteOutputFile or WriteOutputFiles.
  const TOutput pictureFile = PictureOutput(request.outputFileName, picture.width, picture.height, FitRows(picture));
  // csvFileName is empty when csv= is absent or given with no value, because an empty path counts
  // as not given and this spec has no default; then only the picture is written.
  if (request.csvFileName.empty()) {
    WriteOutputFile(pictureFile.path, pictureFile.bytes, pictureFile.make);
    return;
  }
  // The converter's own reading of the fitted picture's BMP, so that the display data are
  // its bytes; both files made in full before either is touched, the display data's
  // created first: a path that cannot be written leaves the picture's as it was.
  TDisplayData lines;
  // lines is encoded from the converter's reading of the fitted BMP, not from picture directly.
  EncodeColumns(lines, ConvertedBmp(picture));
  // The CSV comes first in the array. Its make lambda holds lines by reference, so lines, a local
  // of Run, must stay alive until WriteOutputFiles returns.
  const std::array<TOutput, 2> outputs{
      {{.path = request.csvFileName,
        .bytes = lines.TextBytes(),
        .make = [&lines](const TByteSink& sink, TChunkBuffers buffers) { lines.WriteText(sink, std::move(buffers)); }},
       pictureFile}};
  WriteOutputFiles(outputs);
}

// The name, description, table and Run in one constant, which Program returns by reference.
constexpr TProgram kProgram{
    .name = u"img_zeltra_fit", .description = messages::kFitDescription, .table = kTable, .run = Run};
}  // namespace

TRequest ParseParameters(const TParameters& parameters) {
  // The table checks each side on its own; the check below looks at both sides together, which no
  // pkSize range can express.
  const TRequest request = kTable.Parse<TRequest>(parameters);
  // Before anything is allocated or read: the picture must fit a BMP file at all.
  if (!FitPictureFits(request.options.width, request.options.height)) {
    // The message is filled with the width and the height as numbers and with the catalogue's
    // kBmpFileLimit text.
    Raise(EParameterError(FillTemplate(
        messages::kFitPictureTooLargeTemplate,
        {DecimalText(request.options.width), DecimalText(request.options.height), messages::kBmpFileLimit})));
  }
  return request;
}

const TProgram& Program() { return kProgram; }

}  // namespace zeltra::fit_program
