/*
 * Builds received frames in memory from fixed colour tables, so a test can work out the expected
 * value of a pixel from its coordinates alone. The YUYV, NV12 and grey builders write bytes
 * straight into a shaped frame. The JPEG path paints a BGR tile picture first and has libavcodec
 * compress it. The last two functions flatten a frame's form, geometry and bytes into a fuzz input
 * and read it back. Nothing here keeps state between calls.
 */
#include "testing/frame_fixtures.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace vgrab::testing {
namespace {

// Expected values: the BT.601 limited-range equations in floating point, rounded;
// the extremes show the clip.
constexpr ColourCase kColours[] = {
    {"black", {16, 128, 128}, {0, 0, 0}},
    {"white", {235, 128, 128}, {255, 255, 255}},
    {"mid grey", {126, 128, 128}, {128, 128, 128}},
    {"red", {81, 90, 240}, {0, 0, 255}},
    {"green", {145, 54, 34}, {1, 255, 0}},
    {"blue", {41, 240, 110}, {255, 0, 0}},
    {"mixed", {100, 150, 200}, {142, 31, 213}},
    {"all high clips", {255, 255, 255}, {255, 125, 255}},
    {"all low clips", {0, 0, 0}, {0, 135, 0}},
};

// In blue, green, red order, so the first tile is a red.
constexpr Bgr kTiles[] = {{20, 40, 200}, {200, 60, 30}, {40, 180, 60}, {128, 128, 128}, {230, 230, 230}, {10, 10, 10}};

// Needs stride >= row_bytes: the difference is unsigned and would wrap to a huge length. With
// equal values the length is 0 and nothing is written.
void FillPadding(SourceFrame& f, size_t row_bytes, size_t rows) {
  for (size_t y = 0; y < rows; ++y)
    std::memset(f.data.data() + f.stride * y + row_bytes, 0xEE, f.stride - row_bytes);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Each byte is widened before its shift, so a high byte of 0x80 or more does not land in the sign
// bit of an int. Bytes 04 03 02 01 give 0x01020304.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

std::span<const ColourCase> KnownColours() { return kColours; }

SourceFrame Shaped(PixelForm form, int32_t width, int32_t height, size_t stride, bool bottom_up) {
  SourceFrame f;
  f.form = form;
  f.width = width;
  f.height = height;
  f.stride = stride;
  f.bottom_up = bottom_up;
  return f;
}

// Integer halving gives all pixels of a 2 x 2 block one index, so subsampled chroma loses nothing.
// Pixel (5, 2) gives 2 + 1 * 3 = 5, blue; the pattern repeats every 18 columns and 6 rows.
size_t ColourIndexAt(int32_t x, int32_t y) { return size_t(x / 2 + y / 2 * 3) % std::size(kColours); }

SourceFrame YuyvFrame(int32_t width, int32_t height, size_t stride) {
  SourceFrame f = Shaped(PixelForm::kYuyv, width, height);
  f.stride = stride == 0 ? size_t(width) * 2 : stride;
  f.data.resize(f.stride * size_t(height));
  FillPadding(f, size_t(width) * 2, size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x + 1 < width; x += 2) {
      const Yuv c = kColours[ColourIndexAt(x, y)].yuv;
      uint8_t* p = f.data.data() + f.stride * size_t(y) + size_t(x) * 2;
      p[0] = c.y, p[1] = c.u, p[2] = c.y, p[3] = c.v;
    }
  // The real row length was needed to place the pixels; a caller who asked for packed rows gets
  // the frame back with stride 0.
  if (stride == 0) f.stride = 0;
  return f;
}

SourceFrame Nv12Frame(int32_t width, int32_t height, size_t stride) {
  SourceFrame f = Shaped(PixelForm::kNv12, width, height);
  f.stride = stride == 0 ? size_t(width) : stride;
  // The full-height luma plane is followed by half as many rows of interleaved U and V: a height
  // of 4 makes 6 rows, with chroma from row 4.
  const size_t rows = size_t(height) + size_t(height) / 2;
  f.data.resize(f.stride * rows);
  FillPadding(f, size_t(width), rows);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const Yuv c = kColours[ColourIndexAt(x, y)].yuv;
      f.data[f.stride * size_t(y) + size_t(x)] = c.y;
      // Four pixels share this U, V pair and write the same values to it, as their colour index is
      // the same.
      uint8_t* uv = f.data.data() + f.stride * (size_t(height) + size_t(y / 2)) + size_t(x / 2) * 2;
      uv[0] = c.u, uv[1] = c.v;
    }
  if (stride == 0) f.stride = 0;
  return f;
}

uint8_t GreyAt(int32_t x, int32_t y) { return uint8_t((x * 5 + y * 3) & 255); }

SourceFrame GreyFrame(int32_t width, int32_t height, size_t stride) {
  SourceFrame f = Shaped(PixelForm::kGrey, width, height);
  f.stride = stride == 0 ? size_t(width) : stride;
  f.data.resize(f.stride * size_t(height));
  FillPadding(f, size_t(width), size_t(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) f.data[f.stride * size_t(y) + size_t(x)] = GreyAt(x, y);
  if (stride == 0) f.stride = 0;
  return f;
}

// Five steps per tile row in a table of six differ from a whole cycle by one, so tiles that share
// an edge differ in colour. Pixel (20, 40) gives (1 + 2 * 5) % 6 = 5, the near-black tile.
Bgr TileAt(int32_t x, int32_t y) { return kTiles[size_t(x / 16 + y / 16 * 5) % std::size(kTiles)]; }

std::vector<uint8_t> TilePicture(int32_t width, int32_t height) {
  std::vector<uint8_t> bgr(size_t(width) * size_t(height) * 3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const Bgr c = TileAt(x, y);
      uint8_t* p = bgr.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
      p[0] = c.b, p[1] = c.g, p[2] = c.r;
    }
  return bgr;
}

std::vector<uint8_t> EncodeJpeg(const uint8_t* bgr24, int32_t width, int32_t height, std::string* error) {
  auto fail = [&](const char* what) {
    if (error != nullptr) *error = what;
    return std::vector<uint8_t>{};
  };
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (codec == nullptr) return fail("no MJPEG encoder");
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* sws = nullptr;
  std::vector<uint8_t> out;
  const char* problem = nullptr;
  // Runs once; a break on failure leads to the same clean-up as success, where the free functions
  // accept pointers that are still null.
  do {
    if (ctx == nullptr || frame == nullptr || packet == nullptr) {
      problem = "out of memory";
      break;
    }
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = AV_PIX_FMT_YUVJ422P;
    ctx->time_base = {1, 25};
    // Selects a fixed quantiser instead of a bit rate; the scale of 2 is set on the context and
    // repeated on the frame.
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
      problem = "encoder does not open";
      break;
    }
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUVJ422P;
    frame->quality = ctx->global_quality;
    if (av_frame_get_buffer(frame, 0) < 0) {
      problem = "no frame buffer";
      break;
    }
    sws = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUVJ422P, SWS_POINT, nullptr,
                         nullptr, nullptr);
    const uint8_t* src[4] = {bgr24, nullptr, nullptr, nullptr};
    const int src_stride[4] = {width * 3, 0, 0, 0};
    if (sws == nullptr || sws_scale(sws, src, src_stride, 0, height, frame->data, frame->linesize) != height) {
      problem = "conversion to YUV failed";
      break;
    }
    if (avcodec_send_frame(ctx, frame) < 0 || avcodec_receive_packet(ctx, packet) < 0) {
      problem = "encoding failed";
      break;
    }
    // Copied out here because the packet's buffer is released below.
    out.assign(packet->data, packet->data + packet->size);
  } while (false);
  sws_freeContext(sws);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  if (problem != nullptr) return fail(problem);
  return out;
}

