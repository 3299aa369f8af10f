/*
 * Reads grid preset files of two versions and writes the newer one. Both versions go through
 * ParseVersion, which differs only in the expected GUID and the bytes per line, and which checks
 * every field through a Reader that also builds the digest. Writing mirrors this, appending each
 * field to the output and to the digest together. The two sides must therefore agree on field
 * order and on what the digest covers.
 */
#include "view/grid_presets_file.h"

#include <cstring>
#include <exception>
#include <fstream>

#include "md5_digest.h"
#include "rastio/atomic_file.h"
#include "win/guid.h"

namespace kestrix {

namespace {

const win::GUID kVersion2Id{0x291994E9, 0x6310, 0x4565, {0x99, 0x90, 0x23, 0x61, 0x48, 0x4C, 0x99, 0xCA}};
const win::GUID kVersion1Id{0x1E5B05C6, 0x9276, 0x4905, {0xBE, 0x75, 0xAD, 0xC1, 0xF4, 0xE8, 0x49, 0x13}};

// Reads fields in file order and feeds each to the digest; a field past the end
// fails the read and everything after it.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) { md5_init(&md5_); }

  bool Take(void* out, size_t n) {
    // Comparing with the bytes left, rather than adding to pos_, cannot overflow. The comma
    // expression records the failure and returns false.
    if (failed_ || n > bytes_.size() - pos_) return failed_ = true, false;
    std::memcpy(out, bytes_.data() + pos_, n);
    md5_update(&md5_, bytes_.data() + pos_, uint32_t(n));
    pos_ += n;
    return true;
  }
  bool TakeU32(uint32_t& v) { return Take(&v, 4); }
  size_t Left() const { return bytes_.size() - pos_; }
  // After the last field: the remaining bytes are exactly the digest of what was read.
  bool DigestMatches() {
    // Finishing the digest ends its use, so this is called once, after the last Take.
    uint8_t digest[16];
    md5_final(digest, &md5_);
    // The length is tested before memcmp, which keeps the comparison inside the buffer and also
    // rejects trailing bytes.
    return !failed_ && Left() == 16 && std::memcmp(digest, bytes_.data() + pos_, 16) == 0;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
  Md5Context md5_;
};

// Presets are collected in a local list and moved to `list` only after the digest matches, so
// every failure leaves the caller's list alone.
int ParseVersion(std::span<const uint8_t> bytes, const win::GUID& id, size_t lineBytes, GridPresetList& list) {
  // The smallest file is 36 bytes: GUID, a zero count and digest. Testing the size first
  // guarantees ReadGuid its 16 bytes.
  if (bytes.size() < 16 + 4 + 16 || win::ReadGuid(bytes.data()) != id) return kGridFileInvalid;
  Reader in(bytes.subspan(16));
  uint32_t count = 0;
  // Needs no check, because the size test above left at least 20 bytes after the GUID.
  in.TakeU32(count);
  GridPresetList read;
  // Counts come from the file: each is checked against the bytes that are left
  // before anything is sized by it.
  constexpr size_t kSmallestPreset = 8;
  // An empty preset still takes two 4-byte counts. With 100 bytes left, a count above 12 is
  // refused before anything is reserved.
  if (count > in.Left() / kSmallestPreset) return kGridFileInvalid;
  read.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    GridPresetRecord preset;
    uint32_t nameLength = 0, lineCount = 0;
    // Names are two bytes per unit. Dividing the bytes left avoids doubling a 32-bit length that
    // could wrap.
    if (!in.TakeU32(nameLength) || nameLength > in.Left() / 2) return kGridFileInvalid;
    preset.name.resize(nameLength);
    if (!in.Take(preset.name.data(), size_t(nameLength) * 2)) return kGridFileInvalid;
    if (!in.TakeU32(lineCount) || lineCount > in.Left() / lineBytes) return kGridFileInvalid;
    preset.lines.resize(lineCount);
    for (GridLine& line : preset.lines) {
      // Version 1 records are the two 32-bit values; the length stays 0.
      uint8_t record[sizeof(GridLine)] = {};
      if (!in.Take(record, lineBytes)) return kGridFileInvalid;
      std::memcpy(&line, record, sizeof line);
    }
    read.push_back(std::move(preset));
  }
  // The digest can only be compared here, when every field has passed through the Reader.
  if (!in.DigestMatches()) return kGridFileInvalid;
  list = std::move(read);
  return kGridFileOk;
}

// The whole file, or why not: -2 when it cannot be opened or read, -3 when it is too
// large to be a preset file.
int ReadFile(const std::string& path, rastio::FileBytes& out) {
  std::ifstream probe(path, std::ios::binary);
  if (!probe) return kGridFileCannotOpen;
  probe.seekg(0, std::ios::end);
  const std::streamoff size = probe.tellg();
  if (size < 0) return kGridFileCannotOpen;
  // Checked ahead of the read so that an oversized file reports -3; an exception from the read
  // below becomes -2.
  if (uint64_t(size) > kMaxGridFileBytes) return kGridFileInvalid;
  try {
    out = rastio::ReadWholeFile(path, kMaxGridFileBytes);
  } catch (const std::exception&) {
    return kGridFileCannotOpen;
  }
  return kGridFileOk;
}

int ReadVersion(const std::string& path, GridPresetList& list,
                int (*parse)(std::span<const uint8_t>, GridPresetList&)) {
  rastio::FileBytes bytes;
  if (const int rc = ReadFile(path, bytes); rc != kGridFileOk) return rc;
  return parse(bytes.view(), list);
}

void AppendU32(std::string& out, Md5Context& md5, uint32_t v) {
  // The value is written as it lies in memory, which is the file's little-endian order only
  // because grid_modes.cpp asserts such a platform.
  out.append(reinterpret_cast<const char*>(&v), 4);
  md5_update(&md5, &v, 4);
}

}  // namespace

