#include "device/usb_block_size.h"

#include "base/log/trace_log.h"
#include "catalogue/model_catalogue.h"

namespace ostrel {

uint32_t ScaledUsbTransferSize(uint64_t flags, uint32_t size, uint32_t percent) {
  if ((flags & (kModelFlagTransportMask | kModelFlagsNotScaled)) != 0) return size;
  const uint64_t unit = (flags & kModelFlagUsb3) ? 1024 : 512;
  // 64 bits: percent x size exceeds 32 bits for sizes above 4 MiB.
  const uint64_t scaled = (unit - 1 + uint64_t(percent) * size / 100) / unit * unit;
  if (scaled < unit) return size;
  // The largest whole number of units that a 32-bit size holds.
  constexpr uint64_t kLargest = 0xFFFFFC00u;
  return uint32_t(scaled > kLargest ? kLargest : scaled);
}

void CfgUsbBlockSize(uint32_t percent) {
  if (percent < 10 || percent > 1000 || percent == 100) return;
  OSTREL_TRACE("%s: %u", "CfgUsbBlockSize", percent);
  ForEachModelRecord([percent](ModelRecord& record) {
    record.blocksize = ScaledUsbTransferSize(record.info.flag, record.blocksize, percent);
  });
}

}  // namespace ostrel
