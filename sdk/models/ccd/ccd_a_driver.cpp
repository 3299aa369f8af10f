#include "models/ccd/ccd_a_driver.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/plbase/pixel_formats.h"
#include "base/usb/usb_requests.h"
#include "device/camera/base_impl.h"
#include "device/camera/plbase_pipeline.h"
#include "models/ccd/exposure_gain.h"
#include "models/ccd/frame_rows.h"
#include "models/ccd/start_programs.h"
#include "models/ccd/still_arithmetic.h"
#include "models/ccd/trigger.h"
#include "models/common/linear_tables.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "pipeline/auto_exposure.h"
#include "pipeline/pipeline.h"
#include "win/clock.h"
#include "win/event.h"

namespace ostrel::models::ccd {

namespace {

constexpr UsbConstants kUsbCcdA = UsbConstantsOf(SensorBase::kCcd);

// The default 8-bit linear tables: black up to the row's darkest inputs, then rising
// evenly to 255. Their curves beyond that shape are the camera maker's; the rows that
// share a table by the record share one here.
template <size_t kZeros>
constexpr std::array<uint8_t, 256> BlackThenEven() {
  std::array<uint8_t, 256> t{};
  for (size_t i = kZeros; i < 256; ++i) t[i] = uint8_t(((i - kZeros + 1) * 255 + (256 - kZeros) / 2) / (256 - kZeros));
  return t;
}
// CcdA25's own table: its first thirteen values as the camera has them, then even.
constexpr std::array<uint8_t, 256> kLinearCcdA25 = [] {
  constexpr uint8_t kHead[] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 4, 5, 6, 7};
  std::array<uint8_t, 256> t{};
  for (size_t i = 0; i < std::size(kHead); ++i) t[i] = kHead[i];
  constexpr size_t kFrom = std::size(kHead) - 1;
  for (size_t i = std::size(kHead); i < 256; ++i) t[i] = uint8_t(7 + ((i - kFrom) * 248 + (255 - kFrom) / 2) / (255 - kFrom));
  return t;
}();
constexpr auto kLinear12 = BlackThenEven<12>();
constexpr auto kLinear8 = BlackThenEven<8>();
constexpr auto kLinear13 = BlackThenEven<13>();
constexpr auto kLinear11 = BlackThenEven<11>();
static_assert(kLinear12[11] == 0 && kLinear12[12] > 0 && kLinear12[255] == 255);
static_assert(kLinearCcdA25[12] == 7 && kLinearCcdA25[255] == 255);

constexpr CcdARow Row(std::string_view label, uint8_t number) { return {.label = label, .number = number}; }
constexpr CcdARow Packed(CcdARow r) {
  r.packed_at_construction = true;
  return r;
}
constexpr CcdARow Linear(CcdARow r, std::span<const uint8_t> table) {
  r.linear = table;
  return r;
}
constexpr CcdARow Bayer(CcdARow r, BayerAtOpen b) {
  r.bayer = b;
  return r;
}
constexpr CcdARow Still(CcdARow r, CcdStill s) {
  r.still = s;
  return r;
}
constexpr CcdARow AfeFormKept(CcdARow r) {
  r.keeps_afe_form = true;
  return r;
}

// The packed rows set their flag at construction (CcdA01 writes packed directly and
// leaves it clear); the dual rows learn it at open.
constexpr std::array<CcdARow, 42> kCcdARows = {{
    Row("CcdA01", 1),
    Packed(Row("CcdA02", 2)),
    Packed(Row("CcdA03", 3)),
    Packed(Row("CcdA04", 4)),
    Packed(Row("CcdA05", 5)),
    Packed(Row("CcdA06", 6)),
    Packed(Row("CcdA07", 7)),
    Packed(Row("CcdA08", 8)),
    Packed(Row("CcdA09", 9)),
    Linear(Packed(Row("CcdA10", 10)), kLinear12),
    Row("CcdA11", 11),
    Packed(Row("CcdA12", 12)),
    Packed(Row("CcdA13", 13)),
    Packed(Row("CcdA14", 14)),
    Packed(Row("CcdA15", 15)),
    Row("CcdA16", 16),
    Packed(Row("CcdA17", 17)),
    Linear(Bayer(Row("CcdA18", 18), BayerAtOpen::kOneWhenSet), kLinear12),
    Linear(Packed(Row("CcdA19", 19)), kLinear12),
    Row("CcdA20", 20),
    Row("CcdA21", 21),
    Linear(Row("CcdA22", 22), kLinear12),
    Linear(Row("CcdA23", 23), kLinear12),
    Still(Row("CcdA24", 24), CcdStill::kTwoResolution),
    Linear(Row("CcdA25", 25), kLinearCcdA25),
    Row("CcdA26", 26),
    Row("CcdA27", 27),
    Packed(Row("CcdA28", 28)),
    Linear(Row("CcdA29", 29), kLinear12),
    Linear(Row("CcdA30", 30), kLinear12),
    Linear(Packed(Row("CcdA31", 31)), kLinear12),
    Linear(Bayer(Row("CcdA32", 32), BayerAtOpen::kZeroWhenSet), kLinear8),
    Linear(Packed(Row("CcdA33", 33)), kLinear8),
    Linear(AfeFormKept(Row("CcdA34", 34)), kLinear13),
    Linear(Packed(Row("CcdA35", 35)), kLinear13),
    Linear(Row("CcdA36", 36), kLinear13),
    Linear(Packed(Row("CcdA37", 37)), kLinear13),
    Linear(Row("CcdA38", 38), kLinear11),
    Linear(Packed(Row("CcdA39", 39)), kLinear11),
    Still(Packed(Row("CcdA40", 40)), CcdStill::kGainAsExposure),
    Still(Row("CcdA41", 41), CcdStill::kTwoResolution),
    Still(Packed(Row("CcdA42", 42)), CcdStill::kGainAsExposure),
}};

constexpr bool RowsNumbered() {
  for (size_t i = 0; i < kCcdARows.size(); ++i) {
    if (kCcdARows[i].number != i + 1) return false;
  }
  return true;
}
static_assert(RowsNumbered());

const FrameRow& FrameRowOfCcdA(const CcdARow& row) {
  for (const FrameRow& f : FrameRows()) {
    if (f.label == row.label) return f;
  }
  return FrameRows().front();  // every label has its frame row (tested)
}

PipelineRef StillPipeline(const PlBase& base) {
  if (PipelineRef p = base.pipeline8()) return p;
  return base.pipeline16();
}

}  // namespace

