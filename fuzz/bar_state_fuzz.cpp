// Restoring the stored toolbar and shortcut layout from arbitrary bytes: never a
// crash; the result is either the loaded layout or one that holds only known
// commands, each button at most once, and survives being stored and read again.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "bar_state.h"
#include "profile_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte splits the rest between the two stored values.
  const size_t split = size_t(data[0]) * (size - 1) / 255;
  const std::vector<uint8_t> buttons(data + 1, data + 1 + split);
  const std::vector<uint8_t> keys(data + 1 + split, data + size);
  auto known = [](int id) { return id == 57601 || id == 57603 || (id >= 30800 && id < 30900); };
  const kestrix::BarLayout loaded{{57601, 0, 57603}, {{30835, "F8"}}};

  MemoryProfileStore profile;
  profile.WriteProfileBinary(kestrix::kBarStateSection, kestrix::kToolbarButtonsValue, buttons);
  profile.WriteProfileBinary(kestrix::kBarStateSection, kestrix::kShortcutsValue, keys);
  const kestrix::BarLayout restored = kestrix::RestoreBarLayout(profile, loaded, known);
  std::set<int> seen;
  for (int id : restored.buttons) {
    if (id != kestrix::kSeparatorId && (!known(id) || !seen.insert(id).second)) std::abort();
  }
  for (const auto& [id, text] : restored.shortcuts) {
    if (!known(id) || text.empty()) std::abort();
  }
  MemoryProfileStore again;
  kestrix::SaveBarLayout(again, loaded, restored);
  if (!(kestrix::RestoreBarLayout(again, loaded, known) == restored)) std::abort();
  return 0;
}
