#include "device/accessory/fpga_spi_player.h"

#include <array>
#include <cstring>
#include <optional>

#include "win/clock.h"

namespace ostrel::accessory {

uint16_t spi::Crc16Kermit(std::span<const uint8_t> bytes) {
  uint16_t crc = 0;
  for (const uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? uint16_t((crc >> 1) ^ 0x8408u) : uint16_t(crc >> 1);
  }
  return crc;
}

namespace {

constexpr std::array<std::array<char, 4>, 5> kMagics{{{'G', '4', 'M', '-'},
                                                      {'G', '5', 'M', '-'},
                                                      {'R', 'T', 'G', '4'},
                                                      {'A', 'c', 't', 'e'},
                                                      {'D', 'e', 's', 'i'}}};
// The fixed header ends after the count at offset 57.
constexpr size_t kHeaderEnd = 59;
constexpr size_t kFrameBytes = 16;
constexpr size_t kKeyBytes = 32;
constexpr uint8_t kBlockComponents = 5, kBlockKeyA = 6, kBlockKeyB = 7, kBlockFrames = 8, kBlockFramesAction3 = 9;

uint32_t Le(std::span<const uint8_t> b, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t k = 0; k < n; ++k) v |= uint32_t(b[at + k]) << (8 * k);
  return v;
}

// One run. Owned by the caller's thread for its whole length.
class Player {
 public:
  Player(ControlChannel& bridge, std::span<const uint8_t> image, FpgaProgress progress, void* context)
      : bridge_(bridge), file_(image), progress_(progress), context_(context) {}

  int error() const { return error_; }
  bool started() const { return started_; }

  void Fail(int code) {
    if (error_ == 0) error_ = code;
  }

  bool ReadIdentity(uint32_t& id) {
    if (!CommandWithAnswer(0x0F, {}, 32)) return false;
    id = Le(answer_, 0, 4);
    return true;
  }

  void Play(int action, uint32_t identity) {
    if (action < 1 || action > 7) return Fail(kFpgaBadAction);
    if (!CheckHeader()) return Fail(kFpgaBadImage);
    const uint32_t mask = Le(image_, 41, 4);
    if ((Le(image_, 37, 4) & mask) != (identity & mask)) return Fail(kFpgaIdentityMismatch);
    if (action >= 3) {
      started_ = true;
      RunAction(action);
    }
    if (enabled_) {
      Command(0x0C, {});
      win::SleepMs(10);
    }
    Command(0x23, {});
    Command(0x23, {});
  }

 private:
  // The image is the first N bytes; N must cover the fixed header and lie within what
  // was handed over.
  bool CheckHeader() {
    if (file_.size() < kHeaderEnd) return false;
    bool magic = false;
    for (const auto& m : kMagics) magic = magic || std::memcmp(file_.data(), m.data(), 4) == 0;
    const uint32_t n = Le(file_, 25, 4);
    if (!magic || n < kHeaderEnd || n > file_.size()) return false;
    image_ = file_.first(n);
    return Le(image_, n - 2, 2) == spi::Crc16Kermit(image_.first(n - 2));
  }

  void RunAction(int action) {
    if (!Enable()) return;
    if (action == 7) return CheckSecurity();
    const bool a3 = action == 3;
    const int failure = a3 ? kFpgaFrameFailureAction3 : action == 6 ? kFpgaFrameFailureAction6 : kFpgaFrameFailureAction45;
    const uint8_t mode = action == 5 ? 2 : action == 6 ? 0 : 1;
    const int64_t last = a3 ? Le(image_, 53, 2) : Le(image_, 55, 2);
    const int64_t first = a3 ? last - Le(image_, 57, 2) + 1 : 1;
    // The action's own code replaces the bad status that stopped its frames.
    if (!FramePhase(mode, first, last, a3 ? kBlockFramesAction3 : kBlockFrames)) error_ = failure;
  }

  void CheckSecurity() {
    if (!ReadSecurity()) return;
    if (security_[1] & 0x4u) return Fail(kFpgaSecurityFailure);
    const uint8_t args[] = {1, 0};
    if (CommandWithAnswer(0xBC, args, 16) && answer_[1] == 64) Fail(kFpgaSecurityFailure);
  }

  bool Enable() {
    if (!ReadSecurity()) return false;
    if ((security_[7] & 0x2u) && !Unlock(kBlockKeyA, 0xA8)) return false;
    if ((security_[7] & 0x4u) && !Unlock(kBlockKeyB, 0xAA)) return false;
    enabled_ = true;
    const uint8_t args[] = {1, 0, 0, 0x29};
    if (!CommandWithAnswer(0x0B, args, 32)) return false;
    if (status_ & 0x1u) {
      Fail(kFpgaEnableFailure);
      return false;
    }
    return true;
  }

  bool Unlock(uint8_t block, uint8_t opcode) {
    const std::optional<std::span<const uint8_t>> key = Block(block);
    if (!key || key->size() < kKeyBytes || !Command(0xEB, key->first(16)) || !Command(0xEC, key->subspan(16, 16)) ||
        !CommandWithAnswer(opcode, {}, 0) || spi::IsBadStatus(status_)) {
      error_ = kFpgaKeyFailure;
      return false;
    }
    return true;
  }

  bool ReadSecurity() {
    std::array<uint8_t, 16> args{};
    if (!Command(0xB8, {}) || !CommandWithAnswer(0xF2, args, 128)) return false;
    security_ = answer_;
    return true;
  }

