/*
 * Runs a program's command line. ProgramMain sets up the process, collects the parameters and
 * hands them to RunProgram, which shows the usage screen for an empty list and otherwise calls the
 * program's run. Any Exception that escapes that path reaches Guarded's second callback, which
 * reports it on standard error and makes 1 the exit status.
 */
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
  // Every line ends in CR LF on any platform, because the text goes to WriteStandardOutput
  // unchanged.
  line.append(u"\r\n");
  platform::WriteStandardOutput(line);
}

void PrintUsageScreen(const TProgram& program) {
  const std::u16string name(program.name);
  PrintLine(u"NAME");
  // ZELTRA_VERSION must expand to a string literal, since it is joined to " Ver" at compile time.
  PrintLine(u"\t" + name + u" Ver" ZELTRA_VERSION);
  PrintLine(u"");
  PrintLine(u"SYNOPSIS");
  PrintLine(u"\t" + name + u" [OPTION]...");
  PrintLine(u"");
  PrintLine(u"DESCRIPTION");
  PrintLine(program.description);
  PrintLine(u"");
  for (const std::u16string& line : program.table.UsageLines()) {
    PrintLine(line);
  }
}

void PrintUsage(const TProgram& program) {
  if (program.printUsage != nullptr) {
    program.printUsage();
  } else {
    PrintUsageScreen(program);
  }
}

void RequireInputFile(std::u16string_view parameter, const std::u16string& path) {
  if (!platform::InputFilePresent(path)) {
    Raise(EParameterError(FillTemplate(messages::kNoFileTemplate, {parameter, path})));
  }
}

void RunProgram(const TProgram& program, const TParameters& parameters) {
  if (parameters.empty()) {
    PrintUsage(program);
  } else {
    program.run(parameters);
  }
}

int ProgramMain(int argc, char** argv, const TProgram& program) {
  return Guarded(
      [&] {
        // InitProcess runs inside the guard, before the parameters are read, so a failure there is
        // reported like any other.
        platform::InitProcess(argc, argv, program.name);
        RunProgram(program, platform::Parameters(argc, argv));
        return 0;
      },
      [](const Exception& error) {
        ReportError(error);
        return 1;
      });
}

}  // namespace zeltra
