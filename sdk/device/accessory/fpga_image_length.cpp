#include "device/accessory/fpga_image_length.h"

#include <cstdint>

namespace ostrel::accessory {

namespace {
thread_local std::span<const uint8_t> t_named;
}  // namespace

FpgaImageLengthScope::FpgaImageLengthScope(std::span<const uint8_t> image) : previous_(t_named) { t_named = image; }

FpgaImageLengthScope::~FpgaImageLengthScope() { t_named = previous_; }

std::optional<std::span<const uint8_t>> NamedFpgaImage(const void* data) {
  if (data == nullptr || t_named.data() != data) return std::nullopt;
  return t_named;
}

}  // namespace ostrel::accessory
