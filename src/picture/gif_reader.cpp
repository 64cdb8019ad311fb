/*
 * Decodes one chosen frame of a GIF by drawing every frame before it onto an RGBA logical screen,
 * as an animation is built up on screen. TGifDecoder opens giflib over TGifSource, whose
 * ReadGifBytes callback pulls bytes from the TByteReader and notes any short read, so that Fail
 * can report a cut file rather than giflib's own error. Decode walks the records in file order. An
 * extension sets the control for the next image. Each image header first applies the previous
 * frame's disposal, then saves the area if its own disposal needs that, and then draws. Decoding
 * stops once the wanted frame is drawn, and the whole screen goes to the sink; reaching the
 * trailer first fails with no such frame.
 */
#include "picture/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "convert/colour_decoder.h"
#include "convert/rgba_pixel.h"
#include "picture/picture_errors.h"

namespace zeltra {

namespace {
constexpr std::u16string_view kGif = u"GIF";

// Where giflib reads from. giflib names a short read after what it was reading (a
// screen descriptor, an image descriptor...): whether the file ran out says it was cut.
struct TGifSource {
  TByteReader& reader;
  bool ranOut = false;
};

// A negative count is taken as zero. ranOut is sticky: once any read returns fewer bytes than
// asked, it stays true for Fail to see. The count actually read goes back to giflib.
int ReadGifBytes(GifFileType* gif, GifByteType* out, int count) {
  auto& source = *static_cast<TGifSource*>(gif->UserData);
  const auto wanted = static_cast<std::size_t>(std::max(count, 0));
  const std::size_t got = source.reader.ReadUpTo({out, wanted});
  source.ranOut = source.ranOut || got < wanted;
  return static_cast<int>(got);
}

// After a short read, any giflib error except out of memory counts as a cut picture. Without one,
// read-failure and early-EOF codes are also cut short, out of memory raises EOutOfMemory, and any
// other code is reported with giflib's text, or "?" when it has none.
[[noreturn]] void Fail(int error, const TGifSource& source) {
  if (source.ranOut && error != D_GIF_ERR_NOT_ENOUGH_MEM) {
    FailPicture(kGif, messages::kPictureCutShort);
  }
  switch (error) {
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
      FailPicture(kGif, messages::kPictureCutShort);
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      Raise(EOutOfMemory());
    default: {
      const char* text = GifErrorString(error);
      FailPictureLibrary(kGif, u"giflib", text != nullptr ? text : "?", error);
    }
  }
}

struct TGifCloser {
  // The error code DGifCloseFile reports is discarded; this runs when the TGifFile goes out of
  // scope.
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using TGifFile = std::unique_ptr<GifFileType, TGifCloser>;

// A rectangle of the screen, already clipped to it.
struct TArea {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The logical screen's RGBA, transparent where nothing is drawn.
class TScreen {
 public:
  // The size is multiplied in 64 bits, so width × height × kRgbaBytes cannot wrap before
  // AllocatePictureBytes sees it.
  TScreen(std::int32_t width, std::int32_t height)
      : width_(width),
        height_(height),
        rgba_(
            AllocatePictureBytes(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * kRgbaBytes)) {
  }

  [[nodiscard]] std::int32_t Width() const { return width_; }
  [[nodiscard]] std::int32_t Height() const { return height_; }
  // Precondition: 0 <= y < height. Rows lie one after another, width × kRgbaBytes bytes each.
  [[nodiscard]] std::span<std::uint8_t> Row(std::int32_t y) {
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * kRgbaBytes;
    return {rgba_.get() + static_cast<std::size_t>(y) * rowBytes, rowBytes};
  }
  [[nodiscard]] std::span<const std::uint8_t> All() const {
    return {rgba_.get(), static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * kRgbaBytes};
  }
  // The part of row y that `area` covers.
  [[nodiscard]] std::span<std::uint8_t> Piece(const TArea& area, std::int32_t y) {
    // The area must lie inside the screen, as Clipped makes it.
    return Row(y).subspan(static_cast<std::size_t>(area.left) * kRgbaBytes,
                          static_cast<std::size_t>(area.width) * kRgbaBytes);
  }

