/*
 * Keeps the table of length units and converts it to and from the per-user units file. Loading
 * first fills the built-in entries and empties the user entries, then reads tagged records, the
 * two settings and a closing MD5 digest. User units are put into the table while reading, before
 * the digest is known to match, so a failure has to undo them. Saving writes the same layout from
 * the whole table. Built-in records are written as well, but skipped on reading.
 */
#include "units_table.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "xlate_qt.h"

namespace kestrix {

namespace {

struct BuiltInUnit {
  const char* key;
  const char* name_key;
  double ratio;
};

// The position here is the unit's index in UnitTable and the value meant by CurrentUnit, so the
// order must stay. Ratios are units per metre: 1 / 0.0254 is about 39.37 inches.
constexpr std::array<BuiltInUnit, kBuiltInUnitCount> kBuiltInUnits = {{
    {"px", "ids_pixel", -1.0},
    {"m", "ids_m", 1},
    {"cm", "ids_cm", 100},
    {"mm", "ids_mm", 1000},
    {"um", "ids_um", 1e6},
    {"nm", "ids_nm", 1e9},
    {"pm", "ids_pm", 1e12},
    {"in", "ids_in", 1 / 0.0254},
    {"mil", "ids_mil", 1000 / 0.0254},
    {"ang", "ids_ang", 1e10},
}};

// Field widths in UTF-16 code units: 128 and 32 bytes, which with two 4-byte integers and an
// 8-byte double make the 176 of kUnitRecordBytes.
constexpr size_t kNameUnits = 64;
constexpr size_t kKeyUnits = 16;

int32_t GetI32(const uint8_t* p) {
  // Put together byte by byte, so the result does not depend on the host's byte order. Widening to
  // unsigned first keeps a high top byte from overflowing a signed shift.
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

double GetF64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return std::bit_cast<double>(v);
}

// A NUL-terminated UTF-16LE field of `units` code units, cut to `max` characters.
QString GetText(const uint8_t* p, size_t units, int max) {
  QString text;
  for (size_t i = 0; i < units && int(text.size()) < max; ++i) {
    const char16_t c = char16_t(p[2 * i] | p[2 * i + 1] << 8);
    if (c == 0) break;
    text.append(QChar(c));
  }
  return text;
}

void PutI32(std::string& out, int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(uint32_t(v) >> (8 * i) & 0xFF));
}

void PutF64(std::string& out, double d) {
  const uint64_t v = std::bit_cast<uint64_t>(d);
  for (int i = 0; i < 8; ++i) out.push_back(char(v >> (8 * i) & 0xFF));
}

// The text and a NUL, zero-padded to the field; a longer text is cut to leave the NUL.
void PutText(std::string& out, const QString& text, size_t units) {
  const size_t n = std::min(size_t(text.size()), units - 1);
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = i < n ? char16_t(text.at(qsizetype(i)).unicode()) : u'\0';
    out.push_back(char(c & 0xFF));
    out.push_back(char(c >> 8));
  }
}

// Leaves `in` as it was when fewer than `n` bytes remain.
bool Take(std::span<const uint8_t>& in, size_t n, std::span<const uint8_t>* taken) {
  if (in.size() < n) return false;
  *taken = in.first(n);
  in = in.subspan(n);
  return true;
}

// On a mismatch `in` has already moved past the tag, so callers give up instead of trying another
// tag.
bool TakeTag(std::span<const uint8_t>& in, std::string_view tag) {
  std::span<const uint8_t> got;
  return Take(in, tag.size(), &got) && std::memcmp(got.data(), tag.data(), tag.size()) == 0;
}

void ResetUserEntries(UnitTable& table, double free_ratio) {
  for (UnitEntry& e : table) {
    if (e.kind == 0) e = UnitEntry{.kind = 0, .inUse = 0, .ratio = free_ratio, .name = {}, .abbreviation = {}, .key = {}};
  }
}

}  // namespace

