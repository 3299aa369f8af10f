// Profile values "save" and "save2" of arbitrary bytes, loaded and saved again.
#include "imaging/metadata_store.h"
#include "profile_store.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  for (kestrix::Edition edition : {kestrix::Edition::kStandard, kestrix::Edition::kAstronomy}) {
    MemoryProfileStore profile;
    profile.WriteProfileBinary("Metadata", "save", bytes);
    profile.WriteProfileBinary("Metadata", "save2", bytes);
    kestrix::MetadataStore store(edition);
    store.BuildFieldTable();
    store.LoadFields(profile);
    store.LoadFitsKeywords(profile);
    store.SaveFields(profile);
    store.SaveFitsKeywords(profile);
    // What was saved loads to the same keywords.
    kestrix::MetadataStore again(edition);
    again.BuildFieldTable();
    again.LoadFitsKeywords(profile);
    if (again.keywords().size() != store.keywords().size()) __builtin_trap();
  }
  return 0;
}
