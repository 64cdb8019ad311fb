#include "driver.h"

#include <array>
#include <new>

#include "convert/bitmap.h"
#include "convert/column_encoder.h"
#include "errors.h"
#include "platform/platform.h"
#include "report.h"
#include "string_list.h"
#include "text.h"

namespace zeltra {

void PrintLine(std::u16string_view text) {
  std::u16string line(text);
  line.append(u"\r\n");
  platform::WriteStandardOutput(line);
}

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

std::u16string DefaultOutputPath(std::u16string_view inputFileName) {
  const std::size_t last = inputFileName.find_last_of(platform::kExtensionDelimiters);
  if (last != std::u16string_view::npos && inputFileName[last] == u'.') {
    inputFileName = inputFileName.substr(0, last);
  }
  std::u16string result(inputFileName);
  result.append(u".csv");
  return result;
}

void Run(const std::vector<std::u16string>& parameters) {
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
  bitmap.SetPixelFormat(pf24bit);
  EncodeColumns(lines, bitmap);
  // The display data file is touched only now, after the whole picture is encoded.
  lines.SaveToFile(OutputFileName);
}

int ProgramMain(int argc, char** argv) {
  try {
    platform::InitProcess(argc, argv);
    Run(platform::Parameters(argc, argv));
    return 0;
  } catch (const Exception& error) {
    ReportError(error);
  } catch (const std::bad_alloc&) {
    ReportError(DetectedHere(EOutOfMemory()));
  } catch (const std::exception& error) {
    // Not an error of the program's own (a broken internal check): reported in the
    // same form, under the base class.
    ReportError(DetectedHere(Exception(Widen(error.what()))));
  } catch (...) {
    ReportError(DetectedHere(Exception()));
  }
  return 1;
}

}  // namespace zeltra
