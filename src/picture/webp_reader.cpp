/*
 * Decodes WebP through libwebp from a copy of the whole file held in memory, sized by its RIFF
 * header. The features come first; the canvas size is checked; then a still picture is decoded
 * into an RGBA buffer, or an animation's frames are composed in order up to the one asked for.
 * Either way the rows reach the sink through DeliverRgbaRows. libwebp's status codes are turned
 * into errors that name WebP.
 */
#include "picture/webp_reader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/text.h"
#include "convert/byte_reader.h"
#include "convert/colour_decoder.h"
#include "convert/rgba_pixel.h"
#include "picture/picture_errors.h"

namespace zeltra {

namespace {
constexpr std::u16string_view kWebp = u"WebP";
// The RIFF header: its signature, the size of what follows it, the form's signature.
constexpr std::size_t kRiffHeaderBytes = 12;
constexpr std::size_t kRiffSizeOffset = 4;
constexpr std::size_t kRiffSizeBase = 8;  // the signature and the size field themselves
// Read in pieces, so that a file that claims more than it holds costs no more memory.
constexpr std::size_t kReadPieceBytes = std::size_t{1} << 20U;

// The whole file as its RIFF header measures it.
std::vector<std::uint8_t> ReadWebpFile(TByteReader& reader) {
  std::vector<std::uint8_t> bytes(kRiffHeaderBytes);
  if (reader.ReadUpTo(bytes) != kRiffHeaderBytes) {
    FailPicture(kWebp, messages::kPictureCutShort);
  }
  // The total is held in 64 bits, so adding 8 to the largest 32-bit size cannot wrap; a size field
  // of 1000 gives 1008 bytes.
  const std::uint64_t total = kRiffSizeBase + TFieldReader(bytes).U32(kRiffSizeOffset);
  // This is tested before any more of the file is read or allocated.
  if (total > kMaxWebpBytes) {
    Raise(EInvalidGraphic(FillTemplate(messages::kPictureFileTooLargeTemplate,
                                       {kWebp, DecimalText(static_cast<std::int64_t>(kMaxWebpBytes))})));
  }
  // A size field under 4 would put the end inside the 12 header bytes already read, e.g. 2 gives
  // 10.
  if (total < kRiffHeaderBytes) {
    FailPicture(kWebp, messages::kWebpBitstream);
  }
  while (bytes.size() < total) {
    const std::size_t had = bytes.size();
    // The buffer grows one piece at a time, at most 1 MiB each, so a file that claims more than it
    // holds fails at its first short piece after at most one more piece of memory. A total of 2.5
    // MiB is read as 1 MiB, 1 MiB, then the rest.
    const std::size_t piece = std::min<std::size_t>(kReadPieceBytes, static_cast<std::size_t>(total) - had);
    bytes.resize(had + piece);
    if (reader.ReadUpTo(std::span(bytes).subspan(had)) != piece) {
      FailPicture(kWebp, messages::kPictureCutShort);
    }
  }
  return bytes;
}

// Every case ends in a call that does not return, so no case falls into the next.
[[noreturn]] void Fail(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      Raise(EOutOfMemory());
    case VP8_STATUS_NOT_ENOUGH_DATA:
      FailPicture(kWebp, messages::kPictureCutShort);
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      FailPicture(kWebp, messages::kWebpUnsupported);
    default:
      FailPicture(kWebp, messages::kWebpBitstream);
  }
}

void DecodeStill(std::span<const std::uint8_t> file, WebPDecoderConfig& config, TColourRowSink& sink) {
  const std::int32_t width = config.input.width;
  const std::int32_t height = config.input.height;
  // 64-bit product, e.g. 1000 x 500 x 4 = 2,000,000; DecodeWebp has already checked the canvas
  // size.
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * kRgbaBytes;
  std::unique_ptr<std::uint8_t[]> rgba = AllocatePictureBytes(bytes);
  config.output.colorspace = MODE_RGBA;
  // libwebp decodes into rgba, one row every width x 4 bytes, rather than into memory of its own.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = rgba.get();
  config.output.u.RGBA.stride = width * static_cast<int>(kRgbaBytes);
  config.output.u.RGBA.size = static_cast<std::size_t>(bytes);
  const VP8StatusCode status = WebPDecode(file.data(), file.size(), &config);
  // Called on both outcomes, before Fail can raise.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    Fail(status);
  }
  DeliverRgbaRows({rgba.get(), static_cast<std::size_t>(bytes)}, width, height, sink);
}

struct TAnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

void DecodeAnimation(std::span<const std::uint8_t> file, std::int32_t frame, TColourRowSink& sink) {
  WebPAnimDecoderOptions options;
  if (WebPAnimDecoderOptionsInit(&options) == 0) {
    FailPicture(kWebp, messages::kWebpAnimation);
  }
  options.color_mode = MODE_RGBA;  // straight alpha
  options.use_threads = 0;
  const WebPData data{.bytes = file.data(), .size = file.size()};
  const std::unique_ptr<WebPAnimDecoder, TAnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  WebPAnimInfo info{};
  if (!decoder || WebPAnimDecoderGetInfo(decoder.get(), &info) == 0) {
    FailPicture(kWebp, messages::kWebpAnimation);
  }
  // The count is checked before any frame is composed, so a frame past the end costs no decoding.
  if (static_cast<std::uint32_t>(frame) > info.frame_count) {
    FailNoSuchFrame(frame, info.frame_count);
  }
  std::uint8_t* canvas = nullptr;
  // Each call composes the next frame onto the decoder's canvas, so frame 3 takes three calls.
  // canvas points into the decoder, which lives until after the rows are delivered.
  for (std::int32_t i = 0; i < frame; ++i) {
    int timestamp = 0;
    if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0) {
      FailPicture(kWebp, messages::kWebpAnimation);
    }
  }
  const auto width = static_cast<std::int32_t>(info.canvas_width);
  const auto height = static_cast<std::int32_t>(info.canvas_height);
  DeliverRgbaRows({canvas, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kRgbaBytes}, width,
                  height, sink);
}
}  // namespace

void DecodeWebp(TByteReader& reader, const TPictureRequest& request, TColourRowSink& sink) {
  // Held whole because libwebp reads from memory.
  const std::vector<std::uint8_t> file = ReadWebpFile(reader);
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) {
    FailPicture(kWebp, messages::kWebpUnsupported);
  }
  const VP8StatusCode status = WebPGetFeatures(file.data(), file.size(), &config.input);
  if (status != VP8_STATUS_OK) {
    Fail(status);
  }
  // The canvas, before anything of its size is made.
  CheckPictureSize(kWebp, SideOf(config.input.width), SideOf(config.input.height));
  // An animation checks the frame against its own count.
  if (config.input.has_animation != 0) {
    DecodeAnimation(file, request.frame, sink);
    return;
  }
  if (request.frame != 1) {
    FailNoSuchFrame(request.frame, 1);
  }
  DecodeStill(file, config, sink);
}

}  // namespace zeltra
