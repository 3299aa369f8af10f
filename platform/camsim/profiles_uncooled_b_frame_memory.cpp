// Simulated frame-memory cameras of the uncooled group B: the 3840 x 2160 pair on chip
// id 0x678C ("SIM-M14AE", "SIM-M14BC" and their "-USB2" twins) and the 1920 x 1080
// camera on 0x662C ("SIM-M1487"), the 3840 x 2160 camera on 0x715C ("SIM-M14C8") and
// the 1920 x 1080 camera on 0x462C ("SIM-M14C2"), written from what the cameras show on
// the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The chip id at 0xFF00 and the version word at 0xFEFF (read on demand, not at open).
// The sensor takes request 0x26 and bulk target 0x0134; the window 0x0800 (width / 4) /
// 0x0900, two-byte samples while 0x0200 holds 1; the frame count 0x0100 gates the
// frames (0 holds, 0xFFFF runs); 0xB200 = 1 drops what the frame memory holds. The
// frame length 0x0500 / 0x0600 counts lines of 0x0700 ticks at 50.4 MHz (24 MHz on
// 1487). The ring (0xB600-0xBE00), transfer words (0x5A00-0x5E00), conversion-gain
// mode 0x0C00 and the start words 0x1F0C-0x1F0E are plain registers. Every frame ends
// in the 68-byte trailer with the counter and a 180 MHz tick count.
constexpr ModelFacts FrameMemoryFacts(std::string_view key, uint16_t pid, uint16_t chip_id, uint32_t width,
                                      uint32_t height, uint32_t line_clock_hz) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_id = chip_id,
          .version_register = 0xFEFF,
          .version = 0x0102,
          .width = width,
          .height = height,
          .stream = {.gate = 0x0100},
          .trigger = {.flush = 0xB200},
          .pacing = {.line_clock_hz = line_clock_hz},
          .trailer = Trailer68(180000000)};
}

// 14D0 and 14AB ("SIM-M14D0", "SIM-M14AB" and their "-USB2" twins): 1920 x 1080 on chip
// id 0x2210, the trailer's ticks of 100 MHz.
constexpr ModelFacts Sensor2210Facts(std::string_view key, uint16_t pid) {
  ModelFacts f = FrameMemoryFacts(key, pid, 0x2210, 1920, 1080, 0);
  f.trailer = Trailer68(100000000);
  return f;
}

// The exposure counted back from the frame's end, the gain at 0x3070 (M14C8 0x3090); the
// references are the lines and line period each start programs, at the high conversion
// gain's 100 % where the camera starts in it.
constexpr ExposureForm kExposure3070 = FamilyAExposure(0x3070, 7);

constexpr ModelFacts kRows[] = {
    WithExposure(FrameMemoryFacts("M14AE", 0x14AE, 0x678C, 3840, 2160, 50400000), kExposure3070, 1039 * 486,
                 kHighConversionGain100),
    WithExposure(FrameMemoryFacts("M14BC", 0x14BC, 0x678C, 3840, 2160, 50400000), kExposure3070, 1039 * 486,
                 kHighConversionGain100),
    WithExposure(FrameMemoryFacts("M1487", 0x1487, 0x662C, 1920, 1080, 24000000), kExposure3070, 1163 * 205,
                 kHighConversionGain100),
    // The sensor on bulk target 0x0160; the frame period at 0x0700 / 0x0500 / 0x0600
    // counts 27 MHz ticks, not lines, so the frames keep the simulator's own pace.
    Sensor2210Facts("M14D0", 0x14D0),
    Sensor2210Facts("M14AB", 0x14AB),
    // The 3840 x 2160 camera on chip id 0x715C, lines of 0x0700 ticks at 24.0079 MHz.
    WithExposure(FrameMemoryFacts("M14C8", 0x14C8, 0x715C, 3840, 2160, 24007900), FamilyAExposure(0x3090, 1),
                 1018 * 235),
    // The 1920 x 1080 camera on chip id 0x462C, lines of 0x0700 ticks at 37.125 MHz.
    FrameMemoryFacts("M14C2", 0x14C2, 0x462C, 1920, 1080, 37125000),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledBFrameMemory, kRows)

}  // namespace camsim
