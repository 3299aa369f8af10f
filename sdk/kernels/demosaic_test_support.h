// Frames and argument blocks for the demosaic tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "kernels/demosaic_args.h"
#include "kernels/demosaic_reference.h"

namespace ostrel::demosaic_test {

// One test frame: raw samples (as values), its output buffer as bytes, and the layout.
struct TestFrame {
  int width = 0, height = 0;
  bool wide = false;
  int bit_depth = 8;
  int channels = 3;
  bool upside_down = false;
  bool bgr = true;
  int bayer_index = 0;
  std::vector<uint32_t> raw;
  std::vector<uint8_t> raw8;
  std::vector<uint16_t> raw16;
  std::vector<uint8_t> out;  // output bytes, filled with noise so unwritten bytes show

  size_t StrideBytes() const { return demosaic_reference::RefStrideBytes(width, channels, wide); }

  // Random samples up to `limit` (inclusive); the output buffer gets random bytes.
  void Randomise(std::mt19937& rng, uint32_t limit) {
    raw.resize(size_t(width) * height);
    std::uniform_int_distribution<uint32_t> dist(0, limit);
    for (auto& v : raw) v = dist(rng);
    Sync();
    out.resize(StrideBytes() * height);
    std::uniform_int_distribution<int> bytes(0, 255);
    for (auto& b : out) b = uint8_t(bytes(rng));
  }
  // Copies `raw` into the typed sample buffer.
  void Sync() {
    raw8.assign(raw.begin(), raw.end());
    raw16.assign(raw.begin(), raw.end());
  }
  // The output with every sample the same value (for examples with known results).
  void FillOut(uint8_t byte) { out.assign(StrideBytes() * height, byte); }

  template <typename T>
  DemosaicArgs<T> Args(std::vector<uint8_t>& buffer) {
    DemosaicArgs<T> a;
    if constexpr (sizeof(T) == 1) a.raw = raw8.data(); else a.raw = raw16.data();
    a.raw_stride = size_t(width);
    a.out = reinterpret_cast<T*>(buffer.data());
    a.out_stride = StrideBytes() / sizeof(T);
    a.width = width;
    a.height = height;
    a.bayer_index = uint8_t(bayer_index);
    a.arrangement = ArrangementFor(bgr).data();
    a.bit_depth = uint8_t(bit_depth);
    a.out_channels = uint8_t(channels);
    a.upside_down = upside_down;
    return a;
  }

  demosaic_reference::RefInput Ref(uint8_t table[16]) const {
    demosaic_reference::RefInput in;
    in.width = width;
    in.height = height;
    in.raw = raw.data();
    in.bayer_index = bayer_index;
    demosaic_reference::RefArrangementTable(bgr, table);
    in.table = table;
    in.bit_depth = bit_depth;
    in.wide = wide;
    in.channels = channels;
    in.upside_down = upside_down;
    in.bgr = bgr;
    return in;
  }

  // Sample k of image pixel (x, y) in a buffer of this layout.
  uint32_t At(const std::vector<uint8_t>& buffer, int x, int y, int k) const {
    const int row = upside_down ? y : height - 1 - y;
    const size_t o = size_t(row) * StrideBytes() + (size_t(x) * channels + k) * (wide ? 2 : 1);
    if (!wide) return buffer[o];
    uint16_t v;
    std::memcpy(&v, &buffer[o], 2);
    return v;
  }
};

}  // namespace ostrel::demosaic_test
