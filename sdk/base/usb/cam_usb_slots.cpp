// The USB defaults of the Cam slots and the slots CUsb adds (139..160): each a
// request, a register form or one of the shared sensor service routines on this
// object's RegisterPort.
#include <algorithm>
#include <cstring>
#include <memory>

#include "base/sensor/capability.h"
#include "base/usb/cusb.h"
#include "base/sensor/isp_registers.h"
#include "base/usb/register_port_usb.h"
#include "base/sensor/roi.h"
#include "base/sensor/roi_write.h"
#include "base/sensor/sensor_flash.h"
#include "base/sensor/sensor_name_record.h"
#include "base/sensor/sensor_named_values.h"
#include "base/sensor/sensor_service.h"
#include "base/log/trace_log.h"
#include "base/usb/usb_frame_read.h"
#include "base/usb/vendor_request.h"
#include "win/clock.h"

namespace ostrel {

namespace {

constexpr uint32_t kDefectListMax = 0x100000;
constexpr uint32_t kDefectPiece = 4096;

}  // namespace

RegisterPort& CUsb::Port() {
  if (!port_) port_ = std::make_unique<UsbRegisterPort>(*this);
  return *port_;
}

HRESULT CUsb::bWriteRoiList(const RoiRect* rects, uint32_t count, const RoiRect& bounding) {
  return WriteRoiListSequence(*this, rects, count, bounding,
                              [&] { WriteRoiListRegisters(rects, count, bounding); });
}

HRESULT CUsb::bWriteRoi(const RoiRect& rect) {
  return WriteRoiSequence(*this, rect, [&] { WriteRoiRegisters(rect); });
}

uint32_t CUsb::GetCaps() { return UsbDefaultCaps(ModelFlags(), feature_level_); }

bool CUsb::IsOpen() { return device_ != nullptr && m_status.load(std::memory_order_relaxed) >= 0; }

HRESULT CUsb::DeviceReset() { return VenReq({0, 0x30, 0, 0}, nullptr, 0, nullptr, true); }

HRESULT CUsb::IspEn(bool on) { return ostrel::IspEn(Port(), on); }

uint32_t CUsb::ReadDefectList(std::vector<uint8_t>& list) {
  uint8_t head[4] = {};
  if (bDPRead(head, 4, 0) < 4) return 0;
  const uint32_t length = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
  if (length == 0 || length > kDefectListMax) return 0;
  OSTREL_TRACE("%s: %u", "ReadDefect", length);
  const uint32_t size = std::min(length + 32, kDefectListMax);
  OSTREL_TRACE("%s: %u", "ReadDefect", size);
  list.assign(size, 0);
  for (uint32_t at = 0; at < size; at += kDefectPiece) {
    const uint32_t piece = std::min(kDefectPiece, size - at);
    if (bDPRead(list.data() + at, piece, at) != piece) return 0;
  }
  return size;
}

RoiRect CUsb::AlignRoi(const RoiRect& rect) { return ostrel::AlignRoi(rect, ModelFlags()); }

HRESULT CUsb::SetLedState(uint8_t index, uint16_t state, uint16_t period) {
  return VenReq({0, 0xED, period, uint16_t((index << 8) | (state & 0xFF))}, nullptr, 0, nullptr, true);
}

uint32_t CUsb::GetEepromSize() {
  uint32_t size = 0;
  return SUCCEEDED(GetEepromSize(size)) ? size : 0;
}

int32_t CUsb::RwcFlash(uint32_t command, uint32_t address, uint32_t length, void* buffer) {
  return RwcFlashDispatch(*this, command, address, length, buffer);
}

HRESULT CUsb::IspSetWB(int32_t red, int32_t green, int32_t blue) { return ostrel::IspSetWB(Port(), red, green, blue); }

HRESULT CUsb::IspSetBB(uint16_t red, uint16_t green, uint16_t blue) {
  OSTREL_TRACE("%s: %hu, %hu, %hu", "IspSetBB", red, green, blue);
  return E_NOTIMPL;
}

HRESULT CUsb::IspSetMatrix(const double* matrix) { return ostrel::IspSetMatrix(Port(), matrix); }

HRESULT CUsb::IspSetAWBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  return IspSetWindow(Port(), kIspAwbWindowRegisters, x, y, width, height);
}

HRESULT CUsb::IspSetAERect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  return IspSetWindow(Port(), kIspAeWindowRegisters, x, y, width, height);
}

