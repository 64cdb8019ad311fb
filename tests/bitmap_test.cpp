// Decoding BMP files: every variant of the format, the header fields, the colour
// table, pixel data that end early, and files that cannot be read.
#include <gtest/gtest.h>

#include <cctype>

#include "test_support.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

// The file without its last `count` bytes.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> file, std::size_t count) {
  // count must not exceed the file's size; resize then drops that many bytes from the end.
  file.resize(file.size() - count);
  return file;
}

class VariantTest : public testing::TestWithParam<TBmpVariant> {};

// Widths 37 and 5 end rows mid-byte at 1 and 4 bits and need row padding in most storages; height
// 21 is not a multiple of 8.
TEST_P(VariantTest, EveryVariantOfOnePictureGivesItsDisplayData) {
  for (const auto& [width, height] : {std::pair{37, 24}, std::pair{16, 21}, std::pair{5, 8}}) {
    const TPicture picture = SamplePicture(width, height);
    EXPECT_EQ(DisplayDataOf(EncodeBmp(picture, GetParam().options)), ExpectedDisplayData(picture))
        << GetParam().name << ", " << width << " x " << height;
  }
}

// One instance per entry of LosslessVariants, named with VariantName so a failure shows its
// variant.
INSTANTIATE_TEST_SUITE_P(Bitmap, VariantTest, testing::ValuesIn(LosslessVariants()), VariantName);

// An empty file raises nothing and gives a picture of width and height 0.
TEST(BitmapInput, AnEmptyFileIsTheEmptyPicture) {
  const TBitmap bitmap = LoadBitmap({});
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
}

TEST(BitmapInput, TheNominalPicture) {
  // A fourth byte of 0x5A does not change the file facts: 32 bits and compression 0.
  const TBitmap bitmap = LoadBitmap(EncodeBmp(SamplePicture(256, 24), {.storage = TStorage::bits32, .alpha = 0x5A}));
  EXPECT_EQ(bitmap.Width(), 256);
  EXPECT_EQ(bitmap.Height(), 24);
  EXPECT_EQ(bitmap.BitCount(), 32);
  EXPECT_EQ(bitmap.Compression(), 0U);
}

// In a top-down file the header's height is negative, as the BMP format stores it, yet 9 is
// reported.
TEST(BitmapInput, HeightIsPositiveForTopDownFiles) {
  const TBitmap bitmap = LoadBitmap(EncodeBmp(SamplePicture(3, 9), {.topDown = true}));
  EXPECT_EQ(bitmap.Height(), 9);
}

TEST(BitmapInput, AThirtyTwoBitPixelIgnoresItsFourthByte) {
  // Each row of this 1 x 8 picture is one 4-byte pixel in the order blue, green, red, fourth byte.
  TBytes file = InfoHeaderFile(1, 8, 32);
  file.U8(0).U8(0).U8(200).U8(0);  // bottom row: red 200, fourth byte 0
  file.Zeros(7 * 4);
  EXPECT_EQ(Lit(LoadBitmap(file.Data()), 0, 7), kLitRed);
}

// Two 16-bit pixels fill one 4-byte row. Red sits in bits 10 to 14, so 1 << 10 is the least red.
// 0x8000 sets only bit 15, which no channel reads.
TEST(BitmapInput, SixteenBitsWithoutCompressionAreFiveFiveFive) {
  TBytes file = InfoHeaderFile(2, 8, 16);
  file.U16(1U << 10U).U16(0x8000U);  // red 1; only the unused bit 15
  file.Zeros(7 * 4);
  const TBitmap bitmap = LoadBitmap(file.Data());
  EXPECT_EQ(Lit(bitmap, 0, 7), kLitRed);
  EXPECT_EQ(Lit(bitmap, 1, 7), 0);
}

TEST(BitmapInput, PixelDataCutShortReadAsBlack) {
  TPicture picture(4, 8, kWhite);
  // 4 x 3 bytes fill a row exactly: the file stops after the bottom row.
  const std::vector<std::uint8_t> file = Cut(EncodeBmp(picture, {}), 7 * 12);
  const TBitmap bitmap = LoadBitmap(file);
  for (std::int32_t x = 0; x < 4; ++x) {
    // Row 7 is the bottom row, the one a bottom-up file stores first.
    EXPECT_EQ(Lit(bitmap, x, 7), kLitRed | kLitGreen | kLitBlue);
    for (std::int32_t y = 0; y < 7; ++y) {
      EXPECT_EQ(Lit(bitmap, x, y), 0);
    }
  }
}

