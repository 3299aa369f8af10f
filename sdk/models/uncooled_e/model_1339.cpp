/*
 * Runs the camera from constexpr step lists: RunSteps walks a list in order and turns to the Steps
 * class for values and actions that a fixed table cannot hold. Pure functions turn exposure,
 * window, band and sequencer numbers into register lists, which the driver methods send as bulk
 * tables. The timing state forms a chain: the stored window feeds SetBandwidth, which sizes the
 * frame ring and sets m_min_frame and m_bandwidth_frame, and the exposure is computed from
 * m_min_frame. A change early in that chain therefore has to be followed by the later links in the
 * same order.
 */
#include "models/uncooled_e/model_1339.h"

#include <algorithm>
#include <vector>

#include "base/sensor/roi.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/common/family_2048.h"
#include "models/frame/step_list.h"
#include "models/common/io_family_rows.h"
#include "models/common/service_aliases.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_e {

namespace {

constexpr uint16_t kFrames1339 = 0x7400;   // frames to output: 0 stop, n, 0xFFFF continuous
// Written as 1 after a new frame count or window; the lists below put it directly after the last
// frame-count write and before the exposure is sent again.
constexpr uint16_t kApply1339 = 0x7200;
// 1 in the trigger modes and while paused, 0 when the camera runs freely.
constexpr uint16_t kEngine1339 = 0xEC00;
// 1 lets the external trigger mode take software pulses as well; SetTriggerMode writes it from
// m_mixed_trigger.
constexpr uint16_t kMixed1339 = 0xEC29;
// Held at 1 while SetHighBitDepth changes the depth and the ring, then released with 0.
constexpr uint16_t kHold1339 = 0xE800;
constexpr uint8_t kSoftware1339 = uncooled_b::kSeriesSoftwareSource;

// The driver's own bodies of the step lists below.
constexpr uint16_t kBodyTrain1339 = 1;         // the link training (0x7200 = 1 once trained)
constexpr uint16_t kBodyInitCmd1339 = 2;       // bSendInitCmd
constexpr uint16_t kBodyShortExpo1339 = 3;     // SetExpoTimeInternal(100)
constexpr uint16_t kBodySoftSource1339 = 4;    // the software source written (not kept)
constexpr uint16_t kBodyKeptSource1339 = 5;    // the kept source set again

// Builds a step that has no register, such as a flush or a stream halt, and whose failure ends the
// list.
constexpr Step Held1339(StepKind kind, uint16_t value = 0) {
  return {.kind = kind, .value = value, .fail = OnFail::kReturn};
}
// Takes the step by value and changes just its failure policy, so a register write can be reused
// as one whose failure does not stop the list.
constexpr Step Quiet1339(Step s) {
  s.fail = OnFail::kIgnore;
  return s;
}

// The start-up: the depth (answered), the sensor's set-up words, the training (answered),
// the resolution's window and mode registers, the conversion gain, the init command, the
// sensor start (answered). The set-up results are not looked at.
constexpr Step kInit1339[] = {
    {.kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn},
    Quiet1339(step::Write(0x104F, 0x7CC7)),
    Quiet1339(step::Write(0x104A, 0xA0F5)),
    Quiet1339(step::Write(0x1049, 0x807C)),
    step::Body(kBodyTrain1339, OnFail::kReturn),
    step::Body(step_body::kResolutionRoutine, OnFail::kIgnore),
    {.kind = StepKind::kWrite, .reg = 0xAE00, .src = step_src::kConversionGain, .fail = OnFail::kIgnore},
    step::Body(kBodyInitCmd1339, OnFail::kIgnore),
    step::Write(0xEE00, 1, OnFail::kKeep)};

// Trigger on: frames stopped, 1 ms, flush, the engine; the first failure ends it.
constexpr Step kTriggerOn1339[] = {step::Write(kFrames1339, 0, OnFail::kReturn), step::Wait(1),
                                   Held1339(StepKind::kDdrFlush), step::Write(kEngine1339, 1, OnFail::kReturn)};
// Trigger off: the engine, flush, frames stopped and free again, applied, the exposure and
// gain again; the first failure ends it.
constexpr Step kTriggerOff1339[] = {step::Write(kEngine1339, 0, OnFail::kReturn), Held1339(StepKind::kDdrFlush),
                                    step::Write(kFrames1339, 0, OnFail::kReturn),
                                    step::Write(kFrames1339, 0xFFFF, OnFail::kReturn),
                                    step::Write(kApply1339, 1, OnFail::kReturn),
                                    step::Body(step_body::kExpoBoth, OnFail::kReturn)};
// One frame a trigger on a short exposure; nothing answered.
constexpr Step kTriggerArm1339[] = {Quiet1339(step::Write(kFrames1339, 1)), Quiet1339(step::Write(kApply1339, 1)),
                                    step::Body(kBodyShortExpo1339, OnFail::kIgnore),
                                    step::Body(step_body::kExpoBoth, OnFail::kIgnore)};

// The start in a trigger mode: on (answered), the software source written, one frame a
// trigger on a short exposure, the kept source again, 5 ms, the exposure and gain again,
// the flush, which answers.
constexpr Step kStartTriggered1339[] = {step::Write(kFrames1339, 0, OnFail::kReturn),
                                        step::Wait(1),
                                        Held1339(StepKind::kDdrFlush),
                                        step::Write(kEngine1339, 1, OnFail::kReturn),
                                        step::Body(kBodySoftSource1339, OnFail::kIgnore),
                                        Quiet1339(step::Write(kFrames1339, 1)),
                                        Quiet1339(step::Write(kApply1339, 1)),
                                        step::Body(kBodyShortExpo1339, OnFail::kIgnore),
                                        step::Body(kBodyKeptSource1339, OnFail::kIgnore),
                                        step::Wait(5),
                                        step::Body(step_body::kExpoBoth, OnFail::kIgnore),
                                        {.kind = StepKind::kDdrFlush, .fail = OnFail::kKeep}};

// The trigger stop: the stream halted, continuous output, then trigger mode again with no
// frames pending. The stream is resumed on every way out; a failure is still the answer.
constexpr Step kTriggerStop1339[] = {Held1339(StepKind::kLegacyInit, 0),
                                     step::Wait(10),
                                     step::Write(kEngine1339, 0, OnFail::kReturn),
                                     Held1339(StepKind::kDdrFlush),
                                     step::Write(kFrames1339, 0, OnFail::kReturn),
                                     step::Write(kFrames1339, 0xFFFF, OnFail::kReturn),
                                     step::Write(kApply1339, 1, OnFail::kReturn),
                                     step::Body(step_body::kExpoBoth, OnFail::kReturn),
                                     step::Wait(10),
                                     step::Write(kFrames1339, 0, OnFail::kReturn),
                                     step::Wait(1),
                                     Held1339(StepKind::kDdrFlush),
                                     step::Write(kEngine1339, 1, OnFail::kReturn),
                                     Held1339(StepKind::kDdrFlush)};
// The resume is quiet, so its own result does not replace the failure that the trigger stop has to
// answer with.
constexpr Step kResume1339[] = {Quiet1339(step::LegacyInit(3)), step::Wait(10)};
constexpr StepList kTriggerStopList1339{.steps = kTriggerStop1339, .close = kResume1339, .close_from = 0};

// The still switch: the index stored, one frame, applied, the exposure and gain, the
// resolution, continuous output, applied, the exposure and gain (answered).
constexpr Step kStill1339[] = {step::Body(step_body::kSetResolution, OnFail::kIgnore),
                               Quiet1339(step::Write(kFrames1339, 1)),
                               Quiet1339(step::Write(kApply1339, 1)),
                               step::Body(step_body::kExpoBoth, OnFail::kIgnore),
                               step::Body(step_body::kResolutionRoutine, OnFail::kIgnore),
                               Quiet1339(step::Write(kFrames1339, 0xFFFF)),
                               Quiet1339(step::Write(kApply1339, 1)),
                               step::Body(step_body::kExpoBoth, OnFail::kKeep)};

// Standby: 0x0A00 = 0 (not looked at), then 0x1000 = 1.
constexpr Step kStandby1339[] = {Quiet1339(step::Write(0x0A00, 0)), step::Write(0x1000, 1)};

// Frame stamps count 100 ticks a microsecond, not the 50 of kClock1339. Dividing by 50 here would
// turn a 33 ms frame gap into 66 ms.
constexpr VersionedTrailer kTrailer1339[] = {{0, TrailerFromEnd(68, 100.0)}};
// The chip-id poll alone: the EEPROM's record comes before the version word.
constexpr OpenForm kOpen1339{.chip_reg = 0xFF00, .result = OpenResult::kZero};

// One row serves both product ids; what differs by link comes from Usb3() at run time. OpenDevice
// dereferences the open form and passes the chip id from this row, so neither may be dropped.
constexpr FrameRow kFrame1339{.label = "CPid1339",
                              .subsystem = 39,
                              .pids = {0x1339, 0x133A},
                              .base = SensorBase::kSonyCmos,
                              .io = IoMixin::kIoUsb,
                              .io_clock = kClock1339,
                              .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                              .chip_id = kChipId1339,
                              .open = &kOpen1339,
                              .trailer = kTrailer1339,
                              .start_form = kOwnForm,
                              .stop_form = kOwnForm,
                              .still_form = kOwnForm,
                              .caps = kCaps1339,
                              .ring_bytes = cooled_d::kRingMemory,
                              .ring_margin = cooled_d::kFrameMargin};

constexpr uncooled_b::SeriesRow kRow1339{.frame = kFrame1339, .split_area = false};

}  // namespace

