#include "models/common/model_1519.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/common/io_family_timing.h"
#include "models/frame/gain_codes.h"
#include "models/common/step_chain.h"
#include "models/common/onboard_isp.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

namespace {

// Driver sources and bodies of the step lists.
constexpr uint8_t kSrcMode1519 = 1;     // the trigger mode
constexpr uint8_t kSrcReadout1519 = 2;  // the readout mode
constexpr uint16_t kBodyMode1519 = 1;          // ApplyReadoutMode
constexpr uint16_t kBodyIsp1519 = 2;           // the processor: Bayer code 4, demosaic 2
constexpr uint16_t kBodyTableS2_1519 = 3;      // start table S2 as one sensor pair request
constexpr uint16_t kBodyOperating1431 = 4;     // 1431's black level and standby off, one request
constexpr uint16_t kBodyTriggerOn1519 = 5;
constexpr uint16_t kBodyTriggerOff1519 = 6;
constexpr uint16_t kBodyEnter1519 = 7;         // trigger modes 1 and 2
constexpr uint16_t kBodyLeave1519 = 8;         // video mode
constexpr uint16_t kBodyStillIndex1519 = 9;    // the still switch's index made current
constexpr uint16_t kBodyBandwidthKeep1519 = 10;
constexpr uint16_t kBodyExpoBoth1519 = 11;
constexpr uint16_t kBodyStillIsp1519 = 12;     // the processor by the still switch's arguments
constexpr uint16_t kBodySensorRows1519 = 13;   // the step's (register, value) rows one by one (0x26)
constexpr uint16_t kBodyFullWindow1519 = 14;   // the readout mode's whole window

constexpr Step Ret1519(Step s) {
  s.fail = OnFail::kReturn;
  return s;
}
constexpr Step Ign1519(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}
constexpr ListTriple S1519(uint16_t reg, uint16_t value) { return {kTargetSensor34, reg, value}; }
constexpr ListTriple F1519(uint16_t reg, uint16_t value, uint8_t src = step_src::kNone) {
  return {kTargetFpga, reg, value, src};
}
constexpr ListTriple W1519(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }

// ---- Start tables ----------------------------------------------------------------------------

// A sensor table of `kRows` rows: the rows the camera is known to receive first (`head`) and
// last (`tail`), between them placeholder writes of 0 into every second register from 0x3100
// on, clear of every register these drivers write themselves (0x3000-0x30DD and the mode
// rows). Their values are the sensor maker's; replace them when a real camera is at hand
// (the simulator takes any).
template <size_t kRows, size_t kHead, size_t kTail>
constexpr std::array<ListTriple, kRows> SensorTable1519(const ListTriple (&head)[kHead],
                                                        const ListTriple (&tail)[kTail]) {
  static_assert(kHead + kTail <= kRows);
  std::array<ListTriple, kRows> t{};
  size_t n = 0;
  for (const ListTriple& r : head) t[n++] = r;
  for (uint16_t reg = 0x3100; n < kRows - kTail; reg = uint16_t(reg + 2)) t[n++] = S1519(reg, 0);
  for (const ListTriple& r : tail) t[n++] = r;
  return t;
}

constexpr ListTriple kS1Head1519[] = {S1519(0x3015, 0x03), S1519(0x302C, 0x94), S1519(0x302D, 0x02),
                                      S1519(0x3050, 0x03)};
constexpr ListTriple kS1Tail1519[] = {S1519(0x47C3, 0x01)};
constexpr auto kS1_1519 = SensorTable1519<362>(kS1Head1519, kS1Tail1519);
static_assert(kS1_1519[361].reg == 0x47C3 && kS1_1519[360].reg == 0x3100 + 2 * 356);

// S2 as the 0xDB request takes it: register, value.
constexpr ListTriple kS2Head1431[] = {S1519(0x3460, 0x21), S1519(0x3478, 0xA1), S1519(0x347C, 0x01),
                                      S1519(0x3480, 0x01)};
constexpr ListTriple kS2Tail1431[] = {S1519(0x5226, 0x82)};
constexpr auto kS2Rows1431 = SensorTable1519<216>(kS2Head1431, kS2Tail1431);
constexpr std::array<uint16_t, 2 * 216> PairsOf1431(const std::array<ListTriple, 216>& rows) {
  std::array<uint16_t, 2 * 216> p{};
  for (size_t i = 0; i < rows.size(); ++i) p[2 * i] = rows[i].reg, p[2 * i + 1] = rows[i].value;
  return p;
}
constexpr auto kS2_1431 = PairsOf1431(kS2Rows1431);
static_assert(kS2_1431[2 * 215] == 0x5226 && kS2_1431[2 * 214] == 0x3100 + 2 * 210);

// The frame stream stopped and the depth set, between 10 ms waits.
constexpr ListTriple kFrameStop1519[] = {W1519(10), F1519(0x0400, 0), F1519(0x0100, 0),
                                         F1519(0x0200, 0, step_src::kDepth), W1519(10)};
constexpr ListTriple kTiming1519[] = {S1519(0x3014, 0x04), S1519(0x3015, 0x03)};
// Black level (0x10 on 1519, 0x08 on 14C4), conversion gain low, operating, 20 ms.
constexpr ListTriple kOperating1519[] = {S1519(0x3020, 1), S1519(0x30DC, 0x10), S1519(0x30DD, 0), S1519(0x3030, 0),
                                         S1519(0x3000, 0), W1519(20)};
constexpr ListTriple kOperating14c4[] = {S1519(0x3020, 1), S1519(0x30DC, 0x08), S1519(0x30DD, 0), S1519(0x3030, 0),
                                         S1519(0x3000, 0), W1519(20)};
constexpr ListTriple kRunning1519[] = {F1519(0x0100, 0xFFFF), F1519(0xEE00, 1), F1519(0x0100, 0xFFFF),
                                       F1519(0x1F0B, 300)};

// The sensor start of 1519 and 14C4: each failure ends it, except inside the readout mode;
// the processor's set-up answers.
constexpr std::array<Step, 9> StartSteps1519(std::span<const ListTriple> operating) {
  return {step::Triples(kFrameStop1519),
          Ret1519(step::I2c(0x3000, 1)),
          step::Triples(kS1_1519),
          step::Triples(kTiming1519),
          Ign1519(step::Body(kBodyMode1519)),
          step::Triples(operating),
          Ret1519(step::I2c(0x3002, 1)),
          step::Triples(kRunning1519),
          step::Body(kBodyIsp1519)};
}
constexpr auto kStart1519 = StartSteps1519(kOperating1519);
constexpr auto kStart14c4 = StartSteps1519(kOperating14c4);

// 1431: the FPGA rows one by one, the timing rows, the readout mode, S2 in one request,
// black level and standby off (not looked at), 20 ms, the stream running (not looked at);
// the processor's set-up answers.
constexpr ListTriple kFrameStop1431[] = {step::Sleep(10), step::Pair(0x0400, 0), step::Pair(0x0100, 0),
                                         {0, 0x0200, 0, step_src::kDepth}, step::Sleep(10)};
constexpr uint16_t kOperating1431[] = {0x3020, 1, 0x30DC, 0, 0x30DD, 0, 0x3000, 0};
constexpr Step kStart1431[] = {step::Table(kFrameStop1431, OnFail::kReturn),
                               Ret1519(step::I2c(0x3000, 1)),
                               Ret1519(step::I2c(0x3014, 0x04)),
                               Ret1519(step::I2c(0x3015, 0x03)),
                               Ign1519(step::Body(kBodyMode1519)),
                               step::Body(kBodyTableS2_1519, OnFail::kReturn),
                               Ign1519(step::Body(kBodyOperating1431)),
                               step::Wait(20),
                               Ret1519(step::I2c(0x3002, 1)),
                               step::Write(0x0100, 0xFFFF, OnFail::kIgnore),
                               step::Write(0xEE00, 1, OnFail::kIgnore),
                               step::Write(0x0100, 0xFFFF, OnFail::kIgnore),
                               step::Write(0x1F0B, 300, OnFail::kIgnore),
                               step::Body(kBodyIsp1519)};

// ---- Readout modes ---------------------------------------------------------------------------

constexpr uint16_t kMode0_1519[] = {0x3018, 0x00, 0x301B, 0x00, 0x3022, 0x01, 0x3023, 0x01, 0x302C,
                                    0x94,   0x302D, 0x02, 0x3040, 0x03, 0x30A4, 0xA0, 0x30A6, 0x0F};
constexpr uint16_t kMode1_1519[] = {0x3018, 0x04, 0x301B, 0x01, 0x3022, 0x00, 0x302C, 0x28, 0x302D,
                                    0x05,   0x3023, 0x01, 0x3040, 0x03, 0x30A4, 0xA0, 0x30A6, 0x0F};
// 1431's 19 rows; the second readout differs in 0x3018, 0x301B and 0x30D5.
constexpr std::array<uint16_t, 38> Mode1431(uint16_t r3018, uint16_t r301b, uint16_t r30d5) {
  return {0x3018, r3018,  0x301B, r301b,  0x3022, 0x02,   0x3023, 0x01,   0x3040, 0x03,   0x30A4, 0xA0, 0x30A6,
          0x0F,   0x30D5, r30d5,  0x3930, 0x0C,   0x3931, 0x01,   0x3A4C, 0x39,   0x3A4D, 0x01,   0x3A4E, 0x14,
          0x3A50, 0x48,   0x3A51, 0x01,   0x3E10, 0x10,   0x4231, 0x08,   0x493C, 0x23,   0x4940, 0x23};
}
constexpr auto kMode0_1431 = Mode1431(0x14, 0x00, 0x04);
constexpr auto kMode1_1431 = Mode1431(0x10, 0x01, 0x02);

// ---- Trigger sequences -------------------------------------------------------------------------

// A mode change under the legacy stop: video takes the trigger off, the mixed flag and the
// sequencer off and, once that went through, exposure and gain again; software trigger puts
// it on with the software source, external trigger on with the mixed flag. Then the flush.
// Nothing is answered; the legacy start and its 10 ms run on every exit.
constexpr Step kTriggerModeSteps1519[] = {
    Ign1519(step::LegacyInit(0)),
    step::Wait(10),
    step::When(step_src::kVideo, Cond::kNonZero, 0, 1),
    Ign1519(step::Body(kBodyLeave1519)),
    step::When(kSrcMode1519, Cond::kEqual, 1, 1),
    Ign1519(step::Body(kBodyEnter1519)),
    step::When(kSrcMode1519, Cond::kEqual, 2, 1),
    Ign1519(step::Body(kBodyEnter1519)),
    Ign1519(step::DdrFlush()),
};
constexpr Step kTriggerModeClose1519[] = {Ign1519(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kTriggerMode1519{.steps = kTriggerModeSteps1519, .close = kTriggerModeClose1519, .close_from = 0};

// The cancel: the legacy stop holds the stream; the trigger off, 1 ms, on, 1 ms, the flush.
// The first failure ends it; the legacy start and its 10 ms run on every exit, and the
// failure is still answered.
constexpr Step kRearmSteps1519[] = {Ret1519(step::LegacyInit(0)),
                                    step::Wait(10),
                                    step::Body(kBodyTriggerOff1519, OnFail::kReturn),
                                    step::Wait(1),
                                    step::Body(kBodyTriggerOn1519, OnFail::kReturn),
                                    step::Wait(1),
                                    Ret1519(step::DdrFlush())};
constexpr Step kRearmClose1519[] = {Ret1519(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kRearm1519{.steps = kRearmSteps1519, .close = kRearmClose1519, .close_from = 0};

// The still switch: the stream stopped, standby, the new readout mode with its window, line
// length and ring, exposure and gain again, operating, 50 ms, the processor, the flush, the
// stream running. Only the last write answers, so the stream is started whatever failed
// before it.
constexpr Step kStill1519[] = {Ign1519(step::Body(kBodyStillIndex1519)),
                               step::Write(0x0100, 0, OnFail::kIgnore),
                               Ign1519(step::I2c(0x3000, 1)),
                               Ign1519(step::Body(kBodyMode1519)),
                               Ign1519(step::Body(kBodyBandwidthKeep1519)),
                               Ign1519(step::Body(kBodyExpoBoth1519)),
                               Ign1519(step::I2c(0x3000, 0)),
                               step::Wait(50),
                               Ign1519(step::Body(kBodyStillIsp1519)),
                               Ign1519(step::DdrFlush()),
                               step::Write(0x0100, 0xFFFF)};

// ---- Rows ------------------------------------------------------------------------------------

// The 68-byte trailer: the counter at 48, the 100 MHz tick count at 56.
constexpr VersionedTrailer kTrailer1519[] = {{0, TrailerFromEnd(68, 100.0)}};

constexpr FrameRow FrameRow1519(std::string_view label, uint16_t pid, const uncooled_d::ServiceOpen& open,
                                bool still, uint8_t subsystem = 39, double clock = kClock1519) {
  return {.label = label,
          .subsystem = subsystem,
          .pids = {pid, uint16_t(pid + 1)},
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = clock,
          .usb = UsbConstantsOf(SensorBase::kSonyCmos),
          .chip_id = open.chip_id,
          .open = &open.form,
          .trailer = kTrailer1519,
          .start_form = kOwnForm,
          .stop_form = kOwnForm,
          .still_form = uint8_t(still ? kOwnForm : 0),
          .caps = kCaps1519,
          .ring_bytes = kFrameMemoryBytes,
          .ring_margin = kRingMargin};
}

// The I/O block at 24 ticks a microsecond; a continuous count leaves trigger mode. 1431's
// pulse goes as register pairs.
constexpr uncooled_a::IoLineRow kIoLine1519{.ticks_per_us = kClock1519,
                                            .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode};
constexpr uncooled_a::IoLineRow kIoLine1431{.ticks_per_us = kClock1519,
                                            .form = uncooled_a::IoListForm::kPairs,
                                            .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode};

constexpr Row1519 kRow1519{.frame = FrameRow1519("CPid1519", 0x1519, OpenUSB678E, true),
                           .io = kIoLine1519,
                           .start = kStart1519,
                           .modes = {kMode0_1519, kMode1_1519}};
constexpr Row1519 kRow14c4{.frame = FrameRow1519("CPid14C4", 0x14C4, OpenUSB678E, true),
                           .io = kIoLine1519,
                           .start = kStart14c4,
                           .modes = {kMode0_1519, kMode1_1519},
                           .isp_state = {.values = {0, 2}, .count = 2}};
constexpr Row1519 kRow1431{.frame = FrameRow1519("CPid1431", 0x1431, uncooled_d::OpenUSB585A, false),
                           .form = ListForm1519::kPairs,
                           .io = kIoLine1431,
                           .start = kStart1431,
                           .modes = {kMode0_1431, kMode1_1431},
                           .gain_reg = 0x306C,
                           .crop_x = 8,
                           .line_packing_below = 1026,
                           .still_switch = false};

// ---- 1373: another 3840 x 2160 sensor, its FPGA at 30 MHz on another register map ------------

constexpr double kClock1373 = 30.0;

// Sensor rows one by one, (register, value); register 0xFFFF sleeps its value in ms.
constexpr ListTriple P1373(uint16_t reg, uint16_t value) { return step::Pair(reg, value); }
constexpr Step SensorRows1373(std::span<const ListTriple> rows, OnFail fail) {
  Step s = step::Body(kBodySensorRows1519, fail);
  s.table = rows;
  return s;
}

// The first mode rows; only 0x311C differs between the readouts.
constexpr std::array<ListTriple, 14> FirstMode1373(uint16_t r311c) {
  return {P1373(0x3008, 0x7F), P1373(0x3009, 0x00), P1373(0x300A, 0x5B), P1373(0x300B, 0x50),
          P1373(0x3114, 0x02), P1373(0x3119, 0x00), P1373(0x311C, r311c), P1373(0x311D, 0x00),
          P1373(0x3804, 0x02), P1373(0x3807, 0x60), P1373(0x3D04, 0x48), P1373(0x3D05, 0x09),
          P1373(0x3D0C, 0x01), step::Sleep(10)};
}
constexpr auto kFirstMode0_1373 = FirstMode1373(0xC0);
constexpr auto kFirstMode1_1373 = FirstMode1373(0x9B);

constexpr ListTriple kCommon1373[] = {
    P1373(0x3324, 0x00), P1373(0x3366, 0x19), P1373(0x340C, 0x4D), P1373(0x3416, 0x10), P1373(0x3417, 0x13),
    P1373(0x3432, 0x93), P1373(0x34CE, 0x1E), P1373(0x34CF, 0x1E), P1373(0x34DC, 0x80), P1373(0x351C, 0x03),
    P1373(0x35A2, 0x9C), P1373(0x35AC, 0x08), P1373(0x35C0, 0xFA), P1373(0x35C2, 0x4E), P1373(0x3608, 0x41),
    P1373(0x360A, 0x47), P1373(0x361E, 0x4A), P1373(0x3630, 0x43), P1373(0x3632, 0x47), P1373(0x363C, 0x41),
    P1373(0x363E, 0x4A), P1373(0x3648, 0x41), P1373(0x364A, 0x47), P1373(0x3660, 0x04), P1373(0x3676, 0x3F),
    P1373(0x367A, 0x3F), P1373(0x36A4, 0x41)};
static_assert(std::size(kCommon1373) == 27);

// The second mode rows end in the pairs 0x3D18-0x3D29 with the readout's values.
template <size_t kHead>
constexpr std::array<ListTriple, kHead + 18> SecondMode1373(const ListTriple (&head)[kHead],
                                                             const uint16_t (&pairs)[18]) {
  std::array<ListTriple, kHead + 18> t{};
  for (size_t i = 0; i < kHead; ++i) t[i] = head[i];
  for (size_t i = 0; i < 18; ++i) t[kHead + i] = P1373(uint16_t(0x3D18 + i), pairs[i]);
  return t;
}
constexpr ListTriple kSecondHead0_1373[] = {
    P1373(0x3008, 0x7F), P1373(0x3009, 0x00), P1373(0x300A, 0x5B), P1373(0x300B, 0x50), P1373(0x301C, 0x04),
    P1373(0x3022, 0x00), P1373(0x3030, 0x01), P1373(0x3031, 0x01), P1373(0x3032, 0x01), P1373(0x3114, 0x02),
    P1373(0x3119, 0x00), P1373(0x311C, 0xC0), P1373(0x311D, 0x00), P1373(0x3804, 0x02), P1373(0x3807, 0x60),
    P1373(0x3D01, 0x03), P1373(0x3D04, 0x48), P1373(0x3D05, 0x09), P1373(0x3D0C, 0x01)};
constexpr uint16_t kSecondPairs0_1373[] = {0xB7, 0x00, 0x67, 0x00, 0x6F, 0x00, 0xDF, 0x01, 0x6F,
                                           0x00, 0xCF, 0x00, 0x6F, 0x00, 0xB7, 0x00, 0x5F, 0x00};
constexpr ListTriple kSecondHead1_1373[] = {
    P1373(0x3008, 0x7F), P1373(0x3009, 0x00), P1373(0x300A, 0x5B), P1373(0x300B, 0x50), P1373(0x301C, 0x00),
    P1373(0x3020, 0x01), P1373(0x3021, 0x01), P1373(0x3022, 0x01), P1373(0x3030, 0x01), P1373(0x3031, 0x00),
    P1373(0x3032, 0x01), P1373(0x30D5, 0x02), P1373(0x3114, 0x02), P1373(0x3119, 0x00), P1373(0x311C, 0x9B),
    P1373(0x311D, 0x00), P1373(0x3804, 0x02), P1373(0x3807, 0x60), P1373(0x3D01, 0x03), P1373(0x3D04, 0x48),
    P1373(0x3D05, 0x09), P1373(0x3D0C, 0x01)};
constexpr uint16_t kSecondPairs1_1373[] = {0x9F, 0x00, 0x57, 0x00, 0x57, 0x00, 0x87, 0x01, 0x5F,
                                           0x00, 0xA7, 0x00, 0x5F, 0x00, 0x97, 0x00, 0x4F, 0x00};
constexpr auto kSecondMode0_1373 = SecondMode1373(kSecondHead0_1373, kSecondPairs0_1373);
constexpr auto kSecondMode1_1373 = SecondMode1373(kSecondHead1_1373, kSecondPairs1_1373);
static_assert(kSecondMode0_1373.size() == 37 && kSecondMode1_1373.size() == 40);

// Black level 0x10, conversion gain low, inside standby; 20 ms.
constexpr ListTriple kFinal1373[] = {P1373(0x3000, 1), P1373(0x30DC, 0x10), P1373(0x30DD, 0x00), P1373(0x3034, 0x00),
                                     P1373(0x30A4, 0x20), P1373(0x3000, 0), step::Sleep(20)};

// The sensor start: the readout select 0 between 10 ms waits, the readout's first rows, the
// common rows, the depth, the readout's second rows (a failed row ends them quietly) and
// the readout select, the readout's whole window, black level and operating; the processor's
// set-up answers. Every other failure ends it.
constexpr Step kStart1373[] = {step::Wait(10),
                               step::Write(0x2000, 0, OnFail::kReturn),
                               step::Wait(10),
                               step::When(kSrcReadout1519, Cond::kEqual, 0, 1),
                               SensorRows1373(kFirstMode0_1373, OnFail::kReturn),
                               step::When(kSrcReadout1519, Cond::kEqual, 1, 1),
                               SensorRows1373(kFirstMode1_1373, OnFail::kReturn),
                               SensorRows1373(kCommon1373, OnFail::kReturn),
                               {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
                               step::When(kSrcReadout1519, Cond::kEqual, 0, 1),
                               SensorRows1373(kSecondMode0_1373, OnFail::kIgnore),
                               step::When(kSrcReadout1519, Cond::kEqual, 1, 1),
                               SensorRows1373(kSecondMode1_1373, OnFail::kIgnore),
                               {.kind = StepKind::kWrite, .reg = 0x2000, .src = kSrcReadout1519, .fail = OnFail::kReturn},
                               Ign1519(step::Body(kBodyFullWindow1519)),
                               SensorRows1373(kFinal1373, OnFail::kReturn),
                               step::Body(kBodyIsp1519)};

constexpr Map1519 kMap1373{.stream = 0x0A00,
                           .mode = 0x2000,
                           .line_length = 0x8000,
                           .frame = {0x4000, 0x5000},
                           .window = {0xA200, 0xA400, 0xA600, 0xA800},
                           .ticks = {0xEC05, 0xEC06},
                           .start = {0xEC2A, 0xEC2B},
                           .rest = {0xEC24, 0xEC29, 0xEC25},
                           .line_packing = {0x5C00, 0x5E00},
                           .step = {0xEC41, 0xEC42, 0xEC43, 0xEC45, 0xEC44, 0xEC38, 0xEC39}};

constexpr Timing1519 kTiming1373{.clock = kClock1373,
                                 .numerator = 300000000,
                                 .usb3_lines = {310, 620, 216},
                                 .usb2_lines = {3580, 900},
                                 .rest_frame = {2250, 2250},
                                 .rest_less_exposure = false,
                                 .step_margin = 6,
                                 .step_frame_max = 0xFFFFFFFF};

// The I/O block at 30 ticks a microsecond; the mixed flag at 0xEC30, the step gain at 0xEC53;
// a count's pulse goes register by register and answers; a continuous count leaves trigger
// mode.
constexpr uncooled_a::IoLineRow kIoLine1373{.ticks_per_us = kClock1373,
                                            .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
                                            .count_pulse = uncooled_a::PulseForm::kRegisterByRegister,
                                            .mixed = 0xEC30,
                                            .step_gain = 0xEC53};

constexpr Row1519 kRow1373{.frame = FrameRow1519("CPid1373", 0x1373, uncooled_d::OpenUSB485A, false, 40, kClock1373),
                           .form = ListForm1519::kRowByRow,
                           .io = kIoLine1373,
                           .start = kStart1373,
                           .gain_reg = 0x3084,
                           .gain_follows_cg = false,
                           .crop_x = 8,
                           .line_packing_below = 0x10000,
                           .still_switch = false,
                           .map = kMap1373,
                           .timing = kTiming1373,
                           .cg_reg = 0x3034,
                           .cg_rewrites_gain = false,
                           .bandwidth_rewrites_gain = false,
                           .start_reapplies = false,
                           .thermometer_from = 0x10000};

HwList& Hold1519(HwList& l, bool on) { return l.Sensor(0x3001, on ? 1 : 0); }

}  // namespace

const Row1519& RowCPid1519() { return kRow1519; }
const Row1519& RowCPid1431() { return kRow1431; }
const Row1519& RowCPid14C4() { return kRow14c4; }
const Row1519& RowCPid1373() { return kRow1373; }

std::span<const ListTriple> StartTableS1() { return kS1_1519; }
std::span<const uint16_t> StartTableS2() { return kS2_1431; }

// ---- Exposure ------------------------------------------------------------------------------

uint32_t FrameLength1519(uint32_t line_length, uint32_t precise, uint32_t min_frame, const Timing1519& timing) {
  return std::max(FrameLines({.numerator = timing.numerator,
                              .line_length = line_length,
                              .precise = precise,
                              .min_frame = min_frame}),
                  min_frame);
}

namespace {

// X, n, V and the count-back with `margin`; the start and the rest of the frame from them.
Exposure1519 ExposureWith1519(const ExposureInputs1519& in, uint32_t margin) {
  Exposure1519 e;
  const uint64_t x = TicksOf(in.time_us, in.timing.clock);
  e.ticks = uint32_t(SplitTicks(x).value);
  const uncooled_a::ShutterTiming s = uncooled_a::CountBackLines(
      uncooled_a::RoundedLines(in.time_us, in.timing.clock, in.line_length),
      FrameLength1519(in.line_length, in.precise, in.min_frame, in.timing), margin);
  e.lines = s.lines;
  e.frame = s.frame;
  e.shutter = s.shutter;
  e.start = in.line_length * e.shutter;  // the registers' 32-bit product
  // The frame's rest after the exposure; whole products, so a long frame never wraps short.
  const uint64_t k = in.timing.rest_frame[in.mode == 1 ? 1 : 0];
  const uint64_t frame = (uint64_t(e.frame) + k) * in.line_length;
  const uint64_t used = in.timing.rest_less_exposure ? uint64_t(in.line_length) * e.shutter + x : 0;
  e.rest = SplitTicks(frame > used ? frame - used : 0, TickWidth::k48).value;
  return e;
}

}  // namespace

Exposure1519 ExposureOf1519(const ExposureInputs1519& in) { return ExposureWith1519(in, kShutterMargin1519); }

Exposure1519 StepExposureOf1519(const ExposureInputs1519& in) {
  const uint32_t margin = in.timing.step_margin, most = in.timing.step_frame_max;
  Exposure1519 e = ExposureWith1519(in, margin);
  // Past the count-back (offset at the margin) the step's frame is held to its registers.
  if (e.shutter == margin && e.lines >= most - margin) e.frame = most;
  return e;
}

HwList ExposureList1519(const Exposure1519& e, const Map1519& map) {
  HwList l;
  Hold1519(l, true);
  l.Sensor(0x3050, e.shutter & 0xFF).Sensor(0x3051, (e.shutter >> 8) & 0xFF).Sensor(0x3052, (e.shutter >> 16) & 0x0F);
  Hold1519(l, false);
  return l.Fpga(map.frame[0], e.frame >> 16)
      .Fpga(map.frame[1], e.frame & 0xFFFF)
      .Fpga(map.ticks[0], e.ticks >> 16)
      .Fpga(map.ticks[1], e.ticks & 0xFFFF)
      .Fpga(map.start[0], e.start >> 16)
      .Fpga(map.start[1], e.start & 0xFFFF)
      .Fpga(map.rest[0], uint32_t(e.rest >> 32) & 0xFFFF)
      .Fpga(map.rest[1], uint32_t(e.rest >> 16) & 0xFFFF)
      .Fpga(map.rest[2], uint32_t(e.rest) & 0xFFFF);
}

HwList SequencerExposureList1519(uint32_t step, const Exposure1519& e, const Map1519& map) {
  return HwList()
      .Fpga(0xEC52, step)
      .Fpga(map.step[0], e.ticks >> 16)
      .Fpga(map.step[1], e.ticks & 0xFFFF)
      .Fpga(map.step[2], e.shutter)
      .Fpga(map.step[3], e.frame >> 16)
      .Fpga(map.step[4], e.frame & 0xFFFF)
      .Fpga(map.step[5], e.start >> 16)
      .Fpga(map.step[6], e.start & 0xFFFF);
}

// ---- Gain, line length, window ----------------------------------------------------------------

HwList GainList1519(uint16_t reg, uint16_t code) {
  HwList l;
  Hold1519(l, true);
  l.Sensor(reg, code & 0xFF).Sensor(uint16_t(reg + 1), (code >> 8) & 0x07);
  return Hold1519(l, false);
}

uint32_t LineLengthBase1519(bool usb3, uint8_t mode, bool deep, const Timing1519& timing) {
  if (usb3) return mode == 1 ? timing.usb3_lines[2] : timing.usb3_lines[deep ? 1 : 0];
  const uint32_t base = timing.usb2_lines[mode == 1 ? 1 : 0];
  return deep ? 2 * base : base;
}

uint32_t MinFrame1519(uint8_t mode, uint32_t window_h) { return mode == 1 ? 2250 : window_h + 90; }

HwList ReadoutModeList1519(const Row1519& row, uint8_t mode) {
  const std::span<const uint16_t> pairs = row.modes[mode == 1 ? 1 : 0];
  HwList l;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) l.Sensor(pairs[i], pairs[i + 1]);
  return l;
}

HwList WindowList1519(const Row1519& row, uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  const std::array<uint16_t, 4>& r = row.map.window;
  HwList l;
  if (mode == 1) return l.Fpga(r[0], w / 4).Fpga(r[1], h).Fpga(r[2], (x + 4) / 4).Fpga(r[3], y + 11);
  l.SensorSplit(0x303C, x, 0x1F).SensorSplit(0x303E, w + 48, 0x1F);
  l.SensorSplit(0x3044, y, 0x1F).SensorSplit(0x3046, h + 48, 0x1F);
  return l.Fpga(r[0], w / 4).Fpga(r[1], h).Fpga(r[2], row.crop_x).Fpga(r[3], 21);
}

uint32_t ModeWidth1519(uint8_t mode) { return mode == 1 ? kWidth1519 / 2 : kWidth1519; }
uint32_t ModeHeight1519(uint8_t mode) { return mode == 1 ? kHeight1519 / 2 : kHeight1519; }

RoiRect AlignRoi1519(uint8_t mode, const RoiRect& rect) {
  constexpr RoiGrid kFull{.column_step = 16, .row_step = 4, .min_width = 304, .min_height = 372};
  constexpr RoiGrid kHalf{.column_step = 16, .row_step = 4, .snap_only = true};
  return AlignRegion(rect, mode == 1 ? kHalf : kFull, int32_t(ModeWidth1519(mode)), int32_t(ModeHeight1519(mode)));
}

int16_t SensorTenths1519(uint16_t raw) {
  const float t = float(raw) * 175.0f / 65535.0f - 45.0f;
  return int16_t(t * 10.0f);
}

// ---- Driver ------------------------------------------------------------------------------------

CPid1519::CPid1519(const Row1519& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CPid1519>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_row.timing.clock;
  m_line_length.store(m_row.timing.usb3_lines[0], std::memory_order_relaxed);
  m_reference_line.store(m_row.timing.usb3_lines[0], std::memory_order_relaxed);
  m_trigger_source = m_row.io.software_source;
}

CPid1519::~CPid1519() = default;

uint32_t CPid1519::GetCaps() { return CUsb::GetCaps() | m_frame.caps; }

bool CPid1519::HighConversionGain() const { return m_row.gain_follows_cg && PlbGetCG() != 0; }

HRESULT CPid1519::SendList(const HwList& list) {
  if (m_row.form == ListForm1519::kTriples) return Send(list);
  std::vector<uint16_t> sensor, fpga;
  for (const HwTriple& t : list.triples()) {
    std::vector<uint16_t>& to = t.target == kTargetFpga ? fpga : sensor;
    to.insert(to.end(), {t.reg, t.value});
  }
  if (m_row.form == ListForm1519::kRowByRow) {
    if (!sensor.empty()) {
      const HRESULT hr = WriteSonyI2CList(this, sensor.data(), uint32_t(sensor.size()));
      if (FAILED(hr)) return hr;
    }
    return fpga.empty() ? S_OK : WriteRegisterList(this, fpga.data(), uint32_t(fpga.size()));
  }
  HRESULT hr = S_OK;
  if (!sensor.empty()) hr = bWriteSonyI2CBulk(Port(), uint32_t(sensor.size() * 2), sensor.data());
  if (!fpga.empty()) hr = bWriteRegBulk(this, uint32_t(fpga.size() * 2), fpga.data());
  return hr;
}

// ---- Step hooks ---------------------------------------------------------------------------------

uint32_t CPid1519::Source(uint8_t src) {
  switch (src) {
    case step_src::kDepth: return PlbIsHighDepth() ? 1 : 0;
    case kSrcMode1519: return m_trigger_mode.load(std::memory_order_relaxed);
    case kSrcReadout1519: return mode();
    default: return 0;
  }
}

HRESULT CPid1519::Body(const Step& step) {
  const auto sensor_pairs = [this](std::span<const uint16_t> pairs) {
    return bWriteSonyI2CBulk(Port(), uint32_t(pairs.size() * 2), pairs.data());
  };
  switch (step.id) {
    case kBodyMode1519: ApplyReadoutMode(); return S_OK;
    case kBodyIsp1519: return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), 4, 2);
    case kBodyTableS2_1519: return sensor_pairs(kS2_1431);
    case kBodyOperating1431: return sensor_pairs(kOperating1431);
    case kBodyTriggerOn1519: return IoLineTriggerWriter(true);
    case kBodyTriggerOff1519: return IoLineTriggerWriter(false);
    case kBodyEnter1519:
      uncooled_a::EnterTriggerModeIoLine(*this, m_row.io, uint8_t(Source(kSrcMode1519)));
      return S_OK;
    case kBodyLeave1519: {
      (void)IoLineTriggerWriter(false);
      const HRESULT hr = uncooled_a::LeaveTriggerWritesIoLine(*this, m_row.io);
      if (SUCCEEDED(hr)) (void)CallExpoProcBoth();
      return hr;
    }
    case kBodyStillIndex1519:
      m_resolution = m_still_index;
      m_resolution_link = m_still_index;
      return S_OK;
    case kBodyBandwidthKeep1519: return SetBandwidth(m_bandwidth, false);
    case kBodyExpoBoth1519: return CallExpoProcBoth();
    case kBodyStillIsp1519: return ostrel::IspEn(Port(), m_still_entering ? !m_still_raw : true);
    case kBodySensorRows1519: {
      std::vector<uint16_t> pairs;
      for (const ListTriple& t : step.table) pairs.insert(pairs.end(), {t.reg, t.value});
      return WriteSonyI2CList(this, pairs.data(), uint32_t(pairs.size()));
    }
    case kBodyFullWindow1519: ProgramWindow(ModeWidth1519(mode()), ModeHeight1519(mode()), 0, 0); return S_OK;
    default: return E_NOTIMPL;
  }
}

// ---- Start, stop, still ---------------------------------------------------------------------------

HRESULT CPid1519::InitSensor() { return RunSteps(*this, *this, m_row.start); }

// In a trigger mode the trigger on with the kept source, else free running; a failure so far
// is answered. Then exposure and gain, the flush (not looked at) and 0xEE00 = 1, which answers.
HRESULT CPid1519::StartSensor() {
  StepChain c;
  if (Trigger()) {
    c.Then([&] { return IoLineTriggerWriter(true); }).Then([&] { return CIoUsb::SetTriggerSource(m_trigger_source); });
  } else {
    c.Then([&] { return IoLineTriggerWriter(false); });
  }
  if (FAILED(c.result())) return c.result();
  if (m_row.start_reapplies) {
    (void)CallExpoProcBoth();
    (void)DdrFlush();
  }
  return WriteRegister(this, 0xEE00, 1);
}

// Standby, 20 ms; not looked at.
void CPid1519::ShutdownCamera() {
  (void)WriteSonyI2C(this, 0x3000, 1);
  win::SleepMs(20);
}

HRESULT CPid1519::SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw) {
  if (!m_row.still_switch) return S_OK;
  m_still_index = resolution;
  m_still_entering = still != 0;
  m_still_raw = raw != 0;
  return RunSteps(*this, *this, kStill1519);
}

// ---- Readout mode, window, frame memory, bandwidth, depth, region ---------------------------------

void CPid1519::ApplyReadoutMode() {
  const uint8_t m = mode();
  (void)SendList(ReadoutModeList1519(m_row, m));
  (void)WriteRegister(this, m_row.map.mode, m);
  ProgramWindow(ModeWidth1519(m), ModeHeight1519(m), 0, 0);
}

void CPid1519::ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  const HwList window = WindowList1519(m_row, mode(), w, h, x, y);
  if (m_row.form != ListForm1519::kRowByRow) {
    (void)SendList(window);
  } else {
    // No window write is looked at: a failed sensor row keeps neither the others nor the
    // FPGA's words from going out.
    for (const HwTriple& t : window.triples()) {
      (void)(t.target == kTargetFpga ? WriteRegister(this, t.reg, t.value) : WriteSonyI2C(this, t.reg, t.value));
    }
  }
  (void)ProgramFrameRing(w, h);
}

