// The conversion's only contact with files: loading the picture and saving the display
// data. Everything else works on bytes in memory, which is what the browser page builds.
#include "convert/bitmap.h"
#include "convert/column_encoder.h"
#include "platform/platform.h"

namespace zeltra {

void TBitmap::LoadFromFile(const std::u16string& fileName) {
  platform::TInputFile file(fileName);
  TByteReader reader(file);
  LoadFromReader(reader);
}

void TDisplayData::SaveToFile(const std::u16string& fileName) const {
  platform::TOutputFile file(fileName);
  WriteText([&file](std::span<const std::uint8_t> text) { file.Write(text); });
}

}  // namespace zeltra
