/*
 * Builds the metadata store for the standard or astronomy edition, first its field table, then the
 * fields and FITS keywords from the profile.
 */
#include "program_metadata_store.h"

#include "imaging/metadata_store.h"

namespace kestrix {

std::shared_ptr<MetadataStore> LoadProgramMetadataStore(bool astronomy, const ProfileStore& profile) {
  auto store = std::make_shared<MetadataStore>(astronomy ? Edition::kAstronomy : Edition::kStandard);
  store->BuildFieldTable();
  store->LoadFields(profile);
  store->LoadFitsKeywords(profile);
  return store;
}

}  // namespace kestrix