TEST(BitmapInput, PixelDataCutShortInAPaletteFileTakeEntryZero) {
  TPicture picture(8, 8, kGreen);  // the first colour seen becomes entry 0
  picture.At(0, 7) = kRed;
  // Rows are 8 bytes, so cutting 7 x 8 + 4 bytes keeps only the first four pixels of the bottom
  // row, red at (0, 7) among them. Every later pixel takes entry 0, green, which is also what the
  // picture holds there.
  const std::vector<std::uint8_t> file = Cut(EncodeBmp(picture, {.storage = TStorage::bits8}), 7 * 8 + 4);
  const TBitmap bitmap = LoadBitmap(file);
  EXPECT_EQ(Lit(bitmap, 0, 7), kLitRed);
  EXPECT_EQ(Lit(bitmap, 7, 0), kLitGreen);
  EXPECT_EQ(DisplayDataOf(file), ExpectedDisplayData(picture));
}

// A palette picture whose file stops after `storedRows` rows: every later pixel takes
// entry 0, which is the first colour of the picture.
TEST(BitmapInput, EntryZeroFillsTheRestOfATallPictureCutShort) {
  for (const std::uint32_t entry0 : {kWhite, kRed, std::uint32_t{0x00FFFF}}) {
    for (const bool topDown : {false, true}) {
      for (const std::int32_t storedRows : {0, 1, 7, 9, 17}) {
        TPicture picture(37, 43, entry0);
        for (std::int32_t x = 1; x < 37; x += 3) {
          picture.At(x, topDown ? 0 : 42) = kBlue;  // the first stored row; (0, 0) stays entry 0
        }
        std::vector<std::uint8_t> file = EncodeBmp(picture, {.storage = TStorage::bits8, .topDown = topDown});
        // 37 one-byte pixels, padded to a multiple of four, give 40 bytes a row.
        const std::size_t rowBytes = 40;
        file.resize(file.size() - (43 - static_cast<std::size_t>(storedRows)) * rowBytes);
        TPicture expected(37, 43, entry0);
        // The blue marks lie in the first stored row, so any cut that keeps at least one row keeps
        // them; with 0 rows, entry 0 fills everything.
        if (storedRows > 0) {
          for (std::int32_t x = 1; x < 37; x += 3) {
            expected.At(x, topDown ? 0 : 42) = kBlue;
          }
        }
        EXPECT_EQ(DisplayDataOf(file), ExpectedDisplayData(expected))
            << entry0 << (topDown ? " top-down " : " bottom-up ") << storedRows;
      }
    }
  }
}

TEST(BitmapInput, AGapBeforeThePixelDataShiftsThePicture) {
  // The offset field is not used: the gap is read as the first pixels.
  TPicture picture(1, 8, kBlack);
  picture.At(0, 7) = kWhite;  // bottom row, the first one stored
  // 4 bytes are one whole row of this 1-wide 24-bit picture (3 bytes padded to 4), so every stored
  // row lands one row higher: row 7 reads the gap, and row 6 reads the white bottom row.
  const TBitmap bitmap = LoadBitmap(EncodeBmp(picture, {.gap = 4}));
  EXPECT_EQ(Lit(bitmap, 0, 7), 0);  // the gap's zero bytes
  EXPECT_EQ(Lit(bitmap, 0, 6), kLitRed | kLitGreen | kLitBlue);
}

TEST(BitmapInput, BytesAfterThePixelDataAreNotRead) {
  std::vector<std::uint8_t> file = EncodeBmp(SamplePicture(3, 8), {});
  // 0xFF would light every channel if any of it were read.
  file.insert(file.end(), 5000, 0xFF);
  EXPECT_EQ(DisplayDataOf(file), ExpectedDisplayData(SamplePicture(3, 8)));
}

TEST(BitmapInput, TheColoursUsedFieldSizesTheColourTable) {
  // coloursUsed 2 makes the table 8 bytes long. Each row holds pixel 1 (white), pixel 0 (black)
  // and two padding zeros.
  TBytes file = InfoHeaderFile(2, 8, 8, 0, 2);
  file.U32(0x000000).U32(0xFFFFFF);  // entry 0 black, entry 1 white
  file.U8(1).U8(0).U16(0);           // the bottom row follows right after the two entries
  file.Zeros(7 * 4);
  const TBitmap bitmap = LoadBitmap(file.Data());
  EXPECT_EQ(Lit(bitmap, 0, 7), kLitRed | kLitGreen | kLitBlue);
  EXPECT_EQ(Lit(bitmap, 1, 7), 0);
}

