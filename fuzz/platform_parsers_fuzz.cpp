// Feeds outside text to the platform parsers: hive files, GUID text, UTF-8 and CP1252
// text, and the /proc and uname texts of the system report. The first byte picks the
// parser. Besides not crashing, each round trip must give back what it parsed.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "win/guid.h"
#include "win/power_policy.h"
#include "win/registry_store.h"
#include "win/system_info.h"
#include "win/text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void FuzzHive(std::string_view text) {
  win::HiveContents parsed;
  win::ParseHive(text, parsed);
  // What was read must be written and read back unchanged.
  const std::string written = win::FormatHive(parsed);
  win::HiveContents again;
  const win::HiveReport report = win::ParseHive(written, again);
  Check(report.status == win::HiveStatus::kOk);
  Check(win::FormatHive(again) == written);
}

void FuzzGuid(std::string_view text) {
  const auto guid = win::GuidFromString(text);
  if (!guid) return;
  const auto back = win::GuidFromString(win::GuidToString(*guid));
  Check(back.has_value() && *back == *guid);
  const auto bytes = win::GuidToBytes(*guid);
  Check(win::ReadGuid(bytes.data()) == *guid);
}

void FuzzText(std::string_view text) {
  const std::u16string wide = win::Utf8ToUtf16(text);
  const std::string narrow = win::Utf16ToUtf8(wide);
  Check(win::IsValidUtf8(narrow));
  if (win::IsValidUtf8(text)) Check(narrow == text);
  Check(win::IsValidUtf8(win::Cp1252ToUtf8(text)));
  win::Utf8ToCp1252(text);
  const std::vector<uint8_t> le = win::WriteUtf16Le(wide);
  Check(win::ReadUtf16Le(le, false) == wide);
}

void FuzzSystemTexts(std::string_view text) {
  win::ParseCpuInfo(text);
  win::ParseMemTotalKb(text);
  win::ParseKernelRelease(text);
  win::ParseProcStatTimes(text, 100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: FuzzHive(text); break;
    case 1: FuzzGuid(text); break;
    case 2: FuzzText(text); break;
    default: FuzzSystemTexts(text); break;
  }
  return 0;
}
