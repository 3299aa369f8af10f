// Values by name: query_Capability answers a capability or a model default as its
// result; query_Name reads and set_Name writes a named value. Names the object does
// not keep go to the device part. The last argument of query_Name and set_Name is
// the size of the caller's buffer when it comes from the named-value exports; a value
// that does not fit is refused rather than written past the buffer (0: the value's
// own size, as the callers that predate the size pass).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/plbase/plbase.h"
#include "base/sensor_bases/c2630.h"
#include "base/sensor/cam.h"
#include "base/usb/cusb.h"
#include "base/usb/usb_frame_read.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_pipeline.h"

namespace ostrel {

namespace {

struct CapabilityInputs {
  const ModelRecord& record;
  uint32_t caps;   // the device part's capability word
  uint64_t flags;  // the model flag word
  Cam* device;     // null before the device part exists
  CUsb* usb;       // null for transports without one
  PlBase* base;    // null for a model without the pipeline base
};

// The pipeline base holds the values a driver set for this device (SetDefHdr); a model
// without one keeps the record's.
int32_t HdrDefault(const CapabilityInputs& in, uint16_t PlBase::*value, uint16_t ModelRecord::*fallback) {
  return int32_t(in.base != nullptr ? in.base->*value : in.record.*fallback);
}

int32_t IspStateIsFilled(const CapabilityInputs& in) {
  if (in.base != nullptr) return int32_t(in.base->IspStateValid());
  return int32_t(in.device != nullptr && IspStateFilled(in.device->GetIspState()));
}

int32_t HasPerResolutionFormats(const CapabilityInputs& in) {
  if (in.base != nullptr) return int32_t(in.base->PlbHasPerResFormats());
  if (in.device == nullptr) return 0;
  for (uint32_t r = 0; r < in.record.info.preview && r < kMaxResolutions; ++r)
    if (in.device->GetExcludedFormats(uint8_t(r)).count != 0) return 1;
  return 0;
}

struct CapabilityRow {
  const char* name;
  int32_t (*answer)(const CapabilityInputs&);
};

constexpr int32_t Bit(uint64_t word, int bit) { return int32_t((word >> bit) & 1); }

// clang-format off
constexpr CapabilityRow kCapabilities[] = {
    {"triggermix", [](const CapabilityInputs& in) { return Bit(in.caps, 1); }},
    {"nosupportbandwidth", [](const CapabilityInputs& in) { return Bit(in.flags, 63); }},
    {"supportbandwidth", [](const CapabilityInputs& in) { return 1 - Bit(in.flags, 63); }},
    {"issupportgain", [](const CapabilityInputs& in) { return int32_t(in.record.gainmax > in.record.gainmin); }},
    {"islooptriggersupport", [](const CapabilityInputs& in) { return Bit(in.caps, 6); }},
    {"usm", [](const CapabilityInputs& in) { return Bit(in.caps, 3); }},
    {"usecpulut", [](const CapabilityInputs& in) { return Bit(in.caps, 2); }},
    {"defres", [](const CapabilityInputs& in) { return int32_t(in.record.defres); }},
    {"defpixelformat", [](const CapabilityInputs& in) { return int32_t(in.record.defpixelformat); }},
    {"deflownoise", [](const CapabilityInputs& in) { return int32_t(in.record.deflownoise != 0); }},
    {"defhighfullwell", [](const CapabilityInputs& in) { return int32_t(in.record.defhighfullwell); }},
    {"deflowpower", [](const CapabilityInputs& in) { return int32_t(in.record.deflowpower != 0); }},
    {"lowpowertime", [](const CapabilityInputs& in) { return int32_t(in.record.lowpowertime); }},
    {"deftec", [](const CapabilityInputs& in) { return int32_t(in.record.deftec != 0); }},
    {"defskip", [](const CapabilityInputs& in) { return int32_t(in.record.defskip != 0); }},
    {"defdenoise", [](const CapabilityInputs& in) { return int32_t(in.record.defdenoise); }},
    {"defcg", [](const CapabilityInputs& in) { return int32_t(in.record.defcg); }},
    {"defspeed", [](const CapabilityInputs& in) { return int32_t(in.record.defspeed); }},
    {"defAntiShutter", [](const CapabilityInputs& in) { return int32_t(in.record.defAntiShutter); }},
    {"defReadoutMode", [](const CapabilityInputs& in) { return int32_t(in.record.defReadoutMode); }},
    {"deftriggercancelmode", [](const CapabilityInputs& in) { return int32_t(in.record.deftriggercancelmode); }},
    {"defusm", [](const CapabilityInputs& in) { return int32_t(in.record.defusm); }},
    {"deffanspeed", [](const CapabilityInputs& in) { return int32_t(in.record.deffanspeed); }},
    {"deftectarget", [](const CapabilityInputs& in) { return in.record.deftectarget; }},
    {"defCDS", [](const CapabilityInputs& in) { return int32_t(in.record.defCDS); }},
    {"defectnum", [](const CapabilityInputs& in) { return int32_t(in.record.defectnum); }},
    {"supportenisp", IspStateIsFilled},
    {"is2630", [](const CapabilityInputs& in) { return int32_t(in.usb != nullptr && in.usb->c2630()); }},
    {"defHdrK", [](const CapabilityInputs& in) { return HdrDefault(in, &PlBase::m_def_hdr_gain, &ModelRecord::defHdrK); }},
    {"defHdrB", [](const CapabilityInputs& in) { return HdrDefault(in, &PlBase::m_def_hdr_offset, &ModelRecord::defHdrB); }},
    {"defHdrThreshold", [](const CapabilityInputs& in) {
       return HdrDefault(in, &PlBase::m_def_hdr_threshold, &ModelRecord::defHdrThreshold); }},
    {"isepf", HasPerResolutionFormats},
};
// clang-format on

// Copies `bytes` into the caller's buffer of `size` bytes (0: unbounded).
HRESULT CopyOut(void* buffer, uint32_t size, const void* bytes, size_t length) {
  if (buffer == nullptr) return E_POINTER;
  if (size != 0 && length > size) return E_INVALIDARG;
  std::memcpy(buffer, bytes, length);
  return S_OK;
}

}  // namespace

HRESULT BaseImpl::query_Capability(const char* name, int32_t*) {
  if (name == nullptr) return E_POINTER;
  for (const CapabilityRow& row : kCapabilities) {
    if (std::strcmp(row.name, name) != 0) continue;
    if (record_ == nullptr) return E_UNEXPECTED;
    const uint32_t caps = device_ != nullptr ? device_->GetCaps() : 0;
    PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
    return row.answer({*record_, caps, ModelFlags(), device_, usb_, base});
  }
  return E_INVALIDARG;
}

HRESULT BaseImpl::query_Name(const char* name, void* buffer, uint32_t value) {
  if (name == nullptr) return E_POINTER;
  const std::string_view key = name;
  if (key == "cls") {
    const char* cls = record_ != nullptr && record_->cls != nullptr ? record_->cls : "";
    return CopyOut(buffer, value, cls, std::strlen(cls) + 1);
  }
  if (key == "colormatrix" && record_ != nullptr)
    return CopyOut(buffer, value, record_->colormatrix.data(), sizeof record_->colormatrix);
  if (key == "wbgain" && record_ != nullptr)
    return CopyOut(buffer, value, record_->wbgain.data(), sizeof record_->wbgain);
  if (key == "triggertimeout" && record_ != nullptr) {
    const uint32_t widened[3] = {record_->triggertimeout[0], record_->triggertimeout[1],
                                 record_->triggertimeout[2]};
    return CopyOut(buffer, value, widened, sizeof widened);
  }
  if (key == "stat" && usb_ == nullptr && device_ != nullptr) {
    // Other transports keep their own statistics record (40 bytes).
    uint8_t record[kNamedValueOutSize] = {};
    const HRESULT hr = device_->ReadNamedValue("stat", record, 0);
    if (FAILED(hr)) return hr;
    return CopyOut(buffer, value, record, 40);
  }
  if (key == "stat") {
    // grab ok, retry, error, sequence gap, the USB frame read's frame retries and bad
    // blocks, four reserved words.
    const Statistics s = statistics();
    uint32_t record[10] = {s.grab_ok, s.grab_retry, s.grab_error, s.sequence_gap};
    if (usb_ != nullptr) {
      const FrameReadCounters c = GetFrameReadCounters(*usb_);
      record[4] = c.frame_retries;
      record[5] = c.bad_blocks;
    }
    return CopyOut(buffer, value, record, sizeof record);
  }
  if (key == "fpgaversion" && usb_ != nullptr) {
    uint16_t version = 0;
    const HRESULT hr = usb_->ReadFpgaVersion(&version);
    if (FAILED(hr)) return hr;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%hu.%hu", uint16_t(version >> 8), uint16_t(version & 0xFF));
    return CopyOut(buffer, value, text, size_t(length) + 1);
  }
  if (key == "fpgaversion" && usb_ == nullptr && device_ != nullptr) {
    // Other transports answer from their device part (a text of at most 63 bytes).
    char text[kNamedValueOutSize] = {};
    const HRESULT hr = device_->ReadNamedValue("fpgaversion", text, 0);
    if (FAILED(hr)) return hr;
    text[sizeof text - 1] = '\0';
    return CopyOut(buffer, value, text, std::strlen(text) + 1);
  }
  if (key == "productiondate" && (ModelFlags() & kFlagNetwork) != 0 && device_ != nullptr) {
    // A network camera's date comes with its description.
    char text[kNamedValueOutSize] = {};
    const HRESULT hr = device_->ReadNamedValue("productiondate", text, 0);
    if (FAILED(hr)) return hr;
    text[sizeof text - 1] = '\0';
    return CopyOut(buffer, value, text, std::strlen(text) + 1);
  }
  if (key == "productiondate") {
    // Characters 2 to 7 of the serial number are the date, yymmdd.
    char serial[32];
    const HRESULT hr = get_SerialNumber(serial);
    if (FAILED(hr)) return hr;
    if (std::strlen(serial) < 8) return E_NOTIMPL;
    char date[9] = {'2', '0'};
    std::memcpy(date + 2, serial + 2, 6);
    date[8] = '\0';
    return CopyOut(buffer, value, date, sizeof date);
  }
  if (key == "adoffset") return GRdAdOffset(static_cast<uint8_t*>(buffer), value & 0xFF);
  if (key == "~defect") return CopyDefectKeys(buffer, value);
  if (device_ == nullptr) return E_NOTIMPL;
  if (key == "defect") {
    if (buffer == nullptr) return E_POINTER;
    return HRESULT(device_->ReadDefect(value, buffer));
  }
  if (key == "checkepf" || key == "epf") {
    PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
    const uint8_t resolution = key == "epf" ? uint8_t(value & 0xFF) : base != nullptr ? base->m_resolution : 0;
    const FormatList list = device_->GetExcludedFormats(resolution);
    const uint16_t count = std::min<uint16_t>(list.count, uint16_t(list.values.size()));
    if (key == "checkepf")
      return std::find(list.values.begin(), list.values.begin() + count, uint8_t(value & 0xFF)) !=
                     list.values.begin() + count
                 ? 0
                 : 1;
    if (count == 0) return E_NOTIMPL;
    if (buffer == nullptr) return E_POINTER;
    std::memcpy(buffer, list.values.data(), count);
    return count;
  }
  if (key == "fpga") {
    uint16_t reg = 0;
    const HRESULT hr = device_->ReadFpgaRegister(uint16_t(value & 0xFFFF), &reg);
    if (FAILED(hr)) return hr;
    return CopyOut(buffer, 0, &reg, sizeof reg);
  }
  // The device part writes up to kNamedValueOutSize bytes: read into a local buffer and
  // hand out only what the caller's buffer holds.
  // Some values are the answer itself and need no buffer ("revision").
  if (buffer == nullptr) return device_->ReadNamedValue(name, nullptr, int32_t(value));
  // A caller's buffer at least as large as the part's value buffer takes the value
  // directly: a block longer than that (a network camera's firmware image) is read
  // whole, the part copying at most `value` bytes.
  if (value >= kNamedValueOutSize && value <= uint32_t(INT32_MAX))
    return device_->ReadNamedValue(name, buffer, int32_t(value));
  char local[kNamedValueOutSize] = {};
  const HRESULT hr = device_->ReadNamedValue(name, local, int32_t(value));
  if (FAILED(hr)) return hr;
  const size_t length = value != 0 ? std::min<size_t>(value, sizeof local) : sizeof local;
  // A text longer than the caller's buffer is refused, not cut. A count as the answer
  // says the part sent bytes, which it has bounded by the caller's size.
  if (hr == S_OK && length < sizeof local && std::memchr(local, '\0', length) == nullptr &&
      std::memchr(local, '\0', sizeof local) != nullptr)
    return E_INVALIDARG;
  std::memcpy(buffer, local, length);
  return hr;
}

// The first word (resolution index and resolution) of each of the pipeline base's
// defect tables, as many as the model lists; `size` bounds the caller's buffer.
HRESULT BaseImpl::CopyDefectKeys(void* buffer, uint32_t size) {
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr || record_ == nullptr) return E_NOTIMPL;
  const size_t count = std::min<size_t>(record_->defectnum, kDefectTableSlots);
  uint32_t words[kDefectTableSlots] = {};
  for (size_t i = 0; i < count; ++i) {
    const CameraDefectList& table = base->defect_tables()[i];
    words[i] = uint32_t(table.ResIndex) | uint32_t(table.Res) << 16;
  }
  return CopyOut(buffer, size, words, count * sizeof words[0]);
}

