#include "models/common/stop_still_forms.h"

#include <array>

namespace ostrel::models::cmos_a {

namespace {

using namespace step;
using step_body::kExpoGain;
using step_body::kSetResolution;
using step_body::kSetupStep;
using step_body::kStartup;

constexpr Step kFrameCountOff = Fpga(0x0A00, 0);

constexpr Step kS1[] = {Write(0x1002, 1), Wait(10)};
constexpr Step kS2[] = {Write(0x1002, 1)};
constexpr Step kS3[] = {Write(0x0A00, 0)};
constexpr Step kS4[] = {Write(0x0A00, 0), Wait(10)};
constexpr Step kS5[] = {I2c(0x3009, 1), Wait(10)};
constexpr Step kS6[] = {Write(0x0A00, 0), Write(0x1000, 1)};
constexpr Step kS7[] = {Write(0x0100, 0), Write(0x1000, 1)};
constexpr Step kS8[] = {Write(0x8A00, 1), Wait(100), Write(0x8A00, 0), Wait(1000)};
constexpr Step kS9[] = {kFrameCountOff, kFrameCountOff, Cmos(0x3003, 1), Wait(10)};
constexpr Step kS10[] = {kFrameCountOff, kFrameCountOff, Cmos(0x3000, 1)};
constexpr Step kS11[] = {kFrameCountOff, Cmos(0x3009, 1), Wait(20)};
constexpr Step kS12[] = {kFrameCountOff, kFrameCountOff, Cmos(0x3009, 1), Wait(20)};
constexpr Step kS13[] = {kFrameCountOff, kFrameCountOff};
constexpr Step kS14[] = {kFrameCountOff, kFrameCountOff, Fpga(0x1002, 0x0301), Wait(10)};
constexpr Step kS15[] = {Trigger(0), Fpga(0x1002, 0x0301), Wait(10)};

constexpr std::array<StepList, 16> kStop = {{{}, {kS1}, {kS2}, {kS3}, {kS4}, {kS5}, {kS6}, {kS7}, {kS8}, {kS9},
                                              {kS10}, {kS11}, {kS12}, {kS13}, {kS14}, {kS15}}};

// bLegacyInit(4) holds the stream while the sensor starts again; bLegacyInit(3), the
// closing section, lets it go on every exit.
constexpr Step kLegacyGo[] = {LegacyInit(3)};
constexpr Step kT1[] = {Body(kSetResolution), LegacyInit(4), Body(kStartup), Body(kExpoGain)};
constexpr Step kT2[] = {Body(kSetResolution), LegacyInit(4), Body(kStartup), Body(kExpoGain), Cmos(0x000B, 1)};
// Register 0x3030 follows whether the conversion gain is on.
constexpr Step kT3[] = {Body(kSetResolution), LegacyInit(4), Body(kStartup),
                        When(step_src::kConversionGain, Cond::kNonZero, 0, 1), Cmos(0x3030, 1),
                        When(step_src::kConversionGain, Cond::kZero, 0, 1), Cmos(0x3030, 0), Body(kExpoGain)};
constexpr Step kT4[] = {Body(step_body::kStillRoutine)};
constexpr Step kT5[] = {Body(kSetResolution), kFrameCountOff, kFrameCountOff, DdrFlush(), Wait(10),
                        Body(step_body::kTableStep), Body(step_body::kTableStep2), kFrameCountOff,
                        Fpga(0x0A00, 0xFFFF), Wait(200)};
constexpr Step kT6[] = {Body(kSetResolution), kFrameCountOff, kFrameCountOff, DdrFlush(), Wait(10),
                        Body(step_body::kTableStep), kFrameCountOff, Fpga(0x0A00, 0xFFFF), Wait(200)};
constexpr Step kT7[] = {Body(kSetResolution), kFrameCountOff, Body(kStartup), Body(kExpoGain), Wait(100)};
constexpr Step kT8[] = {Body(kSetResolution), kFrameCountOff, kFrameCountOff, Body(kSetupStep), Wait(25),
                        kFrameCountOff, Fpga(0x0A00, 0xFFFF)};
constexpr Step kT9[] = {Body(kSetResolution), Body(kStartup), Body(kExpoGain)};
constexpr ListTriple kT10Tail[] = {Pair(0x1000, 0x0002), Sleep(10), Pair(0x1000, 0x0000), Sleep(30),
                                   Pair(0x1000, 0x0111), Pair(0x0A00, 0xFFFF)};
constexpr Step kT10[] = {Body(kSetResolution), Write(0x0A00, 0), Write(0x1000, 3), Body(kSetupStep), Body(kExpoGain),
                         Table(kT10Tail)};
// The resolution stays: the camera-side processor is switched off for the still.
constexpr Step kT11[] = {Body(step_body::kIspEnNotOn), DdrFlush()};
constexpr Step kT12[] = {Body(kSetResolution), Write(0x0A00, 0), DdrFlush(), Body(kSetupStep),
                         Body(step_body::kFrameTiming1), Write(0x0A00, 0xFFFF)};
constexpr Step kT13[] = {Body(kSetResolution), Write(0x0A00, 0), DdrFlush(), Body(kSetupStep),
                         Body(step_body::kFrameTimingOwn), Write(0x0A00, 0xFFFF)};
constexpr Step kT14[] = {Body(kSetResolution), Write(0x0100, 0), Write(0x1000, 1), DdrFlush(), Body(kSetupStep),
                         Write(0x1000, 0), Body(step_body::kFrameTiming2), Write(0x0100, 0xFFFF)};

// Form 1 whose first failure ends the restart and is answered; the stream is let go all
// the same (form 1 answers only the closing step).
constexpr Step kT15[] = {Body(kSetResolution),
                         {.kind = StepKind::kLegacyInit, .value = 4, .fail = OnFail::kReturn},
                         Body(kStartup, OnFail::kReturn), Body(kExpoGain, OnFail::kReturn)};

// The still switch that leaves exposure and gain as they were.
constexpr Step kT16[] = {Body(kSetResolution), LegacyInit(4), Body(kStartup)};

constexpr std::array<StepList, 17> kStill = {{{},
                                               {kT1, kLegacyGo, 1},
                                               {kT2, kLegacyGo, 1},
                                               {kT3, kLegacyGo, 1},
                                               {kT4},
                                               {kT5},
                                               {kT6},
                                               {kT7},
                                               {kT8},
                                               {kT9},
                                               {kT10},
                                               {kT11},
                                               {kT12},
                                               {kT13},
                                               {kT14},
                                               {kT15, kLegacyGo, 1},
                                               {kT16, kLegacyGo, 1}}};

}  // namespace

StepList StopForm(uint8_t form) { return form < kStop.size() ? kStop[form] : StepList{}; }
StepList StillForm(uint8_t form) { return form < kStill.size() ? kStill[form] : StepList{}; }

}  // namespace ostrel::models::cmos_a
