#pragma once
// Manual counting presets: named lists of class definitions (no marks), kept in the
// profile as one binary value ("CountManual" "save") and exchanged as ".cmpst" files.
// The stored form: a 16-byte format magic, the MD5 digest of every byte from offset
// 32 on, a preset count and the records. Its reader and writer use no Qt: blobs come
// from the profile and from files users exchange, so the reader never allocates or
// reads beyond what the bytes can hold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "count_presets.h"
#include "manual_count.h"

class QMenu;

namespace kestrix {

// The magic of the written form (class records with size and shape) and of the older
// form that is only read (class records without them).
inline constexpr std::array<uint8_t, 16> kManualPresetMagic = {0x64, 0x42, 0x41, 0xBF, 0x90, 0xBB, 0xBA, 0x43,
                                                               0xBC, 0x33, 0xA1, 0x9A, 0x2B, 0x4B, 0x3D, 0x8F};
inline constexpr std::array<uint8_t, 16> kManualPresetMagicV1 = {0x0E, 0xBE, 0xD7, 0xCB, 0x99, 0x96, 0x1E, 0x4A,
                                                                 0x9F, 0x58, 0xF5, 0xA1, 0x9C, 0x05, 0x98, 0x66};
// Magic, digest and count: the blob of an empty list.
inline constexpr size_t kManualPresetHeaderBytes = 36;
inline constexpr CountPresetStorage kManualPresetStorage{"CountManual", "save", u".cmpst"};

// One class definition: name, colour (0x00BBGGRR), mark size 1..7 and shape 0..6.
struct ManualCountClassDef {
  std::u16string name;
  uint32_t color = 0;
  uint8_t size = 3;
  uint8_t shape = 0;
  friend bool operator==(const ManualCountClassDef&, const ManualCountClassDef&) = default;
};

// One preset: its name and its classes in list order.
struct CountManualSaveV2 {
  std::u16string name;
  std::vector<ManualCountClassDef> classes;
  friend bool operator==(const CountManualSaveV2&, const CountManualSaveV2&) = default;
};

// The written form of `list`; an empty list gives the 36-byte header.
std::vector<uint8_t> SerializeManualPresets(const std::vector<CountManualSaveV2>& list);
// The presets of a blob; empty when it is shorter than the header or fails its magic
// or digest. Reading stops at the first field that would run past the end and keeps
// the presets read whole before it. Sizes and shapes are clamped to 1..7 and 0..6.
std::vector<CountManualSaveV2> ParseManualPresets(const uint8_t* bytes, size_t length);
inline std::vector<CountManualSaveV2> ParseManualPresets(std::span<const uint8_t> blob) {
  return ParseManualPresets(blob.data(), blob.size());
}

// The definitions of `classes` (name, colour, size, shape), in list order.
std::vector<ManualCountClassDef> ManualClassDefsOf(const ManualCountList& classes);
// Loading a preset: `classes` loses every class with all its marks and receives one
// class per definition of `preset`, without marks.
void LoadManualPreset(ManualCountList& classes, const CountManualSaveV2& preset);

// Replaces `list` by the profile's presets when the profile holds more than 32 bytes
// (an empty list when they are refused); leaves it as it is otherwise.
void LoadManualPresets(const ProfileStore* profile, std::vector<CountManualSaveV2>& list);
void StoreManualPresets(ProfileStore* profile, const std::vector<CountManualSaveV2>& list);

// The Preset button's menu: "&Save..." (disabled without classes), "&Management...",
// a separator and the first 32 presets, each name shown as written. Later presets get
// no item: their commands would be those of the items above.
void FillManualPresetMenu(QMenu& menu, const std::vector<CountManualSaveV2>& list, bool hasClasses);

// Saves `classes` as a new preset named through the name dialog and stores the whole
// list; nothing without classes, with 32 presets or more, or when the name dialog is
// cancelled.
bool SaveManualPreset(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                      std::vector<CountManualSaveV2>& list, const std::vector<ManualCountClassDef>& classes);
inline bool SaveManualPreset(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                             std::vector<CountManualSaveV2>& list, const ManualCountList& classes) {
  return SaveManualPreset(parent, updates, profile, list, ManualClassDefsOf(classes));
}

// The management dialog of manual counting presets: rename, remove, import and
// export of ".cmpst" files on a copy of the profile's list; OK stores it.
class CCountManualPresetDlg final : public CCountPresetDialog {
  Q_OBJECT
 public:
  CCountManualPresetDlg(ProfileStore* profile, QWidget* parent);
  const std::vector<CountManualSaveV2>& Presets() const { return presets_; }

 protected:
  int PresetCount() const override { return int(presets_.size()); }
  QString PresetName(int i) const override;
  QStringList PresetNames() const override;
  void SetPresetName(int i, const QString& name) override;
  void ErasePreset(int i) override { presets_.erase(presets_.begin() + i); }
  std::vector<uint8_t> StoredForm() const override { return SerializeManualPresets(presets_); }
  bool TakeStoredForm(std::span<const uint8_t> blob) override;

 private:
  std::vector<CountManualSaveV2> presets_;
};

// Runs the management dialog over the profile's list; after OK `list` is emptied and
// loaded again from the profile, after Cancel it is as it was.
bool ManageManualPresets(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                         std::vector<CountManualSaveV2>& list);

}  // namespace kestrix
