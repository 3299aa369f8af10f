/*
 * Runs four cameras, 1184, 1182, 1213 and 1215, through one class whose differences sit in a
 * constant row of function pointers, registers and flags. Most methods of the class take a fresh
 * A7Caller and hand it to the row's body or to a shared cooled_a one; where a flag is off, the
 * Base method runs instead. Small wrappers bind a camera's trigger form to a shared sequence, so
 * that it fits the row's signature. The row's trigger is reached from several sides: software
 * triggers, the trigger mode switch, the depth change and, on 1213 and 1215, the stop.
 */
#include "models/uncooled_b/uncooled_4640.h"

#include <algorithm>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/chip_183a.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/exposure_4640.h"

namespace ostrel::models::uncooled_b {

using cooled_a::A7Caller;

namespace {

// 1184's depth change at index 0: frame path on, readout hold, 50 ms, release, 200 ms.
constexpr uint16_t kDepthModes1184[] = {0xE600, 1, 0x2400, 1, 0xFFFF, 50, 0x2600, 1, 0xFFFF, 200};
// 1215's short exposure after an armed long one: the frame memory off, the frame path on.
constexpr uint16_t kLeaveLong1215[] = {0xB600, 0, 0xE600, 1};

// Binding the form here leaves the (caller, count) signature that the row's trigger pointer needs.
// The forms are defined further down, which is fine because they are read only when a trigger
// runs.
HRESULT Trigger1184(A7Caller& c, uint16_t count) { return cooled_a::TriggerA7First(c, kForm1184, count); }
HRESULT Trigger1213(A7Caller& c, uint16_t count) { return cooled_a::RunA7Trigger(c, kTrigger1213, count); }
// The same sequence as 1184's, steered by kForm1215: its own window body, the long-exposure hooks
// and the leave_rows written after an armed long exposure.
HRESULT Trigger1215(A7Caller& c, uint16_t count) { return cooled_a::TriggerA7First(c, kForm1215, count); }

// The first board's start-up with its trigger results not looked at; 1215's behind the gate.
HRESULT Start1184(A7Caller& c) { return cooled_a::StartSensorA7First(c, kForm1184, false); }
// The start receives this camera's trigger as an argument, so a change to Trigger1215 or kForm1215
// reaches the start-up as well.
HRESULT Start1215(A7Caller& c) { return cooled_a::StartSensorA7Alt2(c, Trigger1215); }

// The trigger argument exists for the row's signature alone; this depth change works from
// kForm1184, which carries its own depth_modes.
void Depth1184(A7Caller& c, bool deep, cooled_a::A7TriggerBody /*trigger*/) {
  cooled_a::SetDepthA7First(c, kForm1184, deep);
}

// The row's window slot returns nothing, so the result is dropped here and a refused window write
// does not reach the caller of WriteRoiRegisters.
void WindowFirst(A7Caller& c, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  (void)cooled_a::SetWindowA7First(c, w, h, x, y);
}

// The first board's read; the third board's by its version's trailer; 1215 always
// sends the 20-byte trailer.
int32_t ReadFirst(A7Caller& c, PlbFrame& frame, uint32_t w, uint32_t h, win::Event* stop, uint16_t /*version*/) {
  return cooled_a::ReadFrameA7First(c, frame, w, h, stop);
}
int32_t ReadVersioned(A7Caller& c, PlbFrame& frame, uint32_t w, uint32_t h, win::Event* stop, uint16_t version) {
  // The one reader of the three that uses the version; the others take it only to share the
  // signature.
  return cooled_a::ReadFrame(c, frame, w, h, stop, version);
}
int32_t ReadTrailer20(A7Caller& c, PlbFrame& frame, uint32_t w, uint32_t h, win::Event* stop, uint16_t /*version*/) {
  return cooled_a::ReadFrame(c, frame, w, h, stop, cooled_a::A7Trailer20(), 0);
}

// What 1184 and 1182 share: they differ only in the roster's row.
Uncooled4640Row FirstBoardRow(const char* label) {
  // With the last three flags false, GetCaps, SetRealtime, DdrFlush and ReloadSensor all fall
  // through to Base for these two cameras.
  return {.frame = onboard_isp::CModelFrameRow(label),
          .start = Start1184,
          .fan_at_start = true,
          .fan = Fan4640::kSwitch,
          .stop = Stop4640::kFanAndCount,
          .read_frame = ReadFirst,
          .exposure = SetExpoTimeByLines3,
          .deep_gain_offset_db = 3.0,
          .line_length = cooled_a::A7FirstLineLength,
          .line_register = 0x8000,
          .depth = Depth1184,
          .window = WindowFirst,
          .trigger = Trigger1184,
          .transfer = nullptr,
          .third_board_controls = false,
          .caps_by_version = false,
          .reload_pulse = false};
}

}  // namespace

const cooled_a::A7FirstTriggerForm kForm1184{.refuse_counts = false, .depth_modes = kDepthModes1184};

// The depth change is the third board's (SetDepthA7Rev3): no depth rows of its own.
const cooled_a::A7FirstTriggerForm kForm1215{.refuse_counts = false,
                                             .depth_modes = {},
                                             .window = cooled_a::SetSensorWindow11,
                                             .long_window = cooled_a::SetLongExpoWindowA7Rev3,
                                             .long_start = cooled_a::TriggerFrames1,
                                             .leave_rows = kLeaveLong1215};

const cooled_a::A7TriggerForm kTrigger1213{.refuse_counts = false};

const Uncooled4640Row kCModel1184 = FirstBoardRow("CModel1184");
const Uncooled4640Row kCModel1182 = FirstBoardRow("CModel1182");

// Unity is code 256 at index 0 deep and 160 elsewhere (-9 dB): no offset.
const Uncooled4640Row kCModel1213{.frame = onboard_isp::CModelFrameRow("CModel1213"),
                                  .start = cooled_a::StartSensorA7Rev3,
                                  .fan_at_start = false,
                                  .fan = Fan4640::kLevel,
                                  .stop = Stop4640::kTrigger,
                                  .read_frame = ReadVersioned,
                                  .exposure = cooled_a::SetExpoTimeByLines1,
                                  .deep_gain_offset_db = 0.0,
                                  .line_length = cooled_a::A7Rev3LineLength,
                                  .line_register = 0x4200,
                                  .depth = cooled_a::SetDepthA7Rev3,
                                  .window = cooled_a::SetSensorWindow11,
                                  .trigger = Trigger1213,
                                  .transfer = TransferOf1213,
                                  .third_board_controls = true,
                                  .caps_by_version = true,
                                  .reload_pulse = true};

// The first board's gain offset and line table on the third board's line-length register.
const Uncooled4640Row kCModel1215{.frame = onboard_isp::CModelFrameRow("CModel1215"),
                                  .start = Start1215,
                                  .fan_at_start = true,
                                  .fan = Fan4640::kLevel,
                                  .stop = Stop4640::kTrigger,
                                  .read_frame = ReadTrailer20,
                                  .exposure = cooled_a::SetExpoTimeByLines1,
                                  .deep_gain_offset_db = 3.0,
                                  .line_length = cooled_a::A7FirstLineLength,
                                  .line_register = 0x4200,
                                  .depth = cooled_a::SetDepthA7Rev3,
                                  .window = cooled_a::SetSensorWindow11,
                                  .trigger = Trigger1215,
                                  .transfer = nullptr,
                                  .third_board_controls = true,
                                  .caps_by_version = false,
                                  .reload_pulse = false};

// Splits the transfer into whole blocks and a remainder in units. For 1920 x 1080 at 8 bits, r =
// 2073600 + 64 = 2073664, which gives 4050 blocks of 512 and 64 left over: word = 64 / 8 = 8, low
// = 4050, high = 0.
cooled_a::A7LineTransfer TransferOf1213(uint32_t width, uint32_t lines, bool deep) {
  // 64-bit: a hostile window can never wrap the byte count.
  const uint64_t r = uint64_t(width) * lines + (deep ? 32u : 64u);
  // Each deep constant is half its 8-bit partner, because width * lines is not doubled for the
  // deeper pixel. The same 1920 x 1080 gives r = 2073632, so 8100 blocks of 256 and word = 32 / 4
  // = 8. The remainder is below one block, so word stays within 0 to 63 at either depth.
  const uint32_t block = deep ? 256 : 512;
  const uint32_t unit = deep ? 4 : 8;
  const uint64_t blocks = r / block;
  cooled_a::A7LineTransfer t;
  t.word = uint16_t((r % block) / unit);
  t.blocks = uint32_t(std::min<uint64_t>(blocks, 0xFFFFFFFFu));
  t.low = uint16_t(blocks & 0xFFFF);
  t.high = uint16_t(blocks >> 16);
  return t;
}

// Base is built before m_row, so its frame row has to come from the parameter; m_row.frame would
// be read before it exists.
CUncooled4640::CUncooled4640(const Uncooled4640Row& row, const ModelRecord* model, Implcfg* config,
                             const std::string& path)
    : Base(row.frame, model, config, path), m_row(row) {}

CUncooled4640::~CUncooled4640() = default;

// ---- Start, stop, frames --------------------------------------------------------------

HRESULT CUncooled4640::InitSensor() {
  // The fan is set only after a start that succeeded, and the fan write's result then becomes the
  // result of the start. 1213 leaves the fan alone here.
  A7Caller c = caller();
  const HRESULT hr = m_row.start(c);
  if (FAILED(hr) || !m_row.fan_at_start) return hr;
  if (m_row.fan == Fan4640::kSwitch) return WriteRegister(this, 0x0C00, m_fan_speed != 0 ? 1 : 0);
  return SetFanSpeed(m_fan_speed);
}

// Results are ignored so that a refused write does not keep the later ones from going out. Both
// branches end with the same sensor write.
void CUncooled4640::ShutdownCamera() {
  if (m_row.stop == Stop4640::kFanAndCount) {
    (void)WriteRegister(this, 0x0C00, 0);
    (void)WriteRegister(this, 0x0A00, 0);
  } else {
    (void)SoftwareTrigger(0);
  }
  (void)WriteSensorRegPair(this, 0x00, 0);
}

// The mode's rows with the 20 more in the preset frame size; after a long exposure the
// footer moves the data start within those rows.
int32_t CUncooled4640::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  A7Caller c = caller();
  return m_row.read_frame(c, frame, width, height, stop, m_version);
}

