// The display data reader: what it accepts, and the place it names in what it refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "preview/display_data_reader.h"
#include "test_support.h"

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
      EXPECT_RAISES(ReadDisplayData(pipe), EDisplayDataError, message);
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
  EXPECT_RAISES(ReadDisplayData(grew), EReadError, "ストリームからの読み取りエラー");
  TChangingSource shrank(text, 8 * kGood.size());
  EXPECT_RAISES(ReadDisplayData(shrank), EReadError, "ストリームからの読み取りエラー");
}

}  // namespace
}  // namespace zeltra::test