  // Every byte is zeroed, alpha included, so cleared pixels become transparent black.
  void Clear(const TArea& area) {
    for (std::int32_t y = area.top; y < area.top + area.height; ++y) {
      std::span<std::uint8_t> piece = Piece(area, y);
      std::fill(piece.begin(), piece.end(), 0);
    }
  }
  // The area's pixels, to be put back by Restore.
  [[nodiscard]] std::unique_ptr<std::uint8_t[]> Save(const TArea& area) {
    // Rows are packed pieceBytes apart, so row y sits at (y - top) × pieceBytes. For example, with
    // top 5, row 7 sits at 2 × pieceBytes.
    const std::size_t pieceBytes = static_cast<std::size_t>(area.width) * kRgbaBytes;
    std::unique_ptr<std::uint8_t[]> saved =
        AllocatePictureBytes(static_cast<std::uint64_t>(pieceBytes) * static_cast<std::uint64_t>(area.height));
    for (std::int32_t y = area.top; y < area.top + area.height; ++y) {
      const std::span<std::uint8_t> piece = Piece(area, y);
      std::copy(piece.begin(), piece.end(), saved.get() + static_cast<std::size_t>(y - area.top) * pieceBytes);
    }
    return saved;
  }
  // `saved` must come from Save for this same area, since the same packing is read back.
  void Restore(const TArea& area, const std::uint8_t* saved) {
    const std::size_t pieceBytes = static_cast<std::size_t>(area.width) * kRgbaBytes;
    for (std::int32_t y = area.top; y < area.top + area.height; ++y) {
      std::copy_n(saved + static_cast<std::size_t>(y - area.top) * pieceBytes, pieceBytes, Piece(area, y).begin());
    }
  }

 private:
  std::int32_t width_;
  std::int32_t height_;
  std::unique_ptr<std::uint8_t[]> rgba_;
};

// What a frame's Graphic Control Extension says; a frame without one has neither.
struct TFrameControl {
  // The defaults stand until a GCE is read. Decode resets them after each image, so a GCE applies
  // to one image only.
  int disposal = DISPOSAL_UNSPECIFIED;
  int transparent = NO_TRANSPARENT_COLOR;
};

// What the previous frame left to be done before the next is drawn.
struct TPendingDisposal {
  int disposal = DISPOSAL_UNSPECIFIED;
  TArea area;
  // Empty unless the disposal is DISPOSE_PREVIOUS and the frame was not the last.
  std::unique_ptr<std::uint8_t[]> saved;  // for DISPOSE_PREVIOUS
};

class TGifDecoder {
 public:
  // gif_ is declared after source_, so it is destroyed first, and giflib is closed while the
  // source its UserData points at still exists. DGifOpen reads the header and screen descriptor,
  // and their size is checked before TScreen allocates.
  TGifDecoder(TByteReader& reader, std::int32_t frame) : source_{.reader = reader}, wanted_(frame) {
    int error = 0;
    gif_.reset(DGifOpen(&source_, ReadGifBytes, &error));
    if (!gif_) {
      Fail(error, source_);
    }
    CheckPictureSize(kGif, SideOf(gif_->SWidth), SideOf(gif_->SHeight));
  }

  // Only one pending disposal, and so at most one saved area, is held at a time. For example, with
  // wanted_ 3, frames 1 and 2 are drawn and disposed, frame 3 is drawn and delivered. A file of
  // two frames meets the trailer and fails with (3, 2). Record types other than these three are
  // passed by and the loop reads on.
  void Decode(TColourRowSink& sink) {
    TScreen screen(gif_->SWidth, gif_->SHeight);
    std::int32_t frames = 0;
    TFrameControl control;
    TPendingDisposal pending;
    for (;;) {
      GifRecordType record = UNDEFINED_RECORD_TYPE;
      Check(DGifGetRecordType(gif_.get(), &record));
      if (record == EXTENSION_RECORD_TYPE) {
        ReadExtension(control);
      } else if (record == IMAGE_DESC_RECORD_TYPE) {
        ++frames;
        Check(DGifGetImageHeader(gif_.get()));
        // The previous frame's disposal is applied only once the next image's header is in, so it
        // happens just before that image is drawn.
        Dispose(screen, pending);
        const TArea area = Clipped(screen);
        const bool last = frames == wanted_;
        // Assigning pending frees the previous frame's saved pixels, which Dispose has just
        // restored. The last frame saves nothing because nothing follows it.
        pending = {.disposal = control.disposal, .area = area, .saved = {}};
        if (!last && control.disposal == DISPOSE_PREVIOUS) {
          pending.saved = screen.Save(area);
        }
        Draw(screen, area, control.transparent, frames);
        if (last) {
          Deliver(screen, sink);
          return;
        }
        control = {};
      } else if (record == TERMINATE_RECORD_TYPE) {
        FailNoSuchFrame(wanted_, frames);
      }
    }
  }

 private:
  // On GIF_ERROR, giflib leaves the cause in gif_->Error.
  void Check(int status) {
    if (status == GIF_ERROR) {
      Fail(gif_->Error, source_);
    }
  }

  // Every extension is read through its sub-blocks until giflib returns a null block, which leaves
  // the stream at the next record. Only a GCE's fields are kept. If DGifExtensionToGCB fails,
  // `control` keeps what it had.
  void ReadExtension(TFrameControl& control) {
    int code = 0;
    GifByteType* block = nullptr;
    Check(DGifGetExtension(gif_.get(), &code, &block));
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      GraphicsControlBlock gcb{};
      // block[0] is the sub-block's length, the fields follow. One of another length
      // than the format's four bytes is passed over, as browsers do.
      if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
        control = {.disposal = gcb.DisposalMode, .transparent = gcb.TransparentColor};
      }
    }
    while (block != nullptr) {
      Check(DGifGetExtensionNext(gif_.get(), &block));
    }
  }