HRESULT CUsb::IspSetABBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  OSTREL_TRACE("%s: %hu, %hu, %hu, %hu", "IspSetABBRect", x, y, width, height);
  return E_NOTIMPL;
}

HRESULT CUsb::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) { return ostrel::IspSetGamma(Port(), curve, bit_depth); }

HRESULT CUsb::Pause(int32_t on) {
  OSTREL_TRACE("%s: %d", "Pause", on);
  if (legacy_firmware()) return S_FALSE;
  const uint16_t v = on != 0 ? 1 : 0;
  return VenReq({0, 0x89, v, v}, nullptr, 0, nullptr, true);
}

HRESULT CUsb::DdrFlush() { return ostrel::DdrFlush(Port()); }

HRESULT CUsb::SetRealtime(uint8_t mode) { return UsbSetRealtime(Port(), mode); }

HRESULT CUsb::ReloadSensor() {
  constexpr uint16_t kReloadRegister = 0xB400;
  const HRESULT hr = WriteRegister(this, kReloadRegister, 0);
  if (FAILED(hr) || m_trigger_mode.load(std::memory_order_relaxed) == 0) return hr;
  return WriteRegister(this, kReloadRegister, 1);
}

HRESULT CUsb::GetSequencerMode(uint8_t* mode) {
  if (mode == nullptr) return E_POINTER;
  uint16_t v = 0;
  const HRESULT hr = ReadRegister(this, 0xEA50, &v);
  if (SUCCEEDED(hr)) *mode = uint8_t(v & 1);
  return hr;
}

HRESULT CUsb::SetSequencerNumber(uint32_t count) { return WriteRegister(this, 0xEC51, uint16_t(count - 1)); }

HRESULT CUsb::GetHeartbeat(uint16_t* value) {
  if (value == nullptr) return E_POINTER;
  uint8_t b[2] = {};
  uint32_t got = 0;
  const HRESULT hr = VenReq({1, 0x93, 0, 0}, b, 2, &got, true);
  if (FAILED(hr)) return hr;
  if (got < 2) return E_FAIL;
  *value = uint16_t(b[0] << 8 | b[1]);
  return S_OK;
}

HRESULT CUsb::SetHeartbeat(uint16_t value) { return VenReq({0, 0x92, value, 0}, nullptr, 0, nullptr, true); }

int32_t CUsb::GetHwEvent(uint16_t event) {
  uint8_t b = 0;
  uint32_t got = 0;
  return SUCCEEDED(VenReq({1, 0x95, event, 0}, &b, 1, &got, true)) && got == 1 && b != 0 ? 1 : 0;
}

HRESULT CUsb::EnableHwEvent(uint16_t event, uint8_t on) {
  return VenReq({0, 0x94, event, on}, nullptr, 0, nullptr, true);
}

HRESULT CUsb::SetTestPattern(uint16_t pattern) { return WriteRegister(this, 0x1C00, pattern); }

HRESULT CUsb::bEnableLevelRange(uint8_t on) { return UsbEnableLevelRange(Port(), on); }

HRESULT CUsb::bWriteLevelRange(uint16_t mode, const RoiRect* rect, const uint8_t* low, const uint8_t* high) {
  LevelRangeRegisters regs{};
  GetLevelRangeRegisters(regs);
  return UsbWriteLevelRange(*this, Port(), regs, mode, rect, low, high);
}

int32_t CUsb::WriteUart(const uint8_t* data, uint16_t length) {
  uint32_t done = 0;
  const HRESULT hr = VenReq({0, 0xEC, 0, 0}, const_cast<uint8_t*>(data), length, &done, true);
  return FAILED(hr) ? hr : int32_t(done);
}

int32_t CUsb::ReadUart(uint8_t* buffer, uint16_t length) {
  uint32_t done = 0;
  const HRESULT hr = VenReq({1, 0xEB, 0, 0}, buffer, length, &done, true);
  return FAILED(hr) ? hr : int32_t(done);
}

HRESULT CUsb::St4PlusGuide(uint32_t direction, uint32_t duration) {
  // The pulse goes as 30 ms units in 16 bits: a longer one is refused, not cut short.
  if (direction > 4 || duration / 30 > 0xFFFF) return E_INVALIDARG;
  return VenReq({0, uint8_t(direction + 130), uint16_t(duration / 30), uint16_t(duration % 30)}, nullptr, 0, nullptr,
                true);
}

