/*
 * Drives two cameras, told apart by their rows, by turning settings into lists of sensor-bridge
 * and FPGA writes and sending them over the camera's port. The list builders touch no device; the
 * methods gather the inputs, send the lists and decide which failures are answered. Window size,
 * shortest frame, line length and base line are stored state that links the calls: the window sets
 * the shortest frame, SetBandwidth derives the lines from link, resolution and depth, and exposure
 * is counted with what was stored last. So a window or depth change has to be followed by
 * SetBandwidth, as the methods here do.
 */
#include "models/uncooled_c/model_1268.h"

#include <algorithm>
#include <array>

#include "base/log/trace_log.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/io_family_timing.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/step_list.h"
#include "models/common/step_chain.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/model_14d5.h"
#include "models/common/model_14e5.h"
#include "models/common/model_150f.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

namespace {

// A pause travels in the same list as the writes: the wait marker fills both the target and the
// register slot, and the milliseconds take the place of the value.
constexpr HwTriple Pause1268(uint16_t ms) {
  return {kTargetWait, kTargetWait, ms};
}
constexpr HwTriple Fpga1268(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

// The sensor's set-up tables: the rows the cameras are known to receive first, then
// placeholder rows at addresses 0xF0-0xFF of the table's pages, which no operation of this
// driver writes (their values are the sensor maker's), then the 5 ms pause.
constexpr auto kSetUpA1268 =
    BridgeSetUpTable<40>(std::array{BridgeTriple(2, 0x11, 0x00), BridgeTriple(2, 0x1B, 0x00),
                                    BridgeTriple(2, 0x37, 0x08), BridgeTriple(2, 0x38, 0x00)},
                         std::array{Pause1268(5)}, 0x02, 0x05);
constexpr auto kSetUpB1268 =
    BridgeSetUpTable<48>(std::array{BridgeTriple(3, 0x0C, 0x01), BridgeTriple(5, 0xBE, 0x21),
                                    BridgeTriple(5, 0xBF, 0x21), BridgeTriple(5, 0xC0, 0x2C)},
                         std::array{Pause1268(5)}, 0x03, 0x05);

// The hold on and the clock rows; without the pipeline's black level its fixed rows follow.
constexpr HwTriple kClocks1268[] = {BridgeTriple(2, 0x07, 0x01), BridgeTriple(2, 0x04, 0x00),
                                    BridgeTriple(2, 0x59, 0x02), BridgeTriple(2, 0x66, 0x06),
                                    BridgeTriple(2, 0x1B, 0x1E)};
// InitSensor appends these only for a row without black_level; with it, the level comes through
// SetBlackLevel instead.
constexpr HwTriple kFixedBlack1268[] = {BridgeTriple(2, 0x15, 0x10), BridgeTriple(2, 0x16, 0x00)};

// Hold off, standby, 5 ms, run, 25 ms, the gate free-running.
constexpr HwTriple kRun1268[] = {BridgeTriple(2, 0x07, 0x00),
                                 BridgeTriple(2, 0x00, 0x06),
                                 Pause1268(5),
                                 BridgeTriple(2, 0x00, 0x00),
                                 Pause1268(25),
                                 Fpga1268(0x0A00, 0xFFFF)};

// 0xFFFF lets frames run freely and 0 closes the gate; the trigger lists below switch between
// these.
constexpr uint16_t kGate1268 = 0x0A00;
constexpr uint16_t kLineLength1268 = 0x8000;
constexpr uint16_t kLinkWord1268 = 0xEC28;
constexpr uint16_t kReadoutSwitch1268 = 0x2000;
// Page 2 register 1 before a group of sensor rows and 0 after it. The start sets it in its clock
// rows and releases it first thing in its run rows.
constexpr uint8_t kHold1268 = 0x07;

}  // namespace

const uncooled_a::IoLineRow kIoLine1268 =
    IoLine14E5(kClock1457, uncooled_a::PulseForm::kRegisterByRegister);

// The line length in a row is only the starting value: SetBandwidth replaces it with
// BaseLine1268's, stretched by the percentage, for both cameras.
const Row1268 kCModel1268{.frame = RequireFrameRow("CModel1268"), .line_length = 215};
// This row adds the black level, the processor's set-up at the end of the start, and 8 pixels on
// the FPGA's horizontal offset when binned.
const Row1268 kCModel126A{.frame = RequireFrameRow("CModel126A"),
                          .line_length = 212,
                          .black_level = true,
                          .isp = true,
                          .isp_codes = {.bayer = 2, .demosaic = 2},
                          .binned_crop = 8};

// ---- Arithmetic -------------------------------------------------------------------------

HwList ExposureList1268(const Exposure1457& e, uint32_t line_length, uint32_t min_frame) {
  // All three times are in clocks, as lines times line length. The products are widened to 64 bits
  // before multiplying, since a long shutter on a long line can pass 32 bits; the readout time is
  // the one split into three words.
  const TickWords clocks = SplitTicks(e.clocks);
  const TickWords start = SplitTicks(uint64_t(line_length) * e.shutter);
  const TickWords readout = SplitTicks(uint64_t(min_frame) * line_length, TickWidth::k48);
  HwList l;
  // The hold encloses the shutter bytes and the frame words, so the new shutter and frame length
  // take effect together rather than byte by byte.
  uncooled_a::Page(l, 2, kHold1268, 0x01);
  uncooled_a::Page(l, 2, 0x34, e.shutter);
  uncooled_a::Page(l, 2, 0x35, e.shutter >> 8);
  // The shutter has 17 bits: bits 0-7, bits 8-15, then bit 16 alone. 70000 (0x11170) goes out as
  // 0x70, 0x11 and 1.
  uncooled_a::Page(l, 2, 0x36, (e.shutter >> 16) & 1);
  l.Fpga(0x4000, e.frame >> 16).Fpga(0x5000, e.frame & 0xFFFF);
  uncooled_a::Page(l, 2, kHold1268, 0x00);
  l.Fpga(0xEC05, clocks.high).Fpga(0xEC06, clocks.low);
  l.Fpga(0xEC30, start.high).Fpga(0xEC31, start.low);
  // The addresses do not follow the word order: the middle word belongs to 0xEC26 and the low one
  // to 0xEC25.
  return l.Fpga(0xEC24, readout.top).Fpga(0xEC26, readout.high).Fpga(0xEC25, readout.low);
}

// The sequencer's counterpart of ExposureList1268: shutter and frame go to FPGA registers instead
// of the sensor, so there is no hold, and no readout time is sent.
HwList SequencerExposureList1268(uint32_t step, const Exposure1457& e, uint32_t line_length) {
  const TickWords clocks = SplitTicks(e.clocks);
  const TickWords start = SplitTicks(uint64_t(line_length) * e.shutter);
  HwList l;
  // The step number goes first because it selects the step that the following words belong to.
  l.Fpga(0xEC52, step).Fpga(0xEC41, clocks.high).Fpga(0xEC42, clocks.low);
  l.Fpga(0xEC43, e.shutter & 0xFFFF).Fpga(0xEC49, (e.shutter >> 16) & 1);
  l.Fpga(0xEC45, e.frame >> 16).Fpga(0xEC44, e.frame & 0xFFFF);
  return l.Fpga(0xEC38, start.high).Fpga(0xEC39, start.low);
}

uint32_t BaseLine1268(bool usb3, uint8_t resolution, bool deep) {
  // Only the full resolution on USB 3 has line lengths of its own here; binned modes and USB 2
  // share the 1457 figures.
  if (usb3 && resolution == 0) return deep ? 424 : 215;
  return BaseLine1457(usb3, resolution, deep);
}

uint16_t LinkWord1268(bool usb3, bool deep) {
  if (usb3) return deep ? 1000 : 2;
  return deep ? 21000 : 9000;
}

HwList SensorWindowList1268(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                            uint8_t binned_crop) {
  // Registers are 16 bits wide, so the values are cut before the shifts and sums below use them.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  HwList l;
  SensorCropRows1457(l, resolution, w, h, x, y);
  // Widths go to the FPGA in units of four pixels: 1920 is written as 480, the height as it is.
  l.Fpga(0xA200, w >> 2).Fpga(0xA400, h);
  if (resolution == 0) return l.Fpga(0xA600, 1).Fpga(0xA800, 20);
  // Binned, the FPGA's offset follows the region, while at full resolution it is fixed. With a
  // crop of 8, x = 16 and y = 32 give (16 + 8) / 4 = 6 and 42.
  return l.Fpga(0xA600, (x + binned_crop) >> 2).Fpga(0xA800, y + 10);
}

// Split in two because SetTriggerSync flushes the frame memory between the lists.
TriggerSync1268 TriggerSyncLists1268(bool on, uint16_t version) {
  TriggerSync1268 s;
  if (on) {
    // The gate closes before the flush, so that free-running frames do not refill the memory
    // behind it.
    s.before_flush.Fpga(kGate1268, 0);
    if (version <= kLastOldGate1268)
      s.after_flush.Fpga(kIoLine1268.trigger_mode, 0).Fpga(kGate1268, 2);
    s.after_flush.Fpga(kIoLine1268.trigger_mode, 1);
  } else {
    // Going back to video leaves the first list empty: the flush comes first, then the gate runs
    // before the trigger mode is cleared.
    s.after_flush.Fpga(kGate1268, 0xFFFF).Fpga(kIoLine1268.trigger_mode, 0);
  }
  return s;
}

std::span<const HwTriple> SetUpTableA1268() {
  return kSetUpA1268;
}
std::span<const HwTriple> SetUpTableB1268() {
  return kSetUpB1268;
}

// ---- Driver -------------------------------------------------------------------------------

CModel1268::CModel1268(const Row1268& row, const ModelRecord* model, Implcfg* config,
                       const std::string& path)
    : uncooled_a::UncooledModel<CModel1268>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = m_row.frame.io_clock;
  m_trigger_source = kIoLine1268.software_source;
  // Both lines start equal; they part once SetBandwidth stretches the line for a lower percentage.
  m_line_length.store(row.line_length, std::memory_order_relaxed);
  m_base_line.store(row.line_length, std::memory_order_relaxed);
}

