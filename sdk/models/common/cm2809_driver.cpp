/*
 * Drives two camera models, CM2809 and CM2810, from one class, with their differences held in two
 * constant rows at the end. Free functions turn a row and a timing snapshot into register lists;
 * the driver's methods take that snapshot, call them and send the result. Start, stop and still
 * switching run as step lists whose body steps call back into the driver through a small hook
 * class. Line length, minimum frame length and window size are shared state: the window must be
 * stored before the frame timing is computed, and the frame timing before the exposure, because
 * each is an input of the next.
 */
#include "models/common/cm2809_driver.h"

#include <algorithm>
#include <cmath>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/sensor/isp_registers.h"
#include "base/sensor/sensor_service.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"
#include "models/frame/usb_constants.h"
#include "models/common/io_family_timing.h"
#include "models/common/cm28_frame_rows.h"
#include "models/common/trigger_steps.h"
#include "win/clock.h"

namespace ostrel::models::group2 {

namespace {

// Serves both as the source the driver is constructed with and as the test for whether a software
// trigger needs a pulse.
constexpr uint8_t kCm2809SoftwareSource = 5;
// The frame counter of these FPGAs is 15 bits wide with a margin: the longest frame
// the slowest frame rate may ask for.
constexpr uint32_t kCm2809LongestFrame = 32764;
// A frame length the exposure may lengthen to, at most (it stays below the counter's
// wrap of the + 2 that follows).
constexpr uint32_t kCm2809MaxFrame = 0xFFFFFFFD;

}  // namespace

// ---- Frame memory ---------------------------------------------------------------------------

DdrFrames3 ConfigDdrFrames3(uint32_t width, uint32_t height, bool deep, bool realtime) {
  // Width and height are cut to 16 bits, and the first factor is widened so that the product is
  // formed in 64 bits.
  const uint64_t pixels = uint64_t(uint16_t(width)) * uint16_t(height);
  const RingLayout ring = FrameRing(deep ? pixels * 2 : pixels, kRingMargin);
  DdrFrames3 out;
  out.ring_frames = ring.depth;
  const uint32_t size = ring.slot_bytes;
  // Realtime writes a depth of 0, yet `ring_frames` above keeps the real depth, which SetRealtime
  // passes on later.
  out.ring.Fpga(0xB600, realtime ? 0 : ring.depth)
      .Fpga(0xB800, size & 0xFFF8)
      .Fpga(0xBA00, size >> 16)
      .Fpga(0xBC00, ring.ring_bytes & 0xFFFF)
      .Fpga(0xBE00, ring.ring_bytes >> 16);
  // Transfer blocks of 1024 bytes (512 deep samples) with the remainder in 16-byte units.
  const uint64_t blocks = deep ? (pixels + 32) / 512 : (pixels + 64) / 1024;
  const uint64_t rest = deep ? ((pixels + 32) % 512) / 8 : ((pixels + 64) % 1024) / 16;
  // Example for 1920 x 1080 in 8 bits: 2,073,600 + 64 bytes are 2025 blocks of 1024 with 64 bytes
  // left, so 0x5A00 gets 4. Deep gives 4050 blocks and also 4, since 32 samples are the same 64
  // bytes. The block count is split over two registers.
  out.packing.Fpga(0x5A00, uint32_t(rest))
      .Fpga(0x5C00, uint32_t(blocks & 0xFFFF))
      .Fpga(0x5E00, uint32_t(blocks >> 16));
  return out;
}

uint32_t MaxFrameRateOf(uint32_t numerator, uint32_t min_frame, uint32_t line_length) {
  return MaxPreciseOf(numerator, min_frame, line_length);
}

// Uses the full-bandwidth line length, so the lower bound does not move when the bandwidth setting
// stretches the line. For a line of 1200 ticks on the CM2810 the quotient is 720,000,000 / (1200 x
// 32,764), about 18.3 tenths of a frame per second.
uint32_t MinFrameRateOf(uint32_t numerator, uint32_t full_line) {
  return MinPreciseOf(numerator, full_line, kCm2809LongestFrame);
}

// ---- Arithmetic -------------------------------------------------------------------------------

uint32_t Cm2809ExposureLines(uint32_t time_us, double clock_mhz, uint32_t line_length) {
  // The 0 avoids a division by zero; callers raise it to their minimum of 2 lines.
  if (line_length == 0) return 0;
  // Adding 0.5 before the cut rounds to the nearest line: 10,000 us x 74.25 / 1200 = 618.75
  // becomes 619.
  const double lines = double(time_us) * clock_mhz / double(line_length) + 0.5;
  // 2^32 lines and more count as 0, which the shortest-exposure minimum then replaces.
  if (!(lines < 4294967296.0)) return 0;
  // The range test above must stay before this conversion, because converting a double beyond 32
  // bits to uint32_t is undefined.
  return uint32_t(lines);
}

namespace {

// The frame length the frame rate asks for: at least the minimum frame length, even.
uint32_t Cm2809RateFrame(uint32_t numerator, const Cm2809Timing& t) {
  uint32_t frame = FrameLines({.numerator = numerator,
                               .line_length = t.line_length,
                               .precise = t.precise,
                               .min_frame = t.min_frame});
  // The minimum is applied before the rounding, so an odd minimum is made even too. The guard on
  // the next line keeps 0xFFFFFFFF from wrapping to 0.
  frame = std::max(frame, t.min_frame);
  if ((frame & 1) != 0 && frame < 0xFFFFFFFF) ++frame;
  return frame;
}

}  // namespace

// Worked through for the CM2810 with a 1200-tick line, rate 300 and 10 ms: 600 lines, a frame of
// 720,000,000 / (300 x 1200) = 2000, and a shutter of 2000 - 600 = 1400. One second is 60,000
// lines, which do not fit, so the frame written is 60,002 and the shutter 12.
Cm2809Exposure Cm2809ExposureOf(const Cm2809Row& row, uint32_t time_us, const Cm2809Timing& t) {
  Cm2809Exposure e;
  e.lines = std::max<uint32_t>(Cm2809ExposureLines(time_us, row.frame.io_clock, t.line_length), 2);
  e.frame = Cm2809RateFrame(row.frame_constant, t);
  // `frame` stays the length the rate asked for; `vmax` is the length written, and the two differ
  // once the exposure stretches the frame.
  e.vmax = e.frame;
  // The subtraction is unsigned and needs a frame of at least 2. The minimum frame length applied
  // in Cm2809RateFrame provides that.
  if (e.lines < e.frame - 2) {
    e.shutter = e.frame - e.lines;
  } else {
    e.vmax = e.lines >= kCm2809MaxFrame ? kCm2809MaxFrame : e.lines + 2;
    e.shutter = 12;
  }
  const uint32_t s = e.shutter;
  if (row.shutter == Cm2809Shutter::kPage4Wide) {
    // The high byte of a value is the sensor address and the low byte the data, so a shutter of
    // 1400 (0x578) goes out as 0x4078, 0x4105 and 0x4200.
    e.list.Fpga(0x1004, 0x4000 | (s & 0xFF))
        .Fpga(0x1004, 0x4100 | ((s >> 8) & 0xFF))
        .Fpga(0x1004, 0x4200 | ((s >> 16) & 0xFF));
  } else {
    // This form has two address bytes, 0x0E and 0x0F, and so carries 16 bits of shutter.
    e.list.Fpga(0x1000, 0x0E00 | (s & 0xFF)).Fpga(0x1000, 0x0F00 | ((s >> 8) & 0xFF));
  }
  // The FPGA's exposure and readout tick counts: a long exposure must not wrap into a
  // short one, so the products are taken in 64 bits and saturate at the registers' 32.
  const uint64_t l = t.line_length;
  // In the 10 ms example this is 1200 x (2000 - 1400) = 720,000 ticks, which is 10 ms at 72 MHz;
  // the product below is 1200 x 1400 = 1,680,000. Both use `vmax`-consistent values, so they must
  // follow the branch above.
  const TickWords readout = SplitTicks(l * (e.vmax - s));
  const TickWords exposure = SplitTicks(l * s);
  const TickWords frame_floor = SplitTicks(l * t.min_frame);
  e.list.Fpga(0x0500, e.vmax >> 16).Fpga(0x0600, e.vmax & 0xFFFF);
  e.list.Fpga(0xEC05, readout.high).Fpga(0xEC06, readout.low);
  e.list.Fpga(0xEC30, exposure.high).Fpga(0xEC31, exposure.low);
  // The minimum-frame count is limited to 32 bits by SplitTicks, so the top word of its three
  // registers is 0.
  e.list.Fpga(0xEC24, 0).Fpga(0xEC0C, frame_floor.high).Fpga(0xEC25, frame_floor.low);
  return e;
}

uint16_t Cm2809GainCode(Cm2809Gain form, uint16_t gain_percent) {
  if (form == Cm2809Gain::kTenthDecibel) {
    return GainCodeOf(kTenthDbGain, gain_percent);
  }
  // Not a QuotientGain: the divisor is the gain x 1.5 (unity reads 1.5), 16 bits wide, so a
  // gain past 43,690 % saturates there rather than wrapping to a low gain (or to 0).
  const double scaled = GainLawValue(GainLaw::kTimes1_5, gain_percent);
  const uint16_t divisor = uint16_t(std::min<int32_t>(int32_t(scaled), 0xFFFF));
  // At 100 % the divisor is 150 and the code 2047 - 1364 = 683; at 1000 % it is 1500 and the code
  // 2047 - 136 = 1911. The largest divisor, 65,535, gives 2044, so the code rises with gain and
  // flattens near the top.
  return uint16_t(2047 - 204700 / divisor);
}

HwList Cm2809GainList(Cm2809Gain form, uint16_t gain_percent) {
  const uint16_t code = Cm2809GainCode(form, gain_percent);
  HwList list;
  if (form == Cm2809Gain::kTenthDecibel) {
    // Nine bits of code: eight at address 0x14 and the ninth at 0x15.
    list.Fpga(0x1007, 0x1400 | (code & 0xFF)).Fpga(0x1007, 0x1500 | ((code >> 8) & 1));
  } else {
    // Twelve bits of code, written to two address pairs with the same value. Code 683 (0x2AB)
    // gives 0x26AB and 0x2702, then 0x28AB and 0x2902.
    list.Fpga(0x1000, 0x2600 | (code & 0xFF)).Fpga(0x1000, 0x2700 | ((code >> 8) & 0xF));
    list.Fpga(0x1000, 0x2800 | (code & 0xFF)).Fpga(0x1000, 0x2900 | ((code >> 8) & 0xF));
  }
  return list;
}

Cm2809FrameTiming Cm2809FrameTimingOf(const Cm2809Row& row, const Cm2809TimingInputs& in) {
  // A mode past the row's last one uses the last one, so the table lookups below stay within the
  // modes the row defines.
  const uint8_t mode = std::min<uint8_t>(in.mode, uint8_t(row.modes - 1));
  Cm2809FrameTiming t;
  const uint32_t fixed = row.min_frame_fixed[mode];
  // A fixed value of 0 marks a mode whose minimum follows the window: a height of 1080 gives 1260
  // lines.
  t.min_frame = fixed != 0 ? fixed : in.window_height + 180;
  // Columns run USB 3 8-bit, USB 3 deep, then the slower link in the same order. Both `full_lines`
  // and `kTransfer` rely on this order; a deep stream over USB 3 uses column 1.
  const size_t column = (in.usb3 ? 0 : 2) + (in.deep ? 1 : 0);
  t.full_line = row.full_lines[mode][column];
  t.line_length = LineLengthFor(t.full_line, in.percent);
  constexpr uint16_t kTransfer[] = {500, 2000, 6000, 24000};
  t.transfer = kTransfer[column];
  return t;
}

// Builds the sensor's crop rows by layout, then the four FPGA rows shared by the layouts. A layout
// that does its vertical crop in the sensor keeps the fixed `b`; kFpgaCrop adds y to it instead.
HwList Cm2809WindowList(const Cm2809Row& row, uint8_t mode, uint32_t w, uint32_t h, uint32_t x,
                        uint32_t y) {
  const Cm2809WindowRow& f = row.window[std::min<uint8_t>(mode, uint8_t(row.modes - 1))];
  // The offsets are 16-bit on the camera.
  const uint16_t ux = uint16_t(x), uy = uint16_t(y);
  HwList list;
  // This default stands for kHoldPage3: x = 16 on the CM2809 gives 16 / 4 + 2 = 6. The other two
  // layouts replace it, adding their offset before the division by 4.
  uint32_t a = uint16_t(ux / 4 + f.a);
  uint32_t b = f.b;
  switch (f.layout) {
    case Cm2809Crop::kFpgaCrop:
      list.Fpga(0x1003, 0x0400);
      a = uint16_t((ux + f.a) / 4);
      b = uint16_t(uy + f.b);
      break;
    case Cm2809Crop::kHoldPage3: {
      // The sensor window starts 20 rows below y and is 80 rows taller than the request. For y =
      // 200 and h = 1080 that is 220 and 1160, sent as 0x22DC, 0x2300 and 0x2688, 0x2704. The
      // 0x3401 and 0x3400 rows bracket the window as register hold, so new window rows belong
      // between them.
      const uint32_t top = uint32_t(uy) + 20, height = h + 80;
      list.Fpga(0x1002, 0x3401).Fpga(0x1003, 0x0403).Fpga(0x1003, 0x2000).Fpga(0x1003, 0x2100);
      list.Fpga(0x1003, 0x2200 | (top & 0xFF)).Fpga(0x1003, 0x2300 | ((top >> 8) & 0x1F));
      list.Fpga(0x1003, 0x24A0).Fpga(0x1003, 0x2511);
      list.Fpga(0x1003, 0x2600 | (height & 0xFF)).Fpga(0x1003, 0x2700 | ((height >> 8) & 0x1F));
      list.Fpga(0x1002, 0x3400);
      break;
    }
    case Cm2809Crop::kPage0Window: {
      // The row offset is scaled by the mode's `v_mul`, the height is not. In CM2810 mode 1, y =
      // 100 gives 2 x 100 + 44 = 244 and h = 400 gives 444. Each is sent as a low byte and a 4-bit
      // high part, hence 12 bits.
      const uint32_t v = uint32_t(uy) * f.v_mul + f.v_add, u = h + f.u_add;
      list.Fpga(0x1000, 0x1C00 | (v & 0xFF)).Fpga(0x1000, 0x1D00 | ((v >> 8) & 0xF));
      list.Fpga(0x1000, 0x1E00 | (u & 0xFF)).Fpga(0x1000, 0x1F00 | ((u >> 8) & 0xF));
      a = uint16_t((ux + f.a) / 4);
      break;
    }
  }
  list.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, a).Fpga(0x0B00, b);
  return list;
}