  // The current frame's rectangle where it lies on the screen (browsers draw no more).
  TArea Clipped(const TScreen& screen) const {
    const GifImageDesc& image = gif_->Image;
    // An origin past the screen is pinned to its edge, which leaves a width or height of zero. For
    // example, on a screen 100 wide, Left 90 with Width 30 gives left 90 and width 10, and Left
    // 120 gives left 100 and width 0.
    const std::int32_t left = std::min<std::int32_t>(image.Left, screen.Width());
    const std::int32_t top = std::min<std::int32_t>(image.Top, screen.Height());
    return {.left = left,
            .top = top,
            .width = std::min<std::int32_t>(image.Width, screen.Width() - left),
            .height = std::min<std::int32_t>(image.Height, screen.Height() - top)};
  }

  // Unspecified and do-not-dispose leave the screen as the frame drew it. Restore relies on Decode
  // having saved the area, which it does for every DISPOSE_PREVIOUS frame that could be disposed.
  static void Dispose(TScreen& screen, TPendingDisposal& pending) {
    if (pending.disposal == DISPOSE_BACKGROUND) {
      screen.Clear(pending.area);
    } else if (pending.disposal == DISPOSE_PREVIOUS) {
      screen.Restore(pending.area, pending.saved.get());
    }
  }

  // The frame's own colour table is used, else the file's. Having neither fails, naming the frame
  // number.
  void Draw(TScreen& screen, const TArea& area, int transparent, std::int32_t frame) {
    const GifImageDesc& image = gif_->Image;
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif_->SColorMap;
    if (map == nullptr) {
      FailPicture(kGif, FillTemplate(messages::kGifNoColourTableTemplate, {DecimalText(frame)}));
    }
    if (image.Width <= 0 || image.Height <= 0) {
      SkipPixels();
      return;
    }
    // Every stored line is read from giflib, clipped ones too, so that its decoder stays in step
    // with the data. Only the first area.width indexes of rows below area.height are drawn.
    std::vector<GifPixelType> indexes(static_cast<std::size_t>(image.Width));
    // The rows in the order they are stored: interlaced, in four passes.
    constexpr std::array<std::int32_t, 4> kPassStart{0, 4, 2, 1};
    constexpr std::array<std::int32_t, 4> kPassStep{8, 8, 4, 2};
    const std::size_t passes = image.Interlace ? kPassStart.size() : 1;
    for (std::size_t pass = 0; pass < passes; ++pass) {
      const std::int32_t start = image.Interlace ? kPassStart[pass] : 0;
      const std::int32_t step = image.Interlace ? kPassStep[pass] : 1;
      for (std::int32_t y = start; y < image.Height; y += step) {
        Check(DGifGetLine(gif_.get(), indexes.data(), image.Width));
        if (y < area.height) {
          DrawRow(screen.Piece(area, area.top + y), std::span(indexes).first(static_cast<std::size_t>(area.width)),
                  *map, transparent);
        }
      }
    }
  }

  // A transparent index leaves the screen's pixel as it was, which is how earlier frames show
  // through. NO_TRANSPARENT_COLOR is -1 and matches no index.
  static void DrawRow(std::span<std::uint8_t> out, std::span<const GifPixelType> indexes, const ColorMapObject& map,
                      int transparent) {
    for (std::size_t x = 0; x < indexes.size(); ++x) {
      const GifPixelType index = indexes[x];
      if (static_cast<int>(index) == transparent) {
        continue;
      }
      // An index past the table's end is black, as a table padded with zeros gives it.
      std::uint8_t* pixel = out.data() + x * kRgbaBytes;
      if (static_cast<int>(index) < map.ColorCount) {
        const GifColorType& colour = map.Colors[index];
        pixel[0] = colour.Red;
        pixel[1] = colour.Green;
        pixel[2] = colour.Blue;
      } else {
        pixel[0] = pixel[1] = pixel[2] = 0;
      }
      pixel[3] = kOpaque;
    }
  }

  // A frame of no pixels still has its (empty) LZW data to pass over.
  void SkipPixels() {
    int codeSize = 0;
    GifByteType* block = nullptr;
    // The code size is read, then the sub-blocks, until giflib returns a null block.
    Check(DGifGetCode(gif_.get(), &codeSize, &block));
    while (block != nullptr) {
      Check(DGifGetCodeNext(gif_.get(), &block));
    }
  }

  // The whole screen is delivered, not just the last frame's area.
  static void Deliver(TScreen& screen, TColourRowSink& sink) {
    DeliverRgbaRows(screen.All(), screen.Width(), screen.Height(), sink);
  }

  TGifSource source_;
  TGifFile gif_;
  // The 1-based number of the frame to deliver. A value below 1 is never reached, so the trailer
  // fails.
  std::int32_t wanted_;
};
}  // namespace

void DecodeGif(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink) {
  TGifDecoder decoder(reader, request.frame);
  decoder.Decode(sink);
}

}  // namespace zeltra
