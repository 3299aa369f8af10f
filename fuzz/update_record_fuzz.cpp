// The stored record's acceptance rules on arbitrary values: never a crash, and an
// accepted record always names a plain file and carries a 64-digit digest.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "update_description.h"
#include "update_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix::updater;
  if (size < 9) return 0;
  const uint8_t present = data[0];
  int64_t time = 0;
  std::memcpy(&time, data + 1, 8);
  const std::string_view rest(reinterpret_cast<const char*>(data + 9), size - 9);
  // Three texts separated by NUL bytes.
  const size_t a = rest.find('\0');
  const size_t b = a == std::string_view::npos ? a : rest.find('\0', a + 1);
  const std::string version(rest.substr(0, a));
  const std::string sha = a == std::string_view::npos ? "" : std::string(rest.substr(a + 1, b - a - 1));
  const std::string setup = b == std::string_view::npos ? "" : std::string(rest.substr(b + 1));
  StoredRecord s;
  if (present & 1) s.version = version;
  if (present & 2) s.sha256 = sha;
  if (present & 4) s.setup = setup;
  if (present & 8) s.time = time;
  const auto r = AcceptRecord(s);
  if (r) {
    if (!IsSha256Text(r->sha256) || !IsPlainSetupName(r->setup) || r->version.size() > 259) {
      std::abort();
    }
    (void)RecordFresh(*r, time);
  }
  return 0;
}