// ---- Exposure -----------------------------------------------------------------------------

namespace {

// The extra lines go out in one 16-bit register: a frame rate slower than m + 65535 lines
// would wrap to a much faster one, so the frame stops there and the rest follows it.
group2::Cm2804Exposure Capped1339(uint32_t time_us, uint32_t precise, uint32_t min_frame, uint32_t span_base) {
  // span_base is the line count from which the rest is measured, apart from min_frame, which fixes
  // the frame. The exposure passes the same value for both; the sequencer passes 2060 whatever the
  // window.
  group2::Cm2804Exposure e = group2::Cm2804ExposureTiming(time_us, precise, min_frame, span_base);
  if (e.extra <= 0xFFFF) return e;
  e.extra = 0xFFFF;
  // Keeps frame = min_frame + extra true after the cap.
  e.frame = min_frame + 0xFFFF;
  const uint64_t threshold = uint64_t(e.extra) + span_base;
  // Subtracts only when the exposure ends before the threshold, as the unsigned difference would
  // wrap otherwise. For 10 ms at precise 1 and a 2060-line minimum the threshold is 65535 + 2060 =
  // 67595, so the rest is (67596 - 936) x 534 = 35,596,440 ticks.
  e.span = e.lines < threshold ? uint32_t((threshold + 1 - e.lines) * group2::kCm2804LineTicks)
                               : group2::kCm2804LineTicks;
  return e;
}

}  // namespace

