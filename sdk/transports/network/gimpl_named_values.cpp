// The network camera part's values by name: the command channel's and the stream's
// settings, identity texts written to the camera, and the texts, statistics and host
// facts read back. Names match exactly.
#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "network/adapter.h"
#include "network/datagram.h"
#include "network/gimpl.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

constexpr HRESULT kMoreData = int32_t(0x800700EAu);

// The room the caller gave: the part's value buffer when it gave none.
size_t Room(int32_t size) { return size <= 0 ? kNamedValueOutSize : size_t(size); }

// `text` with its terminating zero, when it fits the room.
HRESULT CopyText(void* out, int32_t size, std::string_view text) {
  if (out == nullptr) return E_POINTER;
  if (text.size() + 1 > Room(size)) return kMoreData;
  std::memcpy(out, text.data(), text.size());
  static_cast<char*>(out)[text.size()] = '\0';
  return S_OK;
}

HRESULT CopyWord(void* out, uint32_t value) {
  if (out == nullptr) return E_POINTER;
  std::memcpy(out, &value, sizeof value);
  return S_OK;
}

// A length argument of the text writes: -1 (and for "name" 0 too) is the text's own.
size_t TextLength(const void* data, int32_t value, bool zero_too) {
  if (value == -1 || (zero_too && value == 0)) return std::strlen(static_cast<const char*>(data));
  return value < 0 ? 0 : size_t(value);
}

}  // namespace

HRESULT GImpl::WriteNamedValue(const char* name, const void* data, int32_t value) {
  if (name == nullptr) return E_POINTER;
  const std::string_view key(name);
  const std::shared_ptr<GCam> cam = channel();
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (key == "gvspwaitpercent") {
    wait_percent_override_ = value;
    if (!cam) return E_UNEXPECTED;
    if (cam->engine()) {
      OSTREL_TRACE("%s: wait percent = %d", "put", value);
      (void)cam->put(kStreamWaitPercent, value);
    }
    return S_OK;
  }
  if (key == "heartbeattimeout" || key == "reloadflash") {
    if (!cam) return E_UNEXPECTED;
    return cam->put(key == "reloadflash" ? 80 : 60, key == "reloadflash" ? 0 : value);
  }
  if (key == "gvcptimeout" || key == "gvcpretry" || key == "gvcplost") {
    if (!cam) return E_UNEXPECTED;
    return cam->put(key == "gvcptimeout" ? kLocalTimeout : key == "gvcpretry" ? kLocalRetry : kLocalLost, value);
  }
  if (key == "gvsplost") {
    if (!cam) return E_UNEXPECTED;
    if (cam->engine()) {
      OSTREL_TRACE("%s: lost = %d", "put", value);
      (void)cam->put(kStreamGvspLost, value & 0xFFFF);
    }
    return S_OK;
  }
  struct TextPut {
    const char* name;
    uint32_t para;
    bool zero_is_text;
  };
  static constexpr TextPut kTexts[] = {{"oem", 58, false}, {"productdate", 59, false}, {"name", 2, true}};
  for (const TextPut& t : kTexts) {
    if (key != t.name) continue;
    if (data == nullptr) return E_INVALIDARG;
    const size_t length = TextLength(data, value, t.zero_is_text);
    if (!cam) return E_UNEXPECTED;
    return GCamPutData(cam, t.para, bytes, length, 40);
  }
  if (key == "enum") {
    if (data == nullptr) return E_INVALIDARG;
    const size_t length = TextLength(data, value, false);
    if (!cam) return E_UNEXPECTED;
    return GCamPutData(cam, 0x4008, bytes, length, uint16_t(int16_t(value * 80 / 1024 + 40)));
  }
  if (key == "mac" || key == "ip") {
    const int32_t want = key == "mac" ? 6 : int32_t(kIpRecordSize);
    if (value != want) return E_INVALIDARG;
    if (data == nullptr) return E_POINTER;
    if (!cam) return E_UNEXPECTED;
    return GCamPutData(cam, key == "mac" ? 0 : 1, bytes, size_t(want), 40);
  }
  if (key == "vendor") {
    if (value < 0 || value > 16 || value % 4 != 0) return E_INVALIDARG;
    if (value != 0 && data == nullptr) return E_POINTER;
    std::array<uint8_t, 16> words{};
    if (value != 0) std::memcpy(words.data(), data, size_t(value));
    if (!cam) return E_UNEXPECTED;
    return GCamPutValue(cam, 70, words);
  }
  return E_NOTIMPL;
}

