/*
 * Reads and writes a camera's EEPROM and flash through its command connection, in blocks of at
 * most 1024 bytes. Sizes and zones come from the discovery record or the caller, and ranges are
 * checked against them before anything is sent. ReadDefectArea sits on top: it fetches a list that
 * starts with its own length, through RwcFlash or ReadEEPROM depending on where the record places
 * it. Multi-block transfers stop at the first block that fails, and blocks already transferred are
 * not undone.
 */
#include "network/gige_storage.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/log/trace_log.h"
#include "network/datagram.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

constexpr uint32_t kBlock = 1024;

std::array<uint8_t, 16> Words(uint32_t val0, uint32_t val1) {
  std::array<uint8_t, 16> w{};
  StoreU32(w.data(), val0);
  StoreU32(w.data() + 4, val1);
  return w;
}

}  // namespace

int32_t ReadEEPROM(const std::shared_ptr<GCam>& cam, uint32_t eepromsize, uint32_t address, uint8_t* buffer,
                   uint32_t length) {
  if (eepromsize == 0) {
    OSTREL_TRACE("%s: zero, eeprom = %u", "ReadEEPROM", 0u);
    return E_NOTIMPL;
  }
  if (address >= eepromsize) {
    OSTREL_TRACE("%s: out of range, addr = %u, eeprom = %u", "ReadEEPROM", address, eepromsize);
    return E_INVALIDARG;
  }
  // A read past the end is shortened, not refused: size 4096, address 4000 and length 200 read 96
  // bytes. The subtraction can't wrap after the check above.
  length = std::min(length, eepromsize - address);
  // With length 0 the loop is skipped and the result is 0, even for a null buffer or an empty
  // connection.
  for (uint32_t at = 0; at < length; at += kBlock) {
    const uint32_t n = std::min(kBlock, length - at);
    if (buffer == nullptr) return E_INVALIDARG;
    if (!cam) return E_UNEXPECTED;
    std::vector<uint8_t> answer;
    // The last argument grows with the piece: 80 for 1024 bytes, 50 for 256.
    int32_t hr = cam->get(kParaEepromRead, Words(n, address + at), answer, 0xFFFF, uint16_t(n * 40 / kBlock + 40));
    if (hr >= 0) {
      const size_t got = std::min<size_t>(answer.size(), n);
      if (got != 0) std::memcpy(buffer + at, answer.data(), got);
      // From here `hr` is the piece's byte count, so a short answer ends the read just as an error
      // does.
      hr = int32_t(got);
    }
    if (hr != int32_t(n)) {
      OSTREL_TRACE_ERROR("%s, hr = 0x%08x", "ReadEEPROM", unsigned(hr));
      return hr;
    }
  }
  OSTREL_TRACE("%s: ok, %u", "ReadEEPROM", length);
  return int32_t(length);
}

int32_t WriteEEPROM(const std::shared_ptr<GCam>& cam, uint32_t eepromsize, uint32_t address, const uint8_t* data,
                    uint32_t length) {
  if (eepromsize == 0) {
    OSTREL_TRACE("%s: zero, eeprom = %u", "WriteEEPROM", 0u);
    return E_NOTIMPL;
  }
  // Writes are refused rather than shortened: with size 4096 and address 4000, 96 bytes pass and
  // 97 do not. The address test comes first, which keeps the subtraction from wrapping.
  if (address >= eepromsize || length > eepromsize || length > eepromsize - address) {
    OSTREL_TRACE("%s: out of range, addr = %u, bufferlen = %u, eeprom = %u", "WriteEEPROM", address, length,
                 eepromsize);
    return E_INVALIDARG;
  }
  for (uint32_t at = 0; at < length; at += kBlock) {
    const uint32_t n = std::min(kBlock, length - at);
    if (data == nullptr) return E_INVALIDARG;
    if (!cam) return E_UNEXPECTED;
    // A fresh command per piece, since the queue holds the shared object and gives it its own seq
    // and waiter.
    auto cmd = std::make_shared<GCmd>();
    cmd->para = kParaEepromWrite;
    cmd->SetValues(n, address + at);
    cmd->payload.assign(data + at, data + at + n);
    // Writes get twice the size-dependent share of a read: 120 for 1024 bytes, 60 for 256.
    const int32_t hr = cam->put(cmd, true, uint16_t(n * 80 / kBlock + 40));
    if (hr < 0) {
      OSTREL_TRACE_ERROR("%s, hr = 0x%08x", "WriteEEPROM", unsigned(hr));
      return hr;
    }
  }
  OSTREL_TRACE("%s: ok, %u", "WriteEEPROM", length);
  return int32_t(length);
}