TEST(BitmapInput, AnIndexBeyondTheColourTableIsBlack) {
  TBytes file = InfoHeaderFile(2, 8, 8, 0, 1);
  file.U32(0xFFFFFF);
  // Index 0 is the table's only entry; 200 lies past it.
  file.U8(0).U8(200).U16(0);
  file.Zeros(7 * 4);
  const TBitmap bitmap = LoadBitmap(file.Data());
  EXPECT_EQ(Lit(bitmap, 0, 7), kLitRed | kLitGreen | kLitBlue);
  EXPECT_EQ(Lit(bitmap, 1, 7), 0);
}

TEST(BitmapInput, AColourTableOfMoreThan256EntriesIsReadOver) {
  TBytes file = InfoHeaderFile(1, 8, 8, 0, 300);
  file.U32(0xFF0000);  // entry 0: red (bytes blue, green, red, reserved)
  file.Zeros(299 * 4);
  // After all 300 entries comes the bottom row: index 0, padded to four bytes.
  file.U8(0).Zeros(3);
  file.Zeros(7 * 4);
  EXPECT_EQ(Lit(LoadBitmap(file.Data()), 0, 7), kLitRed);
  // Cutting the 32 bytes of pixel data and 100 more ends the file inside the 300-entry table, and
  // that raises a read error. This shows the entries past 256 are really read.
  EXPECT_RAISES(LoadBitmap(Cut(file.Data(), 8 * 4 + 100)), EReadError, kReadError);
}

TEST(BitmapInput, ATableBeforeTrueColourPixelsHasNoEffect) {
  TBytes file = InfoHeaderFile(1, 8, 24, 0, 2);
  file.U32(0xFFFFFF).U32(0xFFFFFF);
  // One black pixel and one padding byte; the two white entries are not used.
  file.U8(0).U8(0).U8(0).U8(0);
  file.Zeros(7 * 4);
  EXPECT_EQ(Lit(LoadBitmap(file.Data()), 0, 7), 0);
}

TEST(BitmapInput, BitFieldsWiderThanEightBitsLightOnAnySetBit) {
  TBytes file = InfoHeaderFile(2, 8, 32, 3);
  // Three 10-bit masks follow the 40-byte header: red in bits 20 to 29, green in bits 10 to 19 and
  // blue in bits 0 to 9.
  file.U32(0x3FF00000).U32(0x000FFC00).U32(0x000003FF);
  file.U32(1U << 20U).U32(0xC0000000U);  // red 1 of 1023; only bits outside every mask
  file.Zeros(7 * 8);
  const TBitmap bitmap = LoadBitmap(file.Data());
  EXPECT_EQ(Lit(bitmap, 0, 7), kLitRed);
  EXPECT_EQ(Lit(bitmap, 1, 7), 0);
}

TEST(BitmapInput, CoreHeadersHaveUnsignedSixteenBitSizes) {
  TBytes file;
  file.U8('B').U8('M').U32(0).U32(0).U32(0);
  // 40000 is above 32767, so it keeps its value only when read as an unsigned 16-bit field.
  file.U32(12).U16(40000).U16(8).U16(1).U16(1);       // 40000 pixels wide, bottom-up
  file.U8(0).U8(0).U8(0).U8(0xFF).U8(0xFF).U8(0xFF);  // black, white
  // Core headers have 3-byte table entries. 0x80 sets the leftmost pixel to entry 1 (white); the
  // file ends there, so the rest of the 5000-byte row and every other row take entry 0.
  file.U8(0x80);
  const TBitmap bitmap = LoadBitmap(file.Data());
  EXPECT_EQ(bitmap.Width(), 40000);
  EXPECT_EQ(Lit(bitmap, 0, 7), kLitRed | kLitGreen | kLitBlue);
  EXPECT_EQ(Lit(bitmap, 1, 7), 0);
}