// Computes one sequencer entry much as Cm2809ExposureOf does, but also stores the exposure time
// itself as a 48-bit tick count and applies the model's own rounding of lines.
HwList Cm2809SequencerExposure(const Cm2809Row& row, uint32_t index, uint32_t time_us,
                               const Cm2809Timing& t) {
  // 10 ms at 72 MHz is 720,000 ticks, which split into 0, 10 and 64,640.
  const TickWords ticks = SplitTicks(TicksOf(time_us, row.frame.io_clock), TickWidth::k48);
  uint32_t lines = 0;
  if (row.integer_sequencer_lines) {
    // Integer rounding at the clock's whole megahertz; 2 without a line length or when
    // the quotient needs more than 32 bits.
    const uint64_t l = t.line_length;
    // Adding half a line length before the division rounds to nearest: (720,000 + 600) / 1200 =
    // 600.
    const uint64_t q = l == 0 ? 0 : (uint64_t(time_us) * uint64_t(row.frame.io_clock) + l / 2) / l;
    lines = l == 0 || q > 0xFFFFFFFF ? 2 : uint32_t(q);
  } else {
    lines = Cm2809ExposureLines(time_us, row.frame.io_clock, t.line_length);
  }
  lines = std::max<uint32_t>(lines, 2);
  // No minimum frame length and no even rounding here; a zero divisor still gives the
  // model's shortest frame.
  uint32_t frame = FrameLines({.numerator = row.frame_constant,
                               .line_length = t.line_length,
                               .precise = t.precise,
                               .min_frame = t.min_frame});
  uint32_t shutter = 12;
  // The test for 2 is needed here because no minimum is applied to the frame, and `frame - 2`
  // would wrap to a huge number.
  if (frame >= 2 && lines < frame - 2) {
    shutter = frame - lines;
  } else {
    frame = lines >= kCm2809MaxFrame ? kCm2809MaxFrame : lines + 2;
  }
  const TickWords exposure = SplitTicks(uint64_t(t.line_length) * shutter);
  HwList list;
  // The index row leads the list, as it does in the gain list below, and names the entry the
  // following rows describe.
  list.Fpga(0xEC52, index).Fpga(0xEC44, ticks.top).Fpga(0xEC45, ticks.high).Fpga(0xEC46, ticks.low);
  list.Fpga(0xEC48, shutter).Fpga(0xEC49, frame >> 16).Fpga(0xEC4A, frame & 0xFFFF);
  list.Fpga(0xEC40, exposure.high).Fpga(0xEC41, exposure.low);
  return list;
}

