// Simulated 3840 x 2160 camera on chip id 0x585C with bulk register writes and HDR
// ("SIM-M146F" and its "-USB2" twin), written from what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The chip id at 0xFF00; the version word at 0xFEFF (read on demand, not at open). The sensor takes request 0x26
// and bulk target 0x0134; the window 0x0800 (width / 4) / 0x0900, two-byte samples while
// 0x0200 holds 1; the frame count 0x0100 gates the frames (0 holds, 0xFFFF runs, n
// counts n); 0xB200 = 1 drops what the frame memory holds. The frame length 0x0500 /
// 0x0600 counts lines of 0x0700 ticks at 50.783 MHz. The ring, transfer words, LED
// 0x2000, fan 0x4200-0x4A00 and black offset 0x1F10 are plain registers; the board
// thermometer answers request 0x28. Every frame ends in the 68-byte trailer with the
// counter and a 180 MHz tick count.
constexpr ModelFacts kRows[] = {
    WithExposure({.key = "M146F",
     .pid = 0x146F,
     .twin_pid = 0x1470,
     .chip_id = 0x585C,
     .version_register = 0xFEFF,
     .version = 0x0102,
     .width = 3840,
     .height = 2160,
     .stream = {.gate = 0x0100},
     .trigger = {.flush = 0xB200},
     .pacing = {.line_clock_hz = 50783000},
     .trailer = Trailer68(180000000)}, FamilyAExposure(0x306C, 7), 1018 * 499, kHighConversionGain100),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB146f, kRows)

}  // namespace camsim