TEST(BitmapInput, FailuresOfTheFileItself) {
  struct TCase {
    const char* name;
    std::vector<std::uint8_t> file;
    bool readError;  // else the image is invalid
  };
  const std::vector<std::uint8_t> good8 = EncodeBmp(SamplePicture(4, 8), {.storage = TStorage::bits8});
  const std::vector<std::uint8_t> fields =
      EncodeBmp(SamplePicture(4, 8),
                {.storage = TStorage::bits32BitFields, .redMask = 0xFF, .greenMask = 0xFF00, .blueMask = 0xFF0000});
  const std::vector<std::uint8_t> core =
      EncodeBmp(SamplePicture(4, 8), {.storage = TStorage::bits24, .headerSize = 12});
  const std::vector<std::uint8_t> v5 = EncodeBmp(SamplePicture(4, 8), {.storage = TStorage::bits24, .headerSize = 124});
  // BM and twelve zeros make the 14-byte file header; then comes a 16-byte header: its size field
  // and twelve zeros.
  TBytes headerSize16 = TBytes();
  headerSize16.U8('B').U8('M').Zeros(12).U32(16).Zeros(12);
  // The cut files end, in turn, inside the 14-byte file header, the header size field at offset
  // 14, the 40-byte info header (54 bytes in all), the 12-byte core header (26), the 124-byte
  // version 5 header (138), the three masks after the info header (66), and the colour table that
  // starts at 54.
  const TCase cases[] = {
      {"a one-byte file", {'B'}, true},
      {"a 13-byte file", std::vector<std::uint8_t>(good8.begin(), good8.begin() + 13), true},
      {"no header size", std::vector<std::uint8_t>(good8.begin(), good8.begin() + 16), true},
      {"an info header cut short", std::vector<std::uint8_t>(good8.begin(), good8.begin() + 40), true},
      {"a core header cut short", std::vector<std::uint8_t>(core.begin(), core.begin() + 24), true},
      {"a version 5 header cut short", std::vector<std::uint8_t>(v5.begin(), v5.begin() + 100), true},
      {"masks cut short", std::vector<std::uint8_t>(fields.begin(), fields.begin() + 60), true},
      {"a colour table cut short", std::vector<std::uint8_t>(good8.begin(), good8.begin() + 54 + 20), true},
      {"the signature BA",
       [&] {
         auto f = good8;
         // Byte 1 is the signature's second letter.
         f[1] = 'A';
         return f;
       }(),
       false},
      {"planes 2", InfoHeaderFile(4, 8, 24, 0, 0, 0, 2).Zeros(128).Data(), false},
      {"header size 16", headerSize16.Data(), false},
      {"header size 41",
       [&] {
         auto f = good8;
         // Byte 14 is the low byte of the header size field.
         f[14] = 41;
         return f;
       }(),
       false},
      {"bit count 2", InfoHeaderFile(4, 8, 2).Zeros(128).Data(), false},
      {"bit count 64", InfoHeaderFile(4, 8, 64).Zeros(128).Data(), false},
      {"RLE8 with 4 bits", InfoHeaderFile(4, 8, 4, 1).Zeros(128).Data(), false},
      {"RLE4 with 8 bits", InfoHeaderFile(4, 8, 8, 2).Zeros(2048).Data(), false},
      {"bit fields with 24 bits", InfoHeaderFile(4, 8, 24, 3).Zeros(128).Data(), false},
      {"compression 4", InfoHeaderFile(4, 8, 24, 4).Zeros(128).Data(), false},
      {"width 0", InfoHeaderFile(0, 8, 24).Zeros(128).Data(), false},
      {"width -1", InfoHeaderFile(-1, 8, 24).Zeros(128).Data(), false},
      {"height 0", InfoHeaderFile(4, 0, 24).Zeros(128).Data(), false},
      {"a picture over 2^31 - 1 bytes", InfoHeaderFile(30000, 30000, 1).Zeros(64).Data(), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A file that ends too soon raises a read error; one whose fields are wrong raises an invalid
    // graphic.
    if (c.readError) {
      EXPECT_RAISES(LoadBitmap(c.file), EReadError, kReadError);
    } else {
      EXPECT_RAISES(LoadBitmap(c.file), EInvalidGraphic, kInvalidGraphic);
    }
  }
}

TEST(BitmapInput, AFailedLoadKeepsThePictureItHad) {
  TBitmap bitmap = LoadBitmap(EncodeBmp(SamplePicture(3, 8), {}));
  // Only a file header with BA in place of BM, as in the signature case above.
  const std::vector<std::uint8_t> bad{'B', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  TMemorySource source(bad);
  TByteReader reader(source);
  EXPECT_THROW(bitmap.LoadFromReader(reader), EInvalidGraphic);
  EXPECT_EQ(bitmap.Width(), 3);
}

}  // namespace
}  // namespace zeltra::test
