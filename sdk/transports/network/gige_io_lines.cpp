/*
 * Turns numbered I/O codes into parameter reads and writes on a camera connection, and passes UART
 * bytes through it. A code is first looked up in a constant table, whose row gives the para and
 * tells whether the line number goes along with the request. SetTriggerSourceStored is a narrow
 * entry into IoControl, so both share the caller's cached trigger source. The UART calls bypass
 * the table and depend on the discovery record instead. Arguments are judged before the
 * connection, so a bad code gives E_INVALIDARG even with an empty `cam`.
 */
#include "network/gige_io_lines.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/log/trace_log.h"
#include "network/datagram.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

struct IoFeature {
  int32_t read;   // 0: none
  int32_t write;  // 0: none
  uint32_t para;
  bool wide;      // one value for the camera: the line is not sent
};

// The para can't be computed from the code: 46 maps to 8302 but 47 to 8305.
constexpr IoFeature kFeatures[] = {
    {1, 0, 8280, false},   {3, 4, 8281, false},   {5, 6, 8282, false},   {7, 8, 8283, false},
    {9, 10, 8284, true},   {11, 12, 8285, false}, {13, 14, 8286, false}, {15, 16, 8287, false},
    {17, 18, 8288, true},  {19, 20, 8289, true},  {21, 22, 8290, true},  {0, 24, 8291, false},
    {25, 26, 8292, false}, {27, 28, 8293, false}, {29, 30, 8294, true},  {31, 32, 8295, false},
    {33, 34, 8296, false}, {35, 36, 8297, false}, {37, 38, 8298, false}, {39, 40, 8299, false},
    {41, 42, 8300, false}, {43, 44, 8301, false}, {45, 46, 8302, false}, {47, 48, 8305, true},
    {49, 50, 8306, false}, {51, 52, 8307, true},  {53, 54, 8308, true},  {55, 56, 8310, true},
    {0, 58, 8311, false},  {59, 0, 8312, false},  {61, 62, 8313, false}, {63, 64, 8314, false},
    {65, 66, 8315, false}, {67, 0, 8316, false},  {69, 0, 8317, false},  {71, 0, 8318, false},
};

const IoFeature* FindFeature(int32_t code) {
  // 0 marks a missing direction, so without this test code 0 would match the write column of the
  // first row.
  if (code <= 0) return nullptr;
  for (const IoFeature& f : kFeatures) {
    if ((code & 1) ? f.read == code : f.write == code) return &f;
  }
  return nullptr;
}

bool HasUart(const DiscoveryRecord& description) { return FindPara(description, kParaUartEnable) >= 0; }

}  // namespace

int32_t IoControl(const std::shared_ptr<GCam>& cam, int32_t line, int32_t code, uint32_t value, int32_t* out,
                  std::atomic<uint8_t>& trigger_source) {
  const IoFeature* f = FindFeature(code);
  if (f == nullptr) return E_INVALIDARG;
  const bool read = (code & 1) != 0;
  // This precedes the connection check, so the cache changes even when the call then fails. The
  // camera still gets the full value: 0x103 caches 3 and sends 0x103.
  if (!read && code == 14) trigger_source = uint8_t(value);
  if (!cam) return E_UNEXPECTED;
  if (read) {
    int32_t v = 0;
    const int32_t hr = GCamGetInt(cam, f->para, f->wide ? 0 : uint32_t(line), v);
    if (hr >= 0 && out != nullptr) *out = v;
    return hr;
  }
  if (f->wide) return cam->put(f->para, int32_t(value));
  // Word 0 is the line, word 1 the value; the other eight bytes stay zero.
  std::array<uint8_t, 16> words{};
  StoreU32(words.data(), uint32_t(line));
  StoreU32(words.data() + 4, value);
  return GCamPutValue(cam, f->para, words);
}

int32_t SetTriggerSourceStored(const std::shared_ptr<GCam>& cam, uint32_t source,
                               std::atomic<uint8_t>& trigger_source) {
  // Masking here makes the sent value and the cached one agree: 0x1FF becomes 0xFF in both.
  return IoControl(cam, 0, 14, source & 0xFF, nullptr, trigger_source);
}

int32_t WriteUart(const std::shared_ptr<GCam>& cam, const DiscoveryRecord& description, const uint8_t* data,
                  uint32_t length) {
  if (!HasUart(description)) return E_NOTIMPL;
  if (data == nullptr) return E_INVALIDARG;
  if (!cam) return E_UNEXPECTED;
  // A length of 65536 wraps to 0 and is still sent, whereas ReadUart refuses a wrapped 0.
  return GCamPutData(cam, kParaUartWrite, data, length & 0xFFFF, 0);
}

int32_t ReadUart(const std::shared_ptr<GCam>& cam, const DiscoveryRecord& description, uint8_t* buffer,
                 uint32_t length) {
  if (!HasUart(description)) return E_NOTIMPL;
  const uint32_t wanted = length & 0xFFFF;
  if (buffer == nullptr || wanted == 0) return E_INVALIDARG;
  if (!cam) return E_UNEXPECTED;
  std::vector<uint8_t> answer;
  const int32_t hr = cam->get(kParaUartRead, {}, answer, 0xFFFF, 0);
  if (hr < 0) return hr;
  // An empty answer copies nothing (and has no data to copy from).
  if (!answer.empty()) std::memcpy(buffer, answer.data(), std::min<size_t>(wanted, answer.size()));
  // This can exceed `length`: 40 bytes answered into a 10-byte buffer return 40.
  return int32_t(answer.size());
}

}  // namespace ostrel