namespace {

// These are the low 24 bits of `action`; the top byte is the zone.
constexpr uint32_t kActionSize = 0, kActionEraseBlock = 1, kActionBlock = 2, kActionBusy = 3, kActionRead = 4,
                   kActionWrite = 5, kActionErase = 6, kActionBusyWait = 84;
// Bounds the length word taken from the camera before memory is allocated for it.
constexpr uint32_t kMaxDefectList = 0x100000;

// The zone's length in the partition list; false when the list has no such zone.
bool ZoneSize(const DiscoveryRecord& d, uint32_t zone, uint32_t& size) {
  // The zone number is the index into the partition list.
  if (zone >= d.flash.size()) return false;
  size = d.flash[zone];
  return true;
}

// The checks of an ordinary zone's read, write or erase: the zone, the alignment to
// `unit` and the range.
int32_t CheckZone(const DiscoveryRecord& d, uint32_t zone, uint32_t address, uint32_t length, uint32_t unit) {
  uint32_t size = 0;
  if (!ZoneSize(d, zone, size)) {
    OSTREL_TRACE_ERROR("%s: bad, zone = %u", "RwcFlash", zone);
    return E_INVALIDARG;
  }
  // The test for 0 guards the remainders; an erase passes the record's erase block, which may be
  // 0.
  if (unit == 0 || address % unit != 0 || length % unit != 0) {
    OSTREL_TRACE_ERROR("%s: bad, addr = %u, len = %u", "RwcFlash", address, length);
    return E_INVALIDARG;
  }
  // An address equal to the size is refused even for length 0.
  if (address >= size || length > size || length > size - address) {
    OSTREL_TRACE_ERROR("%s: out of range, addr = %u, len = %u, size = %u", "RwcFlash", address, length, size);
    return E_INVALIDARG;
  }
  return 0;
}

}  // namespace

int32_t RwcFlash(const std::shared_ptr<GCam>& cam, const DiscoveryRecord& d, uint32_t action, uint32_t address,
                 uint32_t length, void* buffer) {
  const uint32_t zone = action >> 24;
  // These two zones skip the partition list: they use paras 4 to 7, and their addresses are not
  // checked against a size.
  const bool special = zone == 255 || zone == 3;
  uint32_t size = 0;
  switch (action & 0xFFFFFF) {
    case kActionSize:
      return ZoneSize(d, zone, size) ? int32_t(size) : E_INVALIDARG;
    case kActionEraseBlock:
      return int32_t(d.erase_block);
    case kActionBlock:
      return int32_t(kBlock);
    case kActionBusyWait:
      return int32_t(kFlashBusyWaitMs);
    case kActionBusy: {
      if (!special && !ZoneSize(d, zone, size)) return E_INVALIDARG;
      int32_t value = 0;
      // Ordinary zones share one busy para, which carries no zone number.
      const int32_t hr = GCamGetValue(cam, special ? 7 : 0x4007, value);
      if (hr < 0) return hr;
      return value != 0 ? E_PENDING : 0;
    }
    case kActionRead: {
      if (buffer == nullptr || address % kBlock != 0 || length > kBlock) {
        OSTREL_TRACE_ERROR("%s: bad, addr = %u, len = %u, p = %p", "RwcFlash", address, length, buffer);
        return E_INVALIDARG;
      }
      if (!special) {
        // Together with the limit above, an ordinary zone's length can be 0 or exactly 1024 here;
        // the special zones may ask for less.
        const int32_t checked = CheckZone(d, zone, address, length, kBlock);
        if (checked < 0) return checked;
      }
      if (length == 0) return E_INVALIDARG;
      if (!cam) return E_UNEXPECTED;
      std::vector<uint8_t> answer;
      // The zone goes into the upper half of the para: zone 1 reads through 0x14004.
      const uint32_t para = special ? 4 : zone * 0x10000 + 0x4004;
      const int32_t hr = cam->get(para, Words(address, 0), answer, 0xFFFF, uint16_t(length * 5 / kBlock));
      if (hr < 0) return hr;
      if (!answer.empty()) std::memcpy(buffer, answer.data(), std::min<size_t>(length, answer.size()));
      // The camera's count is returned even when it exceeds `length`; the copy above is capped.
      return int32_t(answer.size());
    }
    case kActionWrite: {
      if (buffer == nullptr || address % kBlock != 0 || length > kBlock) {
        OSTREL_TRACE_ERROR("%s: bad, addr = %u, len = %u", "RwcFlash", address, length);
        return E_INVALIDARG;
      }
      if (!special) {
        const int32_t checked = CheckZone(d, zone, address, length, kBlock);
        if (checked < 0) return checked;
      }
      // Length 0 gets this far and is sent without data, unlike in a read.
      if (!cam) return E_UNEXPECTED;
      auto cmd = std::make_shared<GCmd>();
      cmd->para = special ? 5 : zone * 0x10000 + 0x4005;
      cmd->SetValues(address, 0);
      const auto* bytes = static_cast<const uint8_t*>(buffer);
      cmd->payload.assign(bytes, bytes + length);
      return cam->put(cmd, true, 0);
    }
    case kActionErase: {
      if (special) {
        std::array<uint8_t, 16> words{};
        // The third word tells the two special zones apart: 1 for zone 3, 0 for zone 255.
        // `address` and `length` are ignored, so no partial erase is possible here.
        StoreU32(words.data() + 8, zone == 3 ? 1 : 0);
        return GCamPutValue(cam, 6, words);
      }
      // Erases align to the erase block, not to 1024: with erase blocks of 65536, a length of 1024
      // is refused.
      const int32_t checked = CheckZone(d, zone, address, length, d.erase_block);
      if (checked < 0) return checked;
      return GCamPutValue(cam, zone * 0x10000 + 0x4006, Words(address, length));
    }
    default:
      return E_INVALIDARG;
  }
}

