// SER files held in memory: open, a few frame requests, a delete, another request.
#include "imaging/bayer_patterns.h"
#include "imaging/ser_reader.h"
#include "ostrel.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrix::BindDemosaic(&Ostrel_deBayerV2);
  kestrix::SerFile ser;
  if (kestrix::SerOpen(std::make_unique<kestrix::MemoryByteSource>(data, size), ser) != kestrix::kSerOk) return 0;
  // Frames can be large (8192 x 8192): a few requests only.
  kestrix::SerReadFrame(ser, kestrix::kSerFirst);
  kestrix::SerReadFrame(ser, kestrix::kSerNext);
  kestrix::SerReadFrame(ser, -3);
  kestrix::SerDeleteCurrentFrame(ser);
  kestrix::SerReadFrame(ser, kestrix::kSerPrevious);
  return 0;
}
