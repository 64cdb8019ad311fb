#include "tool/bmp2csv.h"

#include <array>
#include <utility>

#include "base/messages.h"
#include "convert/bitmap.h"
#include "convert/column_encoder.h"
#include "io/bmp_file.h"
#include "io/files.h"
#include "platform/platform.h"

namespace zeltra::bmp2csv {

namespace {
// Every other name is passed over and a value is taken as it comes: scripts written for
// the converter rely on both.
constexpr std::array<TParameterSpec, 2> kSpecs{{
    // Callers rely on "filaneme" exactly: never mend it.
    {.name = u"i",
     .target = Into<&TRequest::inputFileName>(),
     .placeholder = u"input_filaneme",
     .note = u"256x24 32bit BMP",
     .about = u"the BMP file to convert",
     .synopsisValue = u"picture.bmp",
     .needed = true},
    {.name = u"o",
     .target = Into<&TRequest::outputFileName>(),
     .defaultPath = {.from = u"i", .extension = u".csv"},
     .placeholder = u"output_filaneme",
     .note = u"CSV",
     .about = u"where the display data go; without it (or with `o=` alone) the input path with its extension "
              u"replaced by `.csv`",
     .details = u"The path is used exactly as given: no `.csv` is added to it. It may even name the input file, "
                u"which is read completely before the output is written. The default path is described under "
                u"`FILES`.",
     .synopsisValue = u"output.csv"},
}};
// The converter's screen is fixed: its notes show no default.
constexpr TParameterTable kTable{.specs = kSpecs, .notesShowDefaultPaths = false};
static_assert(kTable.BindsTo<TRequest>());

void PrintOwnUsage() {
  // Callers rely on these exactly, "Ver1.00", "SYNOPSYS" and ".exe" too: never mend them.
  static constexpr std::array<std::u16string_view, 9> kHead{
      u"NAME",        u"\timg_zeltra_bmp2csv.exe Ver1.00",     u"",
      u"SYNOPSYS",    u"\timg_zeltra_bmp2csv.exe [OPTION]...", u"",
      u"DESCRIPTION", messages::kBmp2csvDescription,           u"",
  };
  for (const std::u16string_view line : kHead) {
    PrintLine(line);
  }
  for (const std::u16string& line : kTable.UsageLines()) {
    PrintLine(line);
  }
}

void Run(const TParameters& parameters) {
  const TRequest request = ParseParameters(parameters);
  if (!platform::InputFilePresent(request.inputFileName)) {
    return;  // the quiet end
  }

  // Released in reverse order, the line list first, whether or not an error passes.
  TBitmap bitmap;
  TDisplayData lines;
  bitmap = LoadBmpFile(request.inputFileName);
  EncodeColumns(lines, bitmap);
  // The display data file is touched only now, after the whole picture is encoded.
  WriteOutputFile(request.outputFileName, lines.TextBytes(), [&lines](const TByteSink& sink, TChunkBuffers buffers) {
    lines.WriteText(sink, std::move(buffers));
  });
}

constexpr TProgram kProgram{.name = u"img_zeltra_bmp2csv",
                            .description = messages::kBmp2csvDescription,
                            .table = kTable,
                            .run = Run,
                            .printUsage = PrintOwnUsage};
}  // namespace

TRequest ParseParameters(const TParameters& parameters) { return kTable.Parse<TRequest>(parameters); }

const TProgram& Program() { return kProgram; }

}  // namespace zeltra::bmp2csv