std::span<const CcdARow> CcdARows() { return kCcdARows; }

bool ReadsAfeForm(const CcdARow& row) { return !FrameRowOfCcdA(row).open->tail.empty(); }

const CcdARow* CcdARowByLabel(std::string_view label) {
  for (const CcdARow& r : kCcdARows) {
    if (r.label == label) return &r;
  }
  return nullptr;
}

CcdADriver::CcdADriver(const CcdARow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCcd(&m_resolution_link, kUsbCcdA.endpoint, model, config, path, kUsbCcdA.transfer_blocks,
           kUsbCcdA.framing),
      PlUsb<CcdADriver>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
  m_packed_afe = row.packed_at_construction ? 1 : 0;
  if (const CcdTimingProgram* program = kCcdTimingRows[Column()]) m_timing = program->initial;
  if (!row.linear.empty()) cmos_b::InstallLinearTable(*this, row.linear.data());
}

CcdADriver::~CcdADriver() = default;

// The USB open with the row's options; the dual rows read the AFE form byte (a failed
// request leaves 0: the legacy form) and never fail on it.
HRESULT CcdADriver::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *FrameRowOfCcdA(m_row).open, 0, out);
  if (FAILED(hr)) return hr;
  if (!ReadsAfeForm(m_row)) return hr;
  const bool packed = out.revision == 1;
  m_packed_afe = packed ? 1 : 0;
  if (m_row.keeps_afe_form) m_afe_form = out.revision;
  if (m_row.bayer != BayerAtOpen::kKept) {
    const uint8_t bayer = uint8_t((m_row.bayer == BayerAtOpen::kOneWhenSet) == packed ? 1 : 0);
    if (bayer != m_bayer) {
      m_bayer = bayer;
      (void)PlbInit(m_pixel_format, false);
    }
  }
  return hr;
}

// ---- Frames ---------------------------------------------------------------------------

// One read of the row's length and block count into the frame's buffer, which holds at
// most the record's frame size (less where the request says so: the front buffers of the
// 816-wide index hold its 680 rows). A frame whose kept bytes would not fit answers -1
// without reading; the 816-wide mode, which reads 2625 lines to keep 680, reads through
// a block of the driver's own when the frame's buffer holds only the kept rows. The
// interlaced rows' blocks are placed by OnGrabPacket within the buffer read into.
int32_t CcdADriver::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  const CcdReadRow& row = kCcdReadRows[Column()];
  const CcdReadPlan plan = PlanCcdRead(row, width, height, IsDeepFormat(frame.pixel_format), block_size(),
                                       m_trigger_mode.load() != 0, m_expo_max);
  uint64_t capacity = Cam::m_model->framesize;
  if (frame.capacity != 0) capacity = std::min(capacity, frame.capacity);
  const uint64_t kept = CcdKeptBytes(row, width, plan.length);
  if (frame.data == nullptr || kept > capacity) return -1;
  uint8_t* into = frame.data;
  if (plan.length > capacity) {
    m_staging.resize(plan.length);
    into = m_staging.data();
    capacity = plan.length;
  }
  m_geometry = plan.geometry;
  m_interlace = plan.state;
  m_capacity = capacity;
  const int32_t read =
      UsbGrabFrame(*this, m_frame_read, into, stop, plan.length, plan.timeout_ms, plan.block_count, nullptr);
  KeepEveryThirdLine816(row, width, read, std::span<uint8_t>(into, size_t(capacity)));
  if (into != frame.data && read > 0) std::memcpy(frame.data, into, size_t(kept));
  return read;
}

