/*
 * Turns lists of manual counting presets into a digest-checked binary blob and back, and ties that
 * blob to the profile, the preset menu and the management dialog. Writing lays down the body first
 * and fills in the digest last; reading checks magic and digest before a bounded cursor walks the
 * body. Saving appends to the caller's list and stores all of it, while managing works on the
 * dialog's own copy and then reloads the caller's list from the profile.
 */
#include "manual_count_presets.h"
#include "utf16_units.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cstring>

#include "md5_digest.h"

namespace kestrix {

namespace {

// The magic starts at byte 0, the digest at 16 and the body at 32; the writer and the parser both
// depend on these offsets.
constexpr size_t kDigestOffset = 16;
constexpr size_t kBodyOffset = 32;
// The least a record takes: a preset, an empty name and a class count; a class, its
// colour and name length, with size and shape in the written form.
constexpr size_t kLeastPresetBytes = 8;
constexpr size_t LeastClassBytes(bool sized) { return sized ? 10 : 8; }

constexpr uint8_t kOlderFormSize = 3;

// Reads forward through a blob it never passes: a read that would run past the end
// fails, and so does every later one. Counts and lengths the rest cannot hold fail
// before anything is sized by them.
class BlobCursor {
 public:
  BlobCursor(const uint8_t* data, size_t length) : p_(data), end_(data + length) {}
  bool ok() const { return ok_; }
  size_t Remaining() const { return ok_ ? size_t(end_ - p_) : 0; }

  uint8_t U8() {
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
  }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
  }
  // A length-prefixed run of UTF-16LE code units.
  std::u16string Text() {
    const uint32_t units = U32();
    // Halving what is left, rather than doubling `units`, cannot overflow: with 7 bytes left, 3
    // units pass and 4 fail.
    if (!ok_ || units > Remaining() / 2) return Fail<std::u16string>();
    const uint8_t* p = Take(size_t(units) * 2);
    std::u16string text(units, u'\0');
    for (uint32_t i = 0; i < units; ++i) text[i] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
    return text;
  }
  // A count of items of at least `least` bytes each.
  uint32_t Count(size_t least) {
    const uint32_t n = U32();
    // A count that passes can still be too high, since names take extra bytes; reading the items
    // then fails instead.
    if (ok_ && n > Remaining() / least) return Fail<uint32_t>();
    return n;
  }

 private:
  // Latches the failure and yields a zero or empty value, so a caller may read several fields in a
  // row and test ok() once.
  template <class T>
  T Fail() {
    ok_ = false;
    return T{};
  }
  const uint8_t* Take(size_t n) {
    // Compares lengths instead of forming p_ + n, which is undefined beyond the end of the blob.
    if (!ok_ || n > size_t(end_ - p_)) return Fail<const uint8_t*>();
    const uint8_t* p = p_;
    p_ += n;
    return p;
  }
  const uint8_t* p_;
  const uint8_t* end_;
  bool ok_ = true;
};

// Holds the vector by reference, so appending may reallocate it freely. Numbers go out low byte
// first, 0x0000FF as FF 00 00 00, to match BlobCursor.
class BlobWriter {
 public:
  explicit BlobWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(uint8_t(v >> (8 * i)));
  }
  void Text(std::u16string_view text) {
    U32(uint32_t(text.size()));
    for (char16_t c : text) {
      out_.push_back(uint8_t(c));
      out_.push_back(uint8_t(c >> 8));
    }
  }

 private:
  std::vector<uint8_t>& out_;
};

// Leaves out the magic and the digest's own slot. `length` must be at least kBodyOffset, or the
// subtraction wraps.
Md5Digest DigestOfBody(const uint8_t* data, size_t length) {
  Md5Context context;
  md5_init(&context);
  md5_update(&context, data + kBodyOffset, uint32_t(length - kBodyOffset));
  Md5Digest digest;
  md5_final(digest.data(), &context);
  return digest;
}

