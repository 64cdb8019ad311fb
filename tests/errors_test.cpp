// The error classes and the texts of their messages.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "test_support.h"

namespace zeltra::test {
namespace {

TEST(Errors, MessagesOfTheCatalogue) {
  // The two messages differ in form: the create message quotes the path, while the open message
  // leaves it bare and ends with a blank after the reason.
  EXPECT_EQ(Narrow(EFOpenError(u"/p/a.bmp", u"No such file or directory").Message()),
            "ファイル /p/a.bmp は開けません。 No such file or directory ");
  EXPECT_EQ(Narrow(EFCreateError(u"/p/a.csv", u"Permission denied").Message()),
            "ファイル \"/p/a.csv\" を作成できません。Permission denied");
  // Codes with a catalogue entry get that text; 105 falls back to the generic numbered form, which
  // Unnamed produces even for 4.
  EXPECT_EQ(Narrow(EInOutError::FromCode(105).Message()), "I/O エラー (105)");
  EXPECT_EQ(Narrow(EInOutError::FromCode(4).Message()), "開かれたファイルが多すぎます。");
  EXPECT_EQ(Narrow(EInOutError::FromCode(101).Message()), "ディスクがいっぱいです");
  EXPECT_EQ(Narrow(EInOutError::FromCode(5).Message()), "ファイルへのアクセスが拒否されました");
  EXPECT_EQ(Narrow(EInOutError::Unnamed(4).Message()), "I/O エラー (4)");
}

}  // namespace
}  // namespace zeltra::test