HwList Cm2809SequencerGain(Cm2809Gain form, uint32_t index, uint16_t gain_percent) {
  HwList list;
  list.Fpga(0xEC52, index);
  if (form == Cm2809Gain::kTenthDecibel) {
    // The sequencer takes the code plus one, unlike the live gain registers, and this form wants
    // it in both 0xEC42 and 0xEC43. The other form writes 0xEC43 alone: 100 % is 683 + 1 = 684.
    const uint16_t value = uint16_t(Cm2809GainCode(form, gain_percent) + 1);
    return list.Fpga(0xEC42, value).Fpga(0xEC43, value);
  }
  return list.Fpga(0xEC43, uint16_t(Cm2809GainCode(form, gain_percent) + 1));
}

// ---- The driver -----------------------------------------------------------------------------

namespace {

constexpr UsbConstants kCm2809Usb = UsbConstantsOf(SensorBase::kSonyCmos);

}  // namespace

// Lets the constant step lists use live driver state. An object holds a reference to the driver
// and is built on the stack for one run of a list; `still_on_` is fixed for that run.
class Cm2809Driver::Steps final : public StepHooks {
 public:
  Steps(Cm2809Driver& d, uint8_t still_on = 0) : d_(d), still_on_(still_on) {}
  uint32_t Source(uint8_t src) override {
    // The depth is looked up when the list asks for it, so a constant list follows the current
    // setting.
    if (src == step_src::kDepth) return d_.PlbIsHighDepth() ? 1 : 0;
    if (src == step_src::kStillOn) return still_on_;
    return 0;
  }
  HRESULT Body(const Step& s) override {
    switch (s.id) {
      case kCm2809ModeTableBody:
        // WriteModeTable returns nothing, so a failed write inside it cannot end the list.
        d_.WriteModeTable();
        return S_OK;
      case kCm2809StartTriplesBody:
        return d_.Send(HwList().Append(d_.m_row.start_triples));
      case kCm2809IspBody: {
        // Without a configuration the image processor is started from raw off and a setting of 0.
        const bool raw = d_.Cam::m_config != nullptr && d_.Cam::m_config->raw;
        const int32_t isp = d_.Cam::m_config != nullptr ? d_.Cam::m_config->isp : 0;
        return IspInit(d_.Port(), IspEnableValue(isp, raw), d_.m_row.bayer, 1);
      }
      case step_body::kSetResolution:
        return S_OK;  // stored by the caller before the list
      case step_body::kBandwidthStill:
        (void)d_.SetFrameTiming(d_.m_bandwidth, true, still_on_ != 0);
        // The timing result is dropped, so the list goes on to switch the output back on even when
        // a timing write failed.
        return S_OK;
      default:
        return E_NOTIMPL;
    }
  }