QStringList NamesOf(const std::vector<CountManualSaveV2>& list) {
  QStringList names;
  for (const CountManualSaveV2& p : list) names << QStringOfUnits(p.name);
  return names;
}

// Follows the order of SerializeManualPresets: colour, size, shape, name. The older form has no
// bytes for size and shape, so reading them there would eat into the name.
bool ReadClass(BlobCursor& in, bool sized, ManualCountClassDef& c) {
  c.color = in.U32();
  if (sized) {
    // A byte of any value: sizes beyond the editor's would make huge marks.
    c.size = ClampManualSize(in.U8());
    c.shape = ClampManualShape(in.U8());
  } else {
    c.size = kOlderFormSize;
    c.shape = kMarkSquare;
  }
  c.name = in.Text();
  return in.ok();
}

// On false `p` may be half filled and must be dropped. A preset with no classes is valid.
bool ReadPreset(BlobCursor& in, bool sized, CountManualSaveV2& p) {
  p.name = in.Text();
  const uint32_t count = in.Count(LeastClassBytes(sized));
  if (!in.ok()) return false;
  p.classes.resize(count);
  for (ManualCountClassDef& c : p.classes)
    if (!ReadClass(in, sized, c)) return false;
  return true;
}

}  // namespace

// Always writes the form with size and shape. One preset "A" with one unnamed class takes 32
// header bytes, then 4 + 6 + 4 + 10, 56 in all.
std::vector<uint8_t> SerializeManualPresets(const std::vector<CountManualSaveV2>& list) {
  std::vector<uint8_t> out(kBodyOffset, 0);
  std::copy(kManualPresetMagic.begin(), kManualPresetMagic.end(), out.begin());
  BlobWriter w(out);
  w.U32(uint32_t(list.size()));
  for (const CountManualSaveV2& p : list) {
    w.Text(p.name);
    w.U32(uint32_t(p.classes.size()));
    for (const ManualCountClassDef& c : p.classes) {
      w.U32(c.color);
      w.U8(c.size);
      w.U8(c.shape);
      w.Text(c.name);
    }
  }
  // Must come after the last append, because the digest covers the whole body.
  const Md5Digest digest = DigestOfBody(out.data(), out.size());
  std::copy(digest.begin(), digest.end(), out.begin() + kDigestOffset);
  return out;
}

// An empty result can mean a rejected blob or a stored list of none; callers cannot tell which.
std::vector<CountManualSaveV2> ParseManualPresets(const uint8_t* bytes, size_t length) {
  if (!bytes || length < kManualPresetHeaderBytes) return {};
  const bool sized = std::equal(kManualPresetMagic.begin(), kManualPresetMagic.end(), bytes);
  if (!sized && !std::equal(kManualPresetMagicV1.begin(), kManualPresetMagicV1.end(), bytes)) return {};
  const Md5Digest digest = DigestOfBody(bytes, length);
  if (std::memcmp(digest.data(), bytes + kDigestOffset, digest.size()) != 0) return {};

  BlobCursor in(bytes + kBodyOffset, length - kBodyOffset);
  // The stored count sizes nothing: presets are kept as far as they are whole.
  const uint32_t count = in.U32();
  std::vector<CountManualSaveV2> list;
  // A count of 1,000,000 with 80 bytes left reserves only 10 entries.
  list.reserve(std::min<size_t>(count, in.Remaining() / kLeastPresetBytes));
  for (uint32_t i = 0; i < count; ++i) {
    CountManualSaveV2 p;
    // Records vary in length, so after a broken one the start of the next is unknown.
    if (!ReadPreset(in, sized, p)) break;
    list.push_back(std::move(p));
  }
  return list;
}

std::vector<ManualCountClassDef> ManualClassDefsOf(const ManualCountList& classes) {
  std::vector<ManualCountClassDef> defs;
  defs.reserve(classes.size());
  for (const ManualCountClass& c : classes) defs.push_back({c.name.toStdU16String(), c.colour, c.size, c.shape});
  return defs;
}