// If encoding fails, the frame still has its form and size but its data is empty.
SourceFrame MjpegFrame(int32_t width, int32_t height, std::string* error) {
  const std::vector<uint8_t> picture = TilePicture(width, height);
  SourceFrame f = Shaped(PixelForm::kMjpeg, width, height);
  f.data = EncodeJpeg(picture.data(), width, height, error);
  return f;
}

// Carries the pixel bytes and geometry; the frame's other members are not written.
std::vector<uint8_t> ToFuzzInput(const SourceFrame& frame) {
  std::vector<uint8_t> out{uint8_t(frame.form), uint8_t(frame.bottom_up), 0, 0};
  Put32(out, uint32_t(frame.width));
  Put32(out, uint32_t(frame.height));
  Put32(out, uint32_t(frame.stride));
  out.insert(out.end(), frame.data.begin(), frame.data.end());
  return out;
}

// Rejects short input and unknown forms, but takes width, height and stride as claimed: FF FF FF
// FF reads as a width of -1, and the data may be shorter than the geometry implies. Exactly 16
// bytes give a frame without data.
std::optional<SourceFrame> FromFuzzInput(std::span<const uint8_t> bytes) {
  if (bytes.size() < 16 || bytes[0] > uint8_t(PixelForm::kMjpeg)) return std::nullopt;
  SourceFrame f = Shaped(PixelForm(bytes[0]), int32_t(Get32(&bytes[4])), int32_t(Get32(&bytes[8])),
                         Get32(&bytes[12]), (bytes[1] & 1) != 0);
  f.data.assign(bytes.begin() + 16, bytes.end());
  return f;
}

}  // namespace vgrab::testing
