// The open, start and frame reads of the frame-count cameras 120D and 11C4 (both records
// each) against simulated cameras whose chip id, register answers and trailers come from
// the input (model_open_fuzz.h gives the input's layout; [0] picks one of the four
// records); then, on the record [0] names, a started camera driven from the input: the
// speed level [15], the exposure [7-10] and gain [16-17] (big-endian), a region of
// [13-14] x 8 pixels, a trigger mode [5] % 2 with a count [12], and on 11C4 a still switch
// to the resolution [18] % 5 and back, then the stop.
#include <cstdint>

#include "model_open_fuzz.h"
#include "models/uncooled_c/model_11c4.h"
#include "models/uncooled_c/model_120d.h"

namespace open_fuzz_uncooled_c_120d {

namespace uc = ostrel::models::uncooled_c;

constexpr fuzz_models::FuzzRecord<uc::Row120D> kRecords120D[] = {{892, "SIM-M120D", &uc::kCModel120D},
                                                                 {893, "SIM-M120D-USB2", &uc::kCModel120D}};
constexpr fuzz_models::FuzzRecord<uc::Row11C4> kRecords11C4[] = {{914, "SIM-M11C4", &uc::kCModel11C4},
                                                                 {915, "SIM-M11C4-USB2", &uc::kCModel11C4}};
constexpr const char* kName = "uncooled_c_120d_open_fuzz";
constexpr size_t kSpeed = fuzz_models::kOpenHeader;

template <class Driver>
void DriveFromTheInput(Driver& d, const uint8_t* data, size_t size) {
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  if (FAILED(d.StartCamera(0))) return;
  (void)d.SetSpeed(kSpeed < size ? data[kSpeed] : 0, true);
  (void)d.SetExpoTimeInternal(uint32_t(data[7] | data[8] << 8 | data[9] << 16 | data[10] << 24));
  (void)d.SetExpoGainInternal(fuzz_models::BigWordAt(data, size, kSpeed + 1));
  const int32_t w = 8 * data[13], h = 8 * data[14];
  d.WriteRoiRegisters(d.AlignRoi({w / 2, h / 4, w, h}));
  d.m_trigger_mode = uint8_t(data[5] % 2);
  d.SetTriggerMode(0);
  (void)d.SoftwareTrigger(data[12]);
  if constexpr (std::is_same_v<Driver, uc::CModel11C4>) {
    const size_t at = kSpeed + 3;
    (void)d.SwitchStill(uint8_t(at < size ? data[at] % 5 : 0), 1, 0);
    (void)d.SwitchStill(0, 0, 0);
  }
  (void)d.StopCamera();
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzModelFamilies(data, size, kName, fuzz_models::FamilyOf<uc::CModel120D>(kRecords120D),
                                       fuzz_models::FamilyOf<uc::CModel11C4>(kRecords11C4));
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const auto keep = [](camsim::Profile&, std::vector<camsim::Responder>&) {};
  const size_t pick = data[0] % 4;
  if (pick < 2) {
    fuzz_models::OnOpenedDriver<uc::CModel120D>(kRecords120D[pick], kName, data, keep,
                                                [&](uc::CModel120D& d) { DriveFromTheInput(d, data, size); });
  } else {
    fuzz_models::OnOpenedDriver<uc::CModel11C4>(kRecords11C4[pick - 2], kName, data, keep,
                                                [&](uc::CModel11C4& d) { DriveFromTheInput(d, data, size); });
  }
  return 0;
}

}  // namespace open_fuzz_uncooled_c_120d
