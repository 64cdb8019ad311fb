// Every program's usage screen: what a command line without parameters prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_support.h"

namespace zeltra::test {
namespace {

// The exact standard output of the preview tool, compared byte for byte. Lines end in CRLF, and
// ZELTRA_VERSION is pasted in by string-literal concatenation, so it must expand to a string
// literal.
const std::string kPreviewUsage =
    "NAME\r\n"
    "\timg_zeltra_csv2bmp Ver" ZELTRA_VERSION
    "\r\n"
    "\r\n"
    "SYNOPSIS\r\n"
    "\timg_zeltra_csv2bmp [OPTION]...\r\n"
    "\r\n"
    "DESCRIPTION\r\n"
    "\tZELTRA用データ(CSV)を検査し、表示のプレビュー画像(BMP)に変換します。\r\n"
    "\r\n"
    "\ti=input_filename  CSV\r\n"
    "\to=output_filename BMP (default: input.preview.bmp)\r\n"
    "\tstyle=led|pixel   (default: led)\r\n"
    "\tscale=N           (led: 3-256, default 8; pixel: 1-256, default 1)\r\n";

// Expected screen of the fit tool. Any change in the tool's wording, spacing or option list has to
// be copied here exactly.
const std::string kFitUsage =
    "NAME\r\n"
    "\timg_zeltra_fit Ver" ZELTRA_VERSION
    "\r\n"
    "\r\n"
    "SYNOPSIS\r\n"
    "\timg_zeltra_fit [OPTION]...\r\n"
    "\r\n"
    "DESCRIPTION\r\n"
    "\tBMPファイルを表示板の大きさと色に合わせたBMPに変換します。\r\n"
    "\r\n"
    "\ti=input_filename  BMP, PNG, JPEG, GIF, WebP\r\n"
    "\to=output_filename BMP (default: input.fit.bmp)\r\n"
    "\tcsv=csv_filename  CSV\r\n"
    "\tsize=WxH          (default: 256x24)\r\n"
    "\tfit=contain|cover|stretch|none (default: contain)\r\n"
    "\tcolours=threshold|diffuse|ordered (default: threshold)\r\n"
    "\tthreshold=N       (1-255, default 128)\r\n"
    "\tbackground=RRGGBB (default: 000000)\r\n";

// Expected screen of the text tool, longest of the three; the Japanese description line is
// compared as UTF-8 bytes.
const std::string kTextUsage =
    "NAME\r\n"
    "\timg_zeltra_text Ver" ZELTRA_VERSION
    "\r\n"
    "\r\n"
    "SYNOPSIS\r\n"
    "\timg_zeltra_text [OPTION]...\r\n"
    "\r\n"
    "DESCRIPTION\r\n"
    "\tテキストを表示板の内蔵フォントか BDF, PCF, TrueType, OpenType フォントで描いたBMPに変換します。\r\n"
    "\r\n"
    "\ttext=message      UTF-8 (or file=)\r\n"
    "\tfile=text_filename UTF-8, UTF-16, cp932 (or text=)\r\n"
    "\to=output_filename BMP (default: text.bmp)\r\n"
    "\tcsv=csv_filename  CSV\r\n"
    "\tsize=WxH          (default: 256x24)\r\n"
    "\tfont=auto|8|12|16|20|24|PATH (default: auto)\r\n"
    "\tface=N            (0-999, default 0)\r\n"
    "\tdots=N            (1-240)\r\n"
    "\tfallback=FONT,... not with font=auto\r\n"
    "\tcolour=COLOUR     (default: white)\r\n"
    "\tbackground=COLOUR (default: black)\r\n"
    "\toutline=COLOUR    (default: none)\r\n"
    "\talign=centre|left|right (default: centre)\r\n"
    "\tvalign=middle|top|bottom (default: middle)\r\n"
    "\tspacing=N         (0-240, default 0)\r\n"
    "\tleading=N         (0-240, default 0)\r\n"
    "\tscale=N           (1-4, default 1)\r\n"
    "\twrap=no|yes       (default: no)\r\n"
    "\tmissing=error|box (default: error)\r\n"
    "\tencoding=auto|utf-8|utf-16|cp932 of file= (default: auto)\r\n";

TEST(Usage, NoParametersOrOnlyEmptyOnesPrintTheProgramsUsageScreen) {
  // One program under test: a name shown on failure, the runner that starts it, and the screen it
  // must print.
  struct TCase {
    const char* program;
    TRunResult (*run)(const std::vector<std::string>& parameters, const TRunOptions& options);
    std::string usage;
  };
  // Captureless lambdas turn into the plain function pointer `run`, so the four runners fit one
  // table. The converter's expected screen comes from ConverterUsage() rather than a literal in
  // this file.
  const TCase cases[] = {
      {"converter", [](const std::vector<std::string>& p, const TRunOptions& o) { return RunTool(p, o); },
       ConverterUsage()},
      {"preview", [](const std::vector<std::string>& p, const TRunOptions& o) { return RunPreview(p, o); },
       kPreviewUsage},
      {"fit", [](const std::vector<std::string>& p, const TRunOptions& o) { return RunFit(p, o); }, kFitUsage},
      {"text", [](const std::vector<std::string>& p, const TRunOptions& o) { return RunText(p, o); }, kTextUsage},
  };
  for (const TCase& c : cases) {
    // Both an empty command line and one with two empty parameters must give the usage screen, so
    // empty parameters count as none.
    for (const std::vector<std::string>& parameters : {std::vector<std::string>{}, std::vector<std::string>{"", ""}}) {
      const TRunResult result = c.run(parameters, kUtf8);
      // A usage screen is not an error: the status is 0 and nothing goes to standard error.
      EXPECT_EQ(result.status, 0) << c.program;
      EXPECT_EQ(result.out, c.usage) << c.program;
      EXPECT_EQ(result.err, "") << c.program;
    }
  }
}

}  // namespace
}  // namespace zeltra::test