HRESULT GImpl::ReadNamedValue(const char* name, void* out, int32_t size) {
  if (name == nullptr) return E_POINTER;
  const std::string_view key(name);
  const std::shared_ptr<GCam> cam = channel();
  const DiscoveryRecord* d = description();
  if (key == "gvcptimeout") return CopyWord(out, g_options.gvcp_timeout);
  if (key == "gvcpretry") return CopyWord(out, g_options.gvcp_retry);
  if (key == "gvspwaitpercent") return E_INVALIDARG;
  if (key == "gvcplost") return cam ? CopyWord(out, cam->gvcplost()) : E_UNEXPECTED;
  if (key == "gvsplost") {
    const std::shared_ptr<GEng> engine = cam ? cam->engine() : nullptr;
    return engine ? CopyWord(out, engine->gvsplost()) : E_UNEXPECTED;
  }
  if (key == "oemid") {
    if (!cam) return E_UNEXPECTED;
    int32_t value = 0;
    const HRESULT hr = GCamGetValue(cam, 73, value);
    return hr < 0 ? hr : CopyWord(out, uint32_t(value));
  }
  if (key == "stat") {
    if (!cam) return E_UNEXPECTED;
    if (out == nullptr) return E_POINTER;
    const std::shared_ptr<GEng> engine = cam->engine();
    const StreamStatistics s = engine ? engine->statdrv() : cam->statistics();
    std::memcpy(out, &s, sizeof s);
    return int32_t(sizeof s);
  }
  // Reads of the camera's own texts and blocks: the answer's length, the bytes that fit.
  struct BlockGet {
    const char* name;
    uint32_t para;
  };
  static constexpr BlockGet kBlocks[] = {{"~oem", 58}, {"~productdate", 59}, {"~name", 2}, {"enum", 0x4009}};
  for (const BlockGet& b : kBlocks) {
    if (key != b.name) continue;
    if (out == nullptr || size == 0) return E_INVALIDARG;
    if (!cam) return E_UNEXPECTED;
    const size_t room = Room(size);
    const uint16_t extra = b.para == 0x4009 ? uint16_t(room * 40 / 1024 + 40) : 40;
    std::vector<uint8_t> answer;
    const HRESULT hr = cam->get(b.para, {}, answer, 0xFFFF, extra);
    if (hr < 0) return hr;
    if (!answer.empty()) std::memcpy(out, answer.data(), std::min(room, answer.size()));
    return int32_t(answer.size());
  }
  if (d == nullptr) return E_UNEXPECTED;
  if (key == "productiondate") {
    if (d->pdate.size() == 8) return CopyText(out, size, d->pdate);
    if (d->pdate.size() == 6) return CopyText(out, size, "20" + d->pdate);
    return E_UNEXPECTED;
  }
  if (key == "revision") return d->revision;
  if (key == "hwversion") return CopyText(out, size, d->hwver);
  if (key == "fwversion") return CopyText(out, size, d->fwver);
  if (key == "fpgaversion") return CopyText(out, size, d->fpgaver);
  if (key == "mcuversion") return d->mcuversion.empty() ? E_NOTIMPL : CopyText(out, size, d->mcuversion);
  if (key == "name") return CopyText(out, size, d->name);
  if (key == "ip") return CopyText(out, size, d->ip);
  if (key == "mac") {
    if (out == nullptr) return E_POINTER;
    if (Room(size) < 6) return kMoreData;
    std::memcpy(out, d->mac.data(), 6);
    return 6;
  }
  if (key == "eepromsize") {
    const HRESULT hr = CopyWord(out, d->eepromsize);
    return hr < 0 ? hr : 4;
  }
  if (key == "hostip" || key == "packetsize" || key == "gigepapi" || key == "tamrivex" || key == "nic" ||
      key == "mbps") {
    if (!cam) return E_UNEXPECTED;
    if (out == nullptr) return E_POINTER;
    const AdapterEntry* adapter = cam->adapter();
    const std::shared_ptr<GEng> engine = cam->engine();
    if (key == "packetsize") return CopyWord(out, uint32_t(std::max(cam->stream_payload, 0)));
    if (key == "gigepapi") return engine ? CopyWord(out, engine->driver() ? engine->drvapi() : 0) : E_UNEXPECTED;
    if (key == "tamrivex") {
      if (!engine) return E_UNEXPECTED;
      const std::array<uint32_t, 3> v = engine->driver_version();
      if (v[0] == 0) return E_NOTIMPL;
      char text[40];
      std::snprintf(text, sizeof text, "%u.%u.%u", v[0], v[1], v[2]);
      return CopyText(out, size, text);
    }
    if (adapter == nullptr) return E_NOTIMPL;
    if (key == "hostip") {
      const HRESULT hr = CopyText(out, size, adapter->address_text);
      return hr < 0 ? hr : int32_t(adapter->address_text.size() + 1);
    }
    if (key == "nic") return CopyText(out, size, adapter->name);
    return adapter->speed == 0 ? E_NOTIMPL : CopyWord(out, adapter->speed);
  }
  return E_NOTIMPL;
}

}  // namespace ostrel