QString UnitEntry::Symbol() const {
  if (!abbreviation.isEmpty()) return abbreviation;
  return key.isEmpty() ? name : key;
}

UnitTable UnitSettings::BuiltInUnitTable() {
  UnitTable table{};
  for (int i = 0; i < kBuiltInUnitCount; ++i) {
    table[size_t(i)].kind = 1;
    table[size_t(i)].inUse = 1;
    table[size_t(i)].ratio = kBuiltInUnits[size_t(i)].ratio;
  }
  return table;
}

// Stops at the first free entry; anything defined behind a gap would not be counted.
int UnitSettings::DefinedCount() const {
  int n = 0;
  while (n < kUnitCount && table[size_t(n)].inUse != 0) ++n;
  return n;
}

const char* BuiltInUnitKey(int index) {
  return index >= 0 && index < kBuiltInUnitCount ? kBuiltInUnits[size_t(index)].key : "";
}

// Half-turns use 1/pi, so pi radians give 1. Any value other than 0 and 2 means degrees, where pi
// gives 180.
double AngleFactor(int angle_unit) {
  switch (angle_unit) {
    case 0: return 1;
    case 2: return 0.3183098861837907;
    default: return 57.29577951308232;
  }
}

void FillBuiltInUnitTexts(UnitSettings& units) {
  for (size_t i = 0; i < units.table.size(); ++i) {
    UnitEntry& e = units.table[i];
    if (e.kind == 0 || i >= kBuiltInUnits.size()) continue;
    const BuiltInUnit& b = kBuiltInUnits[i];
    e.name = xlate_qstring(b.name_key);
    e.key = QString::fromLatin1(b.key);
    // For "um" the language key is "ids_abbrum". A unit without a translated abbreviation shows
    // its key.
    char abbreviation_key[32];
    std::snprintf(abbreviation_key, sizeof abbreviation_key, "ids_abbr%s", b.key);
    e.abbreviation = xlate_qstring(abbreviation_key);
    if (e.abbreviation.isEmpty()) e.abbreviation = e.key;
  }
  ResetUserEntries(units.table, -1.0);
}

bool ReadUnitRecords(std::span<const uint8_t>& in, Md5Context* md5, int count, std::string_view tag,
                     UnitTable& table) {
  for (int r = 0; r < count; ++r) {
    std::span<const uint8_t> rec;
    if (!TakeTag(in, tag) || !Take(in, kUnitRecordBytes, &rec)) return false;
    // Hashed before the record is judged, since the stored digest covers skipped records too.
    md5_update(md5, rec.data(), uint32_t(rec.size()));
    const int32_t kind = GetI32(rec.data());
    const int32_t in_use = GetI32(rec.data() + 4);
    const double ratio = GetF64(rec.data() + 8);
    const QString name = GetText(rec.data() + 16, kNameUnits, kUnitNameMax);
    // The range test is written as a negation so that a NaN ratio, which fails both comparisons,
    // is skipped as well. A skipped record does not fail the file.
    if (in_use == 0 || kind != 0 || !(ratio >= kMinUnitRatio && ratio <= kMaxUnitRatio) || name.isEmpty()) continue;
    // Takes the first free entry. With the ten built-in units in use, user units land at index 10
    // onwards without gaps; once the table is full, further ones are dropped.
    for (UnitEntry& e : table) {
      if (e.inUse != 0) continue;
      const QString symbol = GetText(rec.data() + 144, kKeyUnits, kUnitSymbolMax);
      e = UnitEntry{.kind = 0, .inUse = 1, .ratio = ratio, .name = name, .abbreviation = symbol, .key = symbol};
      break;
    }
  }
  return true;
}

