#include "base/plbase/defect_storage.h"

#include <bzlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/log/trace_log.h"
#include "base/plbase/byte_fields.h"

namespace ostrel {

namespace {

constexpr size_t kV3EntrySize = 13;
constexpr size_t kV4EntrySize = 7;
constexpr uint8_t kV4KindBias = 6;

// A bounded cursor over the table bytes.
struct Reader {
  const uint8_t* p;
  size_t left;
  size_t used = 0;
  bool Has(size_t n) const { return left >= n; }
  const uint8_t* Take(size_t n) {
    const uint8_t* at = p;
    p += n;
    left -= n;
    used += n;
    return at;
  }
};

bool Grow(CameraDefectList& list, size_t extra) {
  const size_t total = size_t(list.Count) + extra;
  void* grown = std::realloc(list.Entries, total * sizeof(DefectEntry));
  if (grown == nullptr) return false;
  list.Entries = static_cast<DefectEntry*>(grown);
  std::memset(list.Entries + list.Count, 0, extra * sizeof(DefectEntry));
  return true;
}

int32_t Fail(CameraDefectList& list) {
  std::free(list.Entries);
  list.Entries = nullptr;
  list.Count = 0;
  return -1;
}

// The entry parts of versions 3 and 4: a count, then fixed-size entries. `limit` is
// the first count refused; zero ends the part.
bool ReadEntryPart(CameraDefectList& list, Reader& r, size_t entry_size, const char* name) {
  if (!r.Has(4)) return true;
  const uint32_t count = GetLe32(r.Take(4));
  if (count == 0) return true;
  // A count the remaining bytes cannot hold is refused before allocating.
  if (count > kDefectCountLimit || size_t(count) * entry_size > r.left) {
    OSTREL_TRACE_ERROR("%s: bad defect, %s = %u", "PlbParseDefectList", name, count);
    return false;
  }
  if (!Grow(list, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = r.Take(entry_size);
    DefectEntry& d = list.Entries[list.Count++];
    if (entry_size == kV3EntrySize) {
      // x, y, two 16-bit values, a 32-bit value, the kind: the in-memory order.
      std::memcpy(&d, e, kV3EntrySize);
    } else {
      // The first 16-bit value, x, y, the kind less six.
      std::memcpy(reinterpret_cast<uint8_t*>(&d) + 4, e, 2);
      d.x = int16_t(GetLe16(e + 2));
      d.y = int16_t(GetLe16(e + 4));
      d.kind = uint8_t(e[6] + kV4KindBias);
    }
  }
  return true;
}

}  // namespace

int32_t PlbParseDefectList(CameraDefectList& list, const uint8_t* bytes, size_t left, char version) {
  std::free(list.Entries);
  list.Entries = nullptr;
  list.Count = 0;
  Reader r{bytes, left};
  if (!r.Has(4)) return -1;
  const uint32_t count = GetLe32(r.Take(4));
  // Every first-part entry costs at least its two low bytes.
  if (count > kDefectCountLimit || size_t(count) * 2 > r.left) {
    OSTREL_TRACE_ERROR("%s: bad defect, %d", "PlbParseDefectList", int32_t(count));
    return -1;
  }
  if (count != 0 && !Grow(list, count)) return Fail(list);
  uint32_t filled = 0;
  while (filled < count) {
    if (!r.Has(4)) return Fail(list);
    const uint8_t* head = r.Take(4);
    const uint16_t n = GetLe16(head + 2);
    if (filled + n > count) {
      OSTREL_TRACE_ERROR("%s: bad defect, overflow", "PlbParseDefectList");
      return Fail(list);
    }
    if (!r.Has(2 * size_t(n))) return Fail(list);
    const uint8_t* y_low = r.Take(n);
    const uint8_t* x_low = r.Take(n);
    for (uint16_t k = 0; k < n; ++k) {
      DefectEntry& d = list.Entries[filled + k];
      // The stored factor is 255, not 256.
      d.x = int16_t(head[0] * 255 + x_low[k]);
      d.y = int16_t(head[1] * 255 + y_low[k]);
    }
    filled += n;
  }
  list.Count = int32_t(count);
  if (version == '3' || version == '4') {
    if (!ReadEntryPart(list, r, kV3EntrySize, "v3size")) return Fail(list);
  }
  if (version == '4') {
    if (!ReadEntryPart(list, r, kV4EntrySize, "v4size")) return Fail(list);
  }
  if (list.Count == 0) Fail(list);  // no array for an empty table
  return int32_t(r.used);
}

void FreeDefectLists(CameraDefectList* lists, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::free(lists[i].Entries);
    lists[i] = {};
  }
}

bool ParseDefectBody(std::span<const uint8_t> body, uint32_t table_count, bool bin_skip,
                     CameraDefectList* lists) {
  if (body.empty()) return true;
  const char version = char(body[0]);
  if (version != '2' && version != '3' && version != '4') {
    OSTREL_TRACE_ERROR("%s: bad ver, %c", "PlbOnReadDefectV2", version);
    return false;
  }
  if (body.size() < 3) return true;
  const uint16_t tables = GetLe16(body.data() + 1);
  if (tables != table_count || tables > kDefectTableSlots) {
    OSTREL_TRACE_ERROR("%s: bad number, %hu, %u", "PlbOnReadDefectV2", tables, table_count);
    return false;
  }
  size_t at = 3;
  for (uint16_t i = 0; i < tables; ++i) {
    const int32_t used = PlbParseDefectList(lists[i], body.data() + at, body.size() - at, version);
    if (used < 0) {
      FreeDefectLists(lists, tables);
      return false;
    }
    lists[i].ResIndex = i;
    lists[i].Res = uint16_t(bin_skip && i > 0 ? (i - 1) / 2 : i);
    at += size_t(used);
  }
  return true;
}

bool PlbOnReadDefectV2(const uint8_t* record, uint32_t record_length, uint32_t storage_length,
                       uint32_t table_count, bool bin_skip, CameraDefectList* lists) {
  OSTREL_TRACE("%s: bytelength = %u, eepromlength = %u", "PlbOnReadDefectV2", record_length,
               storage_length);
  // The caller checked record_length >= 9 and that the record lies in the storage.
  const uint32_t original = GetLe32(record + 1);
  if (uint64_t(original) > 32ull * storage_length) {
    OSTREL_TRACE_ERROR("%s: bad, orglength = %u, eepromlength = %u", "PlbOnReadDefectV2", original,
                       storage_length);
    return false;
  }
  std::vector<uint8_t> body(original);
  unsigned int produced = original;
  const uint32_t compressed = record_length - 9;
  if (original != 0 || compressed != 0) {
    // bzip2 takes a non-const source; it does not write to it.
    std::vector<uint8_t> source(record + 5, record + 5 + compressed);
    const int rc = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(body.data()), &produced,
                                              reinterpret_cast<char*>(source.data()), compressed, 0, 0);
    if (rc != BZ_OK) {
      OSTREL_TRACE_ERROR("%s: decompress failed", "PlbOnReadDefectV2");
      return false;
    }
  }
  if (produced != original) {
    OSTREL_TRACE_ERROR("%s: bad, bzlength = %u, orglength = %u", "PlbOnReadDefectV2", produced, original);
    return false;
  }
  if (original == 0) return true;
  if (!ParseDefectBody(body, table_count, bin_skip, lists)) return false;
  OSTREL_TRACE("%s: ok, ret = %d, orglength = %u", "PlbOnReadDefectV2", 1, original);
  return true;
}