  // Streams the frames of components first..last; false when a frame failed or the
  // image holds fewer frames or components than it declares.
  bool FramePhase(uint8_t mode, int64_t first, int64_t last, uint8_t data_block) {
    const uint8_t m[] = {mode};
    if (!Command(0xAE, m)) return false;
    if (first > last) return true;
    if (first < 1) return false;
    const std::optional<std::span<const uint8_t>> table = Block(kBlockComponents);
    if (!table) return false;
    const std::span<const uint8_t> sizes = *table;
    const std::optional<std::span<const uint8_t>> found = Block(data_block);
    if (!found) return false;
    const std::span<const uint8_t> data = *found;
    size_t position = 0;
    for (int64_t c = first; c <= last; ++c) {
      const uint64_t bit = uint64_t(c - 1) * 22u;
      if ((bit + 22u + 7u) / 8u > sizes.size()) return false;
      uint32_t frames = 0;
      for (unsigned k = 0; k < 22; ++k) frames |= uint32_t((sizes[(bit + k) / 8] >> ((bit + k) % 8)) & 1u) << k;
      int reported = 0;
      for (uint32_t f = 1; f <= frames; ++f) {
        const int percent = int(uint64_t(f) * 99u / frames);
        if (percent != reported && progress_ != nullptr) progress_(percent, context_);
        reported = percent;
        if (position + kFrameBytes > data.size()) return false;
        if (!Command(0xEE, data.subspan(position, kFrameBytes))) {
          answer_.fill(0);
          CommandWithAnswer(0xD8, {}, 64);
          return false;
        }
        position += kFrameBytes;
      }
    }
    return true;
  }

  // The bytes of a block from its offset to the end of the image; checked against the
  // image length. The directory answer is kept until another id is asked for.
  std::optional<std::span<const uint8_t>> Block(uint8_t id) {
    if (cached_id_ == id) return cached_;
    cached_id_ = id;
    cached_.reset();
    const size_t n = image_.size();
    const size_t d = image_[24];
    if (d == 0 || d > n) return cached_;
    const size_t entries = image_[d - 1];
    for (size_t k = 0; k < entries && d + 9 * k + 9 <= n; ++k) {
      if (image_[d + 9 * k] != id) continue;
      const uint32_t offset = Le(image_, d + 9 * k + 1, 4);
      if (offset < n) cached_ = image_.subspan(offset, n - offset);
      break;
    }
    return cached_;
  }

  bool Poll(uint16_t kind) {
    uint8_t status = 0;
    if (bridge_.ControlIn(spi::kRequestPoll, 0, kind, &status, 1) != 0 || spi::IsBadStatus(status)) {
      Fail(kFpgaBadStatus);
      return false;
    }
    return true;
  }

  // Opcode then the argument bytes; false after a failed transfer or a bad status.
  bool Command(uint8_t opcode, std::span<const uint8_t> args) {
    if (!Poll(spi::kPollBeforeCommand)) return false;
    std::array<uint8_t, 1 + 16> out{};
    if (args.size() > 16) return false;  // no command of the channel takes more than 128 bits
    out[0] = opcode;
    if (!args.empty()) std::memcpy(out.data() + 1, args.data(), args.size());
    win::SleepMs(0);
    if (bridge_.ControlOut(spi::kRequestCommand, 0, 0, out.data(), uint32_t(1 + args.size())) != 0) {
      Fail(kFpgaBadStatus);
      return false;
    }
    return true;
  }

  bool CommandWithAnswer(uint8_t opcode, std::span<const uint8_t> args, uint32_t answer_bits) {
    if (!Command(opcode, args) || !Poll(spi::kPollBeforeAnswer)) return false;
    answer_.fill(0);
    std::array<uint8_t, 1 + 16> in{};
    const uint32_t length = (answer_bits + 8) / 8;
    if (bridge_.ControlIn(spi::kRequestAnswer, 0, 1, in.data(), length) != 0) {
      Fail(kFpgaBadStatus);
      return false;
    }
    status_ = in[0];
    std::memcpy(answer_.data(), in.data() + 1, length - 1);
    return true;
  }

  ControlChannel& bridge_;
  std::span<const uint8_t> file_;
  std::span<const uint8_t> image_;  // the first N bytes once the header passed
  FpgaProgress progress_;
  void* context_;
  int error_ = 0;
  bool started_ = false;
  bool enabled_ = false;
  uint8_t status_ = 0;
  std::array<uint8_t, 16> answer_{};
  std::array<uint8_t, 16> security_{};
  int cached_id_ = -1;
  std::optional<std::span<const uint8_t>> cached_;
};

}  // namespace

HRESULT ProgramFpgaSpi(ControlChannel& bridge, int action, std::span<const uint8_t> image, FpgaProgress progress,
                       void* context, int* error) {
  const HRESULT entered = bridge.ControlOut(spi::kRequestMode, 0, 1, nullptr, 0);
  if (entered != 0) {
    if (error != nullptr) *error = kFpgaBadStatus;
    return entered;
  }
  Player player(bridge, image, progress, context);
  uint32_t identity = 0;
  if (player.ReadIdentity(identity) && player.error() == 0 && spi::IsKnownIdentity(identity))
    player.Play(action, identity);
  bridge.ControlOut(spi::kRequestMode, 0, 0, nullptr, 0);
  if (error != nullptr) *error = player.error();
  return player.error() == 0 && player.started() ? S_OK : E_FAIL;
}

}  // namespace ostrel::accessory