HRESULT BaseImpl::set_Name(const char* name, const void* buffer, uint32_t value) {
  if (name == nullptr) return E_POINTER;
  const std::string_view key = name;
  // The front-buffer part's frame-rate switch does not exist yet.
  if (key == "framerate") return E_NOTIMPL;
  if (device_ == nullptr) return E_NOTIMPL;
  if (buffer == nullptr) return E_POINTER;
  if (key == "adoffset" || key == "~adoffset") {
    const HRESULT hr = GWrAdOffset(static_cast<const uint8_t*>(buffer), value);
    // Two bytes are the offset itself: the camera takes it at once.
    if (key == "~adoffset" && SUCCEEDED(hr) && value == 2) {
      uint16_t offset = 0;
      std::memcpy(&offset, buffer, sizeof offset);
      return device_->ApplyAdOffset(offset);
    }
    return hr;
  }
  if (key == "defect") return HRESULT(device_->WriteDefect(value, buffer));
  if (key == "fpga") {
    // Register and value: two 16-bit words; a smaller buffer is refused.
    if (value != 0 && value < 2 * sizeof(uint16_t)) return E_INVALIDARG;
    uint16_t words[2];
    std::memcpy(words, buffer, sizeof words);
    return device_->WriteFpgaRegister(words[0], words[1]);
  }
  return device_->WriteNamedValue(name, buffer, int32_t(value));
}

