// Catalogue rows and the records they expand into, at compile time.
//
// A row describes one model family. It expands into its records in registration
// order:
//   - a single record: an older USB2 model (no twin ids);
//   - a USB3 record, then its "(USB2.0)" twin: the same camera on a USB2 port, with
//     its own product id, the name suffix and flag bit 0x100 in place of 0x40;
//   - four records: the first name, the second name (the variant with a GPS
//     receiver: variant 2, no external trigger, no I/O lines), then the twin of the
//     first name, then the twin of the second.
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

// A display name held inside the constant data, so a twin's name can be made at
// compile time and pointed at for the library's whole life.
struct ModelName {
  static constexpr size_t kCapacity = 64;
  std::array<char, kCapacity> text{};

  constexpr const char* c_str() const { return text.data(); }
  constexpr std::string_view view() const { return text.data(); }
};

struct RecordIds {
  uint16_t pid0 = 0;
  uint16_t pid1 = 0;
};

struct FamilyRow {
  const char* cls = nullptr;           // family key, e.g. "M15D3"
  const char* name = nullptr;          // display name of the first record
  RecordIds ids{};                     // the first record
  RecordIds twin_ids{};                // its "(USB2.0)" twin; none: a single USB2 record
  const char* gps_name = nullptr;      // four-record families: the second display name
  RecordIds gps_ids{};
  RecordIds gps_twin_ids{};
  ModelFactory factory = nullptr;
  std::span<const ResolutionEntry> restab{};
  ModelValues values{};
  bool hdr = false;                    // HDR pixel formats: 16-bit depth whatever the flags say
};

// Everything one registration stores.
struct RecordSeed {
  ModelName name;
  const char* cls = nullptr;
  ModelFactory factory = nullptr;
  std::span<const ResolutionEntry> restab{};
  uint16_t pid0 = 0;
  uint16_t pid1 = 0;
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

constexpr RecordSeed MakeSeed(const FamilyRow& row, std::string_view name, RecordIds ids) {
  RecordSeed seed;
  seed.name = MakeName(name, {});
  seed.cls = row.cls;
  seed.factory = row.factory;
  seed.restab = row.restab;
  seed.pid0 = ids.pid0;
  seed.pid1 = ids.pid1;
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
  twin.values.flag = (first.values.flag & ~kFlagUsb3) | kFlagUsb3OverUsb2;
  return twin;
}

// The variant with a GPS receiver.
constexpr RecordSeed MakeGpsVariant(const FamilyRow& row) {
  RecordSeed seed = MakeSeed(row, row.gps_name, row.gps_ids);
  seed.values.variant = 2;
  seed.values.ioctrol = 0;
  seed.values.flag &= ~kFlagTrigExternal;
  return seed;
}

constexpr size_t RecordsOf(const FamilyRow& row) {
  if (row.twin_ids.pid0 == 0) return 1;
  return row.gps_name != nullptr ? 4 : 2;
}

constexpr void CheckRow(const FamilyRow& row) {
  // (The factory is checked by the tests: a function's address is no constant here.)
  Require(row.cls != nullptr && row.name != nullptr, "incomplete row");
  Require(!row.restab.empty() && row.restab.size() <= kMaxResolutions, "1 to 16 resolutions");
  Require(row.ids.pid0 != 0, "product id 0");
  Require((row.values.flag & kFlagUsb3OverUsb2) == 0, "first record with bit 0x100");
  const bool usb3 = (row.values.flag & kFlagUsb3) != 0;
  Require(usb3 == (row.twin_ids.pid0 != 0), "a USB3 record needs its twin, a USB2 one none");
  if (row.gps_name != nullptr)
    Require(row.gps_ids.pid0 != 0 && row.gps_twin_ids.pid0 != 0, "GPS variant ids");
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
  for (const FamilyRow& row : rows) {
    detail::CheckRow(row);
    const RecordSeed first = detail::MakeSeed(row, row.name, row.ids);
    out[n++] = first;
    if (detail::RecordsOf(row) == 4) {
      const RecordSeed gps = detail::MakeGpsVariant(row);
      out[n++] = gps;
      out[n++] = detail::MakeTwin(first, row.twin_ids);
      out[n++] = detail::MakeTwin(gps, row.gps_twin_ids);
    } else if (detail::RecordsOf(row) == 2) {
      out[n++] = detail::MakeTwin(first, row.twin_ids);
    }
  }
  detail::Require(n == N, "record count");
  return out;
}

}  // namespace ostrel