// Returns the list's length in bytes, counted from its leading length word, or 0 on failure. With
// no EEPROM to read it returns E_NOTIMPL as a large unsigned number, so a nonzero result alone
// does not mean success. Early failures leave `out` as it was, later ones clear it.
uint32_t ReadDefectArea(const std::shared_ptr<GCam>& cam, const DiscoveryRecord& d, std::vector<uint8_t>& out) {
  std::vector<uint8_t> block(kBlock);
  if (DefectsInFlash(d)) {
    // Zone 1 holds the list; the combined action is 0x1000004.
    if (RwcFlash(cam, d, 0x1000000 | kActionRead, 0, kBlock, block.data()) != int32_t(kBlock)) return 0;
    const uint32_t want = LoadU32(block.data());
    if (want == 0 || want > kMaxDefectList) {
      OSTREL_TRACE("%s: bad, want = %u", "ReadDefect", want);
      return 0;
    }
    if (want <= kBlock) {
      out.assign(block.begin(), block.begin() + want);
      return want;
    }
    // Zone reads must cover whole blocks, so the count is rounded up: 2500 bytes take 3 blocks
    // into a 3072-byte buffer, cut back to 2500 at the end.
    const uint32_t blocks = (want + kBlock - 1) / kBlock;
    out.assign(size_t(blocks) * kBlock, 0);
    // Block 0 was read above to learn the length and is copied in after the loop.
    for (uint32_t i = 1; i < blocks; ++i) {
      if (RwcFlash(cam, d, 0x1000000 | kActionRead, i * kBlock, kBlock, out.data() + size_t(i) * kBlock) !=
          int32_t(kBlock)) {
        out.clear();
        return 0;
      }
    }
    std::copy(block.begin(), block.end(), out.begin());
    out.resize(want);
    return want;
  }
  if (d.eepromsize == 0) {
    OSTREL_TRACE_ERROR("%s: zero, eeprom = %u", "ReadDefect", 0u);
    return uint32_t(E_NOTIMPL);
  }
  if (ReadEEPROM(cam, d.eepromsize, 0, block.data(), kBlock) != int32_t(kBlock)) return 0;
  const uint32_t want = LoadU32(block.data());
  // The EEPROM size is a further limit, which also ensures that the second read below is not
  // shortened.
  if (want == 0 || want > kMaxDefectList || want > d.eepromsize) {
    OSTREL_TRACE("%s: bad, want = %u, eeprom = %u", "ReadDefect", want, d.eepromsize);
    return 0;
  }
  if (want <= kBlock) {
    out.assign(block.begin(), block.begin() + want);
    return want;
  }
  out.assign(want, 0);
  // ReadEEPROM takes unaligned lengths, so no rounding is needed: for 2500 bytes this asks for
  // 1476 from address 1024.
  if (ReadEEPROM(cam, d.eepromsize, kBlock, out.data() + kBlock, want - kBlock) != int32_t(want - kBlock)) {
    out.clear();
    return 0;
  }
  std::copy(block.begin(), block.end(), out.begin());
  return want;
}

}  // namespace ostrel