// Whole-frame packing (0x5A00 / 0x5C00 / 0x5E00), or per line on the firmware below the row's
// revision (0x5A00 / 0x5C00).
HRESULT CPid1519::ProgramFrameRing(uint32_t w, uint32_t h) {
  const bool per_line = m_row.line_packing_below != 0 && version() < m_row.line_packing_below;
  const Ring ring = ComputeRing(per_line ? RingForm::kD : RingForm::kB,
                                {.width = w,
                                 .height = h,
                                 .deep = PlbIsHighDepth(),
                                 .realtime = m_realtime_on.load(std::memory_order_relaxed) != 0});
  m_ring_count.store(ring.count, std::memory_order_relaxed);
  (void)SendList(ring.bulk);
  HRESULT hr = S_OK;
  for (size_t i = 0; i < ring.packing.size(); ++i) {
    if (!ring.packing[i]) continue;
    // The per-line words sit where the row's FPGA keeps them.
    const uint16_t reg = per_line ? m_row.map.line_packing[i] : (*ring.packing[i])[0];
    hr = WriteRegister(this, reg, (*ring.packing[i])[1]);
  }
  return hr;
}

// The shortest frame and the ring follow the kept window, the line length the record, mode
// and depth; the line-length write is not looked at. Gain again, which answers.
HRESULT CPid1519::SetBandwidth(uint8_t percent, bool apply) {
  m_min_frame.store(MinFrame1519(mode(), window_height()), std::memory_order_relaxed);
  (void)ProgramFrameRing(window_width(), window_height());
  const uint32_t base = LineLengthBase1519(Usb3(), mode(), PlbIsHighDepth(), m_row.timing);
  m_reference_line.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, m_row.map.line_length, uint16_t(l));
  if (apply) (void)SetPrecise(m_precise);
  return m_row.bandwidth_rewrites_gain ? CallExpoProcGain() : S_OK;
}