 private:
  Cm2809Driver& d_;
  uint8_t still_on_;
};

// The nonzero line and frame lengths give the exposure and rate arithmetic usable divisors until
// SetFrameTiming stores the real ones. The window starts at the first resolution, or 0 x 0 without
// a model.
Cm2809Driver::Cm2809Driver(const Cm2809Row& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : SonyUsbDriver<Cm2809Driver>(row.frame, model, config, path, kCm2809SoftwareSource),
      PlUsb<Cm2809Driver>(model, config),
      m_row(row),
      m_line_length(1200),
      m_window_width(model != nullptr ? model->restab[0].width : 0),
      m_window_height(model != nullptr ? model->restab[0].height : 0),
      m_min_frame(4224),
      m_full_line(1200) {
  PlBase::m_sensor = this;
}

Cm2809Driver::~Cm2809Driver() = default;

const ResolutionEntry& Cm2809Driver::Resolution() const {
  // Clamps the stored index to the last preview resolution, treating a count of 0 as 1 so that
  // `count - 1` cannot wrap. The model must not be null here, although the constructor accepts
  // that.
  const uint32_t count = std::max<uint32_t>(Cam::m_model->info.preview, 1);
  return Cam::m_model->restab[std::min<uint32_t>(m_resolution, count - 1)];
}

HRESULT Cm2809Driver::OpenDevice() {
  OpenOutcome outcome;
  const HRESULT hr = RunOpen(*this, *m_row.frame.open, m_row.frame.chip_id, outcome);
  // A failed open leaves the revision and version of the previous one untouched.
  if (SUCCEEDED(hr)) {
    m_revision = outcome.revision;
    m_version = outcome.version;
  }
  return hr;
}

FrameReadPlan Cm2809Driver::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_row.frame, 0);
  // The wait depends on the trigger mode and the longest exposure at the time of the call, so the
  // plan has to be made anew after either changes.
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

HRESULT Cm2809Driver::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  // The qualifier is required: the member of the same name would hide the free function.
  return ostrel::ReadFpgaVersion(Port(), version);
}

HRESULT Cm2809Driver::RunList(const StepList& list) {
  Steps hooks(*this);
  return RunSteps(*this, hooks, list);
}

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT Cm2809Driver::StartCamera(uint8_t resolution) {
  // This comes before the list because the mode-table step reads the stored resolution to pick its
  // table and window.
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return RunList(m_row.init);
}

HRESULT Cm2809Driver::StopCamera() {
  (void)RunList(m_row.stop);
  // A stop is answered with success even if its list ended early on a failed write.
  return S_OK;
}

// The output is off at 0x0100 while the frame memory is flushed and the mode table replaced, and
// is switched on again last. The earlier steps ignore failures so that this last write is still
// reached.
HRESULT Cm2809Driver::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*flag*/) {
  using namespace step;
  // The still mode runs at its fastest frame rate; the user's precise value is held for
  // the return.
  static constexpr Step kSwitch[] = {Write(0x0100, 0, OnFail::kIgnore),
                                     Write(0x1000, 1, OnFail::kIgnore),
                                     {.kind = StepKind::kDdrFlush, .fail = OnFail::kIgnore},
                                     Body(kCm2809ModeTableBody, OnFail::kIgnore),
                                     Write(0x1000, 0, OnFail::kIgnore),
                                     Body(step_body::kBandwidthStill, OnFail::kIgnore),
                                     Write(0x0100, 0xFFFF)};
  // Both fields are set before the list runs, since the mode table, window and frame timing all
  // look up the current resolution.
  m_resolution = resolution;
  m_resolution_link = resolution;
  // A nonzero `still` makes the bandwidth step keep the user's rate aside; with 0 the same step
  // applies that rate again.
  Steps hooks(*this, still != 0 ? 1 : 0);
  return RunSteps(*this, hooks, std::span<const Step>(kSwitch));
}

