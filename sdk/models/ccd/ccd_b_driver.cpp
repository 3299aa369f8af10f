/*
 * Joins the per-row tables and write lists of the CcdB cameras to the USB and pipeline base
 * classes. Most operations refresh m_state through Current(), ask a helper for the row's register
 * writes and pass them to Send; the row that uses CIoUsb branches off first, through OwnProtocol()
 * or IoUsb(), and keeps its own state in m_b03. Open comes before start, since the CcdB03 open
 * fills m_b03. Start then sets the timing values and line length in m_state that later exposure
 * writes depend on. Depth changes end in a speed switch, because the line length depends on depth.
 */
#include "models/ccd/ccd_b_driver.h"

#include <array>

#include "base/sensor/ad_offset_record.h"
#include "models/ccd/ccd_b_exposure.h"
#include "models/ccd/ccd_b_settings.h"
#include "models/ccd/ccd_b_speed.h"
#include "models/ccd/ccd_b_start.h"
#include "models/ccd/frame_rows.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::models::ccd {

namespace {

constexpr UsbConstants kUsbCcdB = UsbConstantsOf(SensorBase::kSonyCcd);

constexpr CcdBRow RowCcdB(std::string_view label, uint8_t number, IoMixin io = IoMixin::kNone) {
  return {.label = label, .number = number, .io = io};
}

// Lookups hand out pointers into this table and each driver keeps a reference to its row, so the
// rows need static storage. Keep them in number order without gaps.
constexpr std::array<CcdBRow, kCcdBRows> kCcdBDriverRows = {{
    RowCcdB("CcdB01", 1),  RowCcdB("CcdB02", 2),  RowCcdB("CcdB03", 3, IoMixin::kIoUsb), RowCcdB("CcdB04", 4),
    RowCcdB("CcdB05", 5),  RowCcdB("CcdB06", 6),  RowCcdB("CcdB07", 7),  RowCcdB("CcdB08", 8),  RowCcdB("CcdB09", 9),
    RowCcdB("CcdB10", 10), RowCcdB("CcdB11", 11), RowCcdB("CcdB12", 12), RowCcdB("CcdB13", 13, IoMixin::kIo),
    RowCcdB("CcdB14", 14), RowCcdB("CcdB15", 15), RowCcdB("CcdB16", 16), RowCcdB("CcdB17", 17), RowCcdB("CcdB18", 18),
    RowCcdB("CcdB19", 19), RowCcdB("CcdB20", 20), RowCcdB("CcdB21", 21), RowCcdB("CcdB22", 22), RowCcdB("CcdB23", 23),
}};

constexpr bool CcdBRowsNumbered() {
  for (size_t i = 0; i < kCcdBDriverRows.size(); ++i) {
    if (kCcdBDriverRows[i].number != i + 1) return false;
  }
  return true;
}
// A row out of place stops the build: the entry at index 2 must carry number 3, because other
// tables are indexed by number - 1.
static_assert(CcdBRowsNumbered());

}  // namespace

std::span<const CcdBRow> CcdBRows() { return kCcdBDriverRows; }

// The match is exact and case-sensitive. The pointer stays valid for the whole program, as the
// driver's m_row reference requires.
const CcdBRow* CcdBRowByLabel(std::string_view label) {
  for (const CcdBRow& r : kCcdBDriverRows) {
    if (r.label == label) return &r;
  }
  return nullptr;
}

HRESULT CcdBPwmIo::IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) {
  // The pointer stays null until the driver's constructor sets it.
  if (m_usb == nullptr) return E_UNEXPECTED;
  return PwmIoControl(*m_usb, m_lines, line, type, value, out);
}