CModel1268::~CModel1268() = default;

uint32_t CModel1268::GetCaps() {
  // The capabilities depend on the FPGA version, so the answer holds only once m_version has been
  // read.
  return CUsb::GetCaps() | (m_version >= 0x0500 ? kCapsFpga0500_1268 : kCapsOldFpga1268);
}

// One snapshot of the stored state per exposure. Callers take the line length for their register
// list from it too, so the shutter and its clock counts cannot come from different lines.
ExposureInputs1457 CModel1268::Inputs(uint32_t time) const {
  return {.time_us = time,
          .line_length = line_length(),
          .precise = m_precise,
          .min_frame = min_frame(),
          .resolution = index(),
          .deep = PlbIsHighDepth()};
}

// ---- Start, stop ----------------------------------------------------------------------------

// The depth word, the set-up tables, the clock rows and the run rows end the start at their
// first failure; the readout rows and the window are best effort; in a trigger mode the
// gate is armed again with the remembered source (not answered).
HRESULT CModel1268::InitSensor() {
  HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = SendPairs(HwList().Append(kSetUpA1268)))) return hr;
  if (FAILED(hr = SendPairs(HwList().Append(kSetUpB1268)))) return hr;
  // These rows switch the hold on and kRun1268 switches it off, so the readout and window rows
  // sent between them fall inside the hold.
  HwList clocks;
  clocks.Append(kClocks1268);
  if (!m_row.black_level) clocks.Append(kFixedBlack1268);
  if (FAILED(hr = SendPairs(clocks))) return hr;
  WriteReadoutMode();
  if (FAILED(hr = SendPairs(HwList().Append(kRun1268)))) return hr;
  if (m_row.isp && FAILED(hr = onboard_isp::IspInitByRule(Port(), Cam::m_config, m_row.isp_codes)))
    return hr;
  if (FAILED(hr = WriteRegister(this, 0xEE00, 1))) return hr;
  // kRun1268 has just left the gate free-running, so a camera in a trigger mode must be armed
  // again here.
  if (Trigger()) {
    (void)SetTriggerSync(true);
    (void)CIoUsb::SetTriggerSource(m_trigger_source);
    win::SleepMs(5);
    (void)DdrFlush();
  }
  return S_OK;
}

