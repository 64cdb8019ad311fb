// The display data reader and the preview picture.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "preview/display_data_reader.h"
#include "preview/preview.h"
#include "test_support.h"
#include "testing/bmp_builder.h"

namespace zeltra::test {
namespace {

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TBitPlanes ReadText(const std::string& text) {
  TMemorySource source(BytesOf(text));
  return ReadDisplayData(source);
}

// A source that cannot tell its size, as a pipe.
class TPipeSource final : public TByteSource {
 public:
  explicit TPipeSource(const std::string& text) : memory_(BytesOf(text)) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override { return memory_.Read(buffer); }

 private:
  TMemorySource memory_;
};

// A source whose size is not what it delivers, as a file that changes while it is read.
class TChangingSource final : public TByteSource {
 public:
  TChangingSource(const std::string& text, std::uint64_t claimed) : memory_(BytesOf(text)), claimed_(claimed) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override { return memory_.Read(buffer); }
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return claimed_; }

 private:
  TMemorySource memory_;
  std::uint64_t claimed_;
};

std::string Lines(std::size_t count, const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += line;
  }
  return text;
}

// The bytes of the preview's BMP file.
std::vector<std::uint8_t> BmpOf(const TBitPlanes& planes, TPreviewOptions options) {
  std::vector<std::uint8_t> file;
  WriteBmp(TPreview(planes, options),
           [&file](std::span<const std::uint8_t> piece) { file.insert(file.end(), piece.begin(), piece.end()); });
  return file;
}

std::uint32_t Field(const std::vector<std::uint8_t>& file, std::size_t offset, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    value |= static_cast<std::uint32_t>(file[offset + i]) << (8 * i);
  }
  return value;
}

// A 24-bit bottom-up BMP file with a 40-byte header, read the plain way: the header is
// checked field by field, and each pixel is returned as 0x00BBGGRR.
class TBmpView {
 public:
  explicit TBmpView(const std::vector<std::uint8_t>& file) : file_(file) {
    EXPECT_EQ(file.at(0), 'B');
    EXPECT_EQ(file.at(1), 'M');
    width_ = static_cast<std::int32_t>(Field(file, 18, 4));
    height_ = static_cast<std::int32_t>(Field(file, 22, 4));
    rowBytes_ = (static_cast<std::size_t>(width_) * 3 + 3) / 4 * 4;
    EXPECT_EQ(Field(file, 2, 4), file.size());
    EXPECT_EQ(Field(file, 10, 4), 54U);
    EXPECT_EQ(Field(file, 14, 4), 40U);
    EXPECT_EQ(Field(file, 26, 2), 1U);
    EXPECT_EQ(Field(file, 28, 2), 24U);
    EXPECT_EQ(Field(file, 30, 4), 0U);
    EXPECT_EQ(Field(file, 34, 4), rowBytes_ * static_cast<std::size_t>(height_));
    EXPECT_EQ(file.size(), 54 + rowBytes_ * static_cast<std::size_t>(height_));
  }
  [[nodiscard]] std::int32_t Width() const { return width_; }
  [[nodiscard]] std::int32_t Height() const { return height_; }
  [[nodiscard]] std::uint32_t At(std::int32_t x, std::int32_t y) const {
    const std::size_t at = 54 + rowBytes_ * static_cast<std::size_t>(height_ - 1 - y) + 3 * static_cast<std::size_t>(x);
    return static_cast<std::uint32_t>(file_[at + 2]) | static_cast<std::uint32_t>(file_[at + 1]) << 8U |
           static_cast<std::uint32_t>(file_[at]) << 16U;
  }
  // Every padding byte of every row is zero.
  [[nodiscard]] bool PaddingZero() const {
    for (std::int32_t y = 0; y < height_; ++y) {
      for (std::size_t i = static_cast<std::size_t>(width_) * 3; i < rowBytes_; ++i) {
        if (file_[54 + rowBytes_ * static_cast<std::size_t>(y) + i] != 0) {
          return false;
        }
      }
    }
    return true;
  }

 private:
  const std::vector<std::uint8_t>& file_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::size_t rowBytes_ = 0;
};

struct TMalformedCase {
  const char* what;
  std::string text;
  const char* message;
};

const std::string kGood = "0x80,0x00,0xFF\r\n";