// CSonyCcd is constructed before m_resolution_link, so its constructor may keep the address but
// must not read the value yet.
template <IoMixin kIo>
CcdBDriver<kIo>::CcdBDriver(const CcdBRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CSonyCcd(&m_resolution_link, kUsbCcdB.endpoint, model, config, path, kUsbCcdB.transfer_blocks,
               kUsbCcdB.framing),
      PlUsb<CcdBDriver<kIo>>(model, config),
      m_row(row) {
  PlBase::m_sensor = this;
  m_state.row = row.number;
  m_state.usb3 = (model->info.flag & 0x40) != 0;
  // Gives the exposure arithmetic a line length before the first successful speed switch replaces
  // it.
  m_state.line = CcdBStartRowOf(row.number).initial_line;
  // These members exist only in the matching I/O base, so the test must be if constexpr; this->
  // delays the name lookup until the template argument is known.
  if constexpr (kIo == IoMixin::kIoUsb) this->m_device = &this->Port();
  if constexpr (kIo == IoMixin::kIo) this->m_usb = this;
}

template <IoMixin kIo>
CcdBDriver<kIo>::~CcdBDriver() = default;

// Refreshes only the pipeline's four values; row, USB 3 flag, line length, chip variant and timing
// stay as last stored. The reference is to m_state itself, so a later call changes what an earlier
// caller still holds.
template <IoMixin kIo>
CcdBState& CcdBDriver<kIo>::Current() {
  m_state.index = uint8_t(this->m_resolution);
  m_state.speed = this->m_speed;
  m_state.high_depth = this->PlbIsHighDepth();
  m_state.trigger_mode = this->m_trigger_mode.load();
  return m_state;
}

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::OpenDevice() {
  if (OwnProtocol()) return OpenCcdB03(*this, CcdBFrameRow(m_row.number), m_b03);
  return CheckCcdBChipAtOpen(*this, m_row.number);
}

template <IoMixin kIo>
FrameReadPlan CcdBDriver<kIo>::FrameRead() {
  const uint64_t capacity = Cam::m_model->framesize;
  if (OwnProtocol()) {
    return CcdB03FramePlan(CcdBFrameRow(m_row.number), m_b03, this->m_trigger_mode.load(), this->m_expo_max,
                           capacity);
  }
  // On the grab thread: a state of its own, not the caller's timing state.
  CcdBState read = RowState();
  // RowState fills in the row number alone, so the live trigger mode has to be added here.
  read.trigger_mode = this->m_trigger_mode.load();
  return CcdBFrameReadPlan(read, this->m_expo_max, capacity);
}

// ---- Start, stop ----------------------------------------------------------------------

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::StartCamera(uint8_t resolution) {
  this->InitPipeLineStep1(resolution);
  // The base was given this variable's address, so it must hold the index before either start path
  // sends anything.
  m_resolution_link = this->m_resolution;
  if (OwnProtocol()) return StartB03();
  return InitSensor();
}

// Identification, set-up, the resolution's tables, the speed (with the exposure it
// pushes), the default exposure and the trigger settle; a failure is answered where the
// steps report one, the rest of the traffic's results are the camera's.
template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::InitSensor() {
  CcdBIdentified id;
  HRESULT hr = IdentifyCcdBSensor(*this, Current(), id);
  if (FAILED(hr)) return hr;
  // Stored before the next Current() call, because the set-up and the tables may depend on the
  // answer: CcdB12 takes a different timing table for each variant.
  m_state.chip_variant = id.chip_variant;
  m_state.fpga_version = id.fpga_version;
  m_state.fpga_version_read = id.fpga_version_read;
  hr = Send(CcdBSetupWrites(Current(), id.answer));
  if (FAILED(hr)) return hr;
  // Must precede the speed switch: that pushes an exposure, which is computed from the frame
  // length stored here.
  InitResolution();
  (void)PlBase::SetSpeed(this->m_speed, true);
  const uint16_t settle = CcdBStartRowOf(m_row.number).settle_ms;
  // Without a settle, video mode just starts the frames, and a trigger mode sends nothing.
  if (settle == 0) {
    return Current().trigger_mode == 0 ? SoftwareTrigger(0xFFFF) : S_OK;
  }
  if (const auto exposure = CcdBDefaultExposureWrites(Current())) (void)Send(*exposure);
  if (FAILED(hr = SoftwareTrigger(0xFFFF))) return hr;
  win::SleepMs(settle);
  if (FAILED(hr = SoftwareTrigger(0))) return hr;
  // Count 0 has just held the frames. Video mode releases them again with 0xFFFF; in a trigger
  // mode the && skips the call and they stay held.
  if (Current().trigger_mode == 0 && FAILED(hr = SoftwareTrigger(0xFFFF))) return hr;
  return S_OK;
}

// Each table ends at its own first failure and nothing is reported; the timing state
// follows the window table of the index.
template <IoMixin kIo>
void CcdBDriver<kIo>::InitResolution() {
  const CcdBResolution res = CcdBResolutionWrites(Current());
  if (!res.has_tables) return;
  (void)Send(res.timing);
  // Stored even if the timing send failed, since its result is dropped. A row without tables
  // returns earlier and keeps the previous values.
  m_state.horizontal_start = res.next.horizontal_start;
  m_state.base_line = res.next.base_line;
  m_state.vertical = res.next.vertical;
  m_state.frame_length = res.next.frame_length;
  (void)Send(res.window);
  (void)Send(res.readout);
}

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::StopCamera() {
  if (OwnProtocol()) return SendB03Writes(*this, CcdB03StopWrites());
  (void)Send(CcdBStopWrites(m_row.number));
  // This last write alone decides the result; a failure in the stop list does not prevent it.
  return SoftwareTrigger(0);
}

// ---- Exposure, gain, speed, depth, trigger ---------------------------------------------

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::SetExpoTimeInternal(uint32_t time) {
  if (OwnProtocol()) return SendB03Writes(*this, CcdB03ExposureWrites(time));
  const auto writes = CcdBExposureWrites(Current(), time);
  // An empty optional means the row has no such form: nothing is sent and the caller gets
  // E_NOTIMPL. The gain, trigger and black level calls follow the same rule.
  return writes ? Send(*writes) : E_NOTIMPL;
}

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::SetExpoGainInternal(uint16_t gain) {
  // The gain code depends on the version word read at open.
  if (OwnProtocol()) return SendB03Writes(*this, CcdB03GainWrites(gain, m_b03.fpga_version));
  const auto writes = CcdBGainWrites(Current(), gain);
  return writes ? Send(*writes) : E_NOTIMPL;
}

// The line list's result; the line length the exposure divides by changes only with it.
template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::SetSpeedInternal(uint16_t level, bool /*force*/) {
  if (OwnProtocol()) return CcdB03SetSpeed(*this, m_b03, this->PlbIsHighDepth(), level);
  const CcdBSpeed speed = CcdBSpeedWrites(Current(), level);
  const HRESULT hr = Send(speed.writes);
  // On a USB 3 CcdB01, going from speed 1 to 0 lengthens the line from 3184 to 3984, so 10 ms
  // drops from 169 lines to 135. After a failed send the old length stays.
  if (SUCCEEDED(hr)) m_state.line = speed.line;
  return hr;
}

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::ChangeDepth() {
  const bool deep = this->PlbIsHighDepth();
  if (OwnProtocol()) {
    return CcdB03SetHighBitDepth(*this, deep, [this] { return PlBase::SetSpeed(this->m_speed, true); });
  }
  if (const auto writes = CcdBDepthWrites(Current(), deep)) (void)Send(*writes);
  // Padding differs by depth even at the same level: CcdB01 on USB 2 at speed 1 adds 900 in 8-bit
  // and 4000 in a deep format.
  return PlBase::SetSpeed(this->m_speed, true);
}

// The argument is ignored: depth is read from the pipeline, which must already hold the new
// format. SetPixelFormat works the same way.
template <IoMixin kIo>
void CcdBDriver<kIo>::SetHighBitDepth(bool /*deep*/) {
  (void)ChangeDepth();
}

template <IoMixin kIo>
void CcdBDriver<kIo>::SetPixelFormat(uint8_t /*format*/) {
  (void)ChangeDepth();
}

template <IoMixin kIo>
CIoUsb* CcdBDriver<kIo>::IoUsb() {
  if constexpr (kIo == IoMixin::kIoUsb) {
    return this;
  } else {
    return nullptr;
  }
}

// The new mode is read from m_trigger_mode, so it must be stored before this call.
template <IoMixin kIo>
void CcdBDriver<kIo>::SetTriggerMode(uint8_t /*previous*/) {
  if (CIoUsb* io = IoUsb()) {
    CcdB03SetTriggerMode(*this, *io, this->m_trigger_mode.load(), this->m_mixed_trigger.load() != 0,
                         [this] { return this->CallExpoProcBoth(); });
    return;
  }
  (void)SetCcdBTriggerMode(*this, Current());
}

// Count 0 holds the frames, 0xFFFF lets them run, and another count asks for that many.
template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::SoftwareTrigger(uint16_t count) {
  if (CIoUsb* io = IoUsb()) return CcdB03SoftwareTrigger(*this, *io, count, this->m_mixed_trigger.load() != 0);
  const auto writes = CcdBTriggerWrites(Current(), count);
  return writes ? Send(*writes) : E_NOTIMPL;
}

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::SetBlackLevel(int32_t level) {
  const auto writes = CcdBBlackLevelWrites(Current(), uint16_t(level));
  return writes ? Send(*writes) : E_NOTIMPL;
}

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::GetTemperature(int16_t* temperature) {
  if (!OwnProtocol()) return ReadCcdBTemperature(*this, RowState(), temperature);
  // The cooled camera's reading under the same bound as its siblings': none below
  // absolute zero.
  int16_t tenths = 0;
  const HRESULT hr = CcdB03GetTemperature(*this, m_b03, &tenths);
  if (FAILED(hr)) return hr;
  // The caller's value is written only here: -2725 tenths passes as -272.5, while -2800 fails and
  // leaves it untouched.
  return CcdBTemperatureTenths(float(tenths) * 0.1f, temperature);
}

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::ReadFpgaVersion(uint16_t* version) {
  // Answered from the state kept since open, without asking the camera.
  if (OwnProtocol()) return CcdB03ReadFpgaVersion(m_b03, version);
  return ReadCcdBFpgaVersion(*this, RowState(), version);
}

// ---- Cooler (CcdB03) -------------------------------------------------------------------

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::SetTecEnable(int32_t on) {
  if (!OwnProtocol()) return CSonyCcd::SetTecEnable(on);
  return CcdB03SetTecEnable(*this, m_b03, on != 0);
}

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::SetTECTarget(int16_t target) {
  if (!OwnProtocol()) return CSonyCcd::SetTECTarget(target);
  return SendB03Writes(*this, CcdB03TecTargetWrites(target));
}

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::SetFanSpeed(int32_t speed) {
  if (!OwnProtocol()) return CSonyCcd::SetFanSpeed(speed);
  return CcdB03SetFanSpeed(*this, m_b03, speed);
}

template <IoMixin kIo>
int32_t CcdBDriver<kIo>::GetTecVoltage() {
  if (!OwnProtocol()) return CSonyCcd::GetTecVoltage();
  return CcdB03GetTecVoltage(*this, m_b03);
}

// The offset the camera's storage holds (two bytes, low first); none when the record
// cannot be read: the start then leaves the converter's offset as it is.
template <IoMixin kIo>
std::optional<int16_t> CcdBDriver<kIo>::StoredAdOffset() {
  uint8_t bytes[2] = {};
  if (FAILED(ReadAdOffsetRecord(*this, bytes, 2))) return std::nullopt;
  // Going through uint16_t restores the sign: bytes FB FF make 0xFFFB, which is -5.
  return int16_t(uint16_t(bytes[0] | bytes[1] << 8));
}

template <IoMixin kIo>
HRESULT CcdBDriver<kIo>::StartB03() {
  CIoUsb* io = IoUsb();
  // OwnProtocol() looks at the row, IoUsb() at the template argument; a row paired with the wrong
  // instantiation ends here.
  if (io == nullptr) return E_UNEXPECTED;
  // A software-trigger mode chosen before the start takes the software source as a mode
  // switch while running does: else a trigger would count frames and never fire.
  if (Current().trigger_mode == 1) (void)io->SetTriggerSourceStored(5);
  // The stored offset is read while this struct is built, before the start sequence begins. The
  // speed switch is passed as a callback so that the sequence can run it at its own point.
  const B03StartCalls calls{.set_speed = [this] { return PlBase::SetSpeed(this->m_speed, true); },
                            .ad_offset = StoredAdOffset()};
  return CcdB03StartCamera(*this, *io, m_b03, Current(), calls);
}

// The member templates are defined in this source file, so a new IoMixin value needs its own
// instantiation here or its users will not link.
template class CcdBDriver<IoMixin::kNone>;
template class CcdBDriver<IoMixin::kIoUsb>;
template class CcdBDriver<IoMixin::kIo>;

}  // namespace ostrel::models::ccd
