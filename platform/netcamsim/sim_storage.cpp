#include "netcamsim/sim_storage.h"

#include <algorithm>

#include "network/gige_protocol.h"
#include "win/clock.h"

namespace netcamsim {
namespace {

namespace gige = ostrel::gige;

constexpr uint32_t kBlock = 1024;
constexpr uint32_t kParaPlainRead = 4, kParaPlainWrite = 5, kParaPlainErase = 6, kParaPlainBusy = 7;
constexpr uint32_t kZoneRead = 0x4004, kZoneWrite = 0x4005, kZoneErase = 0x4006, kParaBusy = 0x4007;
constexpr uint32_t kParaImageWrite = 0x4008, kParaImageRead = 0x4009;
constexpr uint32_t kParaEepromRead = 0x4010, kParaEepromWrite = 0x4011;
constexpr uint32_t kParaReload = 80;
constexpr int32_t kBadArgument = int32_t(0x80070057u);
constexpr uint8_t kUnerased = 0xA5;

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  if (b.size() < at + 4) return 0;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t(b[at + i]) << (8 * i);
  return v;
}

void Put(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// 'R', seq, para, then the data.
std::vector<uint8_t> Answer(const std::vector<uint8_t>& command, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> a = {gige::kMagic0, gige::kMagic1, command[2], gige::kAnswer};
  Put(a, Word(command, 4));
  Put(a, Word(command, 8));
  a.insert(a.end(), data.begin(), data.end());
  return a;
}

// 'r', seq, para, result: the camera refuses.
std::vector<uint8_t> Refusal(const std::vector<uint8_t>& command, int32_t result) {
  std::vector<uint8_t> a = {gige::kMagic0, gige::kMagic1, command[2], gige::kResultAnswer};
  Put(a, Word(command, 4));
  Put(a, Word(command, 8));
  Put(a, uint32_t(result));
  return a;
}

std::vector<uint8_t> Done(const std::vector<uint8_t>& command) {
  std::vector<uint8_t> zero;
  Put(zero, 0);
  return Answer(command, zero);
}

// The bytes of a command from `at` on, at most `length`.
std::vector<uint8_t> Tail(const std::vector<uint8_t>& b, size_t at, size_t length) {
  if (b.size() <= at) return {};
  return {b.begin() + long(at), b.begin() + long(at + std::min(length, b.size() - at))};
}

}  // namespace

SimStorage::SimStorage(const DescriptionProfile& profile)
    : plain_(kPlainFlashBytes, kUnerased), eeprom_(profile.eepromsize, 0xFF), image_(kImageBytes, 0) {
  for (uint32_t size : profile.flash) zones_.emplace_back(size, kUnerased);
}

bool SimStorage::Busy() const { return busy_forever_ || int32_t(busy_until_ - win::TickCount()) > 0; }

void SimStorage::SetBusyFor(uint32_t ms) { busy_until_ = win::TickCount() + ms; }

std::vector<uint8_t>* SimStorage::Area(uint32_t zone) {
  if (zone == 255 || zone == 3) return &plain_;
  return zone < zones_.size() ? &zones_[zone] : nullptr;
}

std::vector<uint8_t> SimStorage::Zone(uint32_t zone) const {
  if (zone == 255 || zone == 3) return plain_;
  return zone < zones_.size() ? zones_[zone] : std::vector<uint8_t>{};
}

bool SimStorage::Program(std::vector<uint8_t>& area, uint32_t at, const uint8_t* bytes, size_t length) {
  if (at > area.size() || length > area.size() - at) return false;
  for (size_t i = 0; i < length; ++i) area[at + i] &= bytes[i];
  return true;
}

bool SimStorage::TakeLost() {
  const bool lost = lost_;
  lost_ = false;
  return lost;
}

bool SimStorage::Handle(const std::vector<uint8_t>& b, std::vector<uint8_t>& answer) {
  if (b.size() < 12) return false;
  const bool put = b[3] == gige::kPut;
  const uint32_t para = Word(b, 8);
  const uint32_t low = para & 0xFFFF;
  const uint32_t zone = para >> 16;
  const bool zone_para = low == kZoneRead || low == kZoneWrite || low == kZoneErase;
  const bool plain = para == kParaPlainRead || para == kParaPlainWrite || para == kParaPlainErase;
  const bool refused = faults_.refused_zone >= 0 &&
                       ((plain && (faults_.refused_zone == 255 || faults_.refused_zone == 3)) ||
                        (zone_para && int64_t(zone) == faults_.refused_zone));
  const uint32_t val0 = Word(b, 12), val1 = Word(b, 16);

  if (para == kParaBusy || para == kParaPlainBusy) {
    ++trace_.busy_polls;
    std::vector<uint8_t> data;
    Put(data, Busy() ? 1 : 0);
    answer = Answer(b, data);
    return true;
  }
  if (zone_para || plain) {
    std::vector<uint8_t>* area = Area(plain ? 255 : zone);
    const uint32_t op = plain ? para - kParaPlainRead + kZoneRead : low;
    if (op != kZoneRead && refused) {
      answer = Refusal(b, faults_.refusal);
      return true;
    }
    if (Busy()) ++trace_.commands_while_busy;
    if (area == nullptr) {
      answer = Refusal(b, kBadArgument);
      return true;
    }
    if (op == kZoneRead) {
      // A partition's block comes after its address and a zero word, the plain
      // flash's after its address alone.
      if (val0 % kBlock != 0 || val0 > area->size() || area->size() - val0 < kBlock) {
        answer = Refusal(b, kBadArgument);
        return true;
      }
      std::vector<uint8_t> data;
      Put(data, val0);
      if (!plain) Put(data, 0);
      data.insert(data.end(), area->begin() + long(val0), area->begin() + long(val0 + kBlock));
      answer = Answer(b, data);
      return true;
    }
    if (op == kZoneWrite) {
      // The block follows the address (and for a partition the second word).
      const std::vector<uint8_t> block = Tail(b, plain ? 16 : 20, kBlock);
      ++trace_.writes;
      if (faults_.silent_after_writes != 0 && trace_.writes == faults_.silent_after_writes) {
        lost_ = true;
        answer.clear();
        return true;
      }
      if (val0 % kBlock != 0 || !Program(*area, val0, block.data(), block.size())) {
        answer = Refusal(b, kBadArgument);
        return true;
      }
      SetBusyFor(kWriteBusyMs);
      answer = Done(b);
      return true;
    }
    // Erase: the plain flash whole (its third word tells zone 3 from 255), a
    // partition from an address for a length in erase blocks.
    ++trace_.erases;
    if (plain) {
      ++trace_.plain_erases;
      std::fill(area->begin(), area->end(), 0xFF);
    } else {
      if (val0 > area->size() || val1 > area->size() - val0) {
        answer = Refusal(b, kBadArgument);
        return true;
      }
      std::fill(area->begin() + long(val0), area->begin() + long(val0 + val1), 0xFF);
    }
    SetBusyFor(kEraseBusyMs);
    if (faults_.stuck_busy) busy_forever_ = true;
    answer = Done(b);
    return true;
  }
  if (para == kParaImageWrite && put) {
    // The long form carries the image from byte 20 to the datagram's end, padded.
    const std::vector<uint8_t> bytes = Tail(b, 20, kImageBytes);
    std::fill(image_.begin(), image_.end(), 0);
    std::copy(bytes.begin(), bytes.end(), image_.begin());
    ++trace_.image_writes;
    answer = Done(b);
    return true;
  }
  if (para == kParaImageRead && !put) {
    std::vector<uint8_t> data;
    Put(data, kImageBytes);
    Put(data, 0);
    data.insert(data.end(), image_.begin(), image_.end());
    answer = Answer(b, data);
    return true;
  }
  if (para == kParaEepromRead && !put) {
    // Count, a zero word and the bytes, in a record of 1288.
    const uint32_t n = std::min(val0, kBlock);
    if (val1 > eeprom_.size() || n > eeprom_.size() - val1) {
      answer = Refusal(b, kBadArgument);
      return true;
    }
    std::vector<uint8_t> data;
    Put(data, n);
    Put(data, 0);
    data.insert(data.end(), eeprom_.begin() + long(val1), eeprom_.begin() + long(val1 + n));
    data.resize(1288, 0);
    answer = Answer(b, data);
    return true;
  }
  if (para == kParaEepromWrite && put) {
    const std::vector<uint8_t> bytes = Tail(b, 20, std::min(val0, kBlock));
    if (val1 > eeprom_.size() || bytes.size() > eeprom_.size() - val1) {
      answer = Refusal(b, kBadArgument);
      return true;
    }
    std::copy(bytes.begin(), bytes.end(), eeprom_.begin() + long(val1));
    answer = Done(b);
    return true;
  }
  if (para == kParaReload && put) {
    if (faults_.refuse_reload) {
      answer = Refusal(b, faults_.refusal);
      return true;
    }
    ++trace_.reloads;
    trace_.reloaded = plain_;
    answer = Done(b);
    return true;
  }
  return false;
}

}  // namespace netcamsim