// The depth under the legacy stop and the stream hold. No step is looked at, so the hold is
// released and the stream started again whatever failed.
void CPid1519::ChangeDepth() {
  (void)bLegacyInit(0);
  (void)HoldAndSetDepth(PlbIsHighDepth());
  (void)bLegacyInit(3);
}

void CPid1519::SetHighBitDepth(bool /*deep*/) { ChangeDepth(); }
void CPid1519::SetPixelFormat(uint8_t /*previous*/) { ChangeDepth(); }

RoiRect CPid1519::AlignRoi(const RoiRect& rect) { return AlignRoi1519(mode(), rect); }

// All zero (or a region off the frame): the mode's whole frame. At the full readout the sensor
// counts columns from the right-hand edge. The line length and frame rate follow.
void CPid1519::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t m = mode();
  const RoiRect g = RegionOrFrame(rect, ModeWidth1519(m), ModeHeight1519(m));
  const uint32_t x = m == 0 ? kWidth1519 - uint32_t(g.right) : uint32_t(g.left);
  ProgramWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), x, uint32_t(g.top));
  (void)SetBandwidth(m_bandwidth, true);
}

// The gain depends on the conversion gain: it is written again, and answers.
HRESULT CPid1519::SetConversionGain(int32_t gain) {
  const HRESULT hr = WriteSonyI2C(this, m_row.cg_reg, gain != 0 ? 1 : 0);
  return m_row.cg_rewrites_gain ? CallExpoProcGain() : hr;
}

