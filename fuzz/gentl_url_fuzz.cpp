// Description fetching by port URL over a fake port: arbitrary URL text with an
// arbitrary reported size, and port reads answering arbitrary codes, sizes and bytes.
// Input: [flags][reported size (2)][read code (1)][read size delta (1)] URL '\n' memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gentl/getxml.h"

namespace {

struct FakePort {
  std::string url;
  size_t reported = 0;
  GC_ERROR read_code = 0;
  int read_delta = 0;
  std::vector<uint8_t> memory;
} g_port;

GC_ERROR UrlInfo(PORT_HANDLE, uint32_t, URL_INFO_CMD, INFO_DATATYPE*, void* buffer, size_t* size) {
  std::memcpy(buffer, g_port.url.data(), std::min(*size, g_port.url.size()));
  *size = g_port.reported;
  return 0;
}

GC_ERROR ReadPort(PORT_HANDLE, uint64_t address, void* buffer, size_t* size) {
  if (g_port.read_code < 0) return g_port.read_code;
  auto* out = static_cast<uint8_t*>(buffer);
  for (size_t i = 0; i < *size; ++i) {
    const uint64_t at = address + i;
    out[i] = at < g_port.memory.size() ? g_port.memory[at] : 0;
  }
  *size = size_t(int64_t(*size) + g_port.read_delta);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  g_port.reported = size_t(data[1]) | size_t(data[2]) << 8;
  g_port.read_code = (data[0] & 1) != 0 ? -1000 - data[3] % 30 : 0;
  g_port.read_delta = (data[0] & 2) != 0 ? int(int8_t(data[4])) : 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 5, size - 5);
  const size_t line = rest.find('\n');
  g_port.url = rest.substr(0, line);
  g_port.memory.assign(rest.begin() + std::ptrdiff_t(line == std::string::npos ? rest.size() : line + 1),
                       rest.end());
  // "file:" URLs name files of this computer: only their path handling is fuzzed.
  if (g_port.url.starts_with("file:")) {
    (void)ostrel::FileUrlPath(g_port.url);
    return 0;
  }
  ostrel::GenTLFunctions f;
  f.GCGetPortURLInfo = &UrlInfo;
  f.GCReadPort = &ReadPort;
  (void)ostrel::getxml(f, reinterpret_cast<PORT_HANDLE>(1), std::string());
  return 0;
}
