// The open, start and frame reads of camera 1511 against simulated cameras whose chip
// id, version byte and word, other register answers and frame trailers come from the
// input (model_open_fuzz.h gives the layout; [0] picks one of the records below); with
// flags bit 3 the input is a self-trigger record and a window list instead: [5] bit 0
// self-trigger mode, [13] the bandwidth, [15-48] the 34-byte record as the pipeline keeps
// it, then up to nine windows of four 16-bit edges each.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "camsim/op_trace.h"
#include "model_open_camera.h"
#include "model_open_fuzz.h"
#include "models/uncooled_c/model_1511.h"

namespace open_fuzz_uncooled_c_1511 {

constexpr fuzz_models::CameraRecord kRecords1511[] = {{464, "SIM-M1511", 0xFF00, 0x425A},
                                                      {465, "SIM-M1511-USB2", 0xFF00, 0x425A}};
constexpr const char* kName1511 = "uncooled_c_1511_open_fuzz";
constexpr size_t kRecordAt = fuzz_models::kOpenHeader;
constexpr size_t kRecordBytes = 34;
// The sensor's self-trigger list: every row of it goes out with an accepted record.
constexpr uint32_t kSelfTriggerRows = 36;

void FuzzSelfTriggerAndWindows(const uint8_t* data, size_t size) {
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  uint8_t record[kRecordBytes] = {};
  std::memcpy(record, data + kRecordAt, std::min(kRecordBytes, size - kRecordAt));
  // The list builder alone, at the line length [2-3] and precise value [7-8] of the input
  // (0 included), which no camera reaches: an accepted record is always the whole list.
  const std::optional<ostrel::HwList> list = ostrel::models::uncooled_c::SelfTriggerList1511(
      ostrel::models::uncooled_c::SelfTriggerOf(record), fuzz_models::Word(data + 2), fuzz_models::Word(data + 7),
      1216);
  if (list && list->triples().size() != kSelfTriggerRows) __builtin_trap();
  std::vector<ostrel::RoiRect> windows;
  for (size_t at = kRecordAt + kRecordBytes; at + 8 <= size && windows.size() < 9; at += 8) {
    windows.push_back({fuzz_models::Word(data + at), fuzz_models::Word(data + at + 2), fuzz_models::Word(data + at + 4),
                       fuzz_models::Word(data + at + 6)});
  }
  const auto& r = kRecords1511[data[0] % std::size(kRecords1511)];
  fuzz_models::OnOpenedCamera(
      r, kName1511, data, [](auto&, auto&) {},
      [&](fuzz_models::OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile&) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_trigger_mode = (data[5] & 1) != 0 ? 4 : 0;
        (void)d.StartCamera(0);
        (void)d.SetBandwidth(uint8_t(std::clamp<int>(data[13], 1, 100)), false);
        const size_t mark = cam.trace().Mark();
        if (SUCCEEDED(d.SetSelfTrigger(record))) {
          // An accepted record is always the whole list, sent as one.
          const std::vector<camsim::Op> lists = cam.trace().Since(mark, camsim::OpKind::kBulkListBegin);
          if (lists.empty() || lists.front().value != kSelfTriggerRows) __builtin_trap();
        }
        ostrel::RoiRect bounding{};
        if (!windows.empty() && SUCCEEDED(d.CheckRoiList(&bounding, windows.data(), uint32_t(windows.size())))) {
          d.WriteRoiListRegisters(windows.data(), uint32_t(windows.size()), bounding);
        }
        (void)d.SetExpoTimeInternal(fuzz_models::Word(data + 9));
      });
}

int Run(const uint8_t* data, size_t size) {
  if (size > kRecordAt && (data[1] & 8) != 0) {
    FuzzSelfTriggerAndWindows(data, size);
    return 0;
  }
  return fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords1511), kName1511);
}

}  // namespace open_fuzz_uncooled_c_1511