void CModel1268::ShutdownCamera() {
  NoStepHooks none;
  (void)RunSteps(*this, none, StopForm(m_frame.stop_form));
}

void CModel1268::WriteReadoutMode() {
  const uint8_t i = index();
  (void)SendPairs(ReadoutModeList1457(i, PlbIsHighDepth(), kReadoutSwitch1268));
  // Every binned mode uses half the width and height. The whole frame is written, so a region set
  // earlier is replaced by it.
  const uint32_t div = i != 0 ? 2 : 1;
  WriteSensorWindow(kWidth1457 / div, kHeight1457 / div, 0, 0);
}

// ---- Window, bandwidth, depth ---------------------------------------------------------------

void CModel1268::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Stored before the line blocks are written, because those are computed from the stored size.
  m_window_w.store(w & 0xFFFF, std::memory_order_relaxed);
  m_window_h.store(h & 0xFFFF, std::memory_order_relaxed);
  (void)SendPairs(SensorWindowList1268(index(), w, h, x, y, m_row.binned_crop));
  (void)SetLineBlocks(window_width(), window_height());
}

HRESULT CModel1268::SetLineBlocks(uint32_t w, uint32_t h) {
  // Relies on the list's order: word first, block count second. They are sent singly and only the
  // second result is answered.
  const HwList l = LinePacking12List(w, h, PlbIsHighDepth());
  const HwTriple& word = l.triples()[0];
  const HwTriple& blocks = l.triples()[1];
  (void)WriteRegister(this, word.reg, word.value);
  return WriteRegister(this, blocks.reg, blocks.value);
}

