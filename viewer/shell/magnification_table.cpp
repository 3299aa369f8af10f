#include "magnification_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

#include "md5_digest.h"
#include "replace_file.h"
#include "win/text.h"

static_assert(std::endian::native == std::endian::little,
              "the stored records are copied as they lie in memory");

namespace kestrix {

namespace {

constexpr size_t kRecordsBytes = sizeof(MagnificationRecord) * kMagnificationRecords;

// One older form: record size, record count, and how a record becomes a current one.
struct OldForm {
  size_t file_size;
  size_t record_size;
  int records;
  bool stop_at_empty_name;
};
constexpr OldForm kOldForms[] = {
    {kMagnFileSizeDoubles, 72, kMagnificationRecords, false},
    {kMagnFileSizeIntegers, 68, kMagnificationRecords, true},
    {kMagnFileSizeAnsi, 36, 20, true},
};

template <size_t N>
void CopyText(char16_t (&field)[N], std::u16string_view text) {
  const size_t n = std::min(text.size(), N - 1);
  std::fill(std::begin(field), std::end(field), u'\0');
  std::copy_n(text.begin(), n, field);
}

template <size_t N>
std::u16string TextOf(const char16_t (&field)[N]) {
  return std::u16string(field, std::find(field, field + N, u'\0'));
}

int32_t ReadInt32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Records and index are followed by the MD5 of both.
bool DigestMatches(std::span<const uint8_t> bytes) {
  const size_t body = bytes.size() - 16;
  Md5Context ctx;
  md5_init(&ctx);
  md5_update(&ctx, bytes.data(), uint32_t(body));
  uint8_t digest[16];
  md5_final(digest, &ctx);
  return std::memcmp(digest, bytes.data() + body, 16) == 0;
}

// An older record: a name (32 UTF-16 units, or 32 bytes of CP1252 text in the
// smallest form) and a length that is a double (72 bytes) or an integer.
MagnificationRecord ConvertOldRecord(const uint8_t* p, size_t record_size) {
  MagnificationRecord r{};
  if (record_size == 36) {
    const char* name = reinterpret_cast<const char*>(p);
    const std::string ansi(name, std::find(name, name + 32, '\0'));
    CopyText(r.name, win::Utf8ToUtf16(win::Cp1252ToUtf8(ansi)));
    r.resolution = ReadInt32(p + 32);
    return r;
  }
  CopyText(r.name, win::ReadUtf16Le(std::span(p, 64)));
  if (record_size == 72) {
    std::memcpy(&r.resolution, p + 64, 8);
  } else {
    r.resolution = ReadInt32(p + 64);
  }
  return r;
}

char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);  // Latin-1 capitals
  return c;
}

}  // namespace

void MagnificationTable::Clear() {
  records.fill(MagnificationRecord{});
  current = -1;
}

int MagnificationTable::Count() const {
  int n = 0;
  while (n < kMagnificationRecords && records[size_t(n)].name[0] != u'\0') ++n;
  return n;
}

void MagnificationTable::CorrectIndex() {
  const int count = Count();
  if (count > 0 && (current < 0 || current >= count)) current = current < 0 ? -1 : count - 1;
}

void MagnificationTable::Set(int index, std::u16string_view name, double resolution,
                             std::u16string_view unit) {
  MagnificationRecord& r = records.at(size_t(index));
  CopyText(r.name, name);
  r.resolution = resolution;
  CopyText(r.unit, unit);
}

std::u16string MagnificationTable::Name(int index) const { return TextOf(records.at(size_t(index)).name); }
std::u16string MagnificationTable::Unit(int index) const { return TextOf(records.at(size_t(index)).unit); }

bool ParseMagnificationFile(MagnificationTable& table, std::span<const uint8_t> bytes) {
  table.Clear();
  if (bytes.size() == kMagnFileSize) {
    if (!DigestMatches(bytes)) return false;
    std::memcpy(table.records.data(), bytes.data(), kRecordsBytes);
    // A name without its terminator would be read past its field.
    for (MagnificationRecord& r : table.records) {
      r.name[31] = u'\0';
      r.unit[15] = u'\0';
    }
    table.current = ReadInt32(bytes.data() + kRecordsBytes);
  } else {
    const auto form = std::find_if(std::begin(kOldForms), std::end(kOldForms),
                                   [&](const OldForm& f) { return f.file_size == bytes.size(); });
    if (form == std::end(kOldForms) || !DigestMatches(bytes)) return false;
    const size_t records_bytes = form->record_size * size_t(form->records);
    for (int i = 0; i < form->records; ++i) {
      const MagnificationRecord r = ConvertOldRecord(bytes.data() + size_t(i) * form->record_size, form->record_size);
      if (form->stop_at_empty_name && r.name[0] == u'\0') break;
      table.records[size_t(i)] = r;
    }
    table.current = ReadInt32(bytes.data() + records_bytes);
  }
  table.CorrectIndex();
  return true;
}

void ReadMagnificationFile(MagnificationTable& table, const std::string& path) {
  table.Clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  // Only the exact sizes of the four forms are read; anything else fails unread.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size != std::streamoff(kMagnFileSize) && size != std::streamoff(kMagnFileSizeDoubles) &&
      size != std::streamoff(kMagnFileSizeIntegers) && size != std::streamoff(kMagnFileSizeAnsi))
    return;
  std::string bytes(size_t(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return;
  ParseMagnificationFile(table, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string SerializeMagnificationFile(const MagnificationTable& table, int index) {
  std::string out(kMagnFileSize, '\0');
  std::memcpy(out.data(), table.records.data(), kRecordsBytes);
  const int32_t stored = index;
  std::memcpy(out.data() + kRecordsBytes, &stored, 4);
  const Md5Digest digest = md5_of(std::string_view(out.data(), kRecordsBytes + 4));
  std::memcpy(out.data() + kRecordsBytes + 4, digest.data(), 16);
  return out;
}

bool WriteMagnificationFile(const MagnificationTable& table, int index, const std::string& path) {
  return ReplaceFileWith(path, SerializeMagnificationFile(table, index));
}

bool MagnificationNameExists(const MagnificationTable& table, std::u16string_view name) {
  const auto folded_equal = [](std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
  };
  const int count = table.Count();
  for (int i = 0; i < count; ++i) {
    if (folded_equal(table.Name(i), name)) return true;
  }
  return false;
}

bool IsMagnificationUnset(const MagnificationTable& table) {
  return table.current < 0 || table.current >= kMagnificationRecords ||
         table.records[size_t(table.current)].name[0] == u'\0';
}

bool GetPixelScale(const MagnificationTable& table, const ObjectiveCalibration* objective, double* scale) {
  *scale = 0;
  if (objective) {
    if (!(objective->resolution > 0)) return false;
    *scale = objective->resolution;
    return true;
  }
  if (IsMagnificationUnset(table)) return false;
  *scale = table.records[size_t(table.current)].resolution;
  return true;
}

double GetPixelScaleForSize(const MagnificationTable& table, const ObjectiveCalibration* objective, int size,
                            int reference) {
  double scale = 0;
  if (!GetPixelScale(table, objective, &scale)) return 0;
  if (size != 0 && reference != 0) scale = scale * reference / size;
  return scale;
}

bool GetCalibrationName(const MagnificationTable& table, const ObjectiveCalibration* objective, std::u16string* name) {
  if (objective) {
    *name = objective->name;
    return true;
  }
  if (IsMagnificationUnset(table)) return false;
  *name = table.Name(table.current);
  return true;
}

}  // namespace kestrix
