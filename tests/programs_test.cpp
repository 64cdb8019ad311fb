// What every program's table makes: a bad-value message for every parameter that can
// have a bad value, by the catalogue's patterns, and the usage screen's defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "test_support.h"
#include "tool/parameters.h"
#include "tool/program.h"
#include "tool/programs.h"

namespace zeltra::test {
namespace {

// The parameters every run of the program needs, so that a later one is checked.
TParameters Needed(const TParameterTable& table) {
  TParameters needed;
  for (const TParameterSpec& spec : table.specs) {
    if (!spec.missingMessage.empty()) {
      needed.push_back(std::u16string(spec.name) + u"=x");
    }
  }
  return needed;
}

std::string Joined(std::span<const std::u16string_view> words) {
  std::string joined;
  for (const std::u16string_view word : words) {
    joined += (joined.empty() ? "" : ", ") + Narrow(word);
  }
  return joined;
}

// The message expected for `given`, spelt out from the patterns of the catalogue.
std::string Expected(const TParameterSpec& spec, const std::string& given, const TIntegerRange* range) {
  const std::string head = "パラメータ \"" + given + "\" の値が正しくありません。" + Narrow(spec.name) + " は ";
  switch (spec.kind) {
    case pkWord:
      return spec.words.size() == 2 ? head + Narrow(spec.words[0]) + " か " + Narrow(spec.words[1]) + " です"
                                    : head + Joined(spec.words) + " のどれかです";
    case pkInteger:
      return head + std::to_string(range->min) + " から " + std::to_string(range->max) + " までの整数です";
    case pkColour:
      return head + "16 進数 6 桁 (RRGGBB) です";
    case pkSignColour:
      return head + (spec.noneWord.empty() ? "" : Narrow(spec.noneWord) + ", ") +
             "black, red, green, yellow, blue, magenta, cyan, white か RRGGBB (各 2 桁は 00 か FF) です";
    case pkSize:
      return Narrow(FillTemplate(spec.badValueMessage, {Widen(given)}));
    case pkPath:
      break;
  }
  return "";
}

TEST(Programs, EveryParameterThatCanBeBadHasItsMessage) {
  std::size_t checked = 0;
  for (const TProgram* program : Programs()) {
    const TParameterTable& table = program->table;
    for (const TParameterSpec& spec : table.specs) {
      if (spec.kind == pkPath) {
        continue;  // any value goes
      }
      const std::string given = Narrow(spec.name) + "=#bad";
      TParameters parameters = Needed(table);
      parameters.push_back(Widen(given));
      const TIntegerRange* range = nullptr;
      if (spec.kind == pkInteger) {
        // The range of the default word of the parameter that chooses it.
        std::size_t index = 0;
        for (const TParameterSpec& by : table.specs) {
          if (!spec.rangeBy.empty() && by.name == spec.rangeBy) {
            index = DefaultWord(by);
          }
        }
        range = &spec.ranges[index];
      }
      if (spec.kind == pkSize) {
        EXPECT_FALSE(spec.badValueMessage.empty()) << Narrow(spec.name);
      }
      const std::string expected = Expected(spec, given, range);
      EXPECT_EQ(ParameterErrorOf([&] { program->run(parameters); }), expected) << Narrow(program->name) << " " << given;
      EXPECT_EQ(Narrow(table.BadValueMessage(spec, Widen(given), range)), expected) << Narrow(spec.name);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 22U);  // style, scale; size, fit, colours, threshold, background, frame; the text program's
                            // fourteen
}

}  // namespace
}  // namespace zeltra::test
