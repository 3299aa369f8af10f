// The target list reader on arbitrary bytes. The first byte chooses whether the rest
// is read as it is or first given the format identifier and a matching digest, so the
// count and name checks run. A file it accepts must be written back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "md5_digest.h"
#include "target_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    const std::string id = kestrix::SerializeTargetFile({}).substr(0, 16);
    const Md5Digest d = md5_of(bytes);
    bytes = id + bytes + std::string(reinterpret_cast<const char*>(d.data()), 16);
  }
  kestrix::TargetNames names{u"untouched"};
  const bool ok =
      kestrix::ParseTargetFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &names);
  if (!ok && names != kestrix::TargetNames{u"untouched"}) std::abort();
  if (ok && kestrix::SerializeTargetFile(names) != bytes) std::abort();
  return 0;
}
