/*
 * Makes the fonts a message is drawn in, plans the message in them and reads the message's
 * pictures. MakeMessageFonts builds every font through a TFontMaker, which keeps each font it
 * reads or makes in one TMessageFonts and hands that over as its last step. PlanInFonts then plans
 * in those fonts, and PlanMessage keeps fonts and plan together in a TMessagePlan so that the
 * plan's fonts live as long as it does. ReadMessagePictures reads each picture through the
 * caller's TPictureFiles and turns a reader's failure into the program's report.
 */
#include "text/message.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/assert.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "picture/picture.h"
#include "text/builtin_fonts.h"
#include "text/font_chain.h"
#include "text/font_family.h"
#include "text/inline_picture.h"
#include "text/quoted_text.h"

namespace zeltra::text {
namespace {

// The fonts of one message as they are made, each kept as long as the plan.
class TFontMaker {
 public:
  // A font file of the chain, font='s and every fallback='s alike: what a file's reading
  // is told (the options of the font's loading) reaches every member here.
  const TFont* File(std::span<const std::uint8_t> bytes, const TFontLoadOptions& load) {
    // Each font file becomes its own TFontFiles of one member, kept in fonts_->files, so the
    // returned family lives as long as the TMessageFonts does.
    std::vector<std::unique_ptr<TFileFont>> members;
    members.push_back(ReadFontFile(bytes, load));
    return &fonts_->files.emplace_back(std::make_unique<const TFontFiles>(std::move(members)))->Family();
  }

  // Static: built-in families are not kept by the maker, and a null family is a failed assertion.
  static const TFont* Builtin(std::int32_t size) {
    const TFontFamily* family = BuiltinFont(size);
    ZELTRA_ASSERT(family != nullptr);
    return family;
  }

  // At scale 1 the font itself is returned, so no wrapper is made; any other scale wraps it in a
  // TScaledFont kept in made.
  const TFont* Scaled(const TFont* font, std::int32_t scale) {
    return scale == 1 ? font : Keep(std::make_unique<const TScaledFont>(*font, scale));
  }

  // A chain of one font is that font, with no TFontChain around it.
  const TFont* Chain(std::vector<const TFont*> members) {
    return members.size() == 1 ? members.front() : Keep(std::make_unique<const TFontChain>(std::move(members)));
  }

  // Must be the maker's last call: fonts_ is moved out, so the maker holds nothing afterwards.
  std::unique_ptr<const TMessageFonts> Fonts(std::vector<const TFont*> drawn, bool automatic) {
    fonts_->drawn = std::move(drawn);
    fonts_->automatic = automatic;
    return std::move(fonts_);
  }

 private:
  const TFont* Keep(std::unique_ptr<const TFont> font) { return fonts_->made.emplace_back(std::move(font)).get(); }

  std::unique_ptr<TMessageFonts> fonts_ = std::make_unique<TMessageFonts>();
};

}  // namespace

TTextLayout LayOutMessage(const TMarkedText& text, const TFontRequest& font, const TTextOptions& options) {
  return PlanMessage(text, font, options).Plan().Layout();
}

TMessagePlan PlanMessage(const TMarkedText& text, const TFontRequest& font, const TTextOptions& options) {
  // The fonts are made for options.height rows before planning, and both go into the TMessagePlan
  // so the fonts outlive nothing that draws in them.
  std::unique_ptr<const TMessageFonts> fonts = MakeMessageFonts(font, options.height);
  TTextPlan plan = PlanInFonts(text, *fonts, options);
  return {std::move(fonts), std::move(plan)};
}

std::unique_ptr<const TMessageFonts> MakeMessageFonts(const TFontRequest& font, std::int32_t rows) {
  TFontMaker maker;
  // Every built-in size becomes a candidate at the requested scale, in the order BuiltinFontSizes
  // gives; a fallback list is not allowed with fsAuto.
  if (font.source == fsAuto) {
    ZELTRA_ASSERT(font.fallback.empty());
    std::vector<const TFont*> candidates;
    for (const std::int32_t size : BuiltinFontSizes()) {
      candidates.push_back(maker.Scaled(TFontMaker::Builtin(size), font.scale));
    }
    return maker.Fonts(std::move(candidates), true);
  }
  // face= and dots= reach every file of the chain; the rows are the picture's height.
  TFontLoadOptions load = font.load;
  // The rows always come from the picture's height, whatever the request's load held.
  load.rows = rows;
  std::vector<const TFont*> chain;
  chain.push_back(font.source == fsBuiltin ? TFontMaker::Builtin(font.size) : maker.File(font.file, load));
  // Only fallback files are read with further set; the first file of the chain is read without it.
  TFontLoadOptions furtherLoad = load;
  furtherLoad.further = true;
  for (const TFallbackFont& fallback : font.fallback) {
    // A nonzero size picks a built-in font; 0 reads fallback.file.
    chain.push_back(fallback.size != 0 ? TFontMaker::Builtin(fallback.size) : maker.File(fallback.file, furtherLoad));
  }
  // Each member is scaled on its own before the chain is made: scale 2 with a file and one
  // built-in fallback gives two TScaledFont and one TFontChain over them.
  for (const TFont*& member : chain) {
    member = maker.Scaled(member, font.scale);
  }
  const TFont* drawn = maker.Chain(std::move(chain));
  return maker.Fonts({drawn}, false);
}

TTextPlan PlanInFonts(const TMarkedText& text, const TMessageFonts& fonts, const TTextOptions& options) {
  ZELTRA_ASSERT(!fonts.drawn.empty());
  // Automatic fonts are planned by PlanTextAuto over every candidate; otherwise the single chain
  // is the only drawn font.
  return fonts.automatic ? PlanTextAuto(text, fonts.drawn, options) : PlanText(text, *fonts.drawn.front(), options);
}

void ReadMessagePicture(TByteReader& reader, const TMarkedText& text, TMessagePicture& picture) {
  // The sink may take only what kMaxMessagePictureDots leaves after PictureDotsUsed(text), so
  // pictures read earlier shrink the room of later ones.
  TPictureDotsSink sink(kMaxMessagePictureDots - PictureDotsUsed(text));
  DecodePicture(reader, TPictureRequest{}, sink);
  picture.dots = sink.Take();
}

void ReadMessagePictures(TMarkedText& text, const TPictureFiles& files) {
  for (TMessagePicture& picture : text.pictures) {
    // The path and the quoted markup are made before opening, as both reports name them.
    const std::u16string path = files.pathOf(picture);
    const std::u16string markup = QuotedText(PictureMarkup(picture));
    if (!files.present(picture, path)) {
      Raise(ETextError(FillTemplate(messages::kTextNoPictureFileTemplate, {markup, path})));
    }
    try {
      files.open(picture, path, [&](TByteReader& reader) { ReadMessagePicture(reader, text, picture); });
    } catch (const EHeapException&) {
      throw;
    } catch (const EFileStreamError&) {
      throw;
    } catch (const Exception& error) {
      Raise(ETextError(FillTemplate(messages::kTextBadPictureTemplate, {markup, path, error.Message()})));
    }
  }
}

}  // namespace zeltra::text
