#include "models/uncooled_f/model_149f.h"

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "models/common/group_c_frame_rows.h"
#include "models/frame/step_list.h"
#include "models/common/service_aliases.h"
#include "models/uncooled_f/model_133b.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_f {

namespace {

constexpr uint32_t kRecordMarkerAt = 92;  // 'K', 'K', 'J'
constexpr uint32_t kRecordAt = 96;        // slope, offset: little-endian words

constexpr VersionedTrailer kTrailer149F[] = {{0, TrailerFromEnd(68, 100.0)}};

// The HDR board's settings without its cooler, on this camera's roster row. Built here
// rather than copied from the HDR camera's row: tables of records take this row before
// other rows may be built.
cooled_d::FamilyRow Row149F() {
  cooled_d::FamilyRow row;
  row.frame = {.label = "CPid149F",
               .subsystem = 40,
               .pids = {0x149F, 0x14A0},
               .base = SensorBase::kSonyCmos,
               .io = IoMixin::kIoUsb,
               .io_clock = 50.0,
               .usb = UsbConstantsOf(SensorBase::kSonyCmos),
               .chip_id = uncooled_d::OpenUSB1200.chip_id,
               .open = &uncooled_d::OpenUSB1200.form,
               .trailer = kTrailer149F,
               .start_form = cooled_c::kStartStandard,
               .caps = kCaps149F};
  cooled_d::HdrBoardSettings(row);
  return row;
}

}  // namespace

const cooled_d::FamilyRow& RowCPid149F() {
  static const cooled_d::FamilyRow row = Row149F();
  return row;
}

CPid149F::CPid149F(const cooled_d::FamilyRow& row, const ModelRecord* model, Implcfg* config,
                   const std::string& path)
    : CCooledD07(row, model, config, path) {}

CPid149F::~CPid149F() = default;

uint32_t CPid149F::GetCaps() { return CUsb::GetCaps() | kCaps149F; }

void CPid149F::ReadEepromRecords() {
  CCooledD07::ReadEepromRecords();
  uint8_t marker[3] = {};
  if (ReadEEPROM(kRecordMarkerAt, marker, sizeof marker) != int64_t(sizeof marker)) return;
  if (marker[0] != 'K' || marker[1] != 'K' || marker[2] != 'J') return;
  uint8_t words[4] = {};
  if (ReadEEPROM(kRecordAt, words, sizeof words) != int64_t(sizeof words)) return;
  m_slope = uint16_t(words[0] | words[1] << 8);
  m_offset = uint16_t(words[2] | words[3] << 8);
}

// A failed read is answered and the caller's value kept: a reading of 0 would show as
// minus the offset.
HRESULT CPid149F::GetTemperature(int16_t* temperature) {
  if (temperature == nullptr) return E_POINTER;
  uint16_t raw = 0;
  const HRESULT hr = ReadRegister(this, kThermometer149F, &raw);
  if (FAILED(hr)) {
    OSTREL_TRACE_ERROR("%s: read failed, 0x%08x", "GetSensorTemperature", uint32_t(hr));
    return hr;
  }
  *temperature = TemperatureOf133B(raw, m_slope, m_offset);
  return S_OK;
}

}  // namespace ostrel::models::uncooled_f
