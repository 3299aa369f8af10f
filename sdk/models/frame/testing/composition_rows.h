// The rows of the test-only drivers (composition_driver.h): one per sensor-base
// composition, each with an open form and trailer forms of its own, so that every
// form the frame offers on these bases is run by at least one of them.
#pragma once

#include "models/frame/testing/composition_driver.h"

namespace ostrel::testing {

// FPGA identity by request 0x0C every 50 ms, at most 30 reads, then the version word.
inline constexpr OpenTailStep kVersionByFpgaRead[] = {{.op = OpenTailOp::kVersionFpga, .reg = 0xFEFF}};
inline constexpr OpenForm kOpenFpgaIdentity{.legacy_init = false,
                                            .source = ChipSource::kFpgaIdentity,
                                            .chip_reg = 0xFFFF,
                                            .first_wait_ms = 50,
                                            .interval_ms = 50,
                                            .limit_ms = 0,
                                            .max_tries = 30,
                                            .timeout_line = TimeoutLine::kShort,
                                            .tail = kVersionByFpgaRead};

// USB open only, then the front end's revision byte; the answer is 0 whatever it read.
inline constexpr OpenTailStep kRevisionOnly[] = {{.op = OpenTailOp::kRevisionByte}};
inline constexpr OpenForm kOpenRevisionByte{.legacy_init = true,
                                            .source = ChipSource::kNone,
                                            .tail = kRevisionOnly,
                                            .result = OpenResult::kZero};

// FPGA register 0xFF00 every 100 ms for 2 s, then the version word from 0xFE00.
inline constexpr OpenTailStep kVersionByRegister[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
inline constexpr OpenForm kOpenRegister{.source = ChipSource::kRegister, .chip_reg = 0xFF00, .tail = kVersionByRegister};

// The same register, 30 ms more after each mismatch, giving up only past 1999 ms.
inline constexpr OpenForm kOpenRegisterPaused{.source = ChipSource::kRegister,
                                              .chip_reg = 0xFF00,
                                              .mismatch_pause_ms = 30,
                                              .limit_ms = 1999,
                                              .give_up = GiveUp::kMoreThan,
                                              .tail = kVersionByRegister};

// The standard 68-byte trailer, and from FPGA version 0x0300 the extended 84-byte one.
inline constexpr VersionedTrailer kTrailerStandard[] = {{0, {.length = 68}}};
inline constexpr VersionedTrailer kTrailerByVersion[] = {
    {0, {.length = 68}},
    {0x0300, {.length = 84, .divisor = 104.727, .extra32_at = 64, .extra64_at = 72}},
};
// Counter and time stamp counted back from the end of the bytes read.
inline constexpr VersionedTrailer kTrailerFromEnd[] = {
    {0, {.length = 52, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12, .divisor = 96.002}}};

inline constexpr uint16_t kFrameLengthReg = 0x0300;  // + 1: low half
inline constexpr uint16_t kExposureReg = 0x0302;     // + 1: low half
inline constexpr uint16_t kStreamReg = 0x0200;
inline constexpr uint64_t kLineNumerator = 720000000;  // 72 MHz x 10

// The start-up and timing registers every test row shares; `start_line_length` 0: the
// start-up leaves the line length unset.
constexpr CompositionRow WithTiming(CompositionRow row, uint32_t start_line_length = 1200) {
  row.line_numerator = kLineNumerator;
  row.start_line_length = start_line_length;
  row.min_frame = 500;
  row.ticks_per_us = 72.0;
  row.frame_length_reg = kFrameLengthReg;
  row.exposure_reg = kExposureReg;
  row.stream_reg = kStreamReg;
  return row;
}

inline constexpr CompositionRow kRowC2630 = WithTiming({.label = "T2630",
                                                        .base = SensorBase::kC2630,
                                                        .io = IoMixin::kNone,
                                                        .open = &kOpenFpgaIdentity,
                                                        .chip_id = 0x0577});
// Its start-up never sets a line length: the frame length stays at the minimum.
inline constexpr CompositionRow kRowCcd = WithTiming({.label = "TCcd",
                                                      .base = SensorBase::kCcd,
                                                      .io = IoMixin::kNone,
                                                      .open = &kOpenRevisionByte,
                                                      .stop = StopForm::kAfeStandby,
                                                      .legacy_start_step = true},
                                                     0);
inline constexpr CompositionRow kRowSonyCcd = WithTiming({.label = "TSonyCcd",
                                                          .base = SensorBase::kSonyCcd,
                                                          .io = IoMixin::kNone,
                                                          .open = &kOpenRegister,
                                                          .chip_id = 0x1CCD,
                                                          .trailer = kTrailerStandard,
                                                          .stop = StopForm::kPauseThenStreamOff});
inline constexpr CompositionRow kRowSonyCcdIo = WithTiming({.label = "TSonyCcdIo",
                                                            .base = SensorBase::kSonyCcd,
                                                            .io = IoMixin::kIoUsb,
                                                            .open = &kOpenRegister,
                                                            .chip_id = 0x1CCD,
                                                            .trailer = kTrailerByVersion,
                                                            .io_clock = 48.0,
                                                            .stop = StopForm::kPauseThenStreamOff});
inline constexpr CompositionRow kRowSonyCcdOwnIo = WithTiming({.label = "TSonyCcdOwnIo",
                                                               .base = SensorBase::kSonyCcd,
                                                               .io = IoMixin::kIo,
                                                               .open = &kOpenRegisterPaused,
                                                               .chip_id = 0x1CCD,
                                                               .trailer = kTrailerFromEnd,
                                                               .stop = StopForm::kPauseThenStreamOff});

}  // namespace ostrel::testing
