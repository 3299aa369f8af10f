// The hand-over frame reader on arbitrary bytes, fed in pieces whose sizes come from
// the input: never a crash, every path it hands on is non-empty, zero-free and fits a
// frame, and feeding in pieces gives what feeding at once gives.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hand_over_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = size_t(data[0] % 17) + 1;
  ++data;
  --size;
  kestrix::OpenFrameReader whole;
  std::vector<std::u16string> at_once;
  whole.Feed(data, size, &at_once);

  kestrix::OpenFrameReader pieces;
  std::vector<std::u16string> in_pieces;
  for (size_t at = 0; at < size; at += piece)
    pieces.Feed(data + at, size - at < piece ? size - at : piece, &in_pieces);

  if (at_once != in_pieces || whole.state() != pieces.state()) std::abort();
  for (const std::u16string& path : at_once)
    if (path.empty() || path.find(u'\0') != std::u16string::npos ||
        (path.size() + 1) * 2 > kestrix::kMaxOpenFrameBytes)
      std::abort();
  return 0;
}