// ---- Exposure, gain, speed, depth -----------------------------------------------------

HRESULT CUncooled4640::SetExpoTimeInternal(uint32_t time) {
  // The row's bodies take the caller by non-const reference, hence the named local.
  A7Caller c = caller();
  return m_row.exposure(c, time);
}

HRESULT CUncooled4640::SetExpoGainInternal(uint16_t gain) {
  A7Caller c = caller();
  // The row's offset is 3 dB for 1184, 1182 and 1215 and 0 for 1213.
  return cooled_a::WriteGainA7(c, gain, m_row.deep_gain_offset_db);
}

// The register is written on every call, even for an unchanged level, so force has nothing to add.
// The length is stored before the write: a reader on another thread can see it before the camera
// has it, and it stays stored if the write fails. The exposure is not recomputed here.
HRESULT CUncooled4640::SetSpeedInternal(uint16_t level, bool /*force*/) {
  A7Caller c = caller();
  const int32_t l = m_row.line_length(level, cooled_a::A7ModeOf(c), Usb3());
  m_state.line_length.store(l, std::memory_order_relaxed);
  return WriteRegister(this, m_row.line_register, uint16_t(l));
}

void CUncooled4640::SetHighBitDepth(bool deep) {
  A7Caller c = caller();
  // The row's trigger goes along so that a shared depth change can run this camera's own sequence.
  m_row.depth(c, deep, m_row.trigger);
}