bool CcdADriver::OnGrabPacket(GrabPlan& plan, uint32_t index) {
  return PlaceCcdBlock(plan, index, m_geometry, m_interlace, m_capacity);
}

// ---- Exposure, gain, speed, depth, trigger ---------------------------------------------

HRESULT CcdADriver::SetExpoTimeInternal(uint32_t time) {
  const ExposureRow& row = kExposureRows[Column()];
  const ExposureInputs in{.time_us = time,
                          .speed_level = m_speed,
                          .packed_afe = m_packed_afe != 0,
                          .resolution = uint8_t(m_resolution_link),
                          .line_length = m_timing.lineLength,
                          .frame_length = m_timing.frameLength,
                          .afe_form = m_afe_form};
  if (row.map_from_afe_form) m_packed_afe = ExposurePackedAfe(row, in) ? 1 : 0;
  return Send(ExposureWrites(row, in));
}

HRESULT CcdADriver::SetExpoGainInternal(uint16_t gain) {
  return Send(GainWrites(kExposureRows[Column()], gain, m_packed_afe != 0));
}

// The stages' hand-backs: the exposure and gain through the setters, the stream reset.
HRESULT CcdADriver::RunStages(std::span<const CcdStage> stages) {
  return RunCcdStages(*this, stages, [this](CcdHandBack back) {
    if (back == CcdHandBack::kPushExposure) (void)CallExpoProcBoth();
    if (back == CcdHandBack::kStreamReset) (void)StreamReset(*this);
  });
}

HRESULT CcdADriver::SetSpeed(uint16_t speed, bool force) {
  if (kCcdTimingRows[Column()] == nullptr) return PlBase::SetSpeed(speed, force);
  return ChangeSpeed(speed, force);
}

// Holds frames, loads the timing of the new speed and depth, hands back for the
// exposure (at the new line length), releases frames in video mode. Answers 1 for
// CcdA10's unforced same speed, else 0 whatever the writes did: a failed load shows as
// missing frames.
HRESULT CcdADriver::ChangeSpeed(uint16_t speed, bool force) {
  const CcdSpeedChange change =
      PlanCcdSpeedChange(*kCcdTimingRows[Column()], kCcdTriggerRows[Column()], m_timing,
                         {.speed = speed,
                          .force = force,
                          .stored_speed = m_speed,
                          .hd = PlbIsHighDepth(),
                          .trigger_mode = m_trigger_mode.load()});
  if (change.unchanged) return 1;
  m_speed = speed;
  m_timing = change.timing;
  (void)RunStages(change.stages);
  return S_OK;
}

void CcdADriver::ChangeBitDepth() {
  const CcdTimingProgram* program = kCcdTimingRows[Column()];
  if (program == nullptr) return;
  const CcdSpeedChange change = PlanCcdBitDepthChange(*program, kCcdTriggerRows[Column()], m_timing, m_speed,
                                                      PlbIsHighDepth(), m_trigger_mode.load());
  m_timing = change.timing;
  (void)RunStages(change.stages);
}

void CcdADriver::SetHighBitDepth(bool /*deep*/) { ChangeBitDepth(); }
void CcdADriver::SetPixelFormat(uint8_t /*format*/) { ChangeBitDepth(); }

// The trigger cameras write the mode's count (0 holds, 0xFFFF runs) and reset the
// stream; the others have nothing to switch.
void CcdADriver::SetTriggerMode(uint8_t /*previous*/) {
  const CcdTrigger trigger = kCcdTriggerRows[Column()];
  if (trigger.form == TriggerForm::kNone) return;
  (void)RunStages(TriggerModeStages(trigger, m_trigger_mode.load()));
}

HRESULT CcdADriver::SoftwareTrigger(uint16_t count) {
  const CcdTrigger trigger = kCcdTriggerRows[Column()];
  if (trigger.form == TriggerForm::kNone) return CCcd::SoftwareTrigger(count);
  return Send(TriggerWrites(trigger, count));
}

// ---- Start, stop ----------------------------------------------------------------------