group2::Cm2804Exposure ExposureOf1339(uint32_t time_us, uint32_t precise, uint32_t min_frame) {
  return Capped1339(time_us, precise, min_frame, min_frame);
}

HwList ExposureList1339(const group2::Cm2804Exposure& e) {
  // Three words are needed because 32 bits of 50 MHz ticks end at about 85.9 s. One hour is
  // 180,000,000,000 ticks, which puts 41 in the top word.
  const TickWords t = SplitTicks(e.ticks, TickWidth::k48);
  // A very short exposure rounds to no line: 1 us gives (50 + 267) / 534 = 0. The register still
  // gets 1, while the rest in e.span stays computed from 0 lines.
  const uint32_t lines = std::max<uint32_t>(e.lines, 1);
  HwList l;
  l.Fpga(0x7800, e.extra).Fpga(0x7C00, lines >> 16).Fpga(0x7600, lines & 0xFFFF);
  l.Fpga(0xEC05, t.top).Fpga(0xEC06, t.high).Fpga(0xEC10, t.low).Fpga(0xEC24, 0);
  // The rest goes out high word first, to two register pairs that get the same value: 1,167,324
  // ticks are 17 and 53212 in both.
  return l.Fpga(0xEC0C, e.span >> 16).Fpga(0xEC25, e.span & 0xFFFF).Fpga(0xEC30, e.span >> 16).Fpga(0xEC31, e.span & 0xFFFF);
}

HwList SequencerExposureList1339(uint32_t step, uint32_t time_us, uint32_t precise, uint32_t min_frame) {
  // The extra lines come from the real window but the rest from 2060. With a 1036-line minimum,
  // precise 300 and 10 ms, extra is 3121 - 1036 = 2085 and the rest is 2085 + 2060 - 936 + 1 =
  // 3210 lines, where the ordinary exposure has 2186.
  const group2::Cm2804Exposure e = Capped1339(time_us, precise, min_frame, kMinFrame1339);
  const uint32_t lines = std::max<uint32_t>(e.lines, 1);
  HwList l;
  // Both sequencer lists open with the step number, so a table names its own step and does not
  // lean on the one sent before it.
  l.Fpga(0xEC52, step).Fpga(0xEC38, e.span >> 16).Fpga(0xEC39, e.span & 0xFFFF);
  l.Fpga(0xEC41, lines >> 16).Fpga(0xEC42, lines & 0xFFFF);
  return l.Fpga(0xEC45, (e.ticks >> 16) & 0xFFFF).Fpga(0xEC46, e.ticks & 0xFFFF);
}

