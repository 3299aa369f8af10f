// The open, start and frame reads of camera 1511 against simulated cameras whose chip
// id, version byte and word, other register answers and frame trailers come from the
// input (model_open_fuzz.h gives the layout; [0] picks one of the records below); with
// flags bit 3 the input is a self-trigger record and a window list instead: [5] bit 0
// self-trigger mode, [13] the bandwidth, [15-48] the 34-byte record as the pipeline keeps
// it, then up to nine windows of four 16-bit edges each.
#include <algorithm>
#include <cstring>

#include "model_open_fuzz.h"
#include "models/uncooled_c/model_1511.h"

namespace open_fuzz_uncooled_c_1511 {

namespace uc = ostrel::models::uncooled_c;

constexpr fuzz_models::FuzzRecord<uc::Row150F> kRecords1511[] = {{464, "SIM-M1511", &uc::kCModel1511},
                                                                  {465, "SIM-M1511-USB2", &uc::kCModel1511}};
constexpr size_t kRecordAt = fuzz_models::kOpenHeader;
constexpr size_t kRecordBytes = 34;

void FuzzSelfTriggerAndWindows(const uint8_t* data, size_t size) {
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  uint8_t record[kRecordBytes] = {};
  std::memcpy(record, data + kRecordAt, std::min(kRecordBytes, size - kRecordAt));
  // An accepted record is always the whole 36-row list.
  const std::optional<ostrel::HwList> list =
      uc::SelfTriggerList1511(uc::SelfTriggerOf(record), fuzz_models::Word(data + 2), fuzz_models::Word(data + 7), 1216);
  if (list && list->triples().size() != 36) __builtin_trap();
  std::vector<ostrel::RoiRect> windows;
  for (size_t at = kRecordAt + kRecordBytes; at + 8 <= size && windows.size() < 9; at += 8) {
    windows.push_back({fuzz_models::Word(data + at), fuzz_models::Word(data + at + 2), fuzz_models::Word(data + at + 4),
                       fuzz_models::Word(data + at + 6)});
  }
  const auto& r = kRecords1511[data[0] % std::size(kRecords1511)];
  fuzz_models::OnOpenedDriver<uc::CModel1511>(
      r, "uncooled_c_1511_open_fuzz", data, [](auto&, auto&) {},
      [&](uc::CModel1511& d) {
        d.m_status = S_OK;
        d.PlbFirstOpen2();
        d.m_trigger_mode = (data[5] & 1) != 0 ? 4 : 0;
        (void)d.StartCamera(0);
        (void)d.SetBandwidth(uint8_t(std::clamp<int>(data[13], 1, 100)), false);
        (void)d.SetSelfTrigger(record);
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
  return fuzz_models::FuzzModelFamilies(data, size, "uncooled_c_1511_open_fuzz",
                                        fuzz_models::FamilyOf<uc::CModel1511>(kRecords1511));
}

}  // namespace open_fuzz_uncooled_c_1511