int32_t CUsb::St4PlusGuideState() {
  uint8_t b = 0;
  uint32_t got = 0;
  return SUCCEEDED(VenReq({1, 0x81, 0, 0}, &b, 1, &got, true)) && got == 1 && b != 0 ? 1 : 0;
}

HRESULT CUsb::SetHdrKb(uint16_t k, uint16_t b) {
  const uint16_t pairs[4] = {0x1F0C, uint16_t(k * 1.28), 0x1F0D, b};
  return bWriteRegBulk(this, sizeof(pairs), pairs);
}

HRESULT CUsb::SetHdrThreshold(uint16_t threshold) { return WriteRegister(this, 0x1F0E, threshold); }

HRESULT CUsb::WriteFpgaRegister(uint16_t reg, uint16_t value) { return WriteRegister(this, reg, value); }

HRESULT CUsb::ReadFpgaRegister(uint16_t reg, uint16_t* value) {
  if (value == nullptr) return E_POINTER;
  return ReadRegister(this, reg, value);
}

HRESULT CUsb::SetReadoutMode(uint8_t mode) { return WriteRegister(this, 0x2F03, mode); }

// The USB names take no number argument.
HRESULT CUsb::ReadNamedValue(const char* name, void* buffer, int32_t) {
  return UsbReadNamedValue(Port(), {vendor_id_, product_id_, GetCaps()}, name, buffer);
}

HRESULT CUsb::WriteNamedValue(const char* name, const void* buffer, int32_t) {
  return UsbWriteNamedValue(Port(), name, static_cast<const char*>(buffer));
}

void CUsb::Reserved141() {}

uint8_t CUsb::GetModelVariant() { return model_variant_; }

HRESULT CUsb::ReadFpgaVersion(uint16_t*) { return E_NOTIMPL; }

HRESULT CUsb::GetTecTarget(int16_t*) { return E_NOTIMPL; }

bool CUsb::OnGrabPacket(GrabPlan& plan, uint32_t index) { return OnGrabPacketUsb(plan, index); }

// The slot's default lives with the slot, so the USB library needs nothing of the
// frame read's library (which needs the USB library).
bool OnGrabPacketUsb(GrabPlan& plan, uint32_t index) {
  const uint32_t done = plan.blocks_done.load();
  const uint32_t expected = done + 1 == plan.block_count ? plan.last_bytes : plan.block_size;
  const uint32_t got = plan.bytes_read[index];
  if (got != expected || done >= plan.block_count) {
    OSTREL_TRACE_ERROR("%s: bad, read = %u, length = %u, return = %u", "OnGrabPacket", done + 1, expected, got);
    return false;
  }
  if (expected > 0) {
    std::memcpy(plan.destination + size_t(done) * plan.block_size, plan.buffers[index], expected);
  }
  plan.blocks_done.fetch_add(1);
  OSTREL_TRACE_VERBOSE("%s: ok, read = %u, length = %u, return = %u", "OnGrabPacket", done + 1, expected, got);
  return true;
}


void CUsb::WriteRoiListRegisters(const RoiRect*, uint32_t, const RoiRect&) {}

void CUsb::WriteRoiRegisters(const RoiRect&) {}

void CUsb::GetLevelRangeRegisters(LevelRangeRegisters& regs) { UsbLevelRangeRegisters(ModelFlags(), regs); }

bool CUsb::FlashBusy() { return UsbFlashBusy(Port()); }

uint32_t CUsb::FlashZoneSize(uint8_t) { return 0; }

int32_t CUsb::FlashBlockOf(uint8_t, uint32_t) { return -1; }

HRESULT CUsb::FlashBlockWrite(int32_t block, const void* data, uint32_t length) {
  return UsbFlashBlockWrite(Port(), block, data, length);
}

int32_t CUsb::FlashBlockRead(int32_t, void*, uint32_t) { return 0; }

HRESULT CUsb::FlashBlockErase(int32_t block, uint32_t length) { return UsbFlashBlockErase(Port(), block, length); }

HRESULT CUsb::ReadNameByPath(const std::string& path, char* out) {
  int resolution = 0;
  CUsb probe(&resolution, path);
  const HRESULT hr = probe.NewHandle();
  if (FAILED(hr)) return hr;
  return ReadName(probe.Port(), out);
}

}  // namespace ostrel