void Cm2809Driver::WriteModeTable() {
  const uint8_t mode = Mode();
  (void)WriteRegister(this, 0x0400, m_row.mode_register_is_mode ? mode : 0);
  (void)Send(HwList().Append(m_row.mode_tables[mode]));
  // Loading a table resets the window to the full resolution at offset 0, so a region has to be
  // written again afterwards.
  const ResolutionEntry& res = Resolution();
  SetSensorWindow(res.width, res.height, 0, 0);
}

void Cm2809Driver::SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // Rows without this flag get their ring from SetFrameTiming, which uses the window size stored
  // below.
  if (m_row.ring_with_window) ConfigDdr(w, h);
  m_window_width = w;
  m_window_height = h;
  (void)Send(Cm2809WindowList(m_row, Mode(), w, h, x, y));
}

HRESULT Cm2809Driver::ConfigDdr(uint32_t width, uint32_t height) {
  const DdrFrames3 ddr = ConfigDdrFrames3(width, height, PlbIsHighDepth(), m_realtime != 0);
  m_ring_frames = ddr.ring_frames;
  // Both lists are sent even when the first fails, and the first failure is the one returned.
  const HRESULT ring = Send(ddr.ring);
  const HRESULT packing = Send(ddr.packing);
  return FAILED(ring) ? ring : packing;
}

HRESULT Cm2809Driver::SetRealtime(uint8_t mode) {
  m_realtime = mode;
  return SetRealtimeFrameSize(Port(), mode, m_ring_frames);
}

HRESULT Cm2809Driver::DdrFlush() {
  return CUsb::DdrFlush();
}

// ---- Exposure, gain, timing ----------------------------------------------------------------

Cm2809Timing Cm2809Driver::Snapshot() const {
  // Loads the shared values once, so the calculation that follows uses the same copy throughout.
  return {.line_length = m_line_length.load(std::memory_order_relaxed),
          .min_frame = m_min_frame.load(std::memory_order_relaxed),
          .precise = m_precise};
}

HRESULT Cm2809Driver::SetExpoTimeInternal(uint32_t time) {
  const Cm2809Timing t = Snapshot();
  const Cm2809Exposure e = Cm2809ExposureOf(m_row, time, t);
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.frame,
               t.precise, t.line_length);
  return Send(e.list);
}

HRESULT Cm2809Driver::SetExpoGainInternal(uint16_t gain) {
  return Send(Cm2809GainList(m_row.gain, gain));
}

Cm2809FrameTiming Cm2809Driver::FrameTimingNow(uint8_t percent) const {
  return Cm2809FrameTimingOf(m_row, {.mode = Mode(),
                                     .window_height = window_height(),
                                     .usb3 = Usb3(),
                                     .deep = PlbIsHighDepth(),
                                     .percent = percent});
}

// Recomputes minimum frame, ring and line length for the stored window and current depth, then
// re-applies the frame rate if `apply` is set. The rate comes last because its frame length
// depends on the line length just written.
HRESULT Cm2809Driver::SetFrameTiming(uint8_t percent, bool apply, bool keep) {
  const Cm2809FrameTiming t = FrameTimingNow(percent);
  m_min_frame = t.min_frame;
  HRESULT hr = ConfigDdr(window_width(), window_height());
  m_full_line = t.full_line;
  m_line_length = t.line_length;
  const HRESULT line = WriteRegister(this, 0x0700, uint16_t(t.line_length));
  const HRESULT transfer = WriteRegister(this, 0x1A00, t.transfer);
  // The line and transfer writes are both attempted; the error reported is the earliest of ring,
  // line and transfer.
  if (SUCCEEDED(hr)) hr = FAILED(line) ? line : transfer;
  // A frame rate over a line length the camera did not take would be wrong.
  if (FAILED(hr)) return hr;
  if (!apply) return S_OK;
  if (keep) {
    const uint32_t held = m_precise;
    (void)SetPrecise(MaxFrameRateOf(m_row.frame_constant, t.min_frame, t.line_length));
    // SetPrecise has run the camera at its fastest rate; putting the old number back in the field
    // alone leaves the camera as it is. With a 1260-line minimum and a 1200-tick line the CM2810
    // runs at 476 tenths, while a stored 300 waits for the return.
    m_precise = held;
  } else {
    (void)SetPrecise(m_precise);
  }
  return S_OK;
}

HRESULT Cm2809Driver::SetBandwidth(uint8_t percent, bool apply) {
  (void)SetFrameTiming(percent, apply, false);
  // Failures of the timing writes are not passed to the caller.
  return S_OK;
}

// Follows the current line length, so lowering the bandwidth lowers this bound.
uint32_t Cm2809Driver::GetMaxFrameRate() {
  return MaxFrameRateOf(m_row.frame_constant, min_frame(), line_length());
}

uint32_t Cm2809Driver::GetMinFrameRate() {
  return MinFrameRateOf(m_row.frame_constant, full_line());
}

// The parameter is unused: the depth is read from the stream state, which must already hold the
// new value when this is called.
void Cm2809Driver::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  ConfigDdr(window_width(), window_height());
  // Depth selects another line-length column, so the timing and the rate have to follow it.
  SetFrameTiming(m_bandwidth, true, false);
}

// ---- Region ---------------------------------------------------------------------------------

RoiRect Cm2809Driver::AlignRoi(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  // The row step comes from the model row, 16 on the CM2809 and 4 on the CM2810, and the limits
  // are those of the current resolution.
  return AlignRegion(rect, RoiGrid{16, m_row.row_step, 128, 32}, int32_t(res.width),
                     int32_t(res.height));
}