int32_t ValidateSN(const uint8_t* text) {
  char sn[33] = {};
  int32_t length = 0;
  while (length < 31 && text[length] != 0) {
    if (!std::isgraph(text[length])) {
      OSTREL_TRACE_ERROR("%s: bad char, %hhu", "ValidateSN", text[length]);
      return 0;
    }
    sn[length] = char(text[length]);
    ++length;
  }
  if (length == 17) {
    unsigned a = 0, b = 0, c = 0;
    if (std::sscanf(sn + 2, "%2u%02u%02u", &a, &b, &c) == 3) return 17;
    OSTREL_TRACE_ERROR("%s: bad sscanf", "ValidateSN");
    return 0;
  }
  if (length != 31) {
    OSTREL_TRACE_ERROR("%s: bad snlen = %d", "ValidateSN", length);
    return 0;
  }
  unsigned v[6] = {};
  if (std::sscanf(sn + 2, "%2u%02u%02u%02u%02u%02u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) < 6) {
    OSTREL_TRACE_ERROR("%s: bad sscanf", "ValidateSN");
    return 0;
  }
  if (v[0] < 11 || v[0] > 99 || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 ||
      v[4] > 59 || v[5] > 59) {
    OSTREL_TRACE_ERROR("%s: bad date/time, %u, %u, %u, %u, %u, %u", "ValidateSN", v[0], v[1], v[2],
                       v[3], v[4], v[5]);
    return 0;
  }
  for (int i = 14; i < 31; ++i) {
    if (!std::isdigit(uint8_t(sn[i])) && !std::isupper(uint8_t(sn[i]))) {
      OSTREL_TRACE_ERROR("%s: bad tail char", "ValidateSN");
      return 0;
    }
  }
  if (!std::isupper(uint8_t(sn[0])) || !std::isupper(uint8_t(sn[1]))) {
    OSTREL_TRACE_ERROR("%s: bad first two char", "ValidateSN");
    return 0;
  }
  return 31;
}

}  // namespace ostrel
