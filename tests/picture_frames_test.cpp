// The GIF and WebP readers against the frames Pillow composes of the same files
// (tests/data/pictures/, made by scripts/make-test-animations.py, which says why they are
// committed), and their refusals of cut, malformed and oversized files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "fit/fit.h"
#include "fit_support.h"
#include "picture/picture.h"
#include "picture/webp_reader.h"
#include "test_support.h"

namespace zeltra {
namespace {

using test::Narrow;
using test::TCollectedColours;
using test::TColourCollector;

std::vector<std::uint8_t> Fixture(const std::string& name) {
  std::ifstream file(std::filesystem::path(ZELTRA_SOURCE_DIR) / "tests" / "data" / "pictures" / name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TCollectedColours DecodeFrame(const std::vector<std::uint8_t>& file, std::int32_t frame) {
  TMemorySource source(file);
  TByteReader reader(source);
  TCollectedColours colours;
  TColourCollector collector(colours);
  DecodePicture(reader, TPictureRequest{.frame = frame, .shownSize = {}}, collector);
  return colours;
}

TRgbPicture ResampleFrame(const std::vector<std::uint8_t>& file, std::int32_t frame, const TFitOptions& options) {
  TMemorySource source(file);
  TByteReader reader(source);
  TResampler resampler(options.width, options.height, options.mode, options.background);
  DecodePicture(reader, TPictureRequest{.frame = frame, .shownSize = {}}, resampler);
  return resampler.Take();
}

// The message of the error a decode raises, or "" for none.
template <class E>
std::string ErrorOf(const std::vector<std::uint8_t>& file, std::int32_t frame) {
  try {
    static_cast<void>(DecodeFrame(file, frame));
  } catch (const E& error) {
    return Narrow(error.Message());
  }
  return "";
}

std::string Reason(std::u16string_view format, std::u16string_view reason) {
  return Narrow(FillTemplate(messages::kPictureBadTemplate, {format, reason}));
}

std::string NoFrame(std::int32_t frame, std::int32_t count) {
  return Narrow(FillTemplate(messages::kPictureNoFrameTemplate, {DecimalText(frame), DecimalText(count)}));
}

struct TAnimation {
  const char* name;
  std::int32_t frames;
};

// Every disposal of GIF (0 to 3, local colour tables, a frame smaller than the screen,
// transparency), interlacing, and WebP lossless, lossy and with alpha, still and animated
// (the encoder's own choice of blending and disposal per frame).
constexpr std::array<TAnimation, 8> kAnimations{{
    {"anim.gif", 5},
    {"still.gif", 1},
    {"interlaced.gif", 1},
    {"anim-lossless.webp", 4},
    {"anim-lossy.webp", 4},
    {"lossless.webp", 1},
    {"lossy.webp", 1},
    {"alpha.webp", 1},
}};

TEST(PictureFrames, EachFrameIsThePictureThatPillowComposesAndFitsAsItsBmpDoes) {
  TFitOptions options;
  options.width = 9;
  options.height = 8;
  options.background = 0x336699;
  for (const TAnimation& animation : kAnimations) {
    const std::vector<std::uint8_t> file = Fixture(animation.name);
    for (std::int32_t frame = 1; frame <= animation.frames; ++frame) {
      SCOPED_TRACE(std::string(animation.name) + " frame " + std::to_string(frame));
      const std::vector<std::uint8_t> bmp = Fixture(std::string(animation.name) + "." + std::to_string(frame) + ".bmp");
      const TCollectedColours expected = test::DecodeColours(bmp);
      const TCollectedColours got = DecodeFrame(file, frame);
      ASSERT_TRUE(got.Complete());
      EXPECT_EQ(got.info.width, expected.info.width);
      EXPECT_EQ(got.info.height, expected.info.height);
      EXPECT_EQ(got.rgba, expected.rgba);
      const TRgbPicture fitted = ResampleFrame(file, frame, options);
      const TRgbPicture fromBmp = test::ResampleFile(bmp, options);
      EXPECT_EQ(fitted.rgb, fromBmp.rgb);
    }
    EXPECT_EQ(ErrorOf<EParameterError>(file, animation.frames + 1), NoFrame(animation.frames + 1, animation.frames));
  }
}

TEST(PictureFrames, APictureOfNoFramesHasFrameOneAlone) {
  const std::vector<std::uint8_t> bmp = Fixture("still.gif.1.bmp");
  EXPECT_EQ(ErrorOf<EParameterError>(bmp, 2), NoFrame(2, 1));
  EXPECT_EQ(ErrorOf<EParameterError>(bmp, 1), "");
}

// Cut anywhere before the frame asked for is complete: the file is cut short. A GIF cut
// after its last frame, before the trailer, is shown as browsers show it.
TEST(PictureFrames, ACutFileIsCutShort) {
  for (const TAnimation& animation : kAnimations) {
    const std::vector<std::uint8_t> file = Fixture(animation.name);
    const bool gif = std::string_view(animation.name).ends_with(".gif");
    const std::u16string_view format = gif ? u"GIF" : u"WebP";
    // From the first length that still has the format's signature.
    const std::size_t first = gif ? 6 : 12;
    for (std::size_t length = first; length + 1 < file.size(); length += std::max<std::size_t>(1, file.size() / 37)) {
      SCOPED_TRACE(std::string(animation.name) + " cut at " + std::to_string(length));
      const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
      EXPECT_EQ(ErrorOf<EInvalidGraphic>(cut, animation.frames), Reason(format, messages::kPictureCutShort));
    }
  }
  const std::vector<std::uint8_t> gif = Fixture("anim.gif");
  EXPECT_EQ(ErrorOf<EInvalidGraphic>({gif.begin(), gif.end() - 1}, 5), "");
}

// A GIF: header, logical screen of w x h with flags, background and aspect bytes.
std::vector<std::uint8_t> GifHead(std::uint16_t width, std::uint16_t height, std::uint8_t flags) {
  return {'G',
          'I',
          'F',
          '8',
          '9',
          'a',
          static_cast<std::uint8_t>(width),
          static_cast<std::uint8_t>(width >> 8U),
          static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(height >> 8U),
          flags,
          0,
          0};
}

void Append(std::vector<std::uint8_t>& to, std::initializer_list<std::uint8_t> bytes) { to.insert(to.end(), bytes); }

TEST(PictureFrames, MalformedAndOversizedFilesAreRefusedWithWhatIsWrong) {
  // A 2 x 1 frame, 2-bit codes: clear (4), 1, 1, end (5), no global table unless asked.
  const auto withFrame = [](std::vector<std::uint8_t> file, bool localTable, std::uint8_t lzwByte) {
    Append(file, {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, static_cast<std::uint8_t>(localTable ? 0x80 : 0)});
    if (localTable) {
      Append(file, {0, 0, 0, 255, 255, 255});
    }
    Append(file, {2, 2, lzwByte, 0x0A, 0, 0x3B});
    return file;
  };
  const std::vector<std::uint8_t> good = withFrame(GifHead(2, 1, 0), true, 0x4C);
  EXPECT_EQ(ErrorOf<EInvalidGraphic>(good, 1), "");
  EXPECT_EQ(ErrorOf<EInvalidGraphic>(withFrame(GifHead(2, 1, 0), false, 0x4C), 1),
            Reason(u"GIF", FillTemplate(messages::kGifNoColourTableTemplate, {u"1"})));
  EXPECT_EQ(ErrorOf<EInvalidGraphic>(withFrame(GifHead(0, 1, 0), true, 0x4C), 1),
            Reason(u"GIF", messages::kPictureEmpty));
  EXPECT_EQ(ErrorOf<EInvalidGraphic>(withFrame(GifHead(65535, 65535, 0), true, 0x4C), 1),
            Narrow(FillTemplate(messages::kInputPictureTooLargeTemplate,
                                {u"GIF", u"65535", u"65535", messages::kPictureInputLimit})));
  // A code past the table's: giflib's own words.
  EXPECT_TRUE(ErrorOf<EInvalidGraphic>(withFrame(GifHead(2, 1, 0), true, 0xFF), 1)
                  .starts_with(Narrow(FillTemplate(messages::kPictureBadTemplate, {u"GIF", u"giflib: "}))));

  // WebP: an animation's canvas of 50000 x 50000 (VP8X), refused before anything is
  // made of it; a RIFF size past the limit; a bitstream of nonsense.
  std::vector<std::uint8_t> huge{'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0};
  Append(huge, {0x02, 0, 0, 0, 0x4F, 0xC3, 0x00, 0x4F, 0xC3, 0x00});
  EXPECT_EQ(ErrorOf<EInvalidGraphic>(huge, 1),
            Narrow(FillTemplate(messages::kInputPictureTooLargeTemplate,
                                {u"WebP", u"50000", u"50000", messages::kPictureInputLimit})));
  const std::vector<std::uint8_t> tooLong{'R', 'I', 'F', 'F', 0xF8, 0xFF, 0xFF, 0xFF, 'W', 'E', 'B', 'P'};
  EXPECT_EQ(ErrorOf<EInvalidGraphic>(tooLong, 1),
            Narrow(FillTemplate(messages::kPictureFileTooLargeTemplate,
                                {u"WebP", DecimalText(static_cast<std::int64_t>(kMaxWebpBytes))})));
  std::vector<std::uint8_t> nonsense = Fixture("lossy.webp");
  std::fill(nonsense.begin() + 20, nonsense.end(), 0xA5);
  EXPECT_TRUE(ErrorOf<EInvalidGraphic>(nonsense, 1)
                  .starts_with(Narrow(FillTemplate(messages::kPictureBadTemplate, {u"WebP", u""}))));
}

// Bytes changed here and there (the same ones at every run): an error of ours or a
// picture, never a crash (the sanitizer build runs this too).
TEST(PictureFrames, ChangedBytesGiveAnErrorOrAPicture) {
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245U + 12345U;
    return state >> 8U;
  };
  for (const TAnimation& animation : kAnimations) {
    const std::vector<std::uint8_t> file = Fixture(animation.name);
    // Past the picture's size (the GIF's logical screen, the WebP's first chunk header
    // and size fields), which would only make pictures of millions of pixels within
    // the limits, slow to test and tested above.
    const std::size_t from = std::string_view(animation.name).ends_with(".gif") ? 13 : 30;
    for (int round = 0; round < 200; ++round) {
      std::vector<std::uint8_t> changed = file;
      const std::uint32_t changes = 1 + next() % 4;
      for (std::uint32_t i = 0; i < changes; ++i) {
        changed[from + next() % (changed.size() - from)] = static_cast<std::uint8_t>(next());
      }
      const std::int32_t frame =
          1 + static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(animation.frames + 1));
      try {
        const TCollectedColours got = DecodeFrame(changed, frame);
        EXPECT_TRUE(got.Complete()) << animation.name << " round " << round;
      } catch (const Exception&) {
        // Refused, with one of our errors.
      }
    }
  }
}

}  // namespace
}  // namespace zeltra
