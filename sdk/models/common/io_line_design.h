// The I/O-line design of the Sony CMOS boards whose FPGA carries the I/O block's timing
// engine: trigger mode, frames per trigger and the software pulse, the exposure and
// gain sequencer with numbered steps, the engine's exposure, offset, read-out, frame
// period and start-line counts in ticks of the I/O clock, and the precise frame-rate
// bounds. One set of bodies over a row of the engine's registers and constants: the
// boards differ in their register map (sequencer step registers, 32- or 48-bit tick
// forms), their clock (50 or 72 ticks per microsecond), how their lists travel (triples
// or register pairs) and what a continuous count does, never in code.
//
// Every tick count is computed in 64 bits and saturates at the width of its registers
// (a long exposure never comes out short); no bound divides by a precise value or a line
// length of 0.
//
// Mixed into: uncooled_a's CUa541a and CUa08; here the sensor-port, bridge-triple and
// FPGA-timed drivers (120B, 1264, 14D5, 150F, 1513, 1522, 1455, 1457, 13B3, 13C6, 13C8,
// 13D4, 13F6, 1386, 1408, 1479, 1519, CFpga1920Model, FpgaTimed1920); group D's CCd14; and
// the later groups' drivers (uncooled_c's 1268, uncooled_d's 1337, 148F, 14DD, 14F9,
// uncooled_e's 13CE, 13E2, 1467, uncooled_f's 1223, 1227, 122F, 12DA, 1351 and
// CPortSensorModel).
//
// Threads: not locked; the camera object serialises the trigger and sequencer calls.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/cio_usb.h"
#include "base/sensor/register_port.h"
#include "base/usb/cusb.h"
#include "models/frame/frame_math.h"
#include "models/frame/hw_list.h"
#include "win/hresult.h"

namespace ostrel::models::uncooled_a {

// How a design's lists reach the camera: triples by the bulk triple request, or register
// pairs by request 0xDA.
enum class IoListForm : uint8_t { kTriples, kPairs };

// What a continuous count (0xFFFF) does: written to the frames-per-trigger register and
// pulsed like a count, or the driver's trigger writer leaves trigger mode.
enum class ContinuousRule : uint8_t { kCountRegister, kLeaveTriggerMode };

// How a count's software pulse goes out: one list in the design's form, or three
// register writes.
enum class PulseForm : uint8_t { kOneList, kRegisterByRegister };

// The registers of one count, most significant first; a register of 0 is not written
// ({high, low, 0} for 32 bits, {top, high, low} for 48 bits).
struct TickRegisters {
  std::array<uint16_t, 3> regs{};
  TickWidth width = TickWidth::k32;
};

struct IoLineRow {
  double ticks_per_us = 50.0;  // the I/O clock
  IoListForm form = IoListForm::kTriples;
  ContinuousRule continuous = ContinuousRule::kCountRegister;
  PulseForm count_pulse = PulseForm::kOneList;  // the pulse after a count of 1 ... 0xFFFE
  PulseForm continuous_pulse = PulseForm::kOneList;  // the pulse after a continuous count
  uint8_t software_source = 5;                   // the trigger source that needs the pulse
  uint16_t trigger_mode = 0xEC00;                // 0 off, 1 on
  uint16_t frames = 0xEC03;                      // frames per trigger; 0xFFFF continuous
  uint16_t pulse = 0xEC0A;                       // 0, 1, 0 releases one trigger
  uint16_t mixed = 0xEC29;                       // external trigger also taking software triggers
  uint16_t sequencer_on = 0xEC50;
  uint16_t sequencer_step = 0xEC52;              // the step the next step writes go to
  TickRegisters step_exposure{{0xEC44, 0xEC46, 0}};
  uint16_t step_gain = 0xEC43;
  TickRegisters exposure{{0xEC05, 0xEC06, 0}};
  uint16_t offset = 0xEC26;                      // the exposure offset in ticks (16 bits)
  TickRegisters readout{{0xEC24, 0xEC25, 0}};
  TickRegisters period{{0xEC35, 0xEC36, 0}};     // {0, 0, 0}: the board has no frame period
  TickRegisters start_line{{0xEC30, 0xEC31, 0}}; // a line count, not ticks; {0, 0, 0}: none
};

// The 0x541A boards' design: 50 ticks a microsecond, triples, the count register for a
// continuous count, the pulse as one list.
inline constexpr IoLineRow kIoLine541a{};

// ---- Arithmetic -------------------------------------------------------------------------

// trunc(t x ticks per microsecond) in 64 bits (0 for a negative time).
uint64_t IoTicks(const IoLineRow& row, double microseconds);

// The count's words onto `list`, saturated at the registers' width.
HwList& AppendTicks(HwList& list, const TickRegisters& regs, uint64_t count);

// What one frame's engine receives; a register of the row that is 0 is not written.
struct EngineTiming {
  uint64_t exposure_ticks = 0;
  uint64_t offset_ticks = 0;   // saturated at 16 bits
  uint64_t readout_ticks = 0;
  uint64_t period_ticks = 0;
  uint64_t start_line = 0;
};
// Exposure, offset, read-out, frame period and start line, in that order.
HwList& AppendEngineTiming(HwList& list, const IoLineRow& row, const EngineTiming& timing);

// The frame period of a precise value P (frames per second x 10) in ticks:
// trunc(10,000,000 / P) x clock; P = 0 (before the first frame-rate set) is no period.
uint64_t PeriodTicks(const IoLineRow& row, uint32_t precise);

// The software pulse: 0, 1, 0 on the pulse register.
HwList SoftwarePulseList(const IoLineRow& row);
// A count is followed by the pulse on the software source or with the mixed trigger.
bool PulseWanted(const IoLineRow& row, uint8_t source, bool mixed);

// The step selected, then its exposure in ticks.
HwList SequencerExposureList(const IoLineRow& row, uint32_t step, uint64_t ticks);
// The step selected, then its gain code + 1 (the code of GainTenthsDb; 0 in the register
// means "the ordinary gain").
HwList SequencerGainList(const IoLineRow& row, uint32_t step, uint32_t gain_percent);

// ---- Precise frame-rate bounds -----------------------------------------------------------

// The frame length a precise value asks for: trunc(clock x 10,000,000 / (L x P)), at
// least the minimum frame length, which a precise value or line length of 0 answers.
uint32_t PreciseFrameLines(double clock_mhz, uint32_t line_length, uint32_t precise, uint32_t min_frame);
// In trigger mode one read-out follows the other: 10,000,000 / (R x L / clock + 1).
uint32_t TriggerPreciseMax(double clock_mhz, uint32_t readout_lines, uint32_t line_length);
// In trigger mode the slowest frame is 65535 lines plus 15 s:
// 10,000,000 / (L x 65535 / clock + 15,000,000).
uint32_t TriggerPreciseMin(double clock_mhz, uint32_t line_length);

// ---- Bodies over the driver -------------------------------------------------------------

// What the count, sequencer and trigger-mode bodies need of a driver beyond its
// registers.
class IoLineDriver {
 public:
  // The I/O mix-in; its port carries every register write of these bodies.
  virtual CIoUsb& IoLines() = 0;
  virtual bool IoLineMixed() = 0;
  // The sensor's own trigger-mode writer (sensor standby, trigger register, ...).
  virtual HRESULT IoLineTriggerWriter(bool on) = 0;
  // Count 0: trigger mode left and entered again, the driver's own sequence.
  virtual HRESULT IoLineRearm() = 0;
  // The ordinary exposure and gain again.
  virtual HRESULT IoLineReapply() = 0;

