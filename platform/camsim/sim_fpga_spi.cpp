#include "camsim/sim_fpga_spi.h"

#include <algorithm>
#include <cstring>

namespace camsim {

HRESULT SimFpgaSpi::Out(uint8_t request, uint16_t, uint16_t index, const uint8_t* data, uint32_t length) {
  if (Failing()) return E_FAIL;
  if (request == kRequestMode) {
    if (refuse_mode) return E_FAIL;
    mode_changes.push_back(index);
    return S_OK;
  }
  if (request != kRequestCommand || length == 0) return E_INVALIDARG;
  sent.push_back({data[0], std::vector<uint8_t>(data + 1, data + length)});
  if (data[0] == 0xEE) ++frames_;
  return S_OK;
}

HRESULT SimFpgaSpi::In(uint8_t request, uint16_t, uint16_t, uint8_t* data, uint32_t length) {
  if (Failing()) return E_FAIL;
  std::memset(data, 0, length);
  if (request == kRequestPoll) {
    if (fail_frame != 0 && frames_ == fail_frame && !failed_once_) {
      data[0] = 0x99;
      failed_once_ = true;
    }
    return S_OK;
  }
  if (request != kRequestAnswer || sent.empty()) return E_INVALIDARG;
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

std::vector<uint8_t> SimFpgaSpi::Opcodes() const {
  std::vector<uint8_t> out;
  for (const Sent& s : sent) out.push_back(s.opcode);
  return out;
}

}  // namespace camsim
