// The open, start and frame reads of the sensor-port cameras 120B, 10C8, 125C, 10CA, 125E
// and 1266 and their image-processor members 1209, 123F, 1260, 123D and 1262 (each first
// record and its USB 2 twin) against simulated cameras whose chip id,
// register answers and trailers come from the input (model_open_fuzz.h gives the input's
// layout; [0] picks one of the records below); then a camera whose version word ([15-16],
// big-endian) and thermometer answers ([17-18] for the low register, [19-20] for the high
// one: 0x121E / 0x121F, or 0x428A / 0x428B on 1266) come from the input, on 1262 also its
// second identity at 0x1600 ([21-22], where the input is that long): an old, hostile or
// frame-memory (0x0600 on) version word chooses the clock, window units, trailer, feature
// word and the ring, and the start,
// a bandwidth, an exposure, a region of [13-14] x 8 pixels at the readout [5], a trigger
// mode and count ([11], [12]), the thermometer read and the stop follow.
#include <iterator>
#include <vector>

#include "model_open_camera.h"
#include "model_open_fuzz.h"

namespace open_fuzz_uncooled_c_120b {

constexpr fuzz_models::CameraRecord kRecords[] = {
    {862, "SIM-M120B", 0xFFFF, 0x273A}, {864, "SIM-M120B-USB2", 0xFFFF, 0x273A},
    {866, "SIM-M10C8", 0xFFFF, 0x250A}, {868, "SIM-M10C8-USB2", 0xFFFF, 0x250A},
    {870, "SIM-M125C", 0xFFFF, 0x264A}, {872, "SIM-M125C-USB2", 0xFFFF, 0x264A},
    {876, "SIM-M10CA", 0xFFFF, 0x250A}, {878, "SIM-M10CA-USB2", 0xFFFF, 0x250A},
    {880, "SIM-M125E", 0xFFFF, 0x264A}, {882, "SIM-M125E-USB2", 0xFFFF, 0x264A},
    {886, "SIM-M1266", 0xFFFF, 0x433A}, {887, "SIM-M1266-USB2", 0xFFFF, 0x433A},
    {888, "SIM-M1209", 0xFFFF, 0x273A}, {890, "SIM-M1209-USB2", 0xFFFF, 0x273A},
    {894, "SIM-M123F", 0xFFFF, 0x250A}, {896, "SIM-M123F-USB2", 0xFFFF, 0x250A},
    {898, "SIM-M1260", 0xFFFF, 0x264A}, {900, "SIM-M1260-USB2", 0xFFFF, 0x264A},
    {902, "SIM-M123D", 0xFFFF, 0x250A}, {904, "SIM-M123D-USB2", 0xFFFF, 0x250A},
    {906, "SIM-M1262", 0xFFFF, 0x264A}, {908, "SIM-M1262-USB2", 0xFFFF, 0x264A}};
constexpr size_t kRecordCount = std::size(kRecords);
constexpr const char* kName = "uncooled_c_120b_open_fuzz";
constexpr size_t kVersionWord = fuzz_models::kOpenHeader;
constexpr size_t kThermometerWords = kVersionWord + 2;
constexpr size_t kIdentityWord = kThermometerWords + 4;

// 1266's 0x433A sensor: one readout, its thermometer at 0x428A; the others at 0x121E.
constexpr bool Sensor433a(const fuzz_models::CameraRecord& r) { return r.chip_id == 0x433A; }

void RunOnTheInputsVersionWord(const uint8_t* data, size_t size) {
  const fuzz_models::CameraRecord& record = kRecords[data[0] % kRecordCount];
  const bool sensor_433a = Sensor433a(record);
  const uint16_t thermometer = sensor_433a ? 0x428A : 0x121E;
  const auto edit = [&](camsim::Profile&, std::vector<camsim::Responder>& responders) {
    for (camsim::Responder& r : responders) {
      if (r.address == 0xFEFF) r.value = fuzz_models::BigWordAt(data, size, kVersionWord);
    }
    for (camsim::Responder& r : responders) {
      if (r.address == 0x1600 && size >= kIdentityWord + 2) r.value = fuzz_models::BigWordAt(data, size, kIdentityWord);
    }
    for (const uint16_t reg : {thermometer, uint16_t(thermometer + 1)}) {
      const uint16_t word = fuzz_models::BigWordAt(data, size, kThermometerWords + 2 * (reg - thermometer));
      responders.push_back({camsim::Space::kRegister, reg, camsim::ResponderKind::kConstant, word});
    }
  };
  fuzz_models::OnOpenedCamera(record, kName, data, edit, [&](fuzz_models::OpenedCamera& d) {
    d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
    d.m_trigger_mode = data[11] % 3;
    (void)d.StartCamera(sensor_433a ? 0 : data[5] % 2);
    (void)d.SetBandwidth(uint8_t(1 + data[4] % 100), true);
    (void)d.SetPrecise(uint32_t(data[12]) * 4);
    (void)d.SetExpoTimeInternal(uint32_t(data[7] | data[8] << 8 | data[9] << 16 | data[10] << 24));
    const int32_t w = 8 * data[13], h = 8 * data[14];
    d.WriteRoiRegisters(d.AlignRoi({w / 2, h / 4, w, h}));
    (void)d.SetRealtime(data[6] >> 1 & 1);
    d.m_pixel_format = (data[6] & 1) != 0 ? 0 : 2;
    d.SetHighBitDepth(d.m_pixel_format != 0);
    if (d.m_trigger_mode != 0) (void)d.SoftwareTrigger(uint16_t(data[12] % 4 == 3 ? 0xFFFF : data[12] % 4));
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    (void)d.StopCamera();
  });
}

int Run(const uint8_t* data, size_t size) {
  (void)fuzz_models::FuzzCameraCase(data, size, fuzz_models::RowOf(kRecords), kName);
  if (size < fuzz_models::kOpenHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  RunOnTheInputsVersionWord(data, size);
  return 0;
}

}  // namespace open_fuzz_uncooled_c_120b
