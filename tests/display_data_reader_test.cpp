// The display data reader: what it accepts, and the place it names in what it refuses.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/simd.h"
#include "kernels/kernels.h"
#include "preview/column_block.h"
#include "preview/display_data_reader.h"
#include "preview/line_decoder.h"
#include "test_support.h"

namespace zeltra::test {
namespace {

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

const std::string kGood = "0x80,0x00,0xFF\r\n";

// What the message says belongs where the reader stopped.
constexpr const char* kValueForm = "値は 0x と大文字の 16 進数 2 桁です";
constexpr const char* kAfterValue = "値の後はコンマか行末 (CR LF) です";
constexpr const char* kMultipleOfThree = "1 行の値の数は 3 の倍数です";
constexpr const char* kNoValues = "行に値がありません";
constexpr const char* kNoLines = "ファイルに行がありません";
constexpr const char* kNoLineEnd = "最後の行に行末 (CR LF) がありません";
std::string OtherCount(int count, int first) {
  return "この行の値は " + std::to_string(count) + " 個ですが、1 行目は " + std::to_string(first) + " 個です";
}

std::string Message(std::size_t line, int value, const std::string& shown, const std::string& expected) {
  return "表示データ " + std::to_string(line) + " 行目の " + std::to_string(value) + " 番目の値 \"" + shown +
         "\" が正しくありません。" + expected;
}

// Where in a file a bad line can stand: any line; only the first (the one that sets the
// number of values, or alone); only after it; only the last (or alone); only alone.
enum TWhere : std::uint8_t { wAnywhere, wFirstLine, wLaterLine, wLastLine, wAlone };

struct TBadLine {
  const char* what;
  std::string line;  // as it stands in the file, its line end (or what is there instead) included
  TWhere where;
  int value;          // the value the message names, counted from 1
  std::string shown;  // the text it shows, as the message writes it
  std::string expected;
};

// Each with the place the checker names. Every good line around them is kGood.
const TBadLine kBadLines[] = {
    {"no lines", "", wAlone, 1, "", kNoLines},
    {"a lower-case digit", "0x80,0x0a,0xFF\r\n", wAnywhere, 2, "0x0a", kValueForm},
    {"a lower-case letter beside an upper-case one", "0x80,0x00,0xfF\r\n", wAnywhere, 3, "0xfF", kValueForm},
    {"an upper-case X", "0X80,0x00,0xFF\r\n", wAnywhere, 1, "0X80", kValueForm},
    {"one digit", "0x1,0x00,0xFF\r\n", wAnywhere, 1, "0x1", kValueForm},
    {"three digits", "0x80,0x000,0xFF\r\n", wAnywhere, 2, "0x000", kValueForm},
    {"a digit out of range", "0x80,0x0G,0xFF\r\n", wAnywhere, 2, "0x0G", kValueForm},
    {"a byte just below the digits", "0x80,0x/0,0xFF\r\n", wAnywhere, 2, "0x/0", kValueForm},
    {"a byte just above the digits", "0x80,0x00,0x:F\r\n", wAnywhere, 3, "0x:F", kValueForm},
    {"a byte just below the letters", "0x@0,0x00,0xFF\r\n", wAnywhere, 1, "0x@0", kValueForm},
    {"a byte with the top bit set", "0x80,0x00,0xF\xC6\r\n", wAnywhere, 3, "0xF\\xC6", kValueForm},
    {"a blank after a comma", "0x80, 0x00,0xFF\r\n", wAnywhere, 2, " 0x00", kValueForm},
    {"a blank before the line end", "0x80,0x00,0xFF \r\n", wAnywhere, 3, "0xFF ", kValueForm},
    {"a byte-order mark", "\xEF\xBB\xBF" + kGood, wAnywhere, 1, "\\xEF\\xBB\\xBF0x80", kValueForm},
    {"a trailing comma", "0x80,0x00,0xFF,\r\n", wAnywhere, 4, "\\r\\n", kValueForm},
    {"two commas", "0x80,,0xFF\r\n", wAnywhere, 2, ",", kValueForm},
    {"a semicolon for a comma", "0x80;0x00,0xFF\r\n", wAnywhere, 1, "0x80;0x00", kValueForm},
    {"a missing CR", "0x80,0x00,0xFF\n", wAnywhere, 3, "0xFF\\n", kAfterValue},
    {"a CR not followed by LF", "0x80,0x00,0xFF\r" + kGood, wAnywhere, 3, "0xFF\\r0", kAfterValue},
    {"a CR where a comma belongs", "0x80\r0x00,0xFF\r\n", wAnywhere, 1, "0x80\\r0", kAfterValue},
    {"a CR at the very end", "0x80,0x00,0xFF\r", wLastLine, 3, "0xFF\\r", kAfterValue},
    {"a short line", "0x80,0x00\r\n", wLaterLine, 3, "\\r\\n", OtherCount(2, 3)},
    {"a long line", "0x80,0x00,0xFF,0x01,0x02\r\n", wLaterLine, 4, "0x01", OtherCount(5, 3)},
    {"a line longer by a group", "0x80,0x00,0xFF,0x01,0x02,0x03\r\n", wLaterLine, 4, "0x01", OtherCount(6, 3)},
    {"a first line too short", "0x80,0x00\r\n", wFirstLine, 2, "0x00", kMultipleOfThree},
    {"no multiple of three", "0x80,0x00,0xFF,0x01\r\n", wFirstLine, 4, "0x01", kMultipleOfThree},
    {"an empty line", "\r\n", wAnywhere, 1, "\\r\\n", kNoValues},
    {"no line end at the end", "0x80,0x00,0xFF", wLastLine, 3, "0xFF", kNoLineEnd},
    {"a long bad value is cut", "0x80,0x00,0xFFFFFFFFFFFFFFFFFFFFFFFF\r\n", wAnywhere, 3, "0xFFFFFFFFFFFFFF...",
     kValueForm},
    {"a tab and a control byte", "0x80,\t\x01\r\n", wAnywhere, 2, "\\t\\x01", kValueForm},
    {"a NUL byte",
     std::string("0x80,0x\0"
                 "0,0xFF\r\n",
                 16),
     wAnywhere, 2, "0x\\x000", kValueForm},
};

// A bad line's place: the good lines before and after it.
struct TPlace {
  const char* name;
  std::size_t before;
  std::size_t after;
};
const TPlace kPlaces[] = {
    {"alone", 0, 0}, {"first", 0, 4},        {"middle", 2, 2},
    {"last", 4, 0},  {"far down", 1000, 10}, {"last of many", 1000, 0},
};

bool Fits(TWhere where, const TPlace& place) {
  switch (where) {
    case wAnywhere:
      return true;
    case wFirstLine:
      return place.before == 0;
    case wLaterLine:
      return place.before > 0;
    case wLastLine:
      return place.after == 0;
    case wAlone:
      break;
  }
  return place.before == 0 && place.after == 0;
}

TEST(DisplayDataReader, MalformedDataAreReportedWhereTheyGoWrong) {
  for (const TSimdLevel level : Levels()) {
    const TSimdCap cap(level);
    SCOPED_TRACE(std::string(SimdLevelName(level)));
    for (const TBadLine& bad : kBadLines) {
      for (const TPlace& place : kPlaces) {
        if (!Fits(bad.where, place)) {
          continue;
        }
        SCOPED_TRACE(testing::Message() << bad.what << ", " << place.name);
        const std::string text = Lines(place.before, kGood) + bad.line + Lines(place.after, kGood);
        const std::string message = Message(place.before + 1, bad.value, bad.shown, bad.expected);
        EXPECT_RAISES(ReadText(text), EDisplayDataError, message);
        // A source of unknown size is read whole first; the report is the same.
        TPipeSource pipe(text);
        TByteReader reader(pipe);
        EXPECT_RAISES(ReadDisplayData(reader), EDisplayDataError, message);
      }
    }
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
  TByteReader grewReader(grew);
  EXPECT_RAISES(ReadDisplayData(grewReader), EReadError, "ストリームからの読み取りエラー");
  TChangingSource shrank(text, 8 * kGood.size());
  TByteReader shrankReader(shrank);
  EXPECT_RAISES(ReadDisplayData(shrankReader), EReadError, "ストリームからの読み取りエラー");
}

// A good line of `groups` groups of random values.
std::string RandomLine(std::mt19937& random, std::size_t groups) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string line;
  for (std::size_t i = 0; i < groups * 3; ++i) {
    const auto value = static_cast<unsigned>(random() & 0xFFU);
    line += {'0', 'x', kDigits[value >> 4U], kDigits[value & 0xFU], i + 1 < groups * 3 ? ',' : '\r'};
  }
  return line + '\n';
}

// Bytes that are almost right somewhere in a line: the digits' and letters' neighbours,
// the other case, the delimiters, a blank, NUL and bytes with the top bit set.
const std::string kTrickyBytes("/09:@AFGafxX,;\r\n \t\x00\x80\xB0\xC1\xC6\xFF", 24);

// The line checkers of the switchboard's levels that have one.
std::vector<TLineDecoder> Decoders() {
  std::vector<TLineDecoder> decoders;
  for (const TSimdLevel level : Levels()) {
    if (const TLineDecoder decode = KernelsAt(level).checkLine; decode != nullptr) {
      decoders.push_back(decode);
    }
  }
  return decoders;
}

// The quick check, byte for byte: every byte of lines of 1 to 12 groups made wrong in
// every tricky way, each line alone in memory of its own size, so that a read past it
// shows under the address sanitizer.
TEST(LineDecoders, EveryPathAgreesWithThePlainOneOnEveryByteOfALine) {
  std::mt19937 random(17);
  for (std::size_t groups = 1; groups <= 12; ++groups) {
    const std::string good = RandomLine(random, groups);
    for (std::size_t at = 0; at <= good.size(); ++at) {
      for (const char tricky : kTrickyBytes) {
        std::string text = good;
        if (at < good.size()) {
          text[at] = tricky;
        }
        const std::vector<std::uint8_t> line(text.begin(), text.end());
        std::vector<std::uint8_t> expected(groups * 3 + kValueSlack);
        const bool plainGood = DecodeLinePlain(line, groups, expected);
        // Only another upper-case hexadecimal digit where a digit belongs leaves it good.
        const bool digitPlace = at < groups * 15 && (at % 5 == 2 || at % 5 == 3);
        const bool upperDigit = (tricky >= '0' && tricky <= '9') || (tricky >= 'A' && tricky <= 'F');
        ASSERT_EQ(plainGood, text == good || (digitPlace && upperDigit))
            << groups << " groups, byte " << at << " = " << static_cast<int>(tricky);
        for (const TLineDecoder decode : Decoders()) {
          std::vector<std::uint8_t> values(groups * 3 + kValueSlack);
          ASSERT_EQ(decode(line, groups, values), plainGood)
              << groups << " groups, byte " << at << " = " << static_cast<int>(tricky);
          if (plainGood) {
            ASSERT_TRUE(
                std::equal(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(groups * 3), expected.begin()))
                << groups << " groups, byte " << at;
          }
        }
      }
    }
  }
}

// A source that tells its size but lends nothing, as a file: its bytes go through the
// reader's buffer.
class TFileLikeSource final : public TByteSource {
 public:
  explicit TFileLikeSource(const std::string& text) : memory_(BytesOf(text)), size_(text.size()) {}
  std::size_t Read(std::span<std::uint8_t> buffer) override { return memory_.Read(buffer); }
  [[nodiscard]] std::optional<std::uint64_t> Size() const override { return size_; }

