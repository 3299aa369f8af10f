// A device description through the XML parser and the camera's identity reads: the
// first two bytes split the input into the XML text and the register space the port
// answers from.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "description/tl_dev_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t split = std::min<size_t>(size - 2, size_t(data[0]) << 8 | data[1]);
  const std::string_view xml(reinterpret_cast<const char*>(data + 2), split);
  const uint8_t* space = data + 2 + split;
  const size_t space_size = size - 2 - split;
  const ostrel::PortRead port = [&](uint32_t address, void* buffer, size_t& length) -> HRESULT {
    auto* out = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < length; ++i) out[i] = space_size == 0 ? 0 : space[(address + i) % space_size];
    return 0;
  };
  ostrel::TLDevXml description(xml, port);
  if (description.status() >= 0) {
    // A kept description names a model and a format list the record agrees with.
    if (description.model_name().empty() || description.formats().empty()) __builtin_trap();
    (void)ostrel::FeatureMask(description);
  }
  ostrel::TLXml module(xml, ostrel::kModuleFeatures);
  return 0;
}