HwList SequencerGainList1339(uint32_t step, uint32_t gain_percent) {
  // Clamped before the cast: 70000 would otherwise narrow to 4464 and pick a much lower gain.
  const uint16_t g = uint16_t(std::min<uint32_t>(gain_percent, 0xFFFF));
  // The register holds the table's code plus one, so 100 %, code 10, is written as 11.
  return HwList().Fpga(0xEC52, step).Fpga(0xEC40, uncooled_d::GainToCodeTable(g) + 1u);
}

// ---- Window, bands, HDR ------------------------------------------------------------------

HwList WindowList1339(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned) {
  // A binned image row covers two sensor rows, so height and first row are doubled here while
  // callers keep working in image rows. A height of 32 at y = 4 becomes 64 rows from row 8, with
  // the last row at 71.
  const uint32_t rows = binned ? 2 * h : h;
  const uint32_t first = binned ? 2 * y : y;
  HwList l;
  // The frame is 12 lines longer than the rows read: 2048 rows give the 2060 of kMinFrame1339.
  l.Fpga(0xA400, rows).Fpga(0xA600, x).Fpga(0xA200, w).Fpga(0x8000, first).Fpga(kFrameLinesRegister1339, rows + 12);
  l.Fpga(0x1F00, 1).Fpga(0x1F01, first).Fpga(0x1F02, rows).Fpga(0x6500, first + rows - 1);
  // 0x6600 appears twice on purpose, going to 0 and back to 1 before the first row and row count.
  // The list must keep its order and its repeated register.
  return l.Fpga(0x6600, 0).Fpga(0x6600, 1).Fpga(0x6700, first).Fpga(0x6701, rows);
}

HwList RowBandsList1339(std::span<const RoiRect> bands, const RoiRect& summary) {
  // Sorts a copy, because the caller's bands are read-only and may come in any order.
  std::vector<RoiRect> sorted(bands.begin(), bands.end());
  // Rows are counted from the far edge, so falling tops give rising start rows: bands ending at
  // 1100, 532 and 200 start at 2048 - 1100 = 948, then 1516, then 1848.
  std::stable_sort(sorted.begin(), sorted.end(), [](const RoiRect& a, const RoiRect& b) { return a.top > b.top; });
  return group2::RowBandsListOf(sorted, summary, kSensorRows1339, kFrameLinesRegister1339);
}

// The product is cut, not rounded: K = 2089 gives 2673.92 and is written as 2673.
HwList HdrKbList1339(uint16_t k, uint16_t b) { return HwList().Fpga(0x4300, uint32_t(k * 1.28)).Fpga(0x4400, b); }

// ---- Driver ---------------------------------------------------------------------------------

const uncooled_b::SeriesRow& RowCPid1339() { return kRow1339; }

// Links the constant step lists to one driver object. It holds just a reference, so each method
// builds one on the stack for its own run; being nested, it can reach the driver's private
// members.
class CPid1339::Steps final : public StepHooks {
 public:
  explicit Steps(CPid1339& d) : d_(d) {}
  // Supplies the values that depend on the camera's current settings and so cannot stand in a
  // constexpr list. An unknown source gives 0.
  uint32_t Source(uint8_t src) override {
    switch (src) {
      case step_src::kDepth: return d_.PlbIsHighDepth() ? 1 : 0;
      case step_src::kConversionGain: return d_.PlbGetCG();
      default: return 0;
    }
  }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kBodyTrain1339: return d_.TrainLink();
      case kBodyInitCmd1339: return bSendInitCmd(d_.Port(), nullptr);
      // Sends a 100 us exposure, 9 lines; the kExpoBoth step later in the same list puts the
      // configured exposure and gain back.
      case kBodyShortExpo1339: return d_.SetExpoTimeInternal(100);
      // Writes the source without storing it in m_trigger_source. That is what lets the
      // kKeptSource body below restore the user's choice.
      case kBodySoftSource1339: return d_.WriteTriggerSource(kSoftware1339);
      case kBodyKeptSource1339: return d_.SetTriggerSource(d_.m_trigger_source);
      case step_body::kSetResolution:
        // Both fields must be set before the resolution routine runs, since it takes its side
        // length and index from the current resolution.
        d_.m_resolution = d_.m_still_index;
        d_.m_resolution_link = d_.m_still_index;
        return S_OK;
      case step_body::kResolutionRoutine: return d_.ResolutionRoutine();
      case step_body::kExpoBoth: return d_.CallExpoProcBoth();
      default: return E_NOTIMPL;
    }
  }

 private:
  CPid1339& d_;
};