HRESULT CPid1519::SetBlackLevel(int32_t level) {
  uint16_t v = uint16_t(level);
  v = PlbIsHighDepth() ? uint16_t(v / 4) : uint16_t(v * 4);
  (void)WriteSonyI2C(this, 0x30DC, v & 0xFF);
  return WriteSonyI2C(this, 0x30DD, (v >> 8) & 0x03);
}

HRESULT CPid1519::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  if (version() < m_row.thermometer_from) return uncooled_a::ReadBoardTenths(*this, temperature);
  uint16_t raw = 0;
  const HRESULT hr = ReadRegister(this, 0x1F09, &raw);
  if (FAILED(hr)) return hr;
  *temperature = SensorTenths1519(raw);
  return S_OK;
}

HRESULT CPid1519::SetRealtime(uint8_t mode) {
  m_realtime_on.store(mode, std::memory_order_relaxed);
  return uncooled_d::DdrRealtimeByPeriod(Port(), mode, ring_count());
}

// ---- Exposure, gain, frame-rate bounds ---------------------------------------------------------

ExposureInputs1519 CPid1519::Inputs(uint32_t time) const {
  return {.time_us = time,
          .line_length = line_length(),
          .precise = m_precise,
          .min_frame = min_frame(),
          .mode = mode(),
          .timing = m_row.timing};
}