// The line length is stored before it is written, so the next exposure counts with the
// line the camera was asked for; a refused line-length or link word is answered and the
// frame rate is then left as it was.
HRESULT CModel1268::SetBandwidth(uint8_t percent, bool apply) {
  const uint8_t i = index();
  const bool deep = PlbIsHighDepth();
  // Uses the stored window height, so the window must be written before this runs.
  m_min_frame.store(MinFrame1457(i, window_height()), std::memory_order_relaxed);
  (void)SetLineBlocks(window_width(), window_height());
  const uint32_t base = BaseLine1268(Usb3(), i, deep);
  // The unstretched line is kept apart because the lower frame-rate bound is worked out from it,
  // whatever the percentage.
  m_base_line.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  m_line_length.store(l, std::memory_order_relaxed);
  StepChain c;
  c.Then([&] { return WriteRegister(this, kLineLength1268, uint16_t(l)); }).Then([&] {
    return WriteRegister(this, kLinkWord1268, LinkWord1268(Usb3(), deep));
  });
  if (FAILED(c.result())) return c.result();
  // The stored frame rate is applied again, since its frame length in lines changes with the line
  // length.
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// At the full frame a depth change runs the start-up again; binned only the depth word.
void CModel1268::SetHighBitDepth(bool /*deep*/) {
  // The depth is read from PlbIsHighDepth(), not from the argument, so the pixel format has to be
  // set before this call. The start-up also puts the full window back.
  if (index() == 0) {
    (void)InitSensor();
  } else {
    (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  }
  (void)SetBandwidth(m_bandwidth, true);
}

RoiRect CModel1268::AlignRoi(const RoiRect& rect) {
  return AlignRoi1457(rect, index());
}

void CModel1268::WriteRoiRegisters(const RoiRect& rect) {
  const Window1457 w = RoiWindow1457(rect, index());
  // Window first, then SetBandwidth, which needs the new height for the shortest frame and the
  // exposure bounds.
  WriteSensorWindow(w.w, w.h, w.x, w.y);
  (void)SetBandwidth(m_bandwidth, true);
}

// Both words are written; the first refused one is answered.
HRESULT CModel1268::SetBlackLevel(int32_t level) {
  if (!m_row.black_level) return CSonyCmos::SetBlackLevel(level);
  const std::array<uint16_t, 2> words = BlackLevelWords1457(uint32_t(level), PlbIsHighDepth());
  const HRESULT low = WriteRegister(this, 0x1002, words[0]);
  const HRESULT high = WriteRegister(this, 0x1002, words[1]);
  return FAILED(low) ? low : high;
}

// ---- Exposure, gain, frame-rate bounds -------------------------------------------------------

HRESULT CModel1268::SetExpoTimeInternal(uint32_t time) {
  const ExposureInputs1457 in = Inputs(time);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal",
               uncooled_a::PreciseFrameLines(kClock1457, in.line_length, in.precise, in.min_frame),
               in.precise, in.line_length);
  // The list takes its line length and shortest frame from the same snapshot the shutter was
  // computed with.
  return SendBulkPairs(ExposureList1268(ExposureOf1457(in), in.line_length, in.min_frame));
}

HRESULT CModel1268::SetExpoGainInternal(uint16_t gain) {
  return SendBulkPairs(GainList1457(gain, kHold1268));
}

uint32_t CModel1268::GetMaxFrameRate() {
  // The upper bound follows the current window and stretched line, so it moves with region and
  // bandwidth.
  return MaxPrecise1457(min_frame(), line_length());
}

uint32_t CModel1268::GetMinFrameRate() {
  return MinPrecise1457(base_line());
}

// ---- Trigger, sequencer ------------------------------------------------------------------------

HRESULT CModel1268::SetTriggerSync(bool on) {
  const TriggerSync1268 s = TriggerSyncLists1268(on, m_version);
  StepChain c;
  // Each step runs only if the one before went through: a gate that could not be closed means no
  // flush and no mode change.
  c.Then([&] { return SendPairs(s.before_flush); }).Then([&] { return DdrFlush(); }).Then([&] {
    return SendPairs(s.after_flush);
  });
  return c.result();
}

// A cancelled count: free-running for a moment, then the gate armed again, with the stream
// held; the stream is restarted whichever step fails, and the failure is answered.
HRESULT CModel1268::IoLineRearm() {
  return RearmTrigger14E5(*this, false);
}

HRESULT CModel1268::SoftwareTrigger(uint16_t count) {
  const HRESULT hr = TriggerFramesIoLine(*this, kIoLine1268, count);
  // Any success code is folded into S_OK; failures pass unchanged.
  return FAILED(hr) ? hr : S_OK;
}

void CModel1268::SetTriggerMode(uint8_t previous) {
  SwitchTriggerMode14E5(*this, kIoLine1268, previous, false);
}

HRESULT CModel1268::SetSequencerNumber(uint32_t count) {
  // The count is passed as one byte, so it must stay within 255; 256 would arrive as 0.
  const HRESULT hr = SetSequencerIoLine(*this, kIoLine1268, uint8_t(count));
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CModel1268::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // Counted with the line length and shortest frame stored at the moment of the call, like a live
  // exposure.
  const ExposureInputs1457 in = Inputs(time);
  return SendPairs(SequencerExposureList1268(step, ExposureOf1457(in), in.line_length));
}

HRESULT CModel1268::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, kIoLine1268.sequencer_step, uint16_t(step));
  // If the step could not be selected, the gain is not sent, as it would land on whichever step
  // was selected before.
  if (FAILED(hr)) return hr;
  // The sequencer's register takes the table's gain code plus one.
  return WriteRegister(this, kIoLine1268.step_gain, uint16_t(GainCodeOf(kTenthDb0142Gain, gain) + 1));
}

}  // namespace ostrel::models::uncooled_c