QString ReadUnitsFileBytes(std::span<const uint8_t> bytes, UnitSettings& units) {
  // Undoes a partly applied file: user entries are emptied, and the settings return to degrees and
  // pixels.
  const auto fail = [&units](const char* reason) {
    for (UnitEntry& e : units.table) {
      if (e.kind == 0) e = UnitEntry{};
    }
    units.AngleUnit = 1;
    units.CurrentUnit = 0;
    return QString::fromLatin1(reason);
  };
  const bool v1 = bytes.size() >= kUnitsFileTagV1.size() &&
                  std::memcmp(bytes.data(), kUnitsFileTagV1.data(), kUnitsFileTagV1.size()) == 0;
  const std::string_view tag = v1 ? kUnitsFileTagV1 : kUnitsFileTagV2;
  const int records = v1 ? 12 : 24;
  // Version 2 needs 24 * 215 + 2 * 43 + 16 = 5262 bytes, version 1 with its 12 records 2682. A
  // file with an unknown tag is treated as version 2 and fails at the first tag.
  if (bytes.size() < size_t(records) * (tag.size() + kUnitRecordBytes) + 2 * (tag.size() + 4) + 16)
    return fail("the file is too short");
  Md5Context md5;
  md5_init(&md5);
  std::span<const uint8_t> in = bytes;
  if (!ReadUnitRecords(in, &md5, records, tag, units.table)) return fail("wrong file kind");
  int32_t settings[2] = {};
  for (int32_t& value : settings) {
    std::span<const uint8_t> v;
    if (!TakeTag(in, tag) || !Take(in, 4, &v)) return fail("wrong file kind");
    md5_update(&md5, v.data(), 4);
    value = GetI32(v.data());
  }
  units.AngleUnit = std::clamp(settings[0], 0, 2);
  units.CurrentUnit = settings[1];
  std::span<const uint8_t> stored;
  if (!Take(in, 16, &stored)) return fail("wrong file kind");
  uint8_t digest[16];
  md5_final(digest, &md5);
  if (std::memcmp(digest, stored.data(), 16) != 0) return fail("digest mismatch");
  // Limits the index to the units that were really accepted: with ten built-in and two user units
  // a stored 20 becomes 11.
  units.CurrentUnit = std::clamp(units.CurrentUnit, 0, std::max(units.DefinedCount() - 1, 0));
  return {};
}

std::string UnitsFileBytes(const UnitSettings& units) {
  std::string out;
  out.reserve(kUnitsFileBytes);
  Md5Context md5;
  md5_init(&md5);
  for (const UnitEntry& e : units.table) {
    out.append(kUnitsFileTagV2);
    // Marks the spot behind the tag, because the digest covers the record without its tag, as the
    // reader computes it.
    const size_t at = out.size();
    PutI32(out, e.kind);
    PutI32(out, e.inUse);
    PutF64(out, e.ratio);
    PutText(out, e.name, kNameUnits);
    // The symbol field is filled from the key, which for a user unit read from a file equals its
    // abbreviation.
    PutText(out, e.key, kKeyUnits);
    md5_update(&md5, out.data() + at, uint32_t(kUnitRecordBytes));
  }
  for (const int32_t value : {units.AngleUnit, units.CurrentUnit}) {
    out.append(kUnitsFileTagV2);
    const size_t at = out.size();
    PutI32(out, value);
    md5_update(&md5, out.data() + at, 4);
  }
  uint8_t digest[16];
  md5_final(digest, &md5);
  out.append(reinterpret_cast<const char*>(digest), 16);
  return out;
}

void LoadUnitsFile(UnitSettings& units, const QString& path, SettingsFileReport* report) {
  // Must come before reading: it frees the user entries, so loading twice does not add the same
  // units again.
  FillBuiltInUnitTexts(units);
  if (path.isEmpty()) return;
  const std::optional<std::string> bytes = ReadSettingsFile(path, report);
  if (!bytes) return;
  const QString problem =
      ReadUnitsFileBytes(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), units);
  if (!problem.isEmpty()) RefuseSettingsFile(path, problem, report);
}

bool SaveUnitsFile(const UnitSettings& units, const QString& path, SettingsFileReport* report) {
  return WriteSettingsFile(path, UnitsFileBytes(units), report);
}

}  // namespace kestrix