// Each with the place the checker names: line, value, the text found, what belongs there.
const TMalformedCase kMalformed[] = {
    {"no lines", "", "表示データ 1 行目の 1 番目の値 \"\" が正しくありません。ファイルに行がありません"},
    {"a lower-case digit", "0x80,0x0a,0xFF\r\n",
     "表示データ 1 行目の 2 番目の値 \"0x0a\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"an upper-case X", kGood + "0X80,0x00,0xFF\r\n",
     "表示データ 2 行目の 1 番目の値 \"0X80\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"one digit", "0x1,0x00,0xFF\r\n",
     "表示データ 1 行目の 1 番目の値 \"0x1\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"three digits", kGood + "0x80,0x000,0xFF\r\n",
     "表示データ 2 行目の 2 番目の値 \"0x000\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"a blank after a comma", "0x80, 0x00,0xFF\r\n",
     "表示データ 1 行目の 2 番目の値 \" 0x00\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"a blank before the line end", kGood + kGood + "0x80,0x00,0xFF \r\n",
     "表示データ 3 行目の 3 番目の値 \"0xFF \" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"a byte-order mark", "\xEF\xBB\xBF" + kGood,
     "表示データ 1 行目の 1 番目の値 \"\\xEF\\xBB\\xBF0x80\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"a trailing comma", "0x80,0x00,0xFF,\r\n",
     "表示データ 1 行目の 4 番目の値 \"\\r\\n\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"two commas", kGood + "0x80,,0xFF\r\n",
     "表示データ 2 行目の 2 番目の値 \",\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"a missing CR", kGood + "0x80,0x00,0xFF\n",
     "表示データ 2 行目の 3 番目の値 \"0xFF\\n\" が正しくありません。値の後はコンマか行末 (CR LF) です"},
    {"a missing LF", "0x80,0x00,0xFF\r0x80",
     "表示データ 1 行目の 3 番目の値 \"0xFF\\r0\" が正しくありません。値の後はコンマか行末 (CR LF) です"},
    {"a missing LF on a later line", kGood + "0x80,0x00,0xFF\r0x80,0x00,0xFF\r\n" + kGood,
     "表示データ 2 行目の 3 番目の値 \"0xFF\\r0\" が正しくありません。値の後はコンマか行末 (CR LF) です"},
    {"a short line", kGood + "0x80,0x00\r\n",
     "表示データ 2 行目の 3 番目の値 \"\\r\\n\" が正しくありません。この行の値は 2 個ですが、1 行目は 3 個です"},
    {"a long line", kGood + "0x80,0x00,0xFF,0x01,0x02\r\n" + kGood,
     "表示データ 2 行目の 4 番目の値 \"0x01\" が正しくありません。この行の値は 5 個ですが、1 行目は 3 個です"},
    {"no multiple of three", "0x80,0x00,0xFF,0x01\r\n",
     "表示データ 1 行目の 4 番目の値 \"0x01\" が正しくありません。1 行の値の数は 3 の倍数です"},
    {"an empty first line", "\r\n" + kGood,
     "表示データ 1 行目の 1 番目の値 \"\\r\\n\" が正しくありません。行に値がありません"},
    {"an empty line later", kGood + "\r\n",
     "表示データ 2 行目の 1 番目の値 \"\\r\\n\" が正しくありません。行に値がありません"},
    {"no line end at the end", kGood + "0x80,0x00,0xFF",
     "表示データ 2 行目の 3 番目の値 \"0xFF\" が正しくありません。最後の行に行末 (CR LF) がありません"},
    {"a long bad value is cut", "0x80,0x00,0xFFFFFFFFFFFFFFFFFFFFFFFF\r\n",
     "表示データ 1 行目の 3 番目の値 \"0xFFFFFFFFFFFFFF...\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"a tab and a control byte", "0x80,\t\x01\r\n",
     "表示データ 1 行目の 2 番目の値 \"\\t\\x01\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
    {"a bad line far down", Lines(1000, kGood) + "0x80,0x00,0xfF\r\n" + Lines(10, kGood),
     "表示データ 1001 行目の 3 番目の値 \"0xfF\" が正しくありません。値は 0x と大文字の 16 進数 2 桁です"},
};

TEST(DisplayDataReader, MalformedDataAreReportedWhereTheyGoWrong) {
  for (const TMalformedCase& c : kMalformed) {
    SCOPED_TRACE(c.what);
    EXPECT_RAISES(ReadText(c.text), EDisplayDataError, c.message);
    // A source of unknown size is read whole first; the report is the same.
    TPipeSource pipe(c.text);
    EXPECT_RAISES(ReadDisplayData(pipe), EDisplayDataError, c.message);
  }
}

TEST(DisplayDataReader, ValuesBecomeColumnsOfEightRowsPerThreeValues) {
  // The converter's worked example: the top pixel red, row 8 white.
  const TBitPlanes planes = ReadText("0x80,0x00,0x00,0x80,0x80,0x80,0x00,0x00,0x00\r\n" +
                                     Lines(2, "0x00,0x00,0x01,0x00,0x00,0x00,0xFF,0x00,0x00\r\n"));
  ASSERT_EQ(planes.Width(), 3);
  ASSERT_EQ(planes.Height(), 24);
  EXPECT_EQ(planes.LitAt(0, 0), kLitRed);
  EXPECT_EQ(planes.LitAt(0, 8), kLitRed | kLitGreen | kLitBlue);
  EXPECT_EQ(planes.LitAt(0, 1), 0);
  EXPECT_EQ(planes.LitAt(2, 7), kLitBlue);
  for (std::int32_t y = 16; y < 24; ++y) {
    EXPECT_EQ(planes.LitAt(1, y), kLitRed);
  }
}

TEST(DisplayDataReader, AFileThatChangesWhileReadIsAReadError) {
  const std::string text = Lines(4, kGood);
  TChangingSource grew(text, 2 * kGood.size());
  EXPECT_RAISES(ReadDisplayData(grew), EReadError, "ストリームからの読み取りエラー");
  TChangingSource shrank(text, 8 * kGood.size());
  EXPECT_RAISES(ReadDisplayData(shrank), EReadError, "ストリームからの読み取りエラー");
}

// What the converter makes of the preview's pixel picture.
std::string ReconvertedText(const std::string& text, std::int32_t scale) {
  const TBitPlanes planes = ReadText(text);
  return DisplayDataOf(BmpOf(planes, {.style = psPixel, .scale = scale}));
}

// The picture of the lit channels of `planes`, every pixel an N x N block: what the
// pixel preview must show, computed pixel by pixel.
TPicture Enlarged(const TBitPlanes& planes, std::int32_t scale) {
  TPicture picture(planes.Width() * scale, planes.GroupCount() * 8 * scale);
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const std::uint8_t code = planes.LitAt(x / scale, y / scale);
      picture.At(x, y) = ((code & kLitRed) != 0 ? kRed : 0) | ((code & kLitGreen) != 0 ? kGreen : 0) |
                         ((code & kLitBlue) != 0 ? kBlue : 0);
    }
  }
  return picture;
}

