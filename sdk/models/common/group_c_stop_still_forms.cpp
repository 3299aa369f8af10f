#include "models/common/group_c_stop_still_forms.h"

#include <array>

namespace ostrel::models::cooled_c {

namespace {

using namespace step;
using step_body::kExpoBoth;
using step_body::kExpoGain;
using step_body::kResolutionRoutine;
using step_body::kSetResolution;

// Register writes outside the tables are not checked; a table stops at its first
// failing write (OnFail::kEnd), and tables always close their form.
constexpr ListTriple kCoolerOffF000[] = {Sleep(20), Pair(0xE000, 0), Sleep(20), Pair(0xF000, 0)};
constexpr ListTriple kCoolerOff8E00[] = {Sleep(20), Pair(0xE000, 0), Sleep(20), Pair(0x8E00, 0)};

constexpr Step kS1[] = {Write(0x0100, 0), Wait(100)};
constexpr Step kS2[] = {Write(0x1002, 1), Wait(10)};
constexpr Step kS3[] = {Write(0x1002, 1), Wait(20), SetFpgaReg(0, 0x4000), Table(kCoolerOffF000)};
constexpr Step kS4[] = {Write(0x0A00, 0), Wait(20), SetFpgaReg(0, 0x4000), Table(kCoolerOffF000)};
constexpr Step kS5[] = {Write(0x0100, 0), Wait(10)};
constexpr Step kS6[] = {Write(0x0100, 0), Write(0x1000, 1), Wait(20), FpgaMode(0), Write(0x4200, 0),
                        Write(0x4A00, 0), Write(0x4500, 0), Wait(10)};
constexpr Step kS7[] = {Write(0x0A00, 0), Write(0x1000, 1), Wait(20), SetFpgaReg(0, 0x4700), Table(kCoolerOffF000)};
constexpr Step kS8[] = {Write(0x1000, 0x0210), Write(0x1001, 0x9E01), Write(0x0100, 0), Write(0x1000, 1), FpgaMode(0),
                        Write(0x4200, 0), Write(0x4A00, 0), Write(0x4500, 0)};
constexpr Step kS9[] = {I2c(0x3000, 0x13), Trigger(0), Wait(10)};
constexpr Step kS10[] = {Write(0x0100, 0), Write(0x1000, 1)};
// The cooler switch register moved to 0x4600 with FPGA version 0x0400.
constexpr Step kS11[] = {Write(0x0A00, 0), Write(0x1000, 1), Wait(20),
                         When(step_src::kVersion, Cond::kAtLeast, 0x0400, 1), SetFpgaReg(0, 0x4600),
                         When(step_src::kVersion, Cond::kBelow, 0x0400, 1), SetFpgaReg(0, 0x4700),
                         Table(kCoolerOff8E00)};
constexpr Step kS12[] = {Wait(20), SetFpgaReg(0, 0x4200), Wait(20), Write(0x4A00, 0), Wait(20), Write(0x4500, 0)};
constexpr Step kS13[] = {Write(0x1002, 1), Wait(5)};
constexpr Step kS14[] = {I2c(0x3000, 1), Wait(20)};
constexpr Step kS15[] = {I2c(0x3000, 0x13), Trigger(0)};
constexpr Step kS16[] = {Write(0x0A00, 0), Write(0x1000, 1), Wait(20), SetFpgaReg(0, 0x4700), Table(kCoolerOff8E00)};
constexpr Step kS17[] = {I2c(0x0100, 0)};
constexpr Step kS18[] = {Trigger(0), SensorPair(0x0000, 0)};

constexpr std::array<StepList, 19> kStop = {{{}, {kS1}, {kS2}, {kS3}, {kS4}, {kS5}, {kS6}, {kS7}, {kS8}, {kS9},
                                              {kS10}, {kS11}, {kS12}, {kS13}, {kS14}, {kS15}, {kS16}, {kS17}, {kS18}}};

constexpr Step kResolutionIndexTo0400 = {.kind = StepKind::kWrite, .reg = 0x0400, .src = step_src::kResolution};

constexpr ListTriple kT6Tail[] = {Pair(0x1000, 2), Sleep(10), Pair(0x1000, 0), Sleep(30), Pair(0x1000, 0x0111),
                                  Pair(0x0100, 0xFFFF)};
constexpr ListTriple kT14Tail[] = {Pair(0x1000, 0), Sleep(50), Pair(0x0100, 0xFFFF)};
constexpr ListTriple kT15Tail[] = {Pair(0x1000, 0), Sleep(50), Pair(0x0A00, 0xFFFF)};

constexpr Step kT1[] = {Body(kSetResolution), Write(0x1000, 0x12), Write(0x0100, 0), Body(kResolutionRoutine),
                        Wait(50), Write(0x1000, 0x10), Write(0x0100, 0xFFFF)};
constexpr Step kT2[] = {Body(kSetResolution), Write(0x0100, 0), Wait(1), Body(kResolutionRoutine), I2c(0x0100, 0),
                        Body(step_body::kWindowOfIndex), DdrFlush(), Write(0x0100, 0xFFFF), Wait(1)};
constexpr Step kT3[] = {Body(kSetResolution), Write(0x1002, 1), Wait(10), Body(kResolutionRoutine),
                        Body(step_body::kBandwidthKeep), Body(kExpoBoth), kResolutionIndexTo0400, Write(0x1002, 0),
                        Wait(10), DdrFlush()};
constexpr Step kT4[] = {Body(kSetResolution), Write(0x0100, 0), Wait(10), Write(0x1000, 1), Body(kResolutionRoutine),
                        Body(kExpoGain), Write(0x1000, 0), Wait(50), Write(0x0100, 0xFFFF)};
constexpr Step kT5[] = {Body(kSetResolution), Write(0x0100, 0), DdrFlush(), Body(step_body::kStartup)};
constexpr Step kT6[] = {Body(kSetResolution), Write(0x0100, 0), Write(0x1000, 3), Body(kResolutionRoutine),
                        Body(kExpoGain), Table(kT6Tail)};
constexpr Step kT7[] = {Body(step_body::kStillRoutine)};
constexpr Step kT8[] = {Body(kSetResolution), Write(0x0100, 0), Write(0x1000, 1), Body(kResolutionRoutine),
                        Body(kExpoGain), Write(0x1000, 0), Wait(50), Body(step_body::kBandwidthStill),
                        Write(0x0100, 0xFFFF)};
constexpr Step kT9[] = {Body(kSetResolution), Write(0x0100, 0), Write(0x1000, 1), Body(kResolutionRoutine),
                        Body(kExpoGain), Write(0x1000, 0), Wait(50), Write(0x0100, 0xFFFF)};
constexpr Step kT10[] = {Body(kSetResolution), Write(0x7400, 1), Write(0x7200, 1), Body(kExpoBoth),
                         Body(kResolutionRoutine), Write(0x7400, 0xFFFF), Write(0x7200, 1), Body(kExpoBoth)};
constexpr Step kT11[] = {Body(kSetResolution), Write(0x0A00, 0), I2c(0x3000, 1), Wait(20), Body(kResolutionRoutine),
                         Body(kExpoGain), Wait(25), I2c(0x3000, 0), Wait(20), Write(0x0A00, 0xFFFF)};
constexpr Step kT12[] = {Body(kSetResolution), Write(0x0100, 0), I2c(0x3000, 1), Body(kResolutionRoutine),
                         Body(step_body::kBandwidthKeep), Body(kExpoBoth), I2c(0x3000, 0), Wait(50),
                         Write(0x0100, 0xFFFF)};
constexpr Step kT13[] = {Body(step_body::kExposureKeeping)};
constexpr Step kT14[] = {Body(kSetResolution), Write(0x0100, 0), DdrFlush(), Write(0x1000, 1), Body(kResolutionRoutine),
                         Body(kExpoGain), Table(kT14Tail)};
constexpr Step kT15[] = {Body(kSetResolution), Write(0x0A00, 0), DdrFlush(), Write(0x1000, 1), Body(kResolutionRoutine),
                         Body(kExpoGain), Table(kT15Tail)};

constexpr std::array<StepList, 16> kStill = {{{}, {kT1}, {kT2}, {kT3}, {kT4}, {kT5}, {kT6}, {kT7}, {kT8}, {kT9},
                                               {kT10}, {kT11}, {kT12}, {kT13}, {kT14}, {kT15}}};

}  // namespace

StepList StopForm(uint8_t form) { return form < kStop.size() ? kStop[form] : StepList{}; }
StepList StillForm(uint8_t form) { return form < kStill.size() ? kStill[form] : StepList{}; }

}  // namespace ostrel::models::cooled_c
