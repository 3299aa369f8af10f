/*
 * Keeps typed values in a std::map keyed by the pair of section and value name, with each entry a
 * variant of int, text or byte block. The getters share Find and then ask the variant for their
 * own kind, so a missing entry and one of another kind both end in the fallback or an empty
 * optional. A write replaces the whole entry, its kind included.
 */
#include "profile_store.h"

// The pointer stays valid until that entry is erased; an overwrite changes what it points at.
const MemoryProfileStore::Entry* MemoryProfileStore::Find(std::string_view section, std::string_view value) const {
  const auto it = values_.find(Key(section, value));
  return it == values_.end() ? nullptr : &it->second;
}

int MemoryProfileStore::GetProfileInt(std::string_view section, std::string_view value, int fallback) const {
  const Entry* e = Find(section, value);
  const int* v = e ? std::get_if<int>(e) : nullptr;
  return v ? *v : fallback;
}

std::string MemoryProfileStore::GetProfileString(std::string_view section, std::string_view value,
                                                 std::string_view fallback) const {
  const Entry* e = Find(section, value);
  const std::string* v = e ? std::get_if<std::string>(e) : nullptr;
  return v ? *v : std::string(fallback);
}

std::optional<std::vector<uint8_t>> MemoryProfileStore::GetProfileBinary(std::string_view section,
                                                                         std::string_view value) const {
  const Entry* e = Find(section, value);
  const auto* v = e ? std::get_if<std::vector<uint8_t>>(e) : nullptr;
  if (!v) return std::nullopt;
  return *v;
}

bool MemoryProfileStore::WriteProfileInt(std::string_view section, std::string_view value, int data) {
  values_[Key(section, value)] = data;
  return true;
}

bool MemoryProfileStore::WriteProfileString(std::string_view section, std::string_view value,
                                            std::string_view data) {
  values_[Key(section, value)] = std::string(data);
  return true;
}

bool MemoryProfileStore::WriteProfileBinary(std::string_view section, std::string_view value,
                                            const std::vector<uint8_t>& data) {
  values_[Key(section, value)] = data;
  return true;
}

bool MemoryProfileStore::DeleteProfileValue(std::string_view section, std::string_view value) {
  // Erasing an absent key does nothing, so the answer is true either way.
  values_.erase(Key(section, value));
  return true;
}