// At scale 1 the converter gives back the very bytes; at a larger scale, the display
// data of the enlarged picture.
TEST(PixelPreview, TheConverterGivesBackTheSameDisplayData) {
  // Every storage that holds the sample's sixteen colours.
  const std::vector<TStorage> storages = {TStorage::bits4,  TStorage::bits8,  TStorage::rle4,
                                          TStorage::rle8,   TStorage::bits16, TStorage::bits16BitFields,
                                          TStorage::bits24, TStorage::bits32, TStorage::bits32BitFields};
  for (const auto& [width, height] : {std::pair{1, 8}, std::pair{33, 24}, std::pair{70, 41}}) {
    const TPicture picture = SamplePicture(width, height);
    for (const TStorage storage : storages) {
      SCOPED_TRACE(testing::Message() << width << "x" << height << " storage " << static_cast<int>(storage));
      const std::string text = DisplayDataOf(EncodeBmp(picture, {.storage = storage}));
      EXPECT_EQ(ReconvertedText(text, 1), text);
      EXPECT_EQ(ReconvertedText(text, 3), ExpectedDisplayData(Enlarged(ReadText(text), 3)));
    }
  }
}

TEST(PixelPreview, GivesBackAPictureWhoseChannelsAreAllOffOrFull) {
  TPicture picture(37, 16);
  const std::uint32_t colours[] = {kBlack, kRed, kGreen, kBlue, kWhite, 0x00FFFF, 0xFF00FF, 0xFFFF00};
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      picture.At(x, y) = colours[static_cast<std::size_t>(x * 3 + y * 5) % 8];
    }
  }
  const std::vector<std::uint8_t> file =
      BmpOf(ReadText(DisplayDataOf(EncodeBmp(picture, {}))), {.style = psPixel, .scale = 2});
  const TBmpView bmp(file);
  ASSERT_EQ(bmp.Width(), 74);
  ASSERT_EQ(bmp.Height(), 32);
  EXPECT_TRUE(bmp.PaddingZero());
  for (std::int32_t y = 0; y < bmp.Height(); ++y) {
    for (std::int32_t x = 0; x < bmp.Width(); ++x) {
      ASSERT_EQ(bmp.At(x, y), picture.At(x / 2, y / 2)) << x << "," << y;
    }
  }
}

