#include "tool/program.h"

#include <new>

#include "base/errors.h"
#include "base/text.h"
#include "platform/platform.h"
#include "tool/report.h"

namespace zeltra {

void PrintLine(std::u16string_view text) {
  std::u16string line(text);
  line.append(u"\r\n");
  platform::WriteStandardOutput(line);
}

std::u16string ReplaceExtension(std::u16string_view path, std::u16string_view extension) {
  const std::size_t last = path.find_last_of(platform::kExtensionDelimiters);
  if (last != std::u16string_view::npos && path[last] == u'.') {
    path = path.substr(0, last);
  }
  std::u16string result(path);
  result.append(extension);
  return result;
}

int ProgramMain(int argc, char** argv, std::u16string_view programName, void (*run)(const TParameters& parameters)) {
  try {
    platform::InitProcess(argc, argv, programName);
    run(platform::Parameters(argc, argv));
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