 private:
  TMemorySource memory_;
  std::uint64_t size_;
};

// What reading gives: the picture's size and bytes, or the error's class and message.
std::string Outcome(const std::string& text, bool inPlace = true) {
  try {
    TMemorySource memory(BytesOf(text));
    TFileLikeSource file(text);
    TByteReader inPlaceReader(memory);
    TByteReader fileReader(file);
    const TBitPlanes planes = ReadDisplayData(inPlace ? inPlaceReader : fileReader);
    std::string outcome = std::to_string(planes.Width()) + "x" + std::to_string(planes.Height()) + ":";
    for (std::int32_t t = 0; t < planes.TileCount(); ++t) {
      const std::span<const std::uint8_t> tile = planes.Tile(t);
      outcome.append(tile.begin(), tile.end());
    }
    return outcome;
  } catch (const Exception& error) {
    return Narrow(error.ClassName()) + ": " + Narrow(error.Message());
  }
}

// Whole files of 1 to 67 lines (columns), good and with one byte wrong, put in or left
// out somewhere: every path gives the same picture or the same error as the plain one.
TEST(DisplayDataReader, EveryPathReadsGeneratedFilesAsThePlainOneDoes) {
  std::mt19937 random(2024);
  for (std::size_t columns = 1; columns <= 67; ++columns) {
    for (const std::size_t groups : {1U, 2U, 3U, 4U, 5U, 8U, 33U}) {
      std::string text;
      for (std::size_t x = 0; x < columns; ++x) {
        text += RandomLine(random, groups);
      }
      std::vector<std::string> files{text};
      for (int change = 0; change < 4; ++change) {
        std::string bad = text;
        const std::size_t at = random() % bad.size();
        const char tricky = kTrickyBytes[random() % kTrickyBytes.size()];
        switch (change) {
          case 0:
            bad[at] = tricky;
            break;
          case 1:
            bad.insert(at, 1, tricky);
            break;
          case 2:
            bad.erase(at, 1);
            break;
          default:
            bad[bad.size() - 1 - random() % 16 % bad.size()] = tricky;  // near the end
            break;
        }
        files.push_back(bad);
      }
      for (const std::string& file : files) {
        std::string plain;
        {
          const TSimdCap cap(TSimdLevel::slPlain);
          plain = Outcome(file);
        }
        for (const TSimdLevel level : Levels()) {
          const TSimdCap cap(level);
          ASSERT_EQ(Outcome(file), plain) << columns << " columns of " << groups << " groups, " << SimdLevelName(level);
        }
      }
    }
  }
}

// Through the reader's buffer, lines are cut where it ends: put together again, bad or
// good, and lines longer than the whole buffer too.
TEST(DisplayDataReader, LinesAcrossTheEndOfTheReadersBufferAreReadAsAnyOther) {
  std::mt19937 random(5);
  for (const auto& [groups, columns] : {std::pair<std::size_t, std::size_t>{50, 900}, {20000, 3}}) {
    std::string text;
    for (std::size_t x = 0; x < columns; ++x) {
      text += RandomLine(random, groups);
    }
    const std::size_t lineSize = groups * 15 + 1;
    std::vector<std::string> files{text};
    for (const std::size_t at : {TByteReader::kBufferSize - 1, TByteReader::kBufferSize,
                                 2 * TByteReader::kBufferSize + 7, text.size() - 1, lineSize + 2}) {
      std::string bad = text;
      bad[at] = 'x';
      files.push_back(bad);
    }
    for (const std::string& file : files) {
      for (const TSimdLevel level : Levels()) {
        const TSimdCap cap(level);
        ASSERT_EQ(Outcome(file, false), Outcome(file)) << groups << " groups, " << SimdLevelName(level);
      }
    }
  }
}

// 16 columns at a time into their tile: every path as the plain one, any number of values.
TEST(ColumnBlocks, EveryPathStoresAsThePlainOneDoes) {
  std::mt19937 random(3);
  for (std::size_t count = 1; count <= 50; ++count) {
    const std::size_t stride = (count + 15) / 16 * 16 + 16;
    std::vector<std::uint8_t> rows(16 * stride);
    for (std::uint8_t& byte : rows) {
      byte = static_cast<std::uint8_t>(random());
    }
    for (const std::size_t inTile : {0U, 16U}) {
      std::vector<std::uint8_t> expected(count * 32, 0xA5);
      StoreBlockPlain(rows, stride, count, std::span(expected).subspan(inTile), 32);
      for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t r = 0; r < 16; ++r) {
          ASSERT_EQ(expected[i * 32 + inTile + r], rows[r * stride + i]);
        }
      }
      for (const TSimdLevel level : Levels()) {
        const TBlockStorer store = KernelsAt(level).storeBlock;
        if (store == nullptr) {
          continue;
        }
        std::vector<std::uint8_t> tile(count * 32, 0xA5);
        store(rows, stride, count, std::span(tile).subspan(inTile), 32);
        ASSERT_EQ(tile, expected) << count << " values, " << SimdLevelName(level);
      }
    }
  }
}

}  // namespace
}  // namespace zeltra::test
