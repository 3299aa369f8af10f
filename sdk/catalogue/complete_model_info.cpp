/*
 * Fills in the parts of a record that follow from its stored flag word and resolution table,
 * working only on the record passed in. Sizes and bit depth are taken from the flag as stored, and
 * the fix-ups come after them. The legacy block is filled last because it copies the corrected
 * flag and the resolutions.
 */
#include "catalogue/complete_model_info.h"

#include <cinttypes>
#include <cstdint>
#include <limits>

#include "base/log/trace_log.h"

namespace ostrel {
namespace {

// Tests run from deepest to shallowest and the first match wins, so RAW8 with RAW10 and RAW12
// gives 12.
uint8_t MaxBitDepth(uint64_t flag, bool hdr) {
  if (hdr || (flag & kFlagRaw16) != 0) return 16;
  if ((flag & kFlagRaw14) != 0) return 14;
  if ((flag & kFlagsTwelveBits) != 0) return 12;
  if ((flag & kFlagRaw11) != 0) return 11;
  if ((flag & kFlagRaw10) != 0) return 10;
  return 8;
}

// Bytes of one frame buffer, in 64 bits: a 27200 x 20480 sensor already needs more
// than a gigabyte, and the formula must not wrap for whatever a camera describes.
uint64_t FrameBufferSize(uint64_t flag, uint32_t width, uint32_t height) {
  const uint64_t area = uint64_t(width) * height;
  // Must come before the two-byte test, since a flag can carry both kinds of format and the buffer
  // has to hold the larger.
  if ((flag & kFlagsThreeBytes) != 0) return (area + 8192) * 3;
  if ((flag & kFlagsTwoBytes) != 0) return 2 * area + 0x4000;
  return area + 8192;
}

// For the error lines only: a null name must not reach %s.
const char* NameOf(const ModelRecord& record) {
  return record.info.name != nullptr ? record.info.name : "?";
}

}  // namespace

bool CompleteModelInfo(ModelRecord& record, bool hdr) {
  ::ModelInfo& info = record.info;
  uint64_t flag = info.flag;

  // Runs before the copy loop, which indexes both the table and info.res. A null table is accepted
  // when preview is 0.
  if (info.preview > kMaxResolutions || (info.preview > 0 && record.restab == nullptr)) {
    OSTREL_TRACE_ERROR("%s: %s, preview = %u", "CompleteModelInfo", NameOf(record), info.preview);
    return false;
  }

  if ((flag & kFlagsWithoutImages) == 0) {
    for (uint32_t i = 0; i < info.preview; ++i) {
      const ResolutionEntry& entry = record.restab[i];
      info.res[i] = {entry.width, entry.height};
      // Width and height grow separately, so 3712x2808 and 4096x2160 give 4096x2808.
      if (entry.width > record.maxwidth) record.maxwidth = entry.width;
      if (entry.height > record.maxheight) record.maxheight = entry.height;
    }
    if (record.framesize == 0) {
      const uint64_t size = FrameBufferSize(flag, record.maxwidth, record.maxheight);
      if (size > std::numeric_limits<uint32_t>::max()) {
        OSTREL_TRACE_ERROR("%s: %s, framesize = %" PRIu64 " does not fit 32 bits",
                           "CompleteModelInfo", NameOf(record), size);
        return false;
      }
      record.framesize = uint32_t(size);
    }
    if ((flag & (kFlagsOtherTransport | kFlagsNoUsbBlock)) == 0 && record.blocksize == 0)
      record.blocksize = ((flag & kFlagUsb3) != 0 && record.maxwidth >= 1024) ? 0x80000 : 0x40000;
    record.maxbitdepth = MaxBitDepth(flag, hdr);
  }

  if ((flag & kFlagFrameMemory) != 0) flag |= kFlagFrameMemoryMarker;
  // Tests the local copy; info.flag changes only at the end.
  if (!hdr && (flag & kFlagCgHdr) != 0) flag |= kFlagCg;
  if ((flag & (kFlagCcd | kFlagCcdOther)) != 0) flag |= kFlagCcdMarker;
  info.flag = flag;

  // One defect table per resolution mode; skip mode adds one per size but the first.
  record.defectnum = ((flag & kFlagBinSkip) != 0 && info.preview > 0) ? 2 * info.preview - 1
                                                                       : info.preview;

  ::LegacyModelInfo& legacy = record.legacy;
  legacy.name = info.name;
  legacy.flag = uint32_t(flag);
  legacy.maxspeed = info.maxspeed;
  legacy.preview = info.preview;
  legacy.still = info.still;
  // Copies unused slots too, so nothing stale stays behind.
  for (uint32_t i = 0; i < kMaxResolutions; ++i) legacy.res[i] = info.res[i];
  return true;
}

}  // namespace ostrel
