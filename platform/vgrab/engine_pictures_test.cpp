/*
 * Checks what becomes of a frame after it is received: grabbed as a bitmap, held as a still, drawn
 * through a QPainter, or read out as samples, grey statistics and rates. The engine tests start a
 * handle on a scripted source, stream a known number of frames and recompute the expected pixels
 * from the same sample function, so position, channel order and frame number are all checked.
 * Several first ask before a frame exists, to pin the answer for that. ReduceBox, ExpandToRgb32,
 * the grey calculation on plain bitmaps and FramePool are tested directly, without a handle.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "engine.h"
#include "frame_pool.h"
#include "rastio/dib_layout.h"
#include "testing/engine_test_env.h"

namespace vgrab::testing {
namespace {

// Copies the header out because the bytes of a vector are not a BITMAPINFOHEADER object to point
// at. The buffer must hold at least the header's 40 bytes.
BITMAPINFOHEADER HeaderOf(const std::vector<uint8_t>& buffer) {
  BITMAPINFOHEADER h;
  std::memcpy(&h, buffer.data(), sizeof h);
  return h;
}

// The default of 5 x 3 pixels is small but forces row padding: 15 bytes of 24-bit pixels become a
// stride of 16, and 30 bytes of 48-bit pixels a stride of 32.
Script Form(PixelForm form, int32_t raw_bits, int32_t width = 5, int32_t height = 3) {
  Script s;
  s.form = form;
  s.raw_bits = raw_bits;
  s.width = width;
  s.height = height;
  return s;
}

using EngineGrabTest = EngineTest;

TEST_F(EngineGrabTest, GrabsWriteTheWholePictureWithItsHeader) {
  struct Case {
    const char* name;
    Script script;
    int32_t format;
    uint16_t bits;
    uint32_t compression;
    // RGB rows count with their padding, as stride times 3 rows; raw rows are packed, so 15
    // samples take 15 bytes at 8 bits and 30 bytes at 12.
    uint64_t pixel_bytes;  // 5 x 3 pixels
  };
  const Case cases[] = {
      {"rgb24 of 24", Form(PixelForm::kBgr24, 0), kVgrabRgb24, 24, 0, 16 * 3},
      {"rgb24 of 48", Form(PixelForm::kBgr48, 0), kVgrabRgb24, 24, 0, 16 * 3},
      {"rgb48 of 48", Form(PixelForm::kBgr48, 0), kVgrabRgb48, 48, 0, 32 * 3},
      {"raw 8", Form(PixelForm::kBgr24, 8), kVgrabRaw, 8, FourCc('G', 'B', 'R', 'G'), 15},
      {"raw 12", Form(PixelForm::kBgr48, 12), kVgrabRaw, 12, FourCc('G', 'B', 'R', 'G'), 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HVgrab h = Start(c.script);
    Stream(4);
    // The largest picture is 40 + 96 = 136 bytes, so a filled tail remains after each one and
    // shows any write past the end.
    std::vector<uint8_t> buffer(200, 0xCD);
    FrameInfo info{};
    const uint64_t n = vgrab_grab(h, buffer.data(), &info, buffer.size(), c.format, 0, 0, 0, 5, 3);
    ASSERT_EQ(n, 40 + c.pixel_bytes);
    const BITMAPINFOHEADER hd = HeaderOf(buffer);
    EXPECT_EQ(hd.biSize, 40u);
    EXPECT_EQ(hd.biWidth, 5);
    EXPECT_EQ(hd.biHeight, 3);
    EXPECT_EQ(hd.biPlanes, 1);
    EXPECT_EQ(hd.biBitCount, c.bits);
    EXPECT_EQ(hd.biCompression, c.compression);
    EXPECT_EQ(info.seq, 4u);
    EXPECT_EQ(info.timestamp, 4007u);
    EXPECT_EQ(buffer[n], 0xCD) << "nothing past the picture";
    const uint8_t* px = buffer.data() + 40;
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 5; ++x) {
        if (c.format == kVgrabRaw) {
          // Raw rows run from the top down, so y is used as it stands, while the RGB branch below
          // has to turn it over. Samples above 8 bits are read low byte first.
          const uint16_t want = ScriptedSource::RawSample(x, y, 4, c.bits);
          const uint8_t* s = px + (size_t(y) * 5 + size_t(x)) * (c.bits > 8 ? 2 : 1);
          EXPECT_EQ(c.bits > 8 ? uint16_t(s[0] | s[1] << 8) : s[0], want) << x << "," << y;
          continue;
        }
        const size_t stride = c.bits == 48 ? 32 : 16;
        // The top row is stored last: for y = 0 the 24-bit offset is 2 * 16 = 32, and for y = 2 it
        // is 0.
        const uint8_t* p = px + size_t(2 - y) * stride + size_t(x) * (c.bits / 8);  // bottom-up
        for (int ch = 0; ch < 3; ++ch) {
          const uint8_t want = ScriptedSource::Sample8(x, y, ch, 4);
          // The 48-bit script holds the 8-bit sample in both bytes of a channel, so either byte
          // can be compared with the same expected value.
          if (c.bits == 48) {
            EXPECT_EQ(p[ch * 2], want);
            EXPECT_EQ(p[ch * 2 + 1], want);
          } else {
            EXPECT_EQ(p[ch], want) << x << "," << y << " channel " << ch;
          }
        }
      }
      if (c.format != kVgrabRaw) {  // the row's padding is zero
        // Leaves one byte to check per 24-bit row (15 of 16 used) and two per 48-bit row (30 of
        // 32). Storage order does not matter here, since the loop passes over all three rows.
        const size_t stride = c.bits == 48 ? 32 : 16, used = size_t(5) * (c.bits / 8);
        for (size_t i = used; i < stride; ++i) EXPECT_EQ(px[size_t(y) * stride + i], 0);
      }
    }
    handle.reset();
  }
}

// The length is checked before anything is written, so a refused grab leaves the buffer as it was.
TEST_F(EngineGrabTest, AShortBufferGetsNothing) {
  HVgrab h = Start(Form(PixelForm::kBgr24, 0));
  Stream(1);
  const uint64_t total = 40 + 16 * 3;
  struct Case {
    const char* name;
    uint64_t length;
    uint64_t answer;
  };
  // The total is 88 bytes. The last length is 2^32 + 87: cut to 32 bits it would read as 87 and be
  // refused, so success shows that all 64 bits are compared. The buffer behind it has just the 88
  // bytes the grab writes.
  const Case cases[] = {
      {"one byte short", total - 1, 0},
      {"exact", total, total},
      {"low 32 bits short", (uint64_t(1) << 32) + total - 1, total},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> buffer(total, 0xCD);
    EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, c.length, kVgrabRgb24, 0, 0, 0, 0, 0), c.answer);
    if (c.answer == 0) {
      EXPECT_EQ(buffer, std::vector<uint8_t>(total, 0xCD)) << "written although short";
    }
  }
  std::vector<uint8_t> buffer(total);
  // The last four arguments are left, top, right and bottom. 6 lies past the width of 5, and left
  // 3 with right 2 encloses nothing, so both are refused. The valid 3 x 1 crop is accepted but
  // does not shrink the result: it would need only 52 bytes, and the answer is still 88.
  EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, total, kVgrabRgb24, 0, 0, 0, 6, 3), 0u) << "crop past the edge";
  EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, total, kVgrabRgb24, 0, 3, 0, 2, 3), 0u) << "empty crop";
  EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, total, kVgrabRgb24, 0, 1, 1, 4, 2), total) << "crop inside";
}

TEST_F(EngineGrabTest, GrabFormatsFollowTheStreamForm) {
  struct Case {
    const char* name;
    Script script;
    int rgb24, raw, rgb48;
  };
  // RGB24 can be had from each form and raw only where raw bits are set. RGB48 needs depth from
  // either side: a 48-bit stream, or raw samples of 12 bits even when the stream itself is 24-bit.
  const Case cases[] = {
      {"24-bit", Form(PixelForm::kBgr24, 0), 1, 0, 0},
      {"48-bit", Form(PixelForm::kBgr48, 0), 1, 0, 1},
      {"raw 8", Form(PixelForm::kBgr24, 8), 1, 1, 0},
      {"raw 12", Form(PixelForm::kBgr24, 12), 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HVgrab h = Start(c.script);
    EXPECT_EQ(vgrab_can_grab(h, kVgrabRgb24), 0) << "no frame yet";
    Stream(1);
    EXPECT_EQ(vgrab_can_grab(h, kVgrabRgb24), c.rgb24);
    EXPECT_EQ(vgrab_can_grab(h, kVgrabRaw), c.raw);
    EXPECT_EQ(vgrab_can_grab(h, kVgrabRgb48), c.rgb48);
    std::vector<uint8_t> buffer(400);
    for (int32_t format : {kVgrabRgb24, kVgrabRaw, kVgrabRgb48}) {
      // Ties the two calls together: whatever vgrab_can_grab promises, a grab with ample room (400
      // bytes against at most 136) must deliver, and the reverse.
      const bool can = vgrab_can_grab(h, format) != 0;
      EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, buffer.size(), format, 0, 0, 0, 0, 0) > 0, can) << format;
    }
    handle.reset();
  }
}

// The argument after the format selects the held still instead of the live frame. Until a still
// has been requested and has arrived, such a grab returns 0 even though a live frame is there.
TEST_F(EngineGrabTest, AStillIsHeldAndAnnounced) {
  struct Case {
    const char* name;
    bool snaps;
    int32_t width, height;
  };
  const Case cases[] = {{"from the stream", false, 5, 3}, {"snapped by the source", true, 7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script = Form(PixelForm::kBgr24, 0);
    script.snaps = c.snaps;
    // The snapped still is 7 x 4 while the stream is 5 x 3, so the size in the header proves which
    // of the two was held.
    if (c.snaps) script.still_width = c.width, script.still_height = c.height;
    HVgrab h = Start(script);
    Stream(1);
    std::vector<uint8_t> buffer(400);
    EXPECT_EQ(vgrab_grab(h, buffer.data(), nullptr, buffer.size(), kVgrabRgb24, 1, 0, 0, 0, 0), 0u) << "no still yet";
    // The sink keeps the messages of the earlier case too, so the test waits for one more than
    // before rather than for a fixed count.
    const size_t before = sink.Of(2125).size();
    ASSERT_EQ(vgrab_grab_still(h, 0, 3), 0);
    // Without a snapping source the still is taken from a frame that arrives after the request, so
    // one must be sent or the wait below would run out.
    if (!c.snaps) source->Emit(1);
    ASSERT_TRUE(WaitUntil([&] { return sink.Of(2125).size() == before + 1; }));
    const auto stills = sink.Of(2125);
    EXPECT_EQ(stills.back().target, kView);
    // The 3 is the last argument of vgrab_grab_still handed back to the view, not a picture size;
    // it stays 3 in the case whose still is 4 rows high.
    EXPECT_EQ(stills.back().lparam, 3);
    ASSERT_GT(vgrab_grab(h, buffer.data(), nullptr, buffer.size(), kVgrabRgb24, 1, 0, 0, 0, 0), 0u);
    EXPECT_EQ(HeaderOf(buffer).biWidth, c.width);
    EXPECT_EQ(HeaderOf(buffer).biHeight, c.height);
    handle.reset();
  }
}

// ---- drawing ----

uint8_t Blocks(int32_t x, int32_t y, int c, uint32_t seq) {
  (void)seq;
  // Sums above 255 wrap: x = 7, y = 5, c = 2 gives 120 + 180 + 14 = 314, stored as 58. The
  // expected values come from this same function, so they wrap alike. Equal 2 x 2 blocks make a
  // half-size drawing exact whether pixels are picked or averaged.
  return uint8_t((x / 2) * 40 + (y / 2) * 90 + c * 7);  // constant on 2 x 2 blocks
}

using EngineDrawTest = EngineTest;

// Scans the entire image, not just the target, so a drawing that spills over its rectangle by a
// single pixel fails as well.
TEST_F(EngineDrawTest, DrawsTheFramesPixelsAtWholeZooms) {
  Script script = Form(PixelForm::kBgr24, 0, 8, 6);
  script.sample = &Blocks;
  HVgrab h = Start(script);
  QImage out(320, 240, QImage::Format_RGB32);
  out.fill(Qt::black);
  const VgrabRect dest{10, 20, 18, 26};
  VgrabDrawRecord record;
  record.area = &dest;
  record.destination = &dest;
  record.live_width = 8;
  record.live_height = 6;
  record.zoom_numerator = record.zoom_denominator = 1;
  record.mode = 1;
  {
    QPainter p(&out);
    EXPECT_EQ(vgrab_draw_gdi(h, &p, &record, nullptr), 1) << "no frame yet";
  }
  Stream(1);
  struct Case {
    const char* name;
    int32_t numerator, denominator;
  };
  for (const Case& c : {Case{"1/1", 1, 1}, Case{"2/1", 2, 1}, Case{"1/2", 1, 2}}) {
    SCOPED_TRACE(c.name);
    out.fill(Qt::black);
    // Gives 8 x 6, 16 x 12 and 4 x 3 pixels for the three zooms, all from the corner 10,20. The
    // record stores pointers, so it is pointed at this pass's rectangle before the draw.
    const VgrabRect d{10, 20, 10 + 8 * c.numerator / c.denominator, 20 + 6 * c.numerator / c.denominator};
    record.area = &d;
    record.destination = &d;
    record.zoom_numerator = c.numerator;
    record.zoom_denominator = c.denominator;
    {
      // The painter lives in its own block so that it has finished with the image before the
      // pixels are read.
      QPainter p(&out);
      ASSERT_EQ(vgrab_draw_gdi(h, &p, &record, nullptr), 0);
    }
    for (int32_t y = 0; y < 240; ++y) {
      for (int32_t x = 0; x < 320; ++x) {
        const QRgb got = out.pixel(x, y);
        const bool inside = x >= d.left && x < d.right && y >= d.top && y < d.bottom;
        if (!inside) {
          ASSERT_EQ(got, qRgb(0, 0, 0)) << "outside at " << x << "," << y;
          continue;
        }
        // Goes back from the output pixel to the frame pixel: at 2/1 the columns 12 and 13 both
        // give 1, and at 1/2 column 13 gives 6.
        const int32_t fx = (x - d.left) * c.denominator / c.numerator;
        const int32_t fy = (y - d.top) * c.denominator / c.numerator;
        // qRgb takes red first while the samples are numbered from blue, hence the channel order
        // 2, 1, 0.
        ASSERT_EQ(got, qRgb(Blocks(fx, fy, 2, 1), Blocks(fx, fy, 1, 1), Blocks(fx, fy, 0, 1)))
            << "at " << x << "," << y;
      }
    }
  }
}

TEST_F(EngineDrawTest, TheHandedBackPictureIsTheOneDrawn) {
  HVgrab h = Start(Form(PixelForm::kBgr24, 0, 4, 2));
  struct Processor {
    // Filled in by vgrab_frame_inout with the function and context through which a finished
    // picture is returned. The callback reads it, so it must be set before the first frame is
    // streamed.
    VgrabFrameOutPair pair;
    // Hands back a picture of one colour for every frame.
    static void Callback(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value) {
      auto* self = static_cast<Processor*>(context);
      std::vector<uint8_t> rows(size_t(frame->stride) * size_t(frame->height));
      for (int32_t y = 0; y < frame->height; ++y) {
        for (int32_t x = 0; x < frame->width; ++x) {
          uint8_t* p = rows.data() + size_t(y) * size_t(frame->stride) + size_t(x) * 3;
          p[0] = 30, p[1] = 20, p[2] = 10;
        }
      }
      // Size and stride are taken over from the engine's frame and only the pixels are replaced.
      // They sit in a local vector that is freed when the callback returns, so the pointer is good
      // only during the call below.
      pixwork_frame processed = *frame;
      processed.rows = rows.data();
      self->pair.function(self->pair.context, frame, timestamp, value, &processed);
    }
  } processor;
  ASSERT_EQ(vgrab_frame_inout(h, &Processor::Callback, &processor, &processor.pair), 0);
  ASSERT_NE(processor.pair.function, nullptr);
  Stream(1);
  const VgrabRect d{0, 0, 4, 2};
  VgrabDrawRecord record;
  record.area = record.destination = &d;
  record.live_width = 4;
  record.live_height = 2;
  record.zoom_numerator = record.zoom_denominator = 1;
  QImage out(4, 2, QImage::Format_RGB32);
  {
    QPainter p(&out);
    ASSERT_EQ(vgrab_draw_gdi(h, &p, &record, nullptr), 0);
  }
  // The callback stored the bytes 30, 20, 10 in the order blue, green, red, which reads as red 10,
  // green 20, blue 30.
  EXPECT_EQ(out.pixel(3, 1), qRgb(10, 20, 30));
  // A null callback unhooks the processor and clears the pair. No frame is streamed afterwards, so
  // the next draw shows that the live frame was kept beside the processed one.
  ASSERT_EQ(vgrab_frame_inout(h, nullptr, nullptr, &processor.pair), 0);
  EXPECT_EQ(processor.pair.function, nullptr);
  {
    QPainter p(&out);
    ASSERT_EQ(vgrab_draw_gdi(h, &p, &record, nullptr), 0);
  }
  const uint32_t seq = source->delivered();
  EXPECT_EQ(out.pixel(3, 1), qRgb(ScriptedSource::Sample8(3, 1, 2, seq), ScriptedSource::Sample8(3, 1, 1, seq),
                                  ScriptedSource::Sample8(3, 1, 0, seq)))
      << "unhooked: the live frame again";
}

// The source rectangle is in live coordinates, here twice the frame's size on each axis, so the
// engine has to scale it down to the frame before drawing.
TEST_F(EngineDrawTest, LiveCoordinatesMapOntoTheFrameHeld) {
  Script script = Form(PixelForm::kBgr24, 0, 8, 6);
  script.sample = &Blocks;
  HVgrab h = Start(script);
  Stream(1);
  ASSERT_EQ(vgrab_put_size(h, 16, 12), 0);  // the view's live size; frames stay 8 x 6
  const VgrabRect d{0, 0, 8, 6};
  const VgrabRect right_half{8, 0, 16, 12};  // in live coordinates
  VgrabDrawRecord record;  // no live size of its own: the one put applies
  record.area = record.destination = &d;
  record.source = &right_half;
  record.zoom_numerator = 1;
  record.zoom_denominator = 1;
  QImage out(8, 6, QImage::Format_RGB32);
  {
    QPainter p(&out);
    ASSERT_EQ(vgrab_draw_gdi(h, &p, &record, nullptr), 0);
  }
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      // Live columns 8 to 16 are frame columns 4 to 8, spread over 8 output pixels: x = 5 shows
      // frame column 4 + 2 = 6. The 12 live rows are 6 frame rows on 6 output rows, so y is
      // unchanged.
      const int32_t fx = 4 + x / 2, fy = y;  // half the live width, all of its height
      ASSERT_EQ(out.pixel(x, y), qRgb(Blocks(fx, fy, 2, 1), Blocks(fx, fy, 1, 1), Blocks(fx, fy, 0, 1)))
          << x << "," << y;
    }
  }
}

// Works as a loop between two threads: a draw tells the handle which scale the view uses, and the
// next frame is prepared for it. The draw between the two streamed frames is therefore needed,
// although its pixels are not checked.
TEST_F(EngineDrawTest, AReducedViewGetsFramesReducedOnTheFrameThread) {
  Script script = Form(PixelForm::kBgr48, 0, 8, 8);
  script.sample = &Blocks;
  HVgrab h = Start(script);
  ASSERT_EQ(vgrab_put_interp(h, -1), 0);  // smooth when reducing
  Stream(1);
  // Nothing has been drawn yet, so there is no scale to prepare for and the frame keeps its full
  // size.
  EXPECT_EQ(h->Newest()->reduce, 1);
  const VgrabRect d{0, 0, 2, 2};  // a quarter of the frame's size
  VgrabDrawRecord record;
  record.area = record.destination = &d;
  record.live_width = record.live_height = 8;
  record.zoom_numerator = 1;
  record.zoom_denominator = 4;
  QImage out(2, 2, QImage::Format_RGB32);
  {
    QPainter p(&out);
    ASSERT_EQ(vgrab_draw_gdi(h, &p, &record, nullptr), 0);
  }
  Stream(1);  // prepared for the scale the view showed last
  const PublishedPtr newest = h->Newest();
  EXPECT_EQ(newest->reduce, 4);
  EXPECT_EQ(newest->picture->width, 2);
  EXPECT_EQ(newest->picture->height, 2);
  {
    QPainter p(&out);
    ASSERT_EQ(vgrab_draw_gdi(h, &p, &record, nullptr), 0);
  }
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 2; ++x) {
      int mean[3] = {};
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int32_t dy = 0; dy < 4; ++dy) {
          for (int32_t dx = 0; dx < 4; ++dx) sum += Blocks(x * 4 + dx, y * 4 + dy, c, 0);
        }
        // Adding 8, half of the 16 samples in a block, before dividing rounds to the nearest value
        // instead of down.
        mean[c] = (sum + 8) / 16;
      }
      // The reduced picture is stored bottom-up with three bytes per pixel, although the source is
      // 48-bit. Checking it as well as the output separates a wrong average from a wrong drawing.
      const uint8_t* stored = newest->picture->rows.data() + size_t(1 - y) * newest->picture->stride + size_t(x) * 3;
      EXPECT_EQ(qRgb(stored[2], stored[1], stored[0]), qRgb(mean[2], mean[1], mean[0])) << x << "," << y;
      EXPECT_EQ(out.pixel(x, y), qRgb(mean[2], mean[1], mean[0])) << x << "," << y;
    }
  }
}

// The vector box average against the plain one, byte for byte over the whole output
// (row padding included): both depths, factors from 1 to past the vector form's
// limit, sides that leave partial blocks and odd row paddings, samples at the
// extremes (all-ones 16-bit blocks are where a rounding slip would show) and noise.
TEST(ReduceBoxTest, TheVectorFormMatchesThePlainFormByteForByte) {
  struct Case {
    int32_t width, height, reduce, bits;
  };
  const Case cases[] = {{1, 1, 1, 24},     {7, 5, 1, 48},     {7, 5, 2, 24},     {9, 7, 3, 48},
                        {33, 17, 4, 24},   {64, 36, 3, 24},   {65, 37, 5, 48},   {130, 130, 129, 48},
                        {300, 140, 128, 48}, {257, 9, 7, 24}, {40, 40, 40, 24},  {19, 23, 6, 48}};
  // A fixed seed makes the noise the same in each run, so a failing case can be repeated. The
  // multiplication overflows on purpose, which is well defined for unsigned numbers.
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return uint8_t(seed >> 16);
  };
  for (const Case& c : cases) {
    for (int fill = 0; fill < 3; ++fill) {  // noise, all zeros, all ones
      SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " /" << c.reduce << " " << c.bits
                                        << " bits, fill " << fill);
      Frame in;
      in.width = c.width;
      in.height = c.height;
      in.bits = c.bits;
      in.stride = BitmapStride(c.width, c.bits);
      in.rows.resize(in.stride * size_t(c.height));
      // Fills the input's row padding too, so a form that took padding for pixels would be likely
      // to give a different result on noise.
      for (uint8_t& b : in.rows) b = fill == 0 ? next() : fill == 1 ? 0 : 0xFF;
      Frame plain, vector;
      ReduceBox(in, c.reduce, plain, BoxForm::kPlain);
      ReduceBox(in, c.reduce, vector, BoxForm::kVector);
      // Blocks that do not fit are dropped by the integer division: 65 x 37 reduced by 5 is 13 x
      // 7, and 130 x 130 by 129 is a single pixel.
      EXPECT_EQ(vector.width, c.width / c.reduce);
      EXPECT_EQ(vector.height, c.height / c.reduce);
      EXPECT_EQ(vector.stride, plain.stride);
      EXPECT_EQ(vector.rows, plain.rows);
    }
  }
}

// The vector row expansion to 32 bits against the plain one, byte for byte, over
// every width up to a few steps past the vector form's first (its last step must stop
// inside the row and leave the rest to the plain form) and a camera row, reading
// from every offset within a vector: nothing past the row's pixels is written.
TEST(ExpandToRgb32Test, TheVectorFormMatchesThePlainFormByteForByte) {
  uint32_t seed = 99;
  // Large enough for the furthest read: 1920 pixels from offset 15 end at byte 5775 of 5806.
  std::vector<uint8_t> in(3 * 1930 + 16);
  for (uint8_t& b : in) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 16);
  }
  std::vector<int32_t> widths(40);
  // Starts at width 0, where neither form may write anything.
  for (int32_t w = 0; w < 40; ++w) widths[size_t(w)] = w;
  widths.push_back(1920);
  for (const int32_t width : widths) {
    // Tries the offsets 0, 5, 10 and 15, so most reads start unaligned.
    for (size_t offset = 0; offset < 16; offset += 5) {
      SCOPED_TRACE(::testing::Message() << width << " pixels from byte " << offset);
      // Eight guard bytes follow the row. They are counted separately below because two forms that
      // overran in the same way would still compare equal.
      std::vector<uint8_t> plain(4 * size_t(width) + 8, 0x5A), vector = plain;
      ExpandToRgb32(in.data() + offset, plain.data(), width, Rgb32Form::kPlain);
      ExpandToRgb32(in.data() + offset, vector.data(), width, Rgb32Form::kVector);
      EXPECT_EQ(vector, plain);
      EXPECT_EQ(std::count(vector.end() - 8, vector.end(), uint8_t(0x5A)), 8);
    }
  }
}

// A frame's buffers go back to the pool when its last reference goes (on whichever
// thread), and a buffer of the size asked for comes back as it was left: the same
// storage, not cleared.
TEST(FramePoolTest, BuffersComeBackUntouchedWhenTheLastFrameReferenceGoes) {
  std::shared_ptr<FramePool> pool = FramePool::Create();
  std::vector<uint8_t> rows = pool->Take(4096);
  ASSERT_EQ(rows.size(), 4096u);
  std::fill(rows.begin(), rows.end(), uint8_t(0xAB));
  const uint8_t* storage = rows.data();
  {
    const std::shared_ptr<Frame> made = pool->Make();
    // Moving a vector keeps its storage, so the address saved above can be recognised when the
    // buffer comes back.
    made->rows = std::move(rows);
    made->raw.data = pool->Take(100);
    FramePtr held = made;
    // The thread's copy of the reference ends with the thread, but `made` and `held` are still
    // alive, so nothing may have returned to the pool yet.
    std::thread([held] { (void)held->rows.size(); }).join();
    EXPECT_EQ(pool->FreeCount(), 0u);
  }
  // Two buffers: the 4096 bytes of `rows` and the 100 bytes of `raw.data`. The request below must
  // pick the one of matching size.
  EXPECT_EQ(pool->FreeCount(), 2u);
  const std::vector<uint8_t> again = pool->Take(4096);
  EXPECT_EQ(again.data(), storage);
  EXPECT_TRUE(std::all_of(again.begin(), again.end(), [](uint8_t b) { return b == 0xAB; }));
  // At most kKept free buffers are held; a frame outliving its pool frees its own.
  for (size_t i = 0; i < FramePool::kKept + 3; ++i) pool->Give(std::vector<uint8_t>(16));
  // One buffer of 100 bytes was still free, so kKept + 4 were on offer; those beyond the limit are
  // dropped.
  EXPECT_EQ(pool->FreeCount(), FramePool::kKept);
  std::shared_ptr<Frame> orphan = pool->Make();
  orphan->rows.resize(64);
  std::weak_ptr<FramePool> gone = pool;
  pool.reset();
  // A frame must not keep its pool alive. Releasing it afterwards has to notice that the pool is
  // gone and free the buffer itself.
  EXPECT_TRUE(gone.expired());
  orphan.reset();
}

// ---- read-outs ----

using EngineReadoutTest = EngineTest;

TEST_F(EngineReadoutTest, PixelsAlongALineGiveThePatternsSamples) {
  struct Case {
    const char* name;
    PixelForm form;
    int32_t maximum;
    // 257 turns an 8-bit sample into the 16-bit value with that byte twice: 0xAB * 257 = 0xABAB.
    uint16_t scale;
  };
  for (const Case& c : {Case{"24-bit", PixelForm::kBgr24, 255, 1}, Case{"48-bit", PixelForm::kBgr48, 65535, 257}}) {
    SCOPED_TRACE(c.name);
    HVgrab h = Start(Form(c.form, 0, 12, 8));
    std::vector<uint16_t> samples(3 * 11);
    std::vector<VgrabPoint> line;
    for (int32_t i = 0; i < 10; ++i) line.push_back({i, i / 2});
    int32_t maximum = 0;
    int64_t context = 0;
    EXPECT_LT(vgrab_get_pixel(h, line.data(), 10, samples.data(), &maximum, &context), 0) << "no frame";
    Stream(2);
    line.push_back({12, 0});  // outside: skipped
    // Returns the number of points inside the picture, 10 of the 11. The outside point is the last
    // one, so the samples of the others stay at three times their index.
    ASSERT_EQ(vgrab_get_pixel(h, line.data(), 11, samples.data(), &maximum, &context), 10);
    EXPECT_EQ(maximum, c.maximum);
    // The value returned as context is the number of the frame that was read, the second one
    // streamed.
    EXPECT_EQ(context, 2);
    for (int32_t i = 0; i < 10; ++i) {
      for (int ch = 0; ch < 3; ++ch) {  // red, green, blue
        // Samples come back as red, green, blue while the pattern counts from blue, hence 2 - ch.
        EXPECT_EQ(samples[size_t(i) * 3 + size_t(ch)], ScriptedSource::Sample8(i, i / 2, 2 - ch, 2) * c.scale)
            << "point " << i << " channel " << ch;
      }
    }
    handle.reset();
  }
}

// All channels are equal, so the grey value of a pixel is 0 or 255 whatever the weights, as long
// as they add up to 1.
uint8_t GreySquare(int32_t x, int32_t y, int c, uint32_t seq) {
  (void)y, (void)c, (void)seq;
  return x == 0 ? 0 : 255;  // columns of black and white
}

TEST_F(EngineReadoutTest, GreyOfATwoByTwoFrame) {
  Script script = Form(PixelForm::kBgr24, 0, 2, 2);
  script.sample = &GreySquare;
  HVgrab h = Start(script);
  VgrabGreyResult r;
  const VgrabRect whole{-5, -5, 10, 10};  // clipped to the picture
  EXPECT_LT(vgrab_get_greycalibration(h, &r, &whole), 0) << "no frame";
  Stream(1);
  ASSERT_EQ(vgrab_get_greycalibration(h, &r, &whole), 0);
  EXPECT_NEAR(r.mean, 127.5, 1e-9);
  EXPECT_EQ(r.sum, 510u);
  // The deviation divides by n - 1: four differences of 127.5 give sqrt(4 * 127.5^2 / 3) =
  // 147.224, where dividing by 4 would give 127.5.
  EXPECT_NEAR(r.deviation, 147.224, 1e-3);
  // Right and bottom edges are exclusive and the picture ends at x = 2, so nothing is left after
  // clipping.
  const VgrabRect outside{2, 0, 4, 2};
  EXPECT_LT(vgrab_get_greycalibration(h, &r, &outside), 0) << "empty after clipping";
}

// One picture of 4 x 3 pixels in five colours, as bitmaps of each depth.
struct Pictures {
  // Bytes are in the order blue, green, red, as they lie in a bitmap, so {255, 0, 0} is blue.
  static constexpr uint8_t kColours[5][3] = {{0, 0, 0}, {255, 0, 0}, {0, 128, 255}, {17, 200, 99}, {255, 255, 255}};
  static int Index(int32_t x, int32_t y) { return (x + y * 3) % 5; }
  static std::vector<uint8_t> Build(int32_t bits) {
    const int32_t w = 4, h = 3;
    // Depths above 32 are stored in 48-bit pixels, with bits / 3 significant bits in each 16-bit
    // channel.
    const int32_t storage = bits > 32 ? 48 : bits;
    const size_t stride = BitmapStride(w, storage);
    std::vector<uint8_t> rows(stride * h);
    const uint32_t max = bits > 32 ? (1u << (bits / 3)) - 1 : 255;
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = rows.data() + size_t(h - 1 - y) * stride;
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* bgr = kColours[Index(x, y)];
        if (bits == 8) {
          row[x] = uint8_t(Index(x, y));
        } else if (bits > 32) {
          for (int c = 0; c < 3; ++c) {
            // At 48 bits this is exactly the byte times 257, so no rounding separates the depths
            // and the test can ask for agreement within 1e-9.
            const uint16_t v = uint16_t(bgr[c] * max / 255);
            row[size_t(x) * 6 + size_t(c) * 2] = uint8_t(v);
            row[size_t(x) * 6 + size_t(c) * 2 + 1] = uint8_t(v >> 8);
          }
        } else {
          // Copies only the three colour bytes; the fourth byte of a 32-bit pixel stays zero.
          std::memcpy(row + size_t(x) * size_t(bits / 8), bgr, 3);
        }
      }
    }
    return rows;
  }
  static std::vector<uint8_t> Palette() {
    // A full table of 256 four-byte entries, of which only the first five are used by the
    // picture's indices.
    std::vector<uint8_t> p(256 * 4, 0);
    for (int i = 0; i < 5; ++i) std::memcpy(&p[size_t(i) * 4], kColours[i], 3);
    return p;
  }
};

// The 24-bit result is first checked against a sum worked out here, then serves as the reference
// for the other depths.
TEST(GreyCalibrationTest, EveryDepthOfOnePictureAgrees) {
  const std::vector<uint8_t> palette = Pictures::Palette();
  const VgrabRect area{1, 0, 4, 2};
  VgrabGreyResult want;
  const std::vector<uint8_t> rgb = Pictures::Build(24);
  ASSERT_EQ(vgrab_greycalibration(&want, rgb.data(), 24, 4, 3, &area, nullptr), 0);
  double sum = 0;
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 1; x < 4; ++x) {
      const uint8_t* c = Pictures::kColours[Pictures::Index(x, y)];
      sum += 0.299 * c[2] + 0.587 * c[1] + 0.114 * c[0];
    }
  }
  EXPECT_NEAR(want.mean, sum / 6, 1e-9);
  // The six pixels have the indices 1, 2, 3, 4, 0, 1 and the greys 29.07, 151.381, 148.939, 255, 0
  // and 29.07. They add up to 613.46, so the sum is 613 while the mean keeps its fraction.
  EXPECT_EQ(want.sum, uint64_t(std::llround(sum)));
  for (int32_t bits : {8, 32, 48}) {
    SCOPED_TRACE(bits);
    const std::vector<uint8_t> rows = Pictures::Build(bits);
    VgrabGreyResult got;
    ASSERT_EQ(vgrab_greycalibration(&got, rows.data(), bits, 4, 3, &area, bits == 8 ? palette.data() : nullptr), 0);
    EXPECT_NEAR(got.mean, want.mean, 1e-9);
    EXPECT_EQ(got.sum, want.sum);
    EXPECT_NEAR(got.deviation, want.deviation, 1e-9);
  }
  VgrabGreyResult r;
  EXPECT_LT(vgrab_greycalibration(&r, rgb.data(), 16, 4, 3, &area, nullptr), 0) << "16 bits is not a picture form";
  EXPECT_LT(vgrab_greycalibration(&r, rgb.data(), 8, 4, 3, &area, nullptr), 0) << "8 bits needs its palette";
}

TEST_F(EngineReadoutTest, FrameCountAndRateOverTheLastSecond) {
  Script script;
  script.interval_ms = 20;
  // Taken before the handle starts, so that the wait below is measured from a point no later than
  // the first frame's interval.
  const uint64_t start = win::SteadyMs();
  HVgrab h = Start(script);
  Stream(47);  // at 20, 40, ... 940 ms
  win::SleepMs(uint32_t(start + 1000 - win::SteadyMs()));
  char frames[64] = {}, rate[64] = {};
  ASSERT_EQ(vgrab_get_property(h, frames, rate), 0);
  EXPECT_STREQ(frames, "47");
  EXPECT_STREQ(rate, "47.0");
  win::SleepMs(500);
  ASSERT_EQ(vgrab_get_property(h, frames, rate), 0);
  EXPECT_STREQ(frames, "47");
  // The total stays at 47, but the window now reaches back only to about 500 ms. Frames 25 to 47,
  // due from 500 to 940 ms, are the 23 that still count.
  EXPECT_STREQ(rate, "23.0") << "only the frames of the last second";
}

}  // namespace
}  // namespace vgrab::testing
