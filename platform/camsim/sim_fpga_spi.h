// The device side of an FPGA behind the camera's SPI programming bridge: programming
// mode, status polls, commands and their answers. It answers the identity, security
// record and enable like a device of the family the library programs, records every
// command, and injects failures on request.
//
// Threads: one caller at a time (the update thread of a test or of the simulator).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "win/hresult.h"

namespace camsim {

class SimFpgaSpi {
 public:
  // Requests of the bridge: command out, answer in, status poll, programming mode.
  static constexpr uint8_t kRequestCommand = 0x31;
  static constexpr uint8_t kRequestAnswer = 0x32;
  static constexpr uint8_t kRequestPoll = 0x34;
  static constexpr uint8_t kRequestMode = 0x35;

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

  HRESULT Out(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data, uint32_t length);
  HRESULT In(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint32_t length);
  std::vector<uint8_t> Opcodes() const;

 private:
  bool Failing() { return ++requests_ == fail_transfer_at; }
  int frames_ = 0;
  bool failed_once_ = false;
  int requests_ = 0;
};

}  // namespace camsim
