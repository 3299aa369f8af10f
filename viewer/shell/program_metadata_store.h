// The metadata fields and keywords the preferences' metadata page edits, read from
// the profile. Kept apart from the shell's headers: the imaging library's edition
// type cannot share a unit with the shell's.
#pragma once

#include <memory>

class ProfileStore;

namespace kestrix {

class MetadataStore;

std::shared_ptr<MetadataStore> LoadProgramMetadataStore(bool astronomy, const ProfileStore& profile);

}  // namespace kestrix
