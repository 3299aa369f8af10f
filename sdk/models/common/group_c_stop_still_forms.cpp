#include "models/common/group_c_stop_still_forms.h"

#include <array>

namespace ostrel::models::cooled_c {

namespace {

using step_body::kExpoBoth;
using step_body::kExpoGain;
using step_body::kResolutionRoutine;
using step_body::kSetResolution;

// Register writes outside the tables are not checked; a table stops at its first
// failing write (OnFail::kEnd), and tables always close their form.
constexpr ListTriple kCoolerOffF000[] = {step::Sleep(20), step::Pair(0xE000, 0), step::Sleep(20), step::Pair(0xF000, 0)};
constexpr ListTriple kCoolerOff8E00[] = {step::Sleep(20), step::Pair(0xE000, 0), step::Sleep(20), step::Pair(0x8E00, 0)};

constexpr Step kS1[] = {step::Write(0x0100, 0), step::Wait(100)};
constexpr Step kS2[] = {step::Write(0x1002, 1), step::Wait(10)};
constexpr Step kS3[] = {step::Write(0x1002, 1), step::Wait(20), step::SetFpgaReg(0, 0x4000), step::Table(kCoolerOffF000)};
constexpr Step kS4[] = {step::Write(0x0A00, 0), step::Wait(20), step::SetFpgaReg(0, 0x4000), step::Table(kCoolerOffF000)};
constexpr Step kS5[] = {step::Write(0x0100, 0), step::Wait(10)};
constexpr Step kS6[] = {step::Write(0x0100, 0), step::Write(0x1000, 1), step::Wait(20), step::FpgaMode(0), step::Write(0x4200, 0),
                        step::Write(0x4A00, 0), step::Write(0x4500, 0), step::Wait(10)};
constexpr Step kS7[] = {step::Write(0x0A00, 0), step::Write(0x1000, 1), step::Wait(20), step::SetFpgaReg(0, 0x4700), step::Table(kCoolerOffF000)};
constexpr Step kS8[] = {step::Write(0x1000, 0x0210), step::Write(0x1001, 0x9E01), step::Write(0x0100, 0), step::Write(0x1000, 1), step::FpgaMode(0),
                        step::Write(0x4200, 0), step::Write(0x4A00, 0), step::Write(0x4500, 0)};
constexpr Step kS9[] = {step::I2c(0x3000, 0x13), step::Trigger(0), step::Wait(10)};
constexpr Step kS10[] = {step::Write(0x0100, 0), step::Write(0x1000, 1)};
// The cooler switch register moved to 0x4600 with FPGA version 0x0400.
constexpr Step kS11[] = {step::Write(0x0A00, 0), step::Write(0x1000, 1), step::Wait(20),
                         step::When(step_src::kVersion, Cond::kAtLeast, 0x0400, 1), step::SetFpgaReg(0, 0x4600),
                         step::When(step_src::kVersion, Cond::kBelow, 0x0400, 1), step::SetFpgaReg(0, 0x4700),
                         step::Table(kCoolerOff8E00)};
constexpr Step kS12[] = {step::Wait(20), step::SetFpgaReg(0, 0x4200), step::Wait(20), step::Write(0x4A00, 0), step::Wait(20), step::Write(0x4500, 0)};
constexpr Step kS13[] = {step::Write(0x1002, 1), step::Wait(5)};
constexpr Step kS14[] = {step::I2c(0x3000, 1), step::Wait(20)};
constexpr Step kS15[] = {step::I2c(0x3000, 0x13), step::Trigger(0)};
constexpr Step kS16[] = {step::Write(0x0A00, 0), step::Write(0x1000, 1), step::Wait(20), step::SetFpgaReg(0, 0x4700), step::Table(kCoolerOff8E00)};
constexpr Step kS17[] = {step::I2c(0x0100, 0)};
constexpr Step kS18[] = {step::Trigger(0), step::SensorPair(0x0000, 0)};

constexpr std::array<StepList, 19> kStop = {{{}, {kS1}, {kS2}, {kS3}, {kS4}, {kS5}, {kS6}, {kS7}, {kS8}, {kS9},
                                              {kS10}, {kS11}, {kS12}, {kS13}, {kS14}, {kS15}, {kS16}, {kS17}, {kS18}}};

constexpr Step kResolutionIndexTo0400 = {.kind = StepKind::kWrite, .reg = 0x0400, .src = step_src::kResolution};

constexpr ListTriple kT6Tail[] = {step::Pair(0x1000, 2), step::Sleep(10), step::Pair(0x1000, 0), step::Sleep(30), step::Pair(0x1000, 0x0111),
                                  step::Pair(0x0100, 0xFFFF)};
constexpr ListTriple kT14Tail[] = {step::Pair(0x1000, 0), step::Sleep(50), step::Pair(0x0100, 0xFFFF)};
constexpr ListTriple kT15Tail[] = {step::Pair(0x1000, 0), step::Sleep(50), step::Pair(0x0A00, 0xFFFF)};

constexpr Step kT1[] = {step::Body(kSetResolution), step::Write(0x1000, 0x12), step::Write(0x0100, 0), step::Body(kResolutionRoutine),
                        step::Wait(50), step::Write(0x1000, 0x10), step::Write(0x0100, 0xFFFF)};
constexpr Step kT2[] = {step::Body(kSetResolution), step::Write(0x0100, 0), step::Wait(1), step::Body(kResolutionRoutine), step::I2c(0x0100, 0),
                        step::Body(step_body::kWindowOfIndex), step::DdrFlush(), step::Write(0x0100, 0xFFFF), step::Wait(1)};
constexpr Step kT3[] = {step::Body(kSetResolution), step::Write(0x1002, 1), step::Wait(10), step::Body(kResolutionRoutine),
                        step::Body(step_body::kBandwidthKeep), step::Body(kExpoBoth), kResolutionIndexTo0400, step::Write(0x1002, 0),
                        step::Wait(10), step::DdrFlush()};
constexpr Step kT4[] = {step::Body(kSetResolution), step::Write(0x0100, 0), step::Wait(10), step::Write(0x1000, 1), step::Body(kResolutionRoutine),
                        step::Body(kExpoGain), step::Write(0x1000, 0), step::Wait(50), step::Write(0x0100, 0xFFFF)};
constexpr Step kT5[] = {step::Body(kSetResolution), step::Write(0x0100, 0), step::DdrFlush(), step::Body(step_body::kStartup)};
constexpr Step kT6[] = {step::Body(kSetResolution), step::Write(0x0100, 0), step::Write(0x1000, 3), step::Body(kResolutionRoutine),
                        step::Body(kExpoGain), step::Table(kT6Tail)};
constexpr Step kT7[] = {step::Body(step_body::kStillRoutine)};
constexpr Step kT8[] = {step::Body(kSetResolution), step::Write(0x0100, 0), step::Write(0x1000, 1), step::Body(kResolutionRoutine),
                        step::Body(kExpoGain), step::Write(0x1000, 0), step::Wait(50), step::Body(step_body::kBandwidthStill),
                        step::Write(0x0100, 0xFFFF)};
constexpr Step kT9[] = {step::Body(kSetResolution), step::Write(0x0100, 0), step::Write(0x1000, 1), step::Body(kResolutionRoutine),
                        step::Body(kExpoGain), step::Write(0x1000, 0), step::Wait(50), step::Write(0x0100, 0xFFFF)};
constexpr Step kT10[] = {step::Body(kSetResolution), step::Write(0x7400, 1), step::Write(0x7200, 1), step::Body(kExpoBoth),
                         step::Body(kResolutionRoutine), step::Write(0x7400, 0xFFFF), step::Write(0x7200, 1), step::Body(kExpoBoth)};
constexpr Step kT11[] = {step::Body(kSetResolution), step::Write(0x0A00, 0), step::I2c(0x3000, 1), step::Wait(20), step::Body(kResolutionRoutine),
                         step::Body(kExpoGain), step::Wait(25), step::I2c(0x3000, 0), step::Wait(20), step::Write(0x0A00, 0xFFFF)};
constexpr Step kT12[] = {step::Body(kSetResolution), step::Write(0x0100, 0), step::I2c(0x3000, 1), step::Body(kResolutionRoutine),
                         step::Body(step_body::kBandwidthKeep), step::Body(kExpoBoth), step::I2c(0x3000, 0), step::Wait(50),
                         step::Write(0x0100, 0xFFFF)};
constexpr Step kT13[] = {step::Body(step_body::kExposureKeeping)};
constexpr Step kT14[] = {step::Body(kSetResolution), step::Write(0x0100, 0), step::DdrFlush(), step::Write(0x1000, 1), step::Body(kResolutionRoutine),
                         step::Body(kExpoGain), step::Table(kT14Tail)};
constexpr Step kT15[] = {step::Body(kSetResolution), step::Write(0x0A00, 0), step::DdrFlush(), step::Write(0x1000, 1), step::Body(kResolutionRoutine),
                         step::Body(kExpoGain), step::Table(kT15Tail)};

constexpr std::array<StepList, 16> kStill = {{{}, {kT1}, {kT2}, {kT3}, {kT4}, {kT5}, {kT6}, {kT7}, {kT8}, {kT9},
                                               {kT10}, {kT11}, {kT12}, {kT13}, {kT14}, {kT15}}};

}  // namespace

StepList StopForm(uint8_t form) { return form < kStop.size() ? kStop[form] : StepList{}; }
StepList StillForm(uint8_t form) { return form < kStill.size() ? kStill[form] : StepList{}; }

}  // namespace ostrel::models::cooled_c
