// Input: a header of 8 bytes, then raw samples (missing bytes read as 0).
//   0: width 0..40 (wide enough for whole vector steps)   1: height 0..16
//   2: second width   3: second height
//   4: bits 0-1 arrangement, bit 2 blue first, bit 3 top-down, bit 4 four samples,
//      bits 5-7 depth (0 = 8-bit samples, 1..4 = 16-bit samples of 10, 12, 14, 16 bits,
//      5..7 = 16-bit samples of 9, 11, 13 bits)
//   5: bit 0 lets 16-bit samples exceed the depth
//   6, 7: unused
// Every method runs on the first frame and then on the second, sharing the homogeneity
// buffers, once in every form the processor runs (plain, 128-bit, 256-bit); each
// result must equal the reference and touch nothing outside the frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/log/trace_log.h"
#include "kernels/bayer_arrangement.h"
#include "kernels/cpu_dispatch.h"
#include "kernels/demosaic_frame.h"
#include "kernels/demosaic_reference.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint8_t Byte() { return pos < size ? data[pos++] : 0; }
};

void RunFrame(Reader& in, int w, int h, uint8_t layout, bool beyond_depth,
              ostrel::AhdWorkBuffers8& ahd8, ostrel::AhdWorkBuffers16& ahd16) {
  static constexpr int kDepths[8] = {8, 10, 12, 14, 16, 9, 11, 13};
  const int index = layout & 3;
  const bool bgr = (layout & 4) != 0, top_down = (layout & 8) != 0;
  const int channels = (layout & 16) ? 4 : 3;
  const int bits = kDepths[layout >> 5];
  const bool wide = (layout >> 5) != 0;
  const uint32_t max = (1u << bits) - 1;

  std::vector<uint32_t> values(size_t(w) * h);
  for (auto& v : values) {
    uint32_t s = in.Byte();
    if (wide) s |= uint32_t(in.Byte()) << 8;
    v = beyond_depth ? s : s & max;
  }
  const size_t stride = demosaic_reference::RefStrideBytes(w, channels, wide);
  for (int method = 0; method < 4; ++method) {
    std::vector<uint8_t> out(stride * h + 16, 0xA5);  // 16 guard bytes after the image
    std::vector<uint8_t> expected = out;
    uint8_t table[16];
    demosaic_reference::RefArrangementTable(bgr, table);
    demosaic_reference::RefInput ref;
    ref.width = w;
    ref.height = h;
    ref.raw = values.data();
    ref.bayer_index = index;
    ref.table = table;
    ref.bit_depth = bits;
    ref.wide = wide;
    ref.channels = channels;
    ref.upside_down = top_down;
    ref.bgr = bgr;
    demosaic_reference::RefDemosaic(method, ref, expected);

    ostrel::DemosaicSettings s;
    s.BitDepth = uint8_t(bits);
    s.UpsideDown = top_down;
    s.ColorBGR = bgr;
    s.OutChannels = uint8_t(channels);
    const uint8_t kinds[4] = {0, 1, 2, 3};
    const uint8_t* table_ours = ostrel::ArrangementFor(bgr).data();
    if (wide) {
      std::vector<uint16_t> raw(values.begin(), values.end());
      std::vector<uint16_t> out16(out.size() / 2);
      std::memcpy(out16.data(), out.data(), out16.size() * 2);
      ostrel::DemosaicFrame16(s, ahd16, false, uint8_t(index), table_ours, kinds[method], w, h,
                              raw.data(), out16.data());
      std::memcpy(out.data(), out16.data(), out16.size() * 2);
    } else {
      std::vector<uint8_t> raw(values.begin(), values.end());
      ostrel::DemosaicFrame(s, ahd8, false, uint8_t(index), table_ours, kinds[method], w, h,
                            raw.data(), out.data());
    }
    if (out != expected) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int w1 = in.Byte() % 41, h1 = in.Byte() % 17;
  const int w2 = in.Byte() % 41, h2 = in.Byte() % 17;
  const uint8_t layout = in.Byte();
  const bool beyond_depth = (in.Byte() & 1) != 0;
  in.Byte();
  in.Byte();
  const size_t samples_at = in.pos;
  for (const auto level : {ostrel::SimdLevel::kPlain, ostrel::SimdLevel::k128, ostrel::SimdLevel::k256}) {
    if (!ostrel::SetSimdLevelOverride(level)) continue;
    if (level == ostrel::SimdLevel::kPlain) ostrel::g_private_flag &= ~ostrel::kFlagUseSimd;
    else ostrel::g_private_flag |= ostrel::kFlagUseSimd;
    in.pos = samples_at;
    ostrel::AhdWorkBuffers8 ahd8;
    ostrel::AhdWorkBuffers16 ahd16;
    RunFrame(in, w1, h1, layout, beyond_depth, ahd8, ahd16);
    RunFrame(in, w2, h2, layout, beyond_depth, ahd8, ahd16);
  }
  return 0;
}