HRESULT CPid1519::SetExpoTimeInternal(uint32_t time) {
  const ExposureInputs1519 in = Inputs(time);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal",
               FrameLength1519(in.line_length, in.precise, in.min_frame, in.timing), in.precise, in.line_length);
  return SendList(ExposureList1519(ExposureOf1519(in), m_row.map));
}

HRESULT CPid1519::SetExpoGainInternal(uint16_t gain) {
  return SendList(GainList1519(m_row.gain_reg, GainCodeOf(ThirdDbGainAt(HighConversionGain()), gain)));
}

uint32_t CPid1519::GetMaxFrameRate() { return MaxPreciseOf(m_row.timing.numerator, min_frame(), line_length()); }

uint32_t CPid1519::GetMinFrameRate() { return MinPreciseOf(m_row.timing.numerator, reference_line(), 0xFFFFFFFE); }

// ---- Trigger, sequencer ------------------------------------------------------------------------------

HRESULT CPid1519::IoLineTriggerWriter(bool on) {
  StepChain c;
  if (on) {
    c.Then([&] { return WriteRegister(this, m_row.map.stream, 0); }).Then([&] { return DdrFlush(); });
  } else {
    c.Then([&] { return DdrFlush(); }).Then([&] { return WriteRegister(this, m_row.map.stream, 0xFFFF); });
  }
  c.Then([&] { return WriteRegister(this, m_row.io.trigger_mode, on ? 1 : 0); });
  return c.result();
}

HRESULT CPid1519::IoLineRearm() { return RunSteps(*this, *this, kRearm1519); }

void CPid1519::SetTriggerMode(uint8_t /*previous*/) { (void)RunSteps(*this, *this, kTriggerMode1519); }

HRESULT CPid1519::SoftwareTrigger(uint16_t count) { return uncooled_a::TriggerFramesIoLine(*this, m_row.io, count); }

HRESULT CPid1519::SetSequencerMode(uint8_t mode) { return uncooled_a::SetSequencerIoLine(*this, m_row.io, mode); }

// The step's exposure as the exposure computes it with the step's margin, nothing kept; the
// eight rows one by one.
HRESULT CPid1519::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(SequencerExposureList1519(step, StepExposureOf1519(Inputs(time)), m_row.map));
}

HRESULT CPid1519::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, m_row.io.sequencer_step, uint16_t(step));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, m_row.io.step_gain, GainCodeOf(ThirdDbGainAt(HighConversionGain()), gain));
}

}  // namespace ostrel::models::uncooled_e
