// The SPI programming slot of IUpdate takes the image as a bare pointer, and the image's
// own length field cannot be trusted before it was checked against the real length.
// Whoever holds the image (the firmware update: its package section) names its length
// for the time of the call; the slot programs only an image named so.
//
// Threads: the naming is per thread, as the slot runs on the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ostrel::accessory {

class FpgaImageLengthScope {
 public:
  explicit FpgaImageLengthScope(std::span<const uint8_t> image);
  ~FpgaImageLengthScope();
  FpgaImageLengthScope(const FpgaImageLengthScope&) = delete;
  FpgaImageLengthScope& operator=(const FpgaImageLengthScope&) = delete;

 private:
  std::span<const uint8_t> previous_;
};

// The image named by a scope on this thread that starts at `data`; none otherwise.
std::optional<std::span<const uint8_t>> NamedFpgaImage(const void* data);

}  // namespace ostrel::accessory
