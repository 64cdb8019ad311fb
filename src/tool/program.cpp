#include "tool/program.h"

#include "base/error_guard.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "platform/platform.h"
#include "tool/report.h"

namespace zeltra {

void PrintLine(std::u16string_view text) {
  std::u16string line(text);
  line.append(u"\r\n");
  platform::WriteStandardOutput(line);
}

void PrintUsageScreen(std::u16string_view programName, std::u16string_view description, const TParameterTable& table) {
  const std::u16string name(programName);
  PrintLine(u"NAME");
  PrintLine(u"\t" + name + u" Ver" ZELTRA_VERSION);
  PrintLine(u"");
  PrintLine(u"SYNOPSIS");
  PrintLine(u"\t" + name + u" [OPTION]...");
  PrintLine(u"");
  PrintLine(u"DESCRIPTION");
  PrintLine(description);
  PrintLine(u"");
  for (const std::u16string& line : table.UsageLines()) {
    PrintLine(line);
  }
}

void RequireInputFile(const std::u16string& inputFileName) {
  if (!platform::InputFilePresent(inputFileName)) {
    Raise(EParameterError(FillTemplate(messages::kNoInputFileTemplate, {inputFileName})));
  }
}

std::u16string ReplaceExtension(std::u16string_view path, std::u16string_view extension) {
  return ReplaceExtension(path, extension, platform::kExtensionDelimiters);
}

int ProgramMain(int argc, char** argv, std::u16string_view programName, void (*run)(const TParameters& parameters)) {
  return Guarded(
      [&] {
        platform::InitProcess(argc, argv, programName);
        run(platform::Parameters(argc, argv));
        return 0;
      },
      [](const Exception& error) {
        ReportError(error);
        return 1;
      });
}

}  // namespace zeltra