CPid1339::CPid1339(const uncooled_b::SeriesRow& row, const ModelRecord* model, Implcfg* config,
                   const std::string& path)
    : CIoSeries(row, model, config, path) {}

CPid1339::~CPid1339() = default;

HRESULT CPid1339::OpenDevice() {
  OpenOutcome out;
  HRESULT hr = RunOpen(*this, *m_frame.open, m_frame.chip_id, out);
  if (FAILED(hr)) return hr;
  D2Records record;
  // A missing or unmarked record is no error: the defaults from the model record stay and the open
  // goes on.
  if (ReadHdrDefaults72(*this, record)) SetDefHdr(record.hdr_gain, record.hdr_offset, record.hdr_threshold);
  uint16_t version = 0;
  hr = ReadRegister(this, 0xFE00, &version);
  // Stored only on success, so a failed read leaves m_version as it was, though the failure is
  // still what the open answers.
  if (SUCCEEDED(hr)) m_version = version;
  return hr;
}

// ---- Start, stop, still ------------------------------------------------------------------------

HRESULT CPid1339::InitSensor() {
  Steps hooks(*this);
  return RunSteps(*this, hooks, kInit1339);
}

void CPid1339::ShutdownCamera() {
  // The standby list has fixed register writes only, so no hooks are needed. Adding a body or a
  // sourced value to it would call for Steps here.
  NoStepHooks hooks;
  (void)RunSteps(*this, hooks, kStandby1339);
}

HRESULT CPid1339::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*flag*/) {
  // The step list takes no arguments, so the index travels through this member to the
  // kSetResolution body.
  m_still_index = resolution;
  Steps hooks(*this);
  return RunSteps(*this, hooks, kStill1339);
}

HRESULT CPid1339::StartSensor() {
  // When running freely the start needs just the flush; the longer list is for the trigger modes.
  if (!Trigger()) return DdrFlush();
  Steps hooks(*this);
  return RunSteps(*this, hooks, kStartTriggered1339);
}

// ---- Window, frame memory, bandwidth, depth ----------------------------------------------------

void CPid1339::SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // Stored first because SetBandwidth reads the window back to size the ring and find the minimum
  // frame. The exposure follows the bandwidth for the same reason: it uses the new m_min_frame.
  StoreWindow(w, h);
  (void)SendBulkPairs(WindowList1339(w, h, x, y, binned()));
  (void)SetBandwidth(m_bandwidth, true);
  win::SleepMs(100);
  (void)WriteRegister(this, kApply1339, 1);
  (void)CallExpoProcBoth();
  (void)DdrFlush();
}

// Goes back to the whole square of the current resolution, 2048 or 1024 a side, so a region set
// earlier is lost.
HRESULT CPid1339::ResolutionRoutine() {
  SetWindow(ResolutionSide(), ResolutionSide(), 0, 0);
  (void)WriteRegister(this, 0x8200, index());
  return WriteRegister(this, 0x8400, 0);
}