// Pipeline step 1 (at index 0, or at the given index for the two-resolution and later
// rows), the start-up program (a failure ends the start there), the frame release of the
// trigger cameras in video mode, 50 ms, legacy step 3.
HRESULT CcdADriver::StartCamera(uint8_t resolution) {
  const FrameRow& frame = FrameRowOfCcdA(m_row);
  InitPipeLineStep1(frame.start_form == kStartCcdGivenIndex ? resolution : 0);
  m_resolution_link = m_resolution;
  const StartProgramRow& program = kStartPrograms[Column()];
  if (program.form == StartForm::kTimingProgram) {
    (void)ChangeSpeed(m_speed, true);
  } else {
    const HRESULT hr = Send(StartProgramWrites(program, m_packed_afe != 0, m_speed, m_resolution));
    if (FAILED(hr)) return hr;
    if (program.frame_release_after) {
      (void)Send(FrameReleaseWrites(kCcdTriggerRows[Column()], m_trigger_mode.load()));
    }
  }
  win::SleepMs(50);
  return bLegacyInit(3);
}

// The trigger cameras hold frames first (the four-speed ones pause only after a
// successful hold); then AFE register 0 = 3, packed where the row writes packed.
HRESULT CcdADriver::StopCamera() {
  switch (FrameRowOfCcdA(m_row).stop_form) {
    case kStopReleaseAfePacked:
    case kStopFpga10AfePacked:
    case kStopFpga13AfePacked:
      return RunStages(TriggerStopStages(kCcdTriggerRows[Column()]));
    case kStopAfePacked:
      return WriteAfeRegPacked(this, 0, 3);
    default:
      return WriteAfeReg(0, 3);
  }
}

// ---- Stills ---------------------------------------------------------------------------

uint32_t CcdADriver::StillExposure() const {
  if (const PipelineRef p = StillPipeline(*this)) {
    const uint32_t t = PL_ReadSettings(*p, [](const PlSettings& s) { return s.ExposureTime; });
    return CalcRealExpoTime(*p, t);
  }
  return m_expo_min;
}

uint16_t CcdADriver::StillGain() const {
  if (const PipelineRef p = StillPipeline(*this)) {
    return PL_ReadSettings(*p, [](const PlSettings& s) { return s.ExposureAGain; });
  }
  return kUnityGain;
}

HRESULT CcdADriver::LegacyStepAfterStill() {
  win::SleepMs(50);
  return bLegacyInit(3);
}

// Index 0 carries the exposure and gain inside its program; the other index loads its
// program and then the exposure and gain through the setters. Results are not read.
void CcdADriver::SwitchTwoResolution(uint8_t resolution) {
  const StartProgramRow& program = kStartPrograms[Column()];
  const bool packed = m_packed_afe != 0;
  if (resolution != 0) {
    (void)Send(InitCcdAfe(program, packed, m_speed));
    (void)CallExpoProcBoth();
    return;
  }
  const IndexZeroStill v = IndexZeroStillValues(StillExposure(), StillGain(), m_speed, packed);
  (void)Send(InitCcdAfeExpo(program, packed, m_speed,
                            cmos_b::AfeExposure{.frame_count = v.frames,
                                                .shutter_line = v.shutter_line,
                                                .gain_code = v.gain_code}));
  win::SleepMs(10);
}

// Into the still: the program of the index, then the folded exposure's shutter line,
// frame length and gain, each sent on its own. Out of it: the program and the setters.
void CcdADriver::SwitchGainAsExposure(uint8_t resolution, bool still) {
  (void)Send(StartProgramWrites(kStartPrograms[Column()], m_packed_afe != 0, m_speed, resolution));
  if (!still) {
    (void)CallExpoProcBoth();
    return;
  }
  const GainFoldStill fold = GainFoldStillValues(StillExposure(), StillGain(), m_speed, resolution);
  for (const CcdWrites& step : fold.steps) (void)Send(step);
}

HRESULT CcdADriver::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  if (m_row.still == CcdStill::kNone) return S_OK;
  // The exposure that follows counts its lines at the index the camera now runs.
  m_resolution = resolution;
  m_resolution_link = resolution;
  switch (m_row.still) {
    case CcdStill::kNone:
      break;
    case CcdStill::kTwoResolution:
      SwitchTwoResolution(resolution);
      break;
    case CcdStill::kGainAsExposure:
      SwitchGainAsExposure(resolution, still != 0);
      break;
  }
  return LegacyStepAfterStill();
}

// The gain-folding cameras wait before each still frame (250 ms at the fast levels,
// 450 ms at level 0); a stop during the wait ends the frame with status 0 and nothing
// read.
void CcdADriver::GrabFrame(StillGrabResult* result, const StillGrabArgs& args) {
  if (result == nullptr) return;
  if (m_row.still == CcdStill::kGainAsExposure && args.stop != nullptr &&
      args.stop->Wait(StillGrabWaitMs(m_speed)) == WAIT_OBJECT_0) {
    *result = StillGrabResult{.result = 0, .pixel_format = 19, .info = {}};
    return;
  }
  GrabStillThrough(*this, result, args);
}

}  // namespace ostrel::models::ccd
