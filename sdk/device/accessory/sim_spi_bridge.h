// Test side: a simulated SPI bridge with an FPGA behind it. It records every command
// and answers identity, security record and enable like a device of the known family.
#pragma once

#include <array>
#include <cstring>
#include <vector>

#include "device/accessory/fpga_spi_player.h"

namespace ostrel::accessory::testing {

class SimSpiBridge : public ControlChannel {
 public:
  struct Sent {
    uint8_t opcode;
    std::vector<uint8_t> args;
  };

  uint32_t identity = 0x0F8101CF;
  std::array<uint8_t, 16> security{};
  uint8_t enable_status = 0;
  std::array<uint8_t, 2> security_answer{};
  int fail_frame = 0;        // the first poll after this 0xEE frame (1-based) reports 0x99
  int fail_transfer_at = 0;  // this request (1-based) fails its transfer
  bool refuse_mode = false;

  std::vector<Sent> sent;
  std::vector<uint16_t> mode_changes;

  HRESULT ControlOut(uint8_t request, uint16_t, uint16_t index, const uint8_t* data, uint32_t length) override {
    if (Failing()) return E_FAIL;
    if (request == spi::kRequestMode) {
      if (refuse_mode) return E_FAIL;
      mode_changes.push_back(index);
      return S_OK;
    }
    if (request != spi::kRequestCommand || length == 0) return E_INVALIDARG;
    sent.push_back({data[0], std::vector<uint8_t>(data + 1, data + length)});
    if (data[0] == 0xEE) ++frames_;
    return S_OK;
  }

  HRESULT ControlIn(uint8_t request, uint16_t, uint16_t, uint8_t* data, uint32_t length) override {
    if (Failing()) return E_FAIL;
    std::memset(data, 0, length);
    if (request == spi::kRequestPoll) {
      if (fail_frame != 0 && frames_ == fail_frame && !failed_once_) {
        data[0] = 0x99;
        failed_once_ = true;
      }
      return S_OK;
    }
    if (request != spi::kRequestAnswer || sent.empty()) return E_INVALIDARG;
    std::array<uint8_t, 17> answer{};
    switch (sent.back().opcode) {
      case 0x0F:
        for (int k = 0; k < 4; ++k) answer[1 + k] = uint8_t(identity >> (8 * k));
        break;
      case 0xF2:
        std::memcpy(answer.data() + 1, security.data(), 16);
        break;
      case 0x0B:
        answer[0] = enable_status;
        break;
      case 0xBC:
        answer[1] = security_answer[0];
        answer[2] = security_answer[1];
        break;
      default:
        break;
    }
    std::memcpy(data, answer.data(), std::min<size_t>(length, answer.size()));
    return S_OK;
  }

  std::vector<uint8_t> Opcodes() const {
    std::vector<uint8_t> out;
    for (const Sent& s : sent) out.push_back(s.opcode);
    return out;
  }

 private:
  bool Failing() { return ++requests_ == fail_transfer_at; }
  int frames_ = 0;
  bool failed_once_ = false;
  int requests_ = 0;
};

}  // namespace ostrel::accessory::testing
