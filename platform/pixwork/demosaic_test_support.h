// Raw frames for the demosaic tests: a picture of flat colour patches sampled through a
// Bayer arrangement named by its four-character code.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pixwork_test {

inline uint32_t CodeOf(const char* letters) {
  uint32_t code;
  std::memcpy(&code, letters, 4);
  return code;
}

// Channel (0 blue, 1 green, 2 red) of the cell at (row, column): the code's letters name
// the cells column by column, first column top then bottom, then the second column.
inline int ChannelAt(const std::string& letters, int row, int column) {
  const char c = letters[size_t((column % 2) * 2 + row % 2)];
  return c == 'B' ? 0 : c == 'G' ? 1 : 2;
}

// A colour of patch (px, py) on a grid; distinct in every channel, values 0..255.
inline unsigned PatchColour(int px, int py, int channel) {
  static constexpr unsigned kLevels[3][4] = {
      {30, 200, 90, 250}, {60, 140, 230, 10}, {220, 20, 120, 180}};
  return kLevels[channel][(px + 2 * py + channel) % 4];
}

// A mosaic of `patches` x `patches` flat patches of `side` pixels, samples scaled by
// `scale` (1 for 8 bits, 16 for 12 bits), stored as bytes or 16-bit samples.
struct Mosaic {
  int width = 0;
  int height = 0;
  bool deep = false;
  std::vector<uint8_t> bytes;
};

inline Mosaic MakePatchMosaic(const std::string& letters, int patches, int side, bool deep,
                              unsigned scale) {
  Mosaic m;
  m.width = m.height = patches * side;
  m.deep = deep;
  m.bytes.resize(size_t(m.width) * size_t(m.height) * (deep ? 2 : 1));
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      const unsigned v = PatchColour(x / side, y / side, ChannelAt(letters, y, x)) * scale;
      const size_t i = size_t(y) * size_t(m.width) + size_t(x);
      if (deep) {
        const uint16_t s = uint16_t(v);
        std::memcpy(m.bytes.data() + i * 2, &s, 2);
      } else {
        m.bytes[i] = uint8_t(v);
      }
    }
  return m;
}

}  // namespace pixwork_test