HRESULT CPid1339::ConfigDdr(uint16_t w, uint16_t h) {
  // A full 8-bit frame takes 2048 x 2048 + 4104 = 4,198,408 bytes; 121 of them fit in 512,000,000
  // bytes and one is held back, which gives 120. In 16 bits it is 60.
  const cooled_d::DdrRing r = cooled_d::DdrRingOf(map(), w, h, PlbIsHighDepth(), m_realtime_on != 0);
  // Kept even in realtime, when the depth register itself gets 0, so SetRealtime(0) can write the
  // real count again.
  m_ring_frames = r.frames;
  (void)SendBulkPairs(r.ring);
  HRESULT hr = S_OK;
  // Goes on after a failed write, and hr ends up with the last result only.
  for (const HwTriple& t : r.packing.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

HRESULT CPid1339::SetBandwidth(uint8_t percent, bool apply) {
  const group2::Cm2804FrameBounds b = group2::Cm2804FrameBoundsOf(window_height(), index(), Usb3(), percent);
  (void)ConfigDdr(window_width(), window_height());
  // Both bounds are stored before SetPrecise runs, so that it and the exposure work with the new
  // ones. USB 2 at 50 % full frame gives a minimum of 11712 and a bandwidth frame of 23424 lines.
  m_min_frame = b.min_frame;
  m_bandwidth_frame = b.bandwidth_frame;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// In tenths of a frame a second: 500,000,000 / (2060 x 534) = 454, or 45.4 frames.
uint32_t CPid1339::GetMaxFrameRate() { return uncooled_d::MaxFrameRate500M(m_bandwidth_frame); }

// The ring is sized from PlbIsHighDepth(), not from the argument, so the pixel format must already
// be the new one when this is called. Otherwise the depth register and the ring would disagree.
void CPid1339::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, kHold1339, 1);
  (void)WriteRegister(this, 0x0200, deep ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
  win::SleepMs(1);
  (void)WriteRegister(this, kHold1339, 0);
}

HRESULT CPid1339::SetRealtime(uint8_t mode) {
  // Remembered so that a later ConfigDdr, run by each bandwidth or window change, keeps the
  // realtime setting.
  m_realtime_on = mode;
  return uncooled_d::DdrRealtimeByFrames(Port(), mode, m_ring_frames);
}

// ---- Regions -----------------------------------------------------------------------------------

void CPid1339::WriteRoiRegisters(const RoiRect& rect) {
  // The base call comes first because the bandwidth step needs the new window. On USB 3 a 100-row
  // region cuts the minimum frame from 2060 to 112 lines; on USB 2 it stays at 11712.
  CIoSeries::WriteRoiRegisters(rect);
  (void)SetBandwidth(m_bandwidth, true);
}

// Beyond the base's rule every band must lie inside the frame: a band past the sensor's
// edge would wrap the rows counted from that edge.
HRESULT CPid1339::CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count) {
  // Limits follow the current resolution, so binned bands must fit in 1024 x 1024. A null list
  // skips the loop and is left to CheckRoiN.
  const int32_t side = ResolutionSide();
  for (uint32_t i = 0; rects != nullptr && i < count; ++i) {
    const RoiRect& r = rects[i];
    // The order tests also catch reversed rectangles, such as top 300 and bottom 200, which would
    // pass the edge limits.
    if (r.left < 0 || r.top < 0 || r.right > side || r.bottom > side || r.right <= r.left || r.bottom <= r.top) {
      return E_INVALIDARG;
    }
  }
  return CheckRoiN(bounding, rects, count, 1, 1, 8, 1);
}

void CPid1339::WriteRoiListRegisters(const RoiRect* rects, uint32_t count, const RoiRect& bounding) {
  if (rects == nullptr || count == 0) {
    // No bands: the whole frame, which the window step keeps as the window.
    SetWindow(ResolutionSide(), ResolutionSide(), 0, 0);
  } else {
    (void)SendBulkPairs(RowBandsList1339({rects, count}, bounding));
    // The bounding rectangle has the shared columns and the summed rows, not the span of the
    // bands. Bands of 100, 100 and 32 rows give a window 232 high, and the ring and frame bounds
    // are sized for that. It should come from CheckRoiList, as nothing is checked here.
    StoreWindow(uint16_t(bounding.right - bounding.left), uint16_t(bounding.bottom - bounding.top));
  }
  (void)SetBandwidth(m_bandwidth, true);
  (void)WriteRegister(this, kApply1339, 1);
  (void)CallExpoProcBoth();
  (void)DdrFlush();
}

// ---- Exposure, gain, camera-side processing ----------------------------------------------------

HRESULT CPid1339::SetExpoTimeInternal(uint32_t time) {
  // Depends on m_precise and m_min_frame as well as on the time, so the exposure has to be sent
  // again whenever either changes.
  return SendBulkPairs(ExposureList1339(ExposureOf1339(time, m_precise, m_min_frame)));
}

HRESULT CPid1339::SetExpoGainInternal(uint16_t gain) {
  // The list depends on the conversion gain too: setting 2 is passed on as a flag beside the
  // percentage.
  return SendBulkPairs(uncooled_d::SetGain1008(gain, PlbGetCG() == 2));
}

HRESULT CPid1339::SetSharpen(int32_t strength) {
  return SendBulkPairs(cooled_d::UnsharpList(map(), uint16_t(strength)));
}

HRESULT CPid1339::SetDenoise(uint8_t strength) { return SendBulkPairs(cooled_d::DenoiseList(map(), strength)); }

HRESULT CPid1339::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendBulkPairs(SequencerExposureList1339(step, time, m_precise, m_min_frame));
}

