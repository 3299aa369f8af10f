/*
 * Looks up a driver's stop or still-capture sequence by form number. The steps of each form sit in
 * constant arrays, and two tables indexed by the form number gather them into step lists. StopForm
 * and StillForm only hand out a list; sending it, and acting on failures, is up to whoever runs
 * it. Still forms that hold the stream also carry a closing section, kept apart from the main
 * steps so that an early exit cannot skip the release.
 */
#include "models/common/stop_still_forms.h"

#include <array>

namespace ostrel::models::cmos_a {

namespace {

using step_body::kExpoGain;
using step_body::kSetResolution;
using step_body::kSetupStep;
using step_body::kStartup;

// Goes out as a direct FPGA write, while step::Write(0x0A00, 0) in forms 3, 4 and 6 is a plain
// register write; the tests tell the two apart, so they are not interchangeable.
constexpr Step kFrameCountOff = step::Fpga(0x0A00, 0);

constexpr Step kS1[] = {step::Write(0x1002, 1), step::Wait(10)};
constexpr Step kS2[] = {step::Write(0x1002, 1)};
constexpr Step kS3[] = {step::Write(0x0A00, 0)};
constexpr Step kS4[] = {step::Write(0x0A00, 0), step::Wait(10)};
// The same register and value as in forms 11 and 12, but sent as an I2C write instead of through
// the model's CMOS write request.
constexpr Step kS5[] = {step::I2c(0x3009, 1), step::Wait(10)};
constexpr Step kS6[] = {step::Write(0x0A00, 0), step::Write(0x1000, 1)};
constexpr Step kS7[] = {step::Write(0x0100, 0), step::Write(0x1000, 1)};
// A pulse on 0x8A00: 1 for 100 ms, then 0 and a second of rest, so this stop takes at least 1100
// ms.
constexpr Step kS8[] = {step::Write(0x8A00, 1), step::Wait(100), step::Write(0x8A00, 0), step::Wait(1000)};
constexpr Step kS9[] = {kFrameCountOff, kFrameCountOff, step::Cmos(0x3003, 1), step::Wait(10)};
constexpr Step kS10[] = {kFrameCountOff, kFrameCountOff, step::Cmos(0x3000, 1)};
constexpr Step kS11[] = {kFrameCountOff, step::Cmos(0x3009, 1), step::Wait(20)};
constexpr Step kS12[] = {kFrameCountOff, kFrameCountOff, step::Cmos(0x3009, 1), step::Wait(20)};
constexpr Step kS13[] = {kFrameCountOff, kFrameCountOff};
constexpr Step kS14[] = {kFrameCountOff, kFrameCountOff, step::Fpga(0x1002, 0x0301), step::Wait(10)};
constexpr Step kS15[] = {step::Trigger(0), step::Fpga(0x1002, 0x0301), step::Wait(10)};

// The position is the form number: entry 0 is the empty list and kS9 sits at 9. Models choose
// forms by number, so an entry put in the middle would shift every later form.
constexpr std::array<StepList, 16> kStop = {{{}, {kS1}, {kS2}, {kS3}, {kS4}, {kS5}, {kS6}, {kS7}, {kS8}, {kS9},
                                              {kS10}, {kS11}, {kS12}, {kS13}, {kS14}, {kS15}}};

// bLegacyInit(4) holds the stream while the sensor starts again; bLegacyInit(3), the
// closing section, lets it go on every exit.
constexpr Step kLegacyGo[] = {step::LegacyInit(3)};
// The matching LegacyInit(3) is missing here on purpose: kStill adds it as the closing section.
constexpr Step kT1[] = {step::Body(kSetResolution), step::LegacyInit(4), step::Body(kStartup), step::Body(kExpoGain)};
// 0x000B is written after the gain but still inside the hold, since the release comes in the
// closing section.
constexpr Step kT2[] = {step::Body(kSetResolution), step::LegacyInit(4), step::Body(kStartup), step::Body(kExpoGain), step::Cmos(0x000B, 1)};
// Register 0x3030 follows whether the conversion gain is on.
constexpr Step kT3[] = {step::Body(kSetResolution), step::LegacyInit(4), step::Body(kStartup),
                        step::When(step_src::kConversionGain, Cond::kNonZero, 0, 1), step::Cmos(0x3030, 1),
                        step::When(step_src::kConversionGain, Cond::kZero, 0, 1), step::Cmos(0x3030, 0), step::Body(kExpoGain)};
constexpr Step kT4[] = {step::Body(step_body::kStillRoutine)};
// 0x0A00 stays 0 through the flush and both table steps and gets 0xFFFF only after them; the final
// 200 ms run after that write.
constexpr Step kT5[] = {step::Body(kSetResolution), kFrameCountOff, kFrameCountOff, step::DdrFlush(), step::Wait(10),
                        step::Body(step_body::kTableStep), step::Body(step_body::kTableStep2), kFrameCountOff,
                        step::Fpga(0x0A00, 0xFFFF), step::Wait(200)};
constexpr Step kT6[] = {step::Body(kSetResolution), kFrameCountOff, kFrameCountOff, step::DdrFlush(), step::Wait(10),
                        step::Body(step_body::kTableStep), kFrameCountOff, step::Fpga(0x0A00, 0xFFFF), step::Wait(200)};
// Unlike forms 5, 6 and 8, this list writes no 0xFFFF to 0x0A00 after the 0.
constexpr Step kT7[] = {step::Body(kSetResolution), kFrameCountOff, step::Body(kStartup), step::Body(kExpoGain), step::Wait(100)};
constexpr Step kT8[] = {step::Body(kSetResolution), kFrameCountOff, kFrameCountOff, step::Body(kSetupStep), step::Wait(25),
                        kFrameCountOff, step::Fpga(0x0A00, 0xFFFF)};
// Form 1 without the hold, hence no closing section in kStill.
constexpr Step kT9[] = {step::Body(kSetResolution), step::Body(kStartup), step::Body(kExpoGain)};
// Being a register list, it stops at its first failing write: if a 0x1000 write is refused, the
// closing 0x0A00 = 0xFFFF is not sent.
constexpr ListTriple kT10Tail[] = {step::Pair(0x1000, 0x0002), step::Sleep(10), step::Pair(0x1000, 0x0000), step::Sleep(30),
                                   step::Pair(0x1000, 0x0111), step::Pair(0x0A00, 0xFFFF)};
constexpr Step kT10[] = {step::Body(kSetResolution), step::Write(0x0A00, 0), step::Write(0x1000, 3), step::Body(kSetupStep), step::Body(kExpoGain),
                         step::Table(kT10Tail)};
// The resolution stays: the camera-side processor is switched off for the still.
constexpr Step kT11[] = {step::Body(step_body::kIspEnNotOn), step::DdrFlush()};
constexpr Step kT12[] = {step::Body(kSetResolution), step::Write(0x0A00, 0), step::DdrFlush(), step::Body(kSetupStep),
                         step::Body(step_body::kFrameTiming1), step::Write(0x0A00, 0xFFFF)};
constexpr Step kT13[] = {step::Body(kSetResolution), step::Write(0x0A00, 0), step::DdrFlush(), step::Body(kSetupStep),
                         step::Body(step_body::kFrameTimingOwn), step::Write(0x0A00, 0xFFFF)};
// Here 0x0100 takes the part 0x0A00 has in forms 12 and 13, and 0x1000 is 1 only around the flush
// and the set-up step, back to 0 before the frame timing.
constexpr Step kT14[] = {step::Body(kSetResolution), step::Write(0x0100, 0), step::Write(0x1000, 1), step::DdrFlush(), step::Body(kSetupStep),
                         step::Write(0x1000, 0), step::Body(step_body::kFrameTiming2), step::Write(0x0100, 0xFFFF)};

// Form 1 whose first failure ends the restart and is answered; the stream is let go all
// the same (form 1 answers only the closing step).
constexpr Step kT15[] = {step::Body(kSetResolution),
                         {.kind = StepKind::kLegacyInit, .value = 4, .fail = OnFail::kReturn},
                         step::Body(kStartup, OnFail::kReturn), step::Body(kExpoGain, OnFail::kReturn)};

// The still switch that leaves exposure and gain as they were.
constexpr Step kT16[] = {step::Body(kSetResolution), step::LegacyInit(4), step::Body(kStartup)};

// Exactly the forms that send LegacyInit(4), 1-3, 15 and 16, name kLegacyGo; a new form with that
// hold needs it too, or the stream stays held.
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
// With 17 entries, form 16 is the last; 17 and above get the same empty list as form 0.
StepList StillForm(uint8_t form) { return form < kStill.size() ? kStill[form] : StepList{}; }

}  // namespace ostrel::models::cmos_a