TEST(LedPreview, LitDotsInTheirColourUnlitDotsGreyOnABlackBoard) {
  // Column 0: row 0 red, row 1 white; column 1: all unlit.
  const TBitPlanes planes = ReadText("0xC0,0x40,0x40\r\n0x00,0x00,0x00\r\n");
  const std::vector<std::uint8_t> file = BmpOf(planes, {.style = psLed, .scale = 8});
  const TBmpView bmp(file);
  ASSERT_EQ(bmp.Width(), 16);
  ASSERT_EQ(bmp.Height(), 64);
  const std::uint32_t grey = 0x404040;
  // The cell of (0, 0): the dot's centre and the edge of its widest row are red, the
  // cell's edges and corners are the board.
  EXPECT_EQ(bmp.At(4, 4), kRed);
  EXPECT_EQ(bmp.At(1, 4), kRed);
  EXPECT_EQ(bmp.At(6, 3), kRed);
  EXPECT_EQ(bmp.At(0, 4), kBlack);
  EXPECT_EQ(bmp.At(7, 4), kBlack);
  EXPECT_EQ(bmp.At(4, 0), kBlack);
  EXPECT_EQ(bmp.At(4, 7), kBlack);
  EXPECT_EQ(bmp.At(1, 1), kBlack);
  // (0, 1) is white; (1, 0) and (0, 2) are unlit.
  EXPECT_EQ(bmp.At(4, 12), kWhite);
  EXPECT_EQ(bmp.At(12, 4), grey);
  EXPECT_EQ(bmp.At(4, 20), grey);
  EXPECT_EQ(bmp.At(8, 4), kBlack);
  // Every cell has the same dot: count the dot's pixels in each.
  for (std::int32_t cy = 0; cy < 8; ++cy) {
    for (std::int32_t cx = 0; cx < 2; ++cx) {
      int dot = 0;
      for (std::int32_t y = 0; y < 8; ++y) {
        for (std::int32_t x = 0; x < 8; ++x) {
          dot += bmp.At(cx * 8 + x, cy * 8 + y) != kBlack ? 1 : 0;
        }
      }
      EXPECT_EQ(dot, 32) << cx << "," << cy;
    }
  }
  // Only the board, the grey and the eight colours appear: no blur.
  for (std::int32_t y = 0; y < bmp.Height(); ++y) {
    for (std::int32_t x = 0; x < bmp.Width(); ++x) {
      const std::uint32_t c = bmp.At(x, y);
      EXPECT_TRUE(c == kBlack || c == grey || c == kRed || c == kWhite) << x << "," << y << " " << c;
    }
  }
}

TEST(LedPreview, TheSmallestCellIsOneDotPixelWithAGapAround) {
  const TBitPlanes planes = ReadText("0xFF,0xFF,0xFF\r\n");
  const std::vector<std::uint8_t> file = BmpOf(planes, {.style = psLed, .scale = 3});
  const TBmpView bmp(file);
  ASSERT_EQ(bmp.Width(), 3);
  EXPECT_TRUE(bmp.PaddingZero());
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 3; ++x) {
      EXPECT_EQ(bmp.At(x, y), x == 1 && y == 1 ? kWhite : kBlack) << x << "," << y;
    }
  }
}

TEST(Preview, ScalesOutOfRangeAreRefused) {
  const TBitPlanes planes = ReadText(kGood);
  EXPECT_RAISES(TPreview(planes, {.style = psLed, .scale = 2}), EParameterError,
                "パラメータ \"scale=2\" の値が正しくありません。scale は 3 から 256 までの整数です");
  EXPECT_RAISES(TPreview(planes, {.style = psPixel, .scale = 0}), EParameterError,
                "パラメータ \"scale=0\" の値が正しくありません。scale は 1 から 256 までの整数です");
  EXPECT_RAISES(TPreview(planes, {.style = psPixel, .scale = 257}), EParameterError,
                "パラメータ \"scale=257\" の値が正しくありません。scale は 1 から 256 までの整数です");
  EXPECT_NO_THROW(TPreview(planes, {.style = psPixel, .scale = 256}));
}

TEST(Preview, APictureFileOverTheBmpLimitIsRefusedBeforeAnythingIsDrawn) {
  // 10923 columns at scale 256: 2796288 pixels wide, 3 bytes each, 2048 rows: over 2^31.
  const TBitPlanes planes(10923, 8);
  EXPECT_RAISES(TPreview(planes, {.style = psLed, .scale = 256}), EParameterError,
                "プレビュー画像 2796288 x 2048 ピクセルは大きすぎます。BMP ファイルは 2147483647 バイトまでです");
  // The largest that fits: 54 + rowBytes x height <= 2^31 - 1.
  EXPECT_EQ(Bmp24FileBytes(2796288, 2048) > kMaxBmpBytes, true);
  EXPECT_LE(Bmp24FileBytes(1000, 715827), kMaxBmpBytes);
  EXPECT_GT(Bmp24FileBytes(1000, 715828), kMaxBmpBytes);
  // A size beyond 64 bits is beyond every limit, not wrapped round to a small one.
  EXPECT_GT(Bmp24FileBytes(std::uint64_t{1} << 40U, std::uint64_t{1} << 40U), kMaxBmpBytes);
}

}  // namespace
}  // namespace zeltra::test
