/*
 * Composes the error report from the error's class name, the module file name, the offset of the
 * raise and the message. It caps the report's length and writes it to standard error, followed by
 * CR LF.
 */
#include "tool/report.h"

#include "base/messages.h"
#include "base/text.h"
#include "platform/platform.h"

namespace zeltra {

std::u16string ComposeReport(std::u16string_view className, std::u16string_view moduleName, std::uint32_t address,
                             std::u16string_view message) {
  std::u16string report = FillTemplate(
      messages::kReportTemplate,
      {className, moduleName.substr(0, kModuleNameLimit), Hex8Text(address), message, ClosingFullStop(message)});
  // The cap applies after filling, so an overlong report loses its end and keeps the class and
  // address line.
  if (report.size() > kReportLimit) {
    report.resize(kReportLimit);
  }
  return report;
}

void ReportError(const Exception& error) {
  const std::u16string report = ComposeReport(error.ClassName(), platform::ModuleFileName(),
                                              platform::ModuleOffset(error.RaiseAddress()), error.Message());
  platform::WriteStandardError(report);
  platform::WriteStandardError(u"\r\n");
}

}  // namespace zeltra