// The old classes go together with their marks; a preset holds definitions only.
void LoadManualPreset(ManualCountList& classes, const CountManualSaveV2& preset) {
  classes.clear();
  for (const ManualCountClassDef& d : preset.classes) {
    ManualCountClass c;
    c.name = QStringOfUnits(d.name);
    c.colour = d.color;
    // Clamped again because a preset made from the current classes has not passed through
    // ReadClass.
    c.size = ClampManualSize(d.size);
    c.shape = ClampManualShape(d.shape);
    classes.push_back(std::move(c));
  }
}

// Without a profile or a blob longer than the header `list` stays as it was; otherwise it is
// replaced, by an empty list if the blob is rejected.
void LoadManualPresets(const ProfileStore* profile, std::vector<CountManualSaveV2>& list) {
  if (!profile) return;
  const std::optional<std::vector<uint8_t>> blob =
      profile->GetProfileBinary(kManualPresetStorage.section, kManualPresetStorage.value);
  if (!blob || blob->size() <= kBodyOffset) return;
  list = ParseManualPresets(blob->data(), blob->size());
}

void StoreManualPresets(ProfileStore* profile, const std::vector<CountManualSaveV2>& list) {
  if (profile)
    profile->WriteProfileBinary(kManualPresetStorage.section, kManualPresetStorage.value,
                                SerializeManualPresets(list));
}

void FillManualPresetMenu(QMenu& menu, const std::vector<CountManualSaveV2>& list, bool hasClasses) {
  std::vector<CountPresetMenuEntry> entries;
  // Each entry carries its index in `list`, and presets beyond the limit are not shown.
  for (size_t i = 0; i < std::min(list.size(), size_t(kMaxCountPresets)); ++i)
    entries.push_back({i, QStringOfUnits(list[i].name)});
  FillCountPresetMenu(menu, entries);
  // Runs after the menu is filled, since the save action is found by its command number.
  for (QAction* a : menu.actions())
    if (a->data().toInt() == kCmdPresetSave) a->setEnabled(hasClasses);
}

// False means nothing was added: no classes, a full list or no name given. Without a profile the
// preset still joins `list` but is not stored.
bool SaveManualPreset(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                      std::vector<CountManualSaveV2>& list, const std::vector<ManualCountClassDef>& classes) {
  if (classes.empty() || list.size() >= size_t(kMaxCountPresets)) return false;
  const std::optional<QString> name = AskCountPresetName(parent, updates, QString(), NamesOf(list), false);
  if (!name) return false;
  list.push_back({name->toStdU16String(), classes});
  StoreManualPresets(profile, list);
  return true;
}

CCountManualPresetDlg::CCountManualPresetDlg(ProfileStore* profile, QWidget* parent)
    : CCountPresetDialog(profile, kManualPresetStorage, parent) {
  LoadManualPresets(profile, presets_);
}

QString CCountManualPresetDlg::PresetName(int i) const { return QStringOfUnits(presets_[size_t(i)].name); }

QStringList CCountManualPresetDlg::PresetNames() const { return NamesOf(presets_); }

void CCountManualPresetDlg::SetPresetName(int i, const QString& name) {
  presets_[size_t(i)].name = name.toStdU16String();
}

bool CCountManualPresetDlg::TakeStoredForm(std::span<const uint8_t> blob) {
  std::vector<CountManualSaveV2> read = ParseManualPresets(blob);
  // A well-formed blob with no presets is refused too, and presets_ stays untouched.
  if (read.empty()) return false;
  presets_ = std::move(read);
  return true;
}

bool ManageManualPresets(QWidget* parent, PopupCleanupView* updates, ProfileStore* profile,
                         std::vector<CountManualSaveV2>& list) {
  CCountManualPresetDlg dialog(profile, parent);
  if (!RunCountPresetManagement(dialog, updates)) return false;
  // Cleared first because LoadManualPresets leaves the list alone when nothing usable is stored,
  // which would keep removed presets.
  list.clear();
  LoadManualPresets(profile, list);
  return true;
}

}  // namespace kestrix
