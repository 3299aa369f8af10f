// Language table loading on arbitrary bytes: never a crash, and whatever is accepted
// keeps the promises the list and the look-ups rely on (a short plain code, a name,
// every text a checked format or refused as one).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "printf_conversions.h"
#include "language_table.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckText(std::string_view text) {
  const auto sig = xlate::format_signature(text);
  // Every argument read is announced by a '%' or a '*'.
  if (sig) Check(sig->size() <= size_t(std::count(text.begin(), text.end(), '%') + std::count(text.begin(), text.end(), '*')));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto r = xlate::parse_table(bytes);
  if (!r.ok) {
    Check(!r.error.empty());
    return 0;
  }
  Check(xlate::is_valid_code(r.table.code));
  Check(!r.table.name.empty());
  for (const auto& [key, text] : r.table.strings) CheckText(text);
  for (const auto& [id, text] : r.table.menus) CheckText(text);
  for (const auto& [templ, controls] : r.table.dialogs)
    for (const auto& [id, text] : controls) CheckText(text);
  return 0;
}