HRESULT CUncooled4640::SetBlackLevel(int32_t level) {
  A7Caller c = caller();
  return cooled_a::WriteBlackLevelA7(c, level);
}

HRESULT CUncooled4640::SetFanSpeed(int32_t speed) {
  // A switch camera goes through the shared helper; on a level camera the low 16 bits of speed go
  // out as they are, with no clamp.
  if (m_row.fan == Fan4640::kSwitch) return uncooled_a::SetFanSpeed0C00(*this, speed);
  return WriteRegister(this, 0x0C00, uint16_t(speed));
}

// ---- Region, trigger ------------------------------------------------------------------

void CUncooled4640::WriteWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
  A7Caller c = caller();
  m_row.window(c, width, height, x, y);
}

RoiRect CUncooled4640::AlignRoi(const RoiRect& rect) {
  A7Caller c = caller();
  // The alignment is given the current mode, so a rectangle aligned before a mode change should be
  // aligned again after it.
  return cooled_a::A7AlignRoi(rect, cooled_a::A7ModeOf(c));
}

// All zero, empty or leaving the frame stands for the whole frame of the index.
void CUncooled4640::WriteRoiRegisters(const RoiRect& rect) {
  // Right and bottom are exclusive: {16, 12, 1024, 516} becomes 1008 x 504 at (16, 12). The
  // unsigned casts rely on A7WindowRect having replaced an empty or reversed rectangle. AlignRoi
  // is not called here, so a caller that needs alignment runs it first.
  const RoiRect r = cooled_a::A7WindowRect(rect, m_resolution);
  WriteWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

void CUncooled4640::SetTriggerMode(uint8_t /*previous*/) {
  A7Caller c = caller();
  cooled_a::SwitchTriggerModeA7(c, m_row.trigger);
}

// A count of 0 has to stay acceptable to the trigger bodies of 1213 and 1215, since ShutdownCamera
// stops those cameras with it.
HRESULT CUncooled4640::SoftwareTrigger(uint16_t count) {
  A7Caller c = caller();
  return m_row.trigger(c, count);
}

// ---- Board ----------------------------------------------------------------------------

uint32_t CUncooled4640::GetCaps() {
  // Only 1213 derives its capabilities from the version.
  return m_row.caps_by_version ? cooled_a::GetCapabilities(*this, m_version) : Base::GetCaps();
}

HRESULT CUncooled4640::SetRealtime(uint8_t mode) {
  // True for 1213 and 1215; DdrFlush follows the same flag, so the two controls switch together.
  return m_row.third_board_controls ? cooled_a::SetRealtimeA7Rev3(*this, mode) : Base::SetRealtime(mode);
}

HRESULT CUncooled4640::DdrFlush() {
  return m_row.third_board_controls ? cooled_a::DdrFlushA7Rev3(*this) : Base::DdrFlush();
}

// 1213: in a trigger mode the reload pulse; in video mode its first half only.
HRESULT CUncooled4640::ReloadSensor() {
  if (!m_row.reload_pulse) return Base::ReloadSensor();
  const HRESULT hr = WriteRegister(this, 0x5F00, 0);
  if (!Trigger()) return hr;
  return WriteRegister(this, 0x5F00, 1);
}

}  // namespace ostrel::models::uncooled_b
