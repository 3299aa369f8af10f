/*
 * Maps measurement types to name prefix slots and keeps the prefixes in step with the profile
 * store. The table fills itself once, on the first read or change, and works from memory
 * afterwards. A change goes to memory and to the store together.
 */
#include "name_prefixes.h"

#include <string>

#include "measure_type_defaults.h"
#include "profile_store.h"

namespace kestrix {

namespace {

// Indexed by slot: index 3 is "L", and index 0 holds the empty prefix of types without a slot.
constexpr std::array<const char*, kNamePrefixSlots + 1> kDefaults = {
    "",   "Pt", "A",  "L",  "R",  "E",  "Py", "P",  "V",  "C", "Ar", "An", "Tc", "Cv", "Pd",
    "Ch", "Ph", "Fr", "L",  "P",  "P",  "A",  "Cv", "Py", "L", "P",  "V",  "Nc", "Nc"};

// Slot of each measurement type 0..45.
constexpr std::array<uint8_t, 46> kSlotOfType = {
    0,  0,  1,  2,  21, 3,  4,  5,  6,  0,  7,  8,  10, 9,  9,  9,  11, 11, 8,  3,  3,  12, 12,
    19, 13, 22, 0,  18, 18, 18, 24, 5,  5,  4,  23, 14, 15, 16, 17, 20, 25, 26, 27, 28, 0,  0};

std::string ValueName(int slot) { return "NamePrefix" + std::to_string(slot); }

}  // namespace

int NamePrefixSlotOfType(int32_t measure_type) {
  // The sign is tested before the cast, so -1 and 46 both give slot 0.
  return measure_type >= 0 && size_t(measure_type) < kSlotOfType.size() ? kSlotOfType[size_t(measure_type)] : 0;
}

QString DefaultNamePrefix(int slot) {
  return slot >= 1 && slot <= kNamePrefixSlots ? QString::fromLatin1(kDefaults[size_t(slot)]) : QString();
}

void NamePrefixTable::Fill() const {
  for (int slot = 1; slot <= kNamePrefixSlots; ++slot) {
    const QString stored =
        QString::fromStdString(store_.GetProfileString(kMeasureSection, ValueName(slot), "")).left(kNamePrefixMaxLength);
    // An empty stored value counts as none.
    prefixes_[size_t(slot)] = stored.isEmpty() ? DefaultNamePrefix(slot) : stored;
  }
}

QString NamePrefixTable::GetNamePrefix(int slot) const {
  std::call_once(filled_, [this] { Fill(); });
  return slot >= 1 && slot <= kNamePrefixSlots ? prefixes_[size_t(slot)] : QString();
}

bool NamePrefixTable::SetNamePrefix(int slot, const QString& text) {
  // GetNamePrefix also fills the table here; without that, a later first read would overwrite the
  // new prefix.
  if (slot < 1 || slot > kNamePrefixSlots || GetNamePrefix(slot) == text) return false;
  prefixes_[size_t(slot)] = text;
  ++generation_;
  if (text == DefaultNamePrefix(slot)) store_.DeleteProfileValue(kMeasureSection, ValueName(slot));
  else store_.WriteProfileString(kMeasureSection, ValueName(slot), text.toStdString());
  return true;
}

}  // namespace kestrix
