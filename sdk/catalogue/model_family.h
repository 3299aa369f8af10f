// Catalogue rows and the records they expand into, at compile time.
//
// A row describes one model family. It expands into its records in registration
// order: the first record, the further variants' records in list order, then the
// "(USB2.0)" twin of the first record and the variants' twins in the same order.
//   - a single record: an older USB2 model (no twin ids);
//   - a USB3 record, then its twin: the same camera on a USB2 port, with its own
//     product id, the name suffix and flag bit 0x100 in place of 0x40;
//   - further hardware variants of one camera (another product id, variant number,
//     flag bits and I/O lines, sometimes a display name of their own), e.g. the
//     variant with a GPS receiver: variant 2, no external trigger, no I/O lines.
// Accessories (light source, filter wheel, focuser, the device in firmware-update
// mode) describe no image: their rows give a resolution count of 0.
// The expansion checks the rules it relies on; a row that breaks one fails to compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "catalogue/model_record.h"
#include "catalogue/model_values.h"

namespace ostrel {

inline constexpr std::string_view kUsb2Suffix = "(USB2.0)";

// A row that gives no narrow name derives it from its display name. Driver classes
// that share a display name tell themselves apart by a two-character revision suffix:
// 'R' and the revision's ordinal among the rows of the section under that display name.
// So the later class of a pair is "<name>R2", three revisions that all carry the suffix
// are R1, R2 and R3, and a class alone under its name but marked as a revision is R1.
inline constexpr char kRevisionMark = 'R';

// A display or narrow name held inside the constant data, so a twin's name and a
// derived narrow name can be made at compile time and pointed at for the library's
// whole life.
struct ModelName {
  static constexpr size_t kCapacity = 64;
  std::array<char, kCapacity> text{};