void Cm2809Driver::WriteRoiRegisters(const RoiRect& rect) {
  const ResolutionEntry& res = Resolution();
  RoiRect r = rect;
  if (r == RoiRect{}) r = {0, 0, int32_t(res.width), int32_t(res.height)};
  // The horizontal offset counts from the right edge: {96, 200, 1392, 1000} in a 1920-wide mode
  // becomes 1296 x 800 at x = 528, y = 200.
  SetSensorWindow(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top),
                  uint32_t(int32_t(res.width) - r.right), uint32_t(r.top));
  // Must follow the window, because the minimum frame length can depend on the height just stored.
  SetFrameTiming(m_bandwidth, true, false);
}

// ---- Trigger ----------------------------------------------------------------------------------

HRESULT Cm2809Driver::SetTriggerEnable(bool on) {
  HRESULT hr = S_OK;
  // Going on, the output is stopped before the flush so that no new frame enters the emptied
  // memory; going off, the flush comes before the output restarts. The trigger register changes
  // last, and the first failure ends the sequence.
  if (on) {
    if (FAILED(hr = WriteRegister(this, 0x0100, 0))) return hr;
    if (FAILED(hr = DdrFlush())) return hr;
  } else {
    if (FAILED(hr = DdrFlush())) return hr;
    if (FAILED(hr = WriteRegister(this, 0x0100, 0xFFFF))) return hr;
  }
  return WriteRegister(this, 0xEC00, on ? 1 : 0);
}

// The leading 0 guarantees a rising edge whatever level the register held, and the closing 0
// leaves it ready for the next pulse.
HRESULT Cm2809Driver::Pulse() {
  return Send(HwList().Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

HRESULT Cm2809Driver::StartSensor() {
  StepChain chain;
  // In trigger mode the enable comes before the source is chosen; in video the order is flush,
  // output on, trigger off. Both paths end with the write to 0xEE00.
  if (m_trigger_mode.load(std::memory_order_relaxed) != 0) {
    chain.Then([&] { return SetTriggerEnable(true); }).Then([&] {
      return SetTriggerSource(m_trigger_source);
    });
  } else {
    chain.Then([&] { return DdrFlush(); })
        .Then([&] { return WriteRegister(this, 0x0100, 0xFFFF); })
        .Then([&] { return WriteRegister(this, 0xEC00, 0); });
  }
  return chain.Then([&] { return WriteRegister(this, 0xEE00, 1); }).result();
}

// Applies the mode already stored in `m_trigger_mode`, so the caller has to store it first. Write
// failures are dropped so that the final Pause(0) is reached and the stream is not left paused.
void Cm2809Driver::SetTriggerMode(uint8_t /*previous*/) {
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)Pause(1);
  win::SleepMs(10);
  if (mode == 0) {
    if (SUCCEEDED(DdrFlush()) && SUCCEEDED(WriteRegister(this, 0x0100, 0xFFFF)))
      (void)WriteRegister(this, 0xEC00, 0);
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);  // the sequencer runs in trigger modes only
    // Only rows with this flag, the CM2810 here, send the exposure again on the return to video.
    if (m_row.reexpose_in_video) (void)CallExpoProcTime();
  } else if (mode == 1) {
    (void)SetTriggerEnable(true);
    (void)SetTriggerSource(kCm2809SoftwareSource);
  } else if (mode == 2) {
    (void)SetTriggerEnable(true);
    (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
  }
  (void)DdrFlush();
  (void)Pause(0);
  win::SleepMs(10);
}

// Two counts are commands: 0xFFFF stops a burst and 0 re-arms the trigger with the stream paused.
// Other counts set the burst length first, then pulse if the source is software or the trigger is
// mixed; with a hardware source alone no pulse is sent.
HRESULT Cm2809Driver::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) return StopTriggerBurst(*this, 0x0100);
  if (count == 0) return RearmTriggerPaused(*this, 0x0100);
  StepChain chain;
  chain.Then([&] { return SetBurstCount(count); });
  if (m_trigger_source == kCm2809SoftwareSource ||
      m_mixed_trigger.load(std::memory_order_relaxed) != 0) {
    chain.Then([&] { return Pulse(); });
  }
  return chain.result();
}

HRESULT Cm2809Driver::SetBurstCount(uint16_t count) {
  const HRESULT hr = CIoUsb::SetBurstCount(count);
  if (FAILED(hr)) return hr;
  // Runs only after the count was accepted, so a failed count leaves the exposure as it was.
  return CallExpoProcTime();
}

// ---- Sequencer ----------------------------------------------------------------------------------

HRESULT Cm2809Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode != 0 ? 1 : 0);
  if (FAILED(hr)) return hr;
  // Leaving the sequencer runs the normal exposure processing again, and its result does not
  // affect the answer.
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2809Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return Send(Cm2809SequencerExposure(m_row, step, time, Snapshot()));
}

HRESULT Cm2809Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  // Clamping before the cast matters: 65,636 would otherwise wrap to 100.
  return Send(Cm2809SequencerGain(m_row.gain, step, uint16_t(std::min<uint32_t>(gain, 0xFFFF))));
}

// ---- Rows
// ------------------------------------------------------------------------------------------

