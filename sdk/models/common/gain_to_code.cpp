#include "models/common/gain_to_code.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_a {
namespace {

// The gain as given (the rows floor it); 0x0069 past the last stage (scaled gain 2032 on).
constexpr SegmentGain kGainStages{.floor = 0,
                                  .scale = 105,
                                  .segments = {{{.first = 0, .last = 126, .base = 0x1000, .shift = 0},
                                                {.first = 127, .last = 253, .base = 0x1080, .shift = 1},
                                                {.first = 254, .last = 507, .base = 0x1180, .shift = 2},
                                                {.first = 508, .last = 1015, .base = 0x1980, .shift = 3},
                                                {.first = 1016, .last = 2031, .base = 0x2980, .shift = 3}}},
                                  .count = 5,
                                  .beyond = 0x0069};

}  // namespace

uint16_t GainToCode(uint16_t gain_percent) { return GainCodeOf(kGainStages, gain_percent); }

}  // namespace ostrel::models::cmos_a