HRESULT CPid1339::SetSequencerGain(uint32_t step, uint32_t gain) {
  return SendBulkPairs(SequencerGainList1339(step, gain));
}

HRESULT CPid1339::SetHdrKb(uint16_t k, uint16_t b) { return SendBulkPairs(HdrKbList1339(k, b)); }

HRESULT CPid1339::SetHdrThreshold(uint16_t threshold) { return WriteRegister(this, 0x4500, threshold); }

// ---- Trigger ----------------------------------------------------------------------------------

void CPid1339::SetTriggerMode(uint8_t /*previous*/) {
  Steps hooks(*this);
  (void)bLegacyInit(0);
  win::SleepMs(10);
  // Read once, so every branch below sees the same mode even if another thread changes it
  // meanwhile. The caller must store the new mode before calling.
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  if (mode == 0) {
    (void)RunSteps(*this, hooks, kTriggerOff1339);
    (void)WriteRegister(this, kMixed1339, 0);
    // Switches the sequencer off; the ordinary exposure and gain are sent again only if that write
    // succeeded.
    if (SUCCEEDED(WriteRegister(this, 0xEC50, 0))) (void)CallExpoProcBoth();
  } else if (mode == 1 || mode == 2) {
    (void)RunSteps(*this, hooks, kTriggerOn1339);
    // Software mode selects its source here. External mode leaves the source alone and decides
    // only whether software pulses count too. No branch returns early, so the stream halted above
    // is resumed at the end.
    if (mode == 1) {
      (void)SetTriggerSource(kSoftware1339);
    } else {
      (void)WriteRegister(this, kMixed1339, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
    }
    (void)RunSteps(*this, hooks, kTriggerArm1339);
  }
  (void)DdrFlush();
  win::SleepMs(50);
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT CPid1339::Pause(int32_t on) {
  Steps hooks(*this);
  (void)bLegacyInit(0);
  // Uses the trigger lists without touching m_trigger_mode or the source: pausing is trigger mode
  // with no trigger sent, and resuming goes back to continuous output.
  if (on != 0) {
    (void)RunSteps(*this, hooks, kTriggerOn1339);
    (void)RunSteps(*this, hooks, kTriggerArm1339);
  } else {
    (void)RunSteps(*this, hooks, kTriggerOff1339);
  }
  (void)DdrFlush();
  win::SleepMs(50);
  (void)bLegacyInit(3);
  return S_OK;
}

HRESULT CPid1339::SoftwareTrigger(uint16_t count) {
  Steps hooks(*this);
  // 0xFFFF and 0 are commands, not counts, and must be handled before the count register is
  // written.
  if (count == 0xFFFF) return RunSteps(*this, hooks, kTriggerOff1339);
  if (count == 0) return RunSteps(*this, hooks, kTriggerStopList1339);
  HRESULT hr = WriteRegister(this, 0xEC03, count);
  if (FAILED(hr)) return hr;
  m_burst_count = count;
  // Only in a trigger mode: when running freely this register holds 0xFFFF, and a count there
  // would end continuous output.
  if (Trigger() && FAILED(hr = WriteRegister(this, kFrames1339, count))) return hr;
  // With an external source that is not mixed, the count is set up but no pulse is sent; the
  // frames wait for the outside signal.
  if (m_trigger_source != kSoftware1339 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  return SendBulkPairs(cooled_d::TriggerPulseList());
}

HRESULT CPid1339::SetBurstCount(uint16_t count) {
  // Refused before any write, since 0 in the frame register means stop.
  if (count == 0) return E_INVALIDARG;
  const HRESULT hr = WriteRegister(this, 0xEC03, count);
  if (FAILED(hr)) return hr;
  m_burst_count = count;
  return Trigger() ? WriteRegister(this, kFrames1339, count) : S_OK;
}

}  // namespace ostrel::models::uncooled_e