int ParseGridPresetsV2(std::span<const uint8_t> bytes, GridPresetList& list) {
  return ParseVersion(bytes, kVersion2Id, sizeof(GridLine), list);
}

int ParseGridPresetsV1(std::span<const uint8_t> bytes, GridPresetList& list) {
  return ParseVersion(bytes, kVersion1Id, 8, list);
}

std::string SerializeGridPresets(const GridPresetList& list) {
  // Reserves the GUID's 16 bytes, filled in next. They are not fed to the digest, just as the
  // Reader starts behind them.
  std::string out(16, '\0');
  win::WriteGuid(kVersion2Id, reinterpret_cast<uint8_t*>(out.data()));
  Md5Context md5;
  md5_init(&md5);
  // One preset with a four-letter name and two lines gives 16 + 4 + 4 + 8 + 4 + 32 + 16 = 84
  // bytes.
  AppendU32(out, md5, uint32_t(list.size()));
  for (const GridPresetRecord& preset : list) {
    AppendU32(out, md5, uint32_t(preset.name.size()));
    const size_t nameBytes = preset.name.size() * 2;
    out.append(reinterpret_cast<const char*>(preset.name.data()), nameBytes);
    md5_update(&md5, preset.name.data(), uint32_t(nameBytes));
    AppendU32(out, md5, uint32_t(preset.lines.size()));
    const size_t lineBytes = preset.lines.size() * sizeof(GridLine);
    // Whole records are copied from memory, so any change to GridLine's layout changes the file
    // format.
    out.append(reinterpret_cast<const char*>(preset.lines.data()), lineBytes);
    md5_update(&md5, preset.lines.data(), uint32_t(lineBytes));
  }
  uint8_t digest[16];
  md5_final(digest, &md5);
  out.append(reinterpret_cast<const char*>(digest), 16);
  return out;
}

int ReadGridPresetsV2(const std::string& path, GridPresetList& list) {
  return ReadVersion(path, list, &ParseGridPresetsV2);
}

int ReadGridPresetsV1(const std::string& path, GridPresetList& list) {
  return ReadVersion(path, list, &ParseGridPresetsV1);
}

// The file is read once and the same bytes are tried as both versions. A damaged version 2 file
// then fails the version 1 GUID test and reports -3.
int LoadGridPresets(const std::string& path, GridPresetList& list) {
  rastio::FileBytes bytes;
  if (const int rc = ReadFile(path, bytes); rc != kGridFileOk) {
    list.clear();
    return rc;
  }
  if (ParseGridPresetsV2(bytes.view(), list) == kGridFileOk) return kGridFileOk;
  // The parsers leave the list untouched on failure, so old presets are cleared here before the
  // second try.
  list.clear();
  return ParseGridPresetsV1(bytes.view(), list);
}

int WriteGridPresets(const std::string& path, const GridPresetList& list) {
  // Everything is serialized in memory before the file is touched.
  const std::string bytes = SerializeGridPresets(list);
  try {
    rastio::WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
    return kGridFileCannotOpen;
  }
  return kGridFileOk;
}

}  // namespace kestrix
