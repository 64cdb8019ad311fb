/*
 * Declares the preview program's parameters as one constant table and runs the preview. The table
 * turns the command line into a TRequest. Run then reads the display data file into bit planes,
 * builds a TPreview with the chosen style and scale, and writes the picture row by row. The
 * scale's range depends on the style, so style is declared before scale, which names it through
 * rangeBy.
 */
#include "tool/csv2bmp.h"

#include <array>
#include <utility>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "io/files.h"
#include "platform/platform.h"
#include "preview/display_data_reader.h"
#include "tool/parameters.h"
#include "tool/picture_file.h"

namespace zeltra::csv2bmp {

namespace {
// In the order of TPreviewStyle, so that a word's index is its style.
constexpr std::array<std::u16string_view, 2> kStyles{u"led", u"pixel"};
// If TPreviewStyle's values moved, a parsed word index would pick the wrong style; this stops the
// build instead.
static_assert(psLed == 0 && psPixel == 1);
// One range for each word of style, in kStyles order: RangeOf takes kScales[0] for style=led and
// kScales[1] for style=pixel, so each style has its own minimum and default.
constexpr std::array<TIntegerRange, 2> kScales{{
    {.min = kMinLedScale, .max = kMaxScale, .defaultValue = kDefaultLedScale},
    {.min = kMinPixelScale, .max = kMaxScale, .defaultValue = kDefaultPixelScale},
}};

// One doc for each word of kStyles, in the same order, for the documents made from the table.
constexpr std::array<TWordDoc, 2> kStyleDocs{{
    {.about = u"every pixel a round dot in an *N* x *N* cell on a black board, lit dots in their colour at full "
              u"brightness (the sign's eight colours), unlit dots dim grey"},
    {.about = u"the exact inverse of the converter: one pixel per pixel (or an *N* x *N* block), each channel 0 or "
              u"255; converting that picture again gives the same display data, byte for byte"},
}};

// Declaration order is check order: i comes first and raises kNoInputParameter when missing, o's
// default path is built from i's path, and style precedes scale because scale's range is chosen by
// it.
constexpr std::array<TParameterSpec, 4> kSpecs{{
    {.name = u"i",
     .target = Into<&TRequest::inputFileName>(),
     .missingMessage = messages::kNoInputParameter,
     .placeholder = u"input_filename",
     .note = u"CSV",
     .about = u"the display data file to check and draw",
     .synopsisValue = u"banner.csv"},
    {.name = u"o",
     .target = Into<&TRequest::outputFileName>(),
     .defaultPath = {.from = u"i", .extension = u".preview.bmp"},
     .placeholder = u"output_filename",
     .note = u"BMP",
     .about = u"the picture to write: a PNG when the name ends in `.png` (in any case), else a BMP; without it (or "
              u"with `o=` alone) the input path with its extension replaced "
              u"by `.preview.bmp`, so that `banner.csv` never replaces your `banner.bmp`",
     .details = u"The path is used exactly as given: no `.bmp` is added to it. A PNG is 8-bit RGB of the same "
                u"pixels as the BMP.",
     .synopsisValue = u"banner.preview.bmp"},
    {.name = u"style",
     .target = Into<&TRequest::options, &TPreviewOptions::style>(),
     .kind = pkWord,
     .words = kStyles,
     .about = u"how the picture is drawn",
     .details = u"See `The preview`.",
     .wordDocs = kStyleDocs},
    {.name = u"scale",
     .target = Into<&TRequest::options, &TPreviewOptions::scale>(),
     .kind = pkInteger,
     .ranges = kScales,
     .rangeBy = u"style",
     .about = u"the cell size: a pixel of the display data becomes *N* x *N* pixels of the picture"},
}};

constexpr TParameterTable kTable{
    .specs = kSpecs, .unknownMessage = messages::kUnknownParameterTemplate, .usageColumn = 18};
// Fails the build if any spec's target stores into a type other than this TRequest.
static_assert(kTable.BindsTo<TRequest>());

void Run(const TParameters& parameters) {
  const TRequest request = ParseParameters(parameters);
  RequireInputFile(u"i", request.inputFileName);
  // The whole input is read and checked, and the picture's size too, before the
  // picture file is touched: a failure leaves an old file of that name as it was.
  TBitPlanes planes;
  // ReadDisplayData's result is moved out of the lambda into planes, so it outlives the read; the
  // preview then takes it over.
  ReadInputFile(request.inputFileName, [&planes](TByteReader& input) { planes = ReadDisplayData(input); });
  const TPreview preview(std::move(planes), request.options);
  // The picture's width and height are the preview's own, and RenderRow writes the row y it is
  // given.
  WritePictureFile(request.outputFileName, preview.Width(), preview.Height(),
                   [&preview](std::int32_t y, TChunkWriter& out) { preview.RenderRow(y, out); });
}

constexpr TProgram kProgram{
    .name = u"img_zeltra_csv2bmp", .description = messages::kCsv2bmpDescription, .table = kTable, .run = Run};
}  // namespace

// Every parameter is checked against kTable and stored into a fresh TRequest, so any failure
// raises before a file is opened.
TRequest ParseParameters(const TParameters& parameters) { return kTable.Parse<TRequest>(parameters); }

const TProgram& Program() { return kProgram; }

}  // namespace zeltra::csv2bmp
