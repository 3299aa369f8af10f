// The update description parser, the choice of setup and the version rules on
// arbitrary bytes: never a crash, and whatever is chosen has a 64-digit digest, a plain
// file name (so nothing outside the setup folder can be named) and a bounded size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update_description.h"
#include "version_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrix::updater;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto d = ParseUpdateDescription(text, [](const std::string&) {});
  if (d) {
    // The current version is taken from the input's first line, as any text may be.
    const std::string current(text.substr(0, text.find('\n')).substr(0, 64));
    const SetupChoice c = ChooseSetup(*d, current);
    if (!IsSha256Text(c.entry.sha256) || !IsPlainSetupName(c.entry.setup) ||
        c.entry.setup.find('/') != std::string::npos || c.entry.size == 0 || c.entry.size > kMaxSetupBytes ||
        d->product.empty() || d->expires <= 0) {
      std::abort();
    }
    // Strict order: never both ways, never a version older than itself.
    if (version_less(current, d->whole.ver) && version_less(d->whole.ver, current)) std::abort();
    if (version_less(current, current)) std::abort();
  }
  const size_t half = size / 2;
  (void)version_match(text.substr(0, half), text.substr(half));
  (void)IsPlainSetupName(text);
  return 0;
}
