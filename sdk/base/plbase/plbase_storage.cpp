// What the pipeline base keeps in the camera's own storage: the defect tables with
// the serial number behind them, and the small compressed configuration block.
#include <bzlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/log/trace_log.h"
#include "base/plbase/byte_fields.h"
#include "base/plbase/plbase.h"

namespace ostrel {

namespace {
// With the 5 header bytes in front, the largest readable block is 123 + 5 = 128 bytes.
constexpr uint32_t kCfgBlockBodyLimit = 123;
// Capacity of the decompression buffer: a body that expands past 128 bytes makes bzip2 fail, and
// the load then answers an empty block.
constexpr uint32_t kCfgBlockTextLimit = 128;
}  // namespace

// Answers S_FALSE once tables are loaded. After a failure the flag stays 0, so the next call reads
// the storage again.
HRESULT PlBase::PlbInitDefect() {
  if (m_defects_loaded != 0) return S_FALSE;
  std::vector<uint8_t> bytes;
  const uint32_t length = m_sensor != nullptr ? m_sensor->ReadDefectList(bytes) : 0;
  OSTREL_TRACE("%s: %u", "PlbInitDefect", length);
  // The flag is raised only after the parse, because PlbOnReadDefect starts with DefectClear,
  // which resets it.
  if (length != 0 && length == bytes.size() && PlbOnReadDefect(bytes.data(), length)) m_defects_loaded = 1;
  OnRawDefect(bytes.empty() ? nullptr : bytes.data(), length);
  return m_defects_loaded != 0 ? S_OK : E_FAIL;
}

// Bytes 0..3 hold the record length, little endian, and byte 4 the format mark '2'; the decoder
// gets the data from that mark on. Old tables are dropped first, so a refused record leaves none
// behind.
bool PlBase::PlbOnReadDefect(const uint8_t* bytes, uint32_t storage_length) {
  OSTREL_TRACE("%s: eepromlength = %u", "PlbOnReadDefect", storage_length);
  DefectClear();
  if (storage_length < 9) return false;
  const uint32_t record_length = GetLe32(bytes);
  // A record that claims more bytes than the storage holds is as bad as a short one.
  if (record_length < 9 || record_length > storage_length || bytes[4] != '2') return false;
  // The serial number follows the record directly: a 9-byte record needs 9 + 32 = 41 stored bytes.
  // The sum is made in 64 bits so that it cannot wrap.
  if (IsUsbCamera() && uint64_t(storage_length) >= uint64_t(record_length) + 32) {
    m_serial_length = ValidateSN(bytes + record_length);
    if (m_serial_length > 0) {
      std::memcpy(m_serial, bytes + record_length, sizeof m_serial);
      OSTREL_TRACE("%s: sn = %.32s", "PlbOnReadDefect", m_serial);
    }
  }
  if (!PlbOnReadDefectV2(bytes + 4, record_length, storage_length, m_model->defectnum,
                         HasFlag(kFlagBinSkip), m_defects.data())) {
    DefectClear();
    return false;
  }
  if ((PrivateFlag() & kFlagLogDefect) != 0 && LogVerbose()) {
    for (uint32_t i = 0; i < m_model->defectnum && i < kDefectTableSlots; ++i) {
      const CameraDefectList& list = m_defects[i];
      if (list.Count == 0) continue;
      OSTREL_TRACE_VERBOSE("%s: defect, %d, %d", "PlbOnReadDefect", int(i), list.Count);
      for (int32_t k = 0; k < list.Count; ++k) {
        OSTREL_TRACE_VERBOSE("%s: xy = %hd, %hd", "PlbOnReadDefect", list.Entries[k].x, list.Entries[k].y);
      }
    }
  }
  return true;
}

// Frees the base's own lists, the shifted copies under their lock, and then the pipeline's, if
// there is one.
void PlBase::DefectClear() {
  OSTREL_TRACE("%s", "DefectClear");
  m_defects_loaded = 0;
  FreeDefectLists(m_defects.data(), m_defects.size());
  {
    const std::lock_guard lock(m_defect_shift_lock);
    FreeDefectLists(m_defects_shifted.data(), m_defects_shifted.size());
  }
  if (const PipelineRef p = pipeline()) PL_DefectClear(p);
}

// Layout: 'X', 'W', version, 16-bit little-endian body length, bzip2 body. On failure the returned
// block has no bytes.
CfgBlock PlBase::LoadEEPROMCfg() {
  CfgBlock out;
  if (m_sensor == nullptr) return out;
  uint8_t head[5] = {};
  if (m_sensor->ReadEEPROM(0, head, 5) < 5) return out;
  const uint32_t n = GetLe16(head + 3);
  if (head[0] != 'X' || head[1] != 'W' || n == 0 || n > kCfgBlockBodyLimit) return out;
  std::vector<uint8_t> body(n);
  if (m_sensor->ReadEEPROM(5, body.data(), n) < int64_t(n)) return out;
  std::vector<uint8_t> text(kCfgBlockTextLimit);
  // Goes in as the buffer's capacity and comes back as the number of bytes produced.
  unsigned int produced = kCfgBlockTextLimit;
  if (BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(text.data()), &produced,
                                 reinterpret_cast<char*>(body.data()), n, 0, 0) != BZ_OK) {
    return out;
  }
  text.resize(produced);
  out.version = head[2];
  out.bytes = std::move(text);
  OSTREL_TRACE("%s: ok, len = %u", "LoadEEPROMCfg", produced);
  return out;
}

void PlBase::SaveEEPROMCfg(uint8_t version, const uint8_t* bytes, uint32_t length, uint32_t max_length) {
  OSTREL_TRACE("%s: ver = %hhu, len = %u, maxlen = %u", "SaveEEPROMCfg", version, length, max_length);
  if (m_sensor == nullptr || max_length <= 5) return;
  std::vector<uint8_t> block(max_length);
  // The reader takes at most 123 body bytes: a longer body would be written unreadable.
  unsigned int compressed = std::min<uint32_t>(max_length - 5, kCfgBlockBodyLimit);
  // bzip2 takes a non-const source pointer, hence the copy.
  std::vector<uint8_t> source(bytes, bytes + length);
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(block.data() + 5), &compressed,
                               reinterpret_cast<char*>(source.data()), length, 9, 0, 0) != BZ_OK) {
    return;
  }
  block[0] = 'X';
  block[1] = 'W';
  block[2] = version;
  PutLe16(block.data() + 3, uint16_t(compressed));
  // Only the header and the compressed bytes are written, not all of max_length.
  m_sensor->WriteEEPROM(0, block.data(), compressed + 5);
}

}  // namespace ostrel
