#include "tool/bmp2csv.h"

#include <array>

#include "base/string_list.h"
#include "convert/bitmap.h"
#include "convert/column_encoder.h"
#include "platform/platform.h"

namespace zeltra::bmp2csv {

void PrintUsage() {
  static constexpr std::array<std::u16string_view, 11> kUsage{
      u"NAME",
      u"\timg_zeltra_bmp2csv.exe Ver1.00",
      u"",
      u"SYNOPSYS",
      u"\timg_zeltra_bmp2csv.exe [OPTION]...",
      u"",
      u"DESCRIPTION",
      u"\tBMPファイルをZELTRA用データ(CSV)に変換します。",
      u"",
      u"\ti=input_filaneme 256x24 32bit BMP",
      u"\to=output_filaneme CSV",
  };
  for (const std::u16string_view line : kUsage) {
    PrintLine(line);
  }
}

std::u16string DefaultOutputPath(std::u16string_view inputFileName) { return ReplaceExtension(inputFileName, u".csv"); }

void Run(const TParameters& parameters) {
  if (parameters.empty()) {
    PrintUsage();
    return;
  }

  std::u16string InputFileName;
  std::u16string OutputOption;
  {
    TStringList arguments;
    for (const std::u16string& parameter : parameters) {
      arguments.Add(parameter);
    }
    InputFileName = arguments.Values(u"i");
    OutputOption = arguments.Values(u"o");
  }

  if (!platform::InputFilePresent(InputFileName)) {
    return;  // the quiet end
  }
  const std::u16string OutputFileName = !OutputOption.empty() ? OutputOption : DefaultOutputPath(InputFileName);

  // Released in reverse order, the line list first, whether or not an error passes.
  TBitmap bitmap;
  TDisplayData lines;
  bitmap.LoadFromFile(InputFileName);
  EncodeColumns(lines, bitmap);
  // The display data file is touched only now, after the whole picture is encoded.
  lines.SaveToFile(OutputFileName);
}

}  // namespace zeltra::bmp2csv
