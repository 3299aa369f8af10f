#include "catalogue/model_query.h"

#include <array>
#include <cstring>
#include <string_view>

namespace ostrel {
namespace {

struct CapabilityKey {
  std::string_view key;
  int32_t (*read)(const ModelRecord&);
};

constexpr int32_t AsFlag(uint8_t value) { return value != 0 ? 1 : 0; }

constexpr CapabilityKey kCapabilities[] = {
    {"defres", [](const ModelRecord& r) -> int32_t { return r.defres; }},
    {"defpixelformat", [](const ModelRecord& r) -> int32_t { return r.defpixelformat; }},
    {"defdenoise", [](const ModelRecord& r) -> int32_t { return r.defdenoise; }},
    {"defcg", [](const ModelRecord& r) -> int32_t { return r.defcg; }},
    {"defspeed", [](const ModelRecord& r) -> int32_t { return r.defspeed; }},
    {"defAntiShutter", [](const ModelRecord& r) -> int32_t { return r.defAntiShutter; }},
    {"defReadoutMode", [](const ModelRecord& r) -> int32_t { return r.defReadoutMode; }},
    {"deftriggercancelmode",
     [](const ModelRecord& r) -> int32_t { return r.deftriggercancelmode; }},
    {"defCDS", [](const ModelRecord& r) -> int32_t { return r.defCDS; }},
    {"deflownoise", [](const ModelRecord& r) { return AsFlag(r.deflownoise); }},
    {"deflowpower", [](const ModelRecord& r) { return AsFlag(r.deflowpower); }},
    {"deftec", [](const ModelRecord& r) { return AsFlag(r.deftec); }},
    {"defskip", [](const ModelRecord& r) { return AsFlag(r.defskip); }},
    {"defhighfullwell", [](const ModelRecord& r) -> int32_t { return r.defhighfullwell; }},
    {"lowpowertime", [](const ModelRecord& r) { return int32_t(r.lowpowertime); }},
    {"deftectarget", [](const ModelRecord& r) { return r.deftectarget; }},
    {"defectnum", [](const ModelRecord& r) { return int32_t(r.defectnum); }},
    {"defusm", [](const ModelRecord& r) -> int32_t { return r.defusm; }},
    {"deffanspeed", [](const ModelRecord& r) -> int32_t { return r.deffanspeed; }},
    {"defHdrK", [](const ModelRecord& r) -> int32_t { return r.defHdrK; }},
    {"defHdrB", [](const ModelRecord& r) -> int32_t { return r.defHdrB; }},
    {"defHdrThreshold", [](const ModelRecord& r) -> int32_t { return r.defHdrThreshold; }},
    {"issupportgain", [](const ModelRecord& r) { return r.gainmax > r.gainmin ? 1 : 0; }},
    {"supportbandwidth",
     [](const ModelRecord& r) { return (r.info.flag & kFlagNoBandwidth) != 0 ? 0 : 1; }},
    {"nosupportbandwidth",
     [](const ModelRecord& r) { return (r.info.flag & kFlagNoBandwidth) != 0 ? 1 : 0; }},
};

HRESULT CopyOut(const void* source, size_t bytes, void* buffer, size_t size) {
  if (bytes > size) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, source, bytes);
  return S_OK;
}

}  // namespace

HRESULT QueryModelCapability(const ModelRecord& record, const char* key, int32_t* value) {
  if (key == nullptr) return E_INVALIDARG;
  for (const CapabilityKey& entry : kCapabilities) {
    if (entry.key == key) {
      if (value == nullptr) return E_POINTER;
      *value = entry.read(record);
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

HRESULT GetModelValueByName(const ModelRecord& record, const char* key, void* buffer,
                            size_t size) {
  if (key == nullptr) return E_INVALIDARG;
  const std::string_view name = key;
  if (name != "cls" && name != "colormatrix" && name != "wbgain" && name != "triggertimeout")
    return E_INVALIDARG;
  if (buffer == nullptr) return E_POINTER;
  if (name == "cls") {
    const char* cls = record.cls != nullptr ? record.cls : "";
    return CopyOut(cls, std::strlen(cls) + 1, buffer, size);
  }
  if (name == "colormatrix")
    return CopyOut(record.colormatrix.data(), sizeof record.colormatrix, buffer, size);
  if (name == "wbgain") return CopyOut(record.wbgain.data(), sizeof record.wbgain, buffer, size);
  // The three 16-bit values widened to 32 bits.
  const std::array<uint32_t, 3> timeouts = {record.triggertimeout[0], record.triggertimeout[1],
                                            record.triggertimeout[2]};
  return CopyOut(timeouts.data(), sizeof timeouts, buffer, size);
}

}  // namespace ostrel