  constexpr const char* c_str() const { return text.data(); }
  constexpr std::string_view view() const { return text.data(); }
};

// The three product-id slots of a record; a slot may stay 0 between two others.
struct RecordIds {
  uint16_t pid0 = 0;
  uint16_t pid1 = 0;
  uint16_t pid2 = 0;
};

// A further record of a family: another hardware variant of the same camera. It
// stores the first record's values but for the fields named here.
struct RecordVariant {
  RecordIds ids{};                     // pid0 0: no such record
  const char* name = nullptr;          // null: the family's display name
  uint16_t variant = 0;                // the hardware variant it stores
  uint64_t set = 0;                    // flag bits added to the first record's word
  uint64_t clear = 0;                  // and taken from it
  int32_t ioctrol = -1;                // I/O lines; -1: the first record's
  RecordIds twin_ids{};                // its "(USB2.0)" twin; none: no twin
};

inline constexpr size_t kMaxFamilyVariants = 2;

// The usual second hardware variant: frame memory and one I/O line fewer (three).
constexpr RecordVariant FrameMemoryVariant(RecordIds ids, RecordIds twin_ids) {
  return {.ids = ids, .variant = 2, .set = 0x2000000, .ioctrol = 3, .twin_ids = twin_ids};
}

// `preview` value of a row whose resolution count is its table's length.
inline constexpr int32_t kWholeTable = -1;

struct FamilyRow {
  // Family key, "M" and the first product id, which its driver group's binding table names;
  // null: `cls`, for rows whose narrow name is their key.
  const char* key = nullptr;
  const char* cls = nullptr;           // narrow name; null: derived from `name`
  const char* name = nullptr;          // display name of the first record
  bool revised = false;                // the derived narrow name carries the revision suffix
  RecordIds ids{};                     // the first record
  RecordIds twin_ids{};                // its "(USB2.0)" twin; none: a single USB2 record
  std::array<RecordVariant, kMaxFamilyVariants> variants{};
  std::span<const ResolutionEntry> restab{};
  int32_t preview = kWholeTable;       // resolution count; 0 only for accessories
  // Exposure range per resolution, one entry per resolution; empty: the record's
  // expomin..expomax for every resolution.
  std::span<const ExposureEntry> expotab{};
  ModelValues values{};
  bool hdr = false;                    // HDR pixel formats: 16-bit depth whatever the flags say
};

// Everything one registration stores.
struct RecordSeed {
  ModelName name;
  ModelName cls;                       // narrow name
  const char* key = nullptr;           // family key
  std::span<const ResolutionEntry> restab{};
  uint32_t preview = 0;                // resolution count
  std::span<const ExposureEntry> expotab{};
  uint16_t pid0 = 0;
  uint16_t pid1 = 0;
  uint16_t pid2 = 0;
  ModelValues values{};
  bool hdr = false;
};

namespace detail {

// Not constexpr: reaching it while a row is expanded at compile time stops the
// compilation, and the compiler's message shows the broken rule.
inline void CatalogueRowError(const char*) {}

constexpr void Require(bool ok, const char* rule) {
  if (!ok) CatalogueRowError(rule);
}

constexpr ModelName MakeName(std::string_view base, std::string_view suffix) {
  Require(base.size() + suffix.size() < ModelName::kCapacity, "display name too long");
  ModelName out;
  size_t n = 0;
  for (char c : base) out.text[n++] = c;
  for (char c : suffix) out.text[n++] = c;
  return out;
}

// The narrow name of `rows[index]`, whose revision ordinal counts the rows before it.
constexpr ModelName NarrowName(std::span<const FamilyRow> rows, size_t index) {
  const FamilyRow& row = rows[index];
  if (row.cls != nullptr) return MakeName(row.cls, {});
  const std::string_view name = row.name;
  size_t ordinal = 1;
  for (size_t i = 0; i < index; ++i) ordinal += name == rows[i].name ? 1 : 0;
  if (!row.revised) {
    Require(ordinal == 1, "a later class under a display name needs the revision suffix");
    return MakeName(name, {});
  }
  Require(ordinal <= 9, "at most nine revisions under one display name");
  const char suffix[] = {kRevisionMark, char('0' + ordinal)};
  return MakeName(name, std::string_view(suffix, sizeof suffix));
}

constexpr RecordSeed MakeSeed(const FamilyRow& row, const ModelName& cls, std::string_view name,
                              RecordIds ids) {
  RecordSeed seed;
  seed.name = MakeName(name, {});
  seed.cls = cls;
  seed.key = row.key != nullptr ? row.key : row.cls;
  seed.restab = row.restab;
  seed.expotab = row.expotab;
  seed.preview = row.preview == kWholeTable ? uint32_t(row.restab.size()) : uint32_t(row.preview);
  seed.pid0 = ids.pid0;
  seed.pid1 = ids.pid1;
  seed.pid2 = ids.pid2;
  seed.values = row.values;
  seed.hdr = row.hdr;
  return seed;
}

// The twin rule: the same camera on a USB2 port.
constexpr RecordSeed MakeTwin(const RecordSeed& first, RecordIds ids) {
  RecordSeed twin = first;
  twin.name = MakeName(first.name.view(), kUsb2Suffix);
  twin.pid0 = ids.pid0;
  twin.pid1 = ids.pid1;
  twin.pid2 = ids.pid2;
  twin.values.flag = (first.values.flag & ~kFlagUsb3) | kFlagUsb3OverUsb2;
  return twin;
}

constexpr bool HasTwin(RecordIds twin_ids) { return twin_ids.pid0 != 0; }

constexpr RecordSeed MakeVariant(const FamilyRow& row, const ModelName& cls,
                                 const RecordVariant& v) {
  RecordSeed seed = MakeSeed(row, cls, v.name != nullptr ? v.name : row.name, v.ids);
  seed.values.variant = v.variant;
  seed.values.flag = (seed.values.flag & ~v.clear) | v.set;
  if (v.ioctrol >= 0) seed.values.ioctrol = uint32_t(v.ioctrol);
  return seed;
}

constexpr size_t VariantsOf(const FamilyRow& row) {
  size_t n = 0;
  while (n < row.variants.size() && row.variants[n].ids.pid0 != 0) ++n;
  return n;
}

constexpr size_t RecordsOf(const FamilyRow& row) {
  size_t n = 1 + (HasTwin(row.twin_ids) ? 1 : 0);
  for (size_t i = 0; i < VariantsOf(row); ++i) n += 1 + (HasTwin(row.variants[i].twin_ids) ? 1 : 0);
  return n;
}

// A USB3 record needs its twin, a USB2 one none.
constexpr void CheckTwin(uint64_t flag, RecordIds twin_ids) {
  Require((flag & kFlagUsb3OverUsb2) == 0, "first record with bit 0x100");
  Require(((flag & kFlagUsb3) != 0) == HasTwin(twin_ids),
          "a USB3 record needs its twin, a USB2 one none");
}

constexpr void CheckRow(const FamilyRow& row) {
  Require((row.key != nullptr || row.cls != nullptr) && row.name != nullptr, "incomplete row");
  Require(row.cls == nullptr || !row.revised, "a revision suffix only on a derived narrow name");
  Require(!std::string_view(row.name).ends_with(kUsb2Suffix),
          "a row gives the display name without the USB2 suffix");
  Require(!row.restab.empty() && row.restab.size() <= kMaxResolutions,
          "a table of 1 to 16 resolutions");
  const bool accessory = (row.values.flag & kFlagsWithoutImages) != 0;
  if (row.preview == kWholeTable) {
    Require(!accessory, "an accessory describes no resolution");
  } else {
    Require(row.preview == 0 && accessory, "resolution count 0 only for an accessory");
  }
  Require(row.expotab.empty() || (row.preview == kWholeTable &&
                                  row.expotab.size() == row.restab.size()),
          "one exposure range per resolution");
  Require(row.ids.pid0 != 0, "product id 0");
  CheckTwin(row.values.flag, row.twin_ids);
  for (size_t i = 0; i < row.variants.size(); ++i) {
    const RecordVariant& v = row.variants[i];
    if (i >= VariantsOf(row)) {
      Require(v.ids.pid0 == 0 && v.name == nullptr && !HasTwin(v.twin_ids),
              "variants follow each other without a gap");
      continue;
    }
    Require(v.variant >= 2, "a further variant has variant number 2 or more");
    CheckTwin((row.values.flag & ~v.clear) | v.set, v.twin_ids);
  }
}

}  // namespace detail

constexpr size_t CountRecords(std::span<const FamilyRow> rows) {
  size_t n = 0;
  for (const FamilyRow& row : rows) n += detail::RecordsOf(row);
  return n;
}

// The records of `rows`, in registration order.
template <size_t N>
constexpr std::array<RecordSeed, N> ExpandFamilies(std::span<const FamilyRow> rows) {
  std::array<RecordSeed, N> out{};
  size_t n = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const FamilyRow& row = rows[r];
    detail::CheckRow(row);
    const ModelName cls = detail::NarrowName(rows, r);
    const size_t variants = detail::VariantsOf(row);
    std::array<RecordSeed, 1 + kMaxFamilyVariants> seeds{};
    std::array<RecordIds, 1 + kMaxFamilyVariants> twins{};
    seeds[0] = detail::MakeSeed(row, cls, row.name, row.ids);
    twins[0] = row.twin_ids;
    for (size_t i = 0; i < variants; ++i) {
      seeds[1 + i] = detail::MakeVariant(row, cls, row.variants[i]);
      twins[1 + i] = row.variants[i].twin_ids;
    }
    for (size_t i = 0; i <= variants; ++i) out[n++] = seeds[i];
    for (size_t i = 0; i <= variants; ++i)
      if (detail::HasTwin(twins[i])) out[n++] = detail::MakeTwin(seeds[i], twins[i]);
  }
  detail::Require(n == N, "record count");
  return out;
}

}  // namespace ostrel