// IVersion: texts through the named values, handed out up to their terminator (the
// device part's answer buffer is larger than the callers' version buffers).
HRESULT BaseImpl::VersionText(const char* key, char* text) {
  if (text == nullptr) return E_POINTER;
  char local[kNamedValueOutSize] = {};
  const HRESULT hr = query_Name(key, local, 0);
  if (FAILED(hr)) return hr;
  local[sizeof local - 1] = '\0';
  std::memcpy(text, local, std::strlen(local) + 1);
  return hr;
}

HRESULT BaseImpl::get_SerialNumber(char* text) {
  if (text == nullptr) return E_POINTER;
  PlBase* base = pipeline_ != nullptr ? pipeline_->Base() : nullptr;
  if (base == nullptr) return E_NOTIMPL;
  return base->CopySerialNumber(text);
}

HRESULT BaseImpl::get_FwVersion(char* text) { return VersionText("fwversion", text); }
HRESULT BaseImpl::get_HwVersion(char* text) { return VersionText("hwversion", text); }
HRESULT BaseImpl::get_ProductionDate(char* text) { return VersionText("productiondate", text); }
HRESULT BaseImpl::get_FpgaVersion(char* text) { return VersionText("fpgaversion", text); }

HRESULT BaseImpl::get_Revision(uint16_t* revision) {
  if (revision == nullptr) return E_POINTER;
  // The revision is the answer itself.
  *revision = uint16_t(query_Name("revision", nullptr, 0) & 0xFFFF);
  return S_OK;
}

}  // namespace ostrel