namespace {

using step::Body;
using step::Wait;
using step::Write;

// Sensor registers are reached through FPGA registers 0x1000 and up, where the value's high byte
// is the sensor address and its low byte the data.
constexpr HwTriple Cm2809Triple(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

// The mode tables. Their lengths, first and last rows and the rows that carry the
// readout mode are the cameras'; the rest are sensor trim settings not known here. Those
// are placeholder writes into pages 0x10-0x17 from address 0x80, clear of every address
// the driver itself writes (shutter, gain, window, register hold); replace them with the
// sensor maker's settings when a real camera is at hand. The simulator takes any value.
constexpr HwTriple Cm2809Placeholder(size_t i) {
  // Row 0 is 0x1010 with 0x8000, and row 9 is 0x1011 with 0x8109. Addresses repeat after 8 x 0x70
  // = 896 rows, beyond the longest table here.
  return Cm2809Triple(uint16_t(0x1010 + i % 8),
                      uint16_t((0x80 + (i / 8) % 0x70) << 8 | (i & 0xFF)));
}

// Places one real row at index `at` of a table. The index must be below the table's length; one
// past it fails to compile, as the tables are built at compile time.
struct Cm2809Known {
  size_t at;
  uint16_t reg, value;
};

template <size_t N, size_t K>
constexpr std::array<HwTriple, N> Cm2809Table(const Cm2809Known (&known)[K]) {
  std::array<HwTriple, N> t{};
  for (size_t i = 0; i < N; ++i) t[i] = Cm2809Placeholder(i);
  // The known rows go in after the fill, so they replace the placeholders at their positions and
  // leave the length unchanged.
  for (const Cm2809Known& k : known) t[k.at] = Cm2809Triple(k.reg, k.value);
  return t;
}

// CM2809: both modes start with the same three page-2 rows and end with the same three
// page-0x1A rows; 15 rows carry the readout mode.
constexpr size_t kCm2809ModeRows = 351;
constexpr Cm2809Known kCm2809Mode0[] = {
    {0, 0x1002, 0x140A},  {1, 0x1002, 0x1522},  {2, 0x1002, 0x16B1},   {6, 0x1002, 0x3C01},
    {7, 0x1002, 0xD0A0},  {8, 0x1002, 0xD111},  {9, 0x1002, 0xD2A0},   {10, 0x1002, 0xD311},
    {11, 0x1002, 0xD434}, {12, 0x1002, 0xD512}, {14, 0x1002, 0xD82F},  {15, 0x1002, 0xD901},
    {17, 0x1002, 0xE208}, {18, 0x1002, 0xE310}, {19, 0x1002, 0xE618},  {52, 0x1007, 0x21C9},
    {56, 0x1007, 0x4632}, {70, 0x1008, 0x10FF}, {348, 0x101A, 0xB483}, {349, 0x101A, 0xB884},
    {350, 0x101A, 0xBC85}};
constexpr Cm2809Known kCm2809Mode1[] = {
    {0, 0x1002, 0x140A},  {1, 0x1002, 0x1522},  {2, 0x1002, 0x16B1},   {6, 0x1002, 0x3C09},
    {7, 0x1002, 0xD0D0},  {8, 0x1002, 0xD108},  {9, 0x1002, 0xD2D0},   {10, 0x1002, 0xD308},
    {11, 0x1002, 0xD44C}, {12, 0x1002, 0xD509}, {14, 0x1002, 0xD8D1},  {15, 0x1002, 0xD900},
    {17, 0x1002, 0xE20C}, {18, 0x1002, 0xE314}, {19, 0x1002, 0xE620},  {52, 0x1007, 0x2165},
    {56, 0x1007, 0x4619}, {70, 0x1008, 0x1000}, {348, 0x101A, 0xB483}, {349, 0x101A, 0xB884},
    {350, 0x101A, 0xBC85}};
constexpr auto kCm2809Table0 = Cm2809Table<kCm2809ModeRows>(kCm2809Mode0);
constexpr auto kCm2809Table1 = Cm2809Table<kCm2809ModeRows>(kCm2809Mode1);
constexpr HwTriple kCm2809Start[] = {Cm2809Triple(0x1007, 0xB400), Cm2809Triple(0x1007, 0xB500),
                                     Cm2809Triple(0x100C, 0x00C1), Cm2809Triple(0x1002, 0x0000)};

// CM2810: the three tables differ in their first row (the readout mode).
constexpr size_t kCm2810ModeRows = 205;
// The first row is a parameter, so the three tables share the other five known rows.
template <uint16_t kFirst>
constexpr Cm2809Known kCm2810Mode[] = {{0, 0x1000, kFirst},   {1, 0x1000, 0x0410},
                                       {2, 0x1000, 0x623E},   {202, 0x101E, 0xFC01},
                                       {203, 0x101F, 0x34FF}, {204, 0x101F, 0x350F}};
constexpr auto kCm2810Table0 = Cm2809Table<kCm2810ModeRows>(kCm2810Mode<0x030E>);
constexpr auto kCm2810Table1 = Cm2809Table<kCm2810ModeRows>(kCm2810Mode<0x0303>);
constexpr auto kCm2810Table2 = Cm2809Table<kCm2810ModeRows>(kCm2810Mode<0x0305>);
constexpr HwTriple kCm2810Start[] = {Cm2809Triple(0x1000, 0x5A00), Cm2809Triple(0x1000, 0x5400),
                                     Cm2809Triple(0x1000, 0x5500), Cm2809Triple(0x1000, 0x0900),
                                     Cm2809Triple(0x1000, 0xA101), Cm2809Triple(0x1000, 0x5700),
                                     Cm2809Triple(0x1000, 0x1B01)};

// The value is not in the step: `src` makes the interpreter ask the hook class for the depth when
// the list runs.
constexpr Step Cm2809DepthWrite() {
  return {
      .kind = StepKind::kWrite, .reg = 0x0200, .src = step_src::kDepth, .fail = OnFail::kReturn};
}

// Sensor start: a failed depth write or start table ends it; the image-processor start
// answers for the rest.
constexpr Step kCm2809Init[] = {Cm2809DepthWrite(),
                                Body(kCm2809ModeTableBody, OnFail::kIgnore),
                                Body(kCm2809StartTriplesBody, OnFail::kReturn),
                                Wait(50),
                                Write(0x0100, 0xFFFF, OnFail::kIgnore),
                                Write(0xEE00, 1, OnFail::kIgnore),
                                Body(kCm2809IspBody)};
// Of the writes to 0x1000, 0x0000 and 0x0100 clear addresses 0 and 1 after the table, and 0x0201
// sets address 2 once the output is on. The waits between them belong to this order.
constexpr Step kCm2810Init[] = {Write(0x1F08, 3, OnFail::kIgnore),
                                Wait(100),
                                Cm2809DepthWrite(),
                                Body(kCm2809ModeTableBody, OnFail::kIgnore),
                                Write(0x1000, 0x0000, OnFail::kIgnore),
                                Wait(1),
                                Write(0x1000, 0x0100, OnFail::kIgnore),
                                Wait(20),
                                Body(kCm2809StartTriplesBody, OnFail::kReturn),
                                Write(0x0100, 0xFFFF, OnFail::kIgnore),
                                Wait(20),
                                Write(0x1000, 0x0201, OnFail::kIgnore),
                                Write(0xEE00, 1, OnFail::kIgnore),
                                Body(kCm2809IspBody)};

// Stop: the first failed write ends the list.
constexpr Step kCm2809Stop[] = {Write(0x0100, 0, OnFail::kEnd), Write(0x1000, 2, OnFail::kEnd),
                                Wait(2)};
// Undoes the start in reverse: address 2 back to 0, address 1 to 1, 0x5A from 0 to 3 and address 0
// to 1.
constexpr Step kCm2810Stop[] = {Write(0x0100, 0, OnFail::kEnd),
                                Write(0x1000, 0x0200, OnFail::kEnd),
                                Wait(2),
                                Write(0x1000, 0x0101, OnFail::kEnd),
                                Write(0x1000, 0x5A03, OnFail::kEnd),
                                Write(0x1000, 0x0001, OnFail::kEnd)};

constexpr OpenTailStep kCm2809RevisionTail[] = {{.op = OpenTailOp::kRevisionByte}};
constexpr OpenForm kCm2809Open{
    .chip_reg = 0xFF00, .tail = kCm2809RevisionTail, .result = OpenResult::kZero};
constexpr VersionedTrailer kCm2809Footer[] = {{0,
                                               {.length = 68,
                                                .from = FieldFrom::kTrailerStart,
                                                .counter_at = 48,
                                                .stamp_at = 56,
                                                .divisor = 100.0}}};

}  // namespace

// clang-format off
const Cm2809Row kCm2809{
    .frame = {.label = "CM2809", .subsystem = 28, .pids = {0x15A8, 0x15A9}, .base = SensorBase::kSonyCmos,
              .io = IoMixin::kIoUsb, .io_clock = 74.25, .usb = kCm2809Usb, .chip_id = 0x1291,
              .open = &kCm2809Open, .trailer = kCm2809Footer, .start_form = kStartSensor, .stop_form = kOwnForm,
              .still_form = kOwnForm, .caps = kCapsBodyA, .ring_bytes = kFrameMemoryBytes,
              .ring_margin = kRingMargin},
    .frame_constant = 742500000,
    .shutter = Cm2809Shutter::kPage4Wide,
    .gain = Cm2809Gain::kTenthDecibel,
    .modes = 2,
    .full_lines = {{{781, 2496, 7810, 24960}, {395, 1200, 3950, 12000}, {395, 1200, 3950, 12000}}},
    .min_frame_fixed = {0, 2380, 2380},
    .window = {{{.layout = Cm2809Crop::kHoldPage3, .a = 2, .b = 104},
                {.layout = Cm2809Crop::kFpgaCrop, .b = 73},
                {.layout = Cm2809Crop::kFpgaCrop, .b = 73}}},
    .ring_with_window = false,
    .mode_register_is_mode = false,
    .reexpose_in_video = false,
    .integer_sequencer_lines = false,
    .row_step = 16,
    .mode_tables = {kCm2809Table0, kCm2809Table1, kCm2809Table1},
    .start_triples = kCm2809Start,
    .init = {kCm2809Init},
    .stop = {kCm2809Stop},
    .bayer = 4,
};

// `frame_constant` is ten times `io_clock` in hertz because rates are in tenths: 72 MHz gives
// 720,000,000, and 74.25 MHz gives the CM2809's 742,500,000. The two fields must change together,
// or frame rate and exposure would disagree.
const Cm2809Row kCm2810{
    .frame = {.label = "CM2810", .subsystem = 28, .pids = {0x15A2, 0x15A3}, .base = SensorBase::kSonyCmos,
              .io = IoMixin::kIoUsb, .io_clock = 72.0, .usb = kCm2809Usb, .chip_id = 0x1291,
              .open = &kCm2809Open, .trailer = kCm2809Footer, .start_form = kStartSensor, .stop_form = kOwnForm,
              .still_form = kOwnForm, .caps = kCapsBodyA, .ring_bytes = kFrameMemoryBytes,
              .ring_margin = kRingMargin},
    .frame_constant = 720000000,
    .shutter = Cm2809Shutter::kPage0Short,
    .gain = Cm2809Gain::kInverse2047,
    .modes = 3,
    .full_lines = {{{1200, 2496, 14400, 28800}, {1000, 2000, 4712, 9424}, {500, 1000, 2952, 5904}}},
    .min_frame_fixed = {0, 0, 0},
    .window = {{{.layout = Cm2809Crop::kPage0Window, .v_mul = 1, .v_add = 76, .u_add = 36, .a = 76, .b = 85},
                {.layout = Cm2809Crop::kPage0Window, .v_mul = 2, .v_add = 44, .u_add = 44, .a = 28, .b = 67},
                {.layout = Cm2809Crop::kPage0Window, .v_mul = 3, .v_add = 48, .u_add = 36, .a = 24, .b = 55}}},
    .ring_with_window = true,
    .mode_register_is_mode = true,
    .reexpose_in_video = true,
    .integer_sequencer_lines = true,
    .row_step = 4,
    .mode_tables = {kCm2810Table0, kCm2810Table1, kCm2810Table2},
    .start_triples = kCm2810Start,
    .init = {kCm2810Init},
    .stop = {kCm2810Stop},
    .bayer = 4,
};
// clang-format on

}  // namespace ostrel::models::group2
