// The prefixes of automatic object names ("L3" for the third line): 28 slots with
// built-in defaults, changed on the object page and kept in "layerdll" only where
// they differ from the default.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <mutex>

class ProfileStore;

namespace kestrix {

inline constexpr int kNamePrefixSlots = 28;
inline constexpr int kNamePrefixMaxLength = 8;

// The slot of a measurement type (0, whose prefix is empty, for types without one).
int NamePrefixSlotOfType(int32_t measure_type);
// The built-in prefix of slot 1..28 (empty for others).
QString DefaultNamePrefix(int slot);

class NamePrefixTable {
 public:
  explicit NamePrefixTable(ProfileStore& store) : store_(store) {}

  // The slot's prefix; the first call fills the table from the store.
  QString GetNamePrefix(int slot) const;
  // False when `text` is already the slot's prefix; otherwise stores it and removes
  // the stored value (the default) or writes it.
  bool SetNamePrefix(int slot, const QString& text);
  // Counts the changes SetNamePrefix made, so that cached names can tell they are stale.
  uint64_t Generation() const { return generation_; }

 private:
  void Fill() const;

  ProfileStore& store_;
  mutable std::once_flag filled_;
  mutable std::array<QString, kNamePrefixSlots + 1> prefixes_;  // slot 0: empty
  uint64_t generation_ = 0;
};

}  // namespace kestrix