 protected:
  ~IoLineDriver() = default;
};

// One list in the row's form; an empty list sends nothing.
HRESULT SendIoList(RegisterPort& port, const IoLineRow& row, const HwList& list);
// The software pulse in `form`; the first failed write ends it.
HRESULT SendSoftwarePulse(RegisterPort& port, const IoLineRow& row, PulseForm form);

// Frames per trigger: 0 re-arms, 0xFFFF by the row's continuous rule, else the I/O
// mix-in's count (0xEC03) and, when wanted, the pulse. The first failure is answered.
HRESULT TriggerFramesIoLine(IoLineDriver& d, const IoLineRow& row, uint16_t count);

// Count 0's re-arm: the stream paused, the trigger writer off, a count of 1, `count_wait_ms`,
// the writer on again, the frame-memory flush, the stream resumed. A running count stops;
// the stream is never left paused, whichever step fails. The first failure is answered.
HRESULT RearmIoLine(IoLineDriver& d, CUsb& usb, uint32_t count_wait_ms);

// The sequencer on or off; once off, the ordinary exposure and gain again. The switch's
// result is answered.
HRESULT SetSequencerIoLine(IoLineDriver& d, const IoLineRow& row, uint8_t on);

// Trigger modes 1 and 2: the trigger writer on, then the software source (mode 1) or the
// mixed flag (mode 2). Results not looked at: a mode change carries on.
void EnterTriggerModeIoLine(IoLineDriver& d, const IoLineRow& row, uint8_t mode);
// Leaving trigger mode: the mixed flag and the sequencer off; the sequencer write's
// result.
HRESULT LeaveTriggerWritesIoLine(IoLineDriver& d, const IoLineRow& row);

// The frame memory's realtime switch: on, the ring's count register `reg` (0xB600, or a
// board's own) is 0 and frames go out as they come; off, it holds the ring frame count
// again. The write's result.
HRESULT SetDdrRealtimeIoLine(RegisterPort& port, uint8_t mode, uint16_t ring_count, uint16_t reg = 0xB600);

}  // namespace ostrel::models::uncooled_a
