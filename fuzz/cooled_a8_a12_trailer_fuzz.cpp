// The frame trailers of the cooled 5440 x 3648 camera on both boards and of the cooled
// 9568 x 6380 camera on both revisions: the 5440 x 3648 first board chooses a 20-byte
// or a 68-byte trailer by its FPGA version word, so the input picks a version word
// around 0x0300 and, apart from it, the trailer the camera really sends (either form,
// or one that lies about its length), with hostile register answers, a patched
// trailer, delivery faults, and the long single frame. Nothing may crash, hang or read
// outside the buffer.
//
// The version word answers at 0xFEFF or 0xFE00, where the camera keeps it.
//
// Input: [0] record, [1] flags (bit 0 keeps the true chip id, bit 1 answers every read
// at random, bit 2 garbles a trailer, bit 3 takes the long single frame), [2-3]
// chip-id bits flipped, [4] version word - 0x0300 as a signed byte, [5] resolution
// index, [6] deep samples when odd, [7-10] random seed, [11] stream fault, [12]
// trailer patch offset, [13-14] region width and height / 8, [15] the camera's
// trailer (0: as its version says, 1: 20 bytes, 2: 68 bytes, else [15] bytes), then
// the trailer patch.
#include "camsim/model_facts.h"
#include "model_open_fuzz.h"
#include "models/cooled_a/family_a12.h"
#include "models/common/family_a8.h"

namespace {

using ostrel::models::cooled_a::ThreeReadoutRow;
using ostrel::models::cooled_a::A8Row;
using ostrel::models::cooled_a::CTecThreeReadout;
using ostrel::models::cooled_a::CTecA8;

constexpr fuzz_models::FuzzRecord<A8Row> kRecords[] = {
    {199, "SIM-M11D2", &ostrel::models::cooled_a::kCTecA8Mono},
    {200, "SIM-M11D2-USB2", &ostrel::models::cooled_a::kCTecA8Mono},
    {201, "SIM-M1445", &ostrel::models::cooled_a::kCTecA8MonoRev4},
    {202, "SIM-M1445-USB2", &ostrel::models::cooled_a::kCTecA8MonoRev4},
    {203, "SIM-M1114", &ostrel::models::cooled_a::kCTecA8Color},
    {204, "SIM-M1114-USB2", &ostrel::models::cooled_a::kCTecA8Color},
    {205, "SIM-M1443", &ostrel::models::cooled_a::kCTecA8ColorRev4},
    {206, "SIM-M1443-USB2", &ostrel::models::cooled_a::kCTecA8ColorRev4}};
constexpr fuzz_models::FuzzRecord<ThreeReadoutRow> kRecordsA12[] = {
    {1011, "SIM-M12E0", &ostrel::models::cooled_a::kCTecA12Color},
    {1012, "SIM-M12E0-USB2", &ostrel::models::cooled_a::kCTecA12Color},
    {1013, "SIM-M146B", &ostrel::models::cooled_a::kCTecA12ColorRev4},
    {1014, "SIM-M146B-USB2", &ostrel::models::cooled_a::kCTecA12ColorRev4},
    {1015, "SIM-M12E2", &ostrel::models::cooled_a::kCTecA12Mono},
    {1017, "SIM-M1469", &ostrel::models::cooled_a::kCTecA12MonoRev4}};

constexpr size_t kHeader = fuzz_models::kOpenHeader + 1;
constexpr const char* kName = "cooled_a8_a12_trailer_fuzz";

// The trailer the camera sends: as its version word says, either form, or a length of
// the input's.
camsim::TrailerLayout CameraTrailer(const camsim::TrailerLayout& by_version, uint8_t pick) {
  switch (pick) {
    case 0: return by_version;
    case 1: return camsim::TrailerLayout{.length = 20};
    case 2: return camsim::Trailer68(118800000);
    default: {
      camsim::TrailerLayout t = by_version;
      t.length = pick;
      return t;
    }
  }
}

template <class Driver, class Row>
void FuzzTrailer(const uint8_t* data, size_t size, const fuzz_models::FuzzRecord<Row>& rec) {
  camsim::Profile profile = *camsim::FindProfile(rec.profile);
  const Row& row = *rec.row;
  const uint8_t flags = data[1];
  const uint16_t flip = (flags & 1) != 0 ? 0 : fuzz_models::Word(data + 2);
  const uint16_t version = uint16_t(0x0300 + int8_t(data[4]));
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& r : responders) {
    if (r.space != camsim::Space::kRegister) continue;
    if (r.address == row.frame.open->chip_reg) r.value ^= flip;
    if (r.address == 0xFEFF || r.address == 0xFE00) r.value = version;
  }
  profile.responders = responders;
  camsim::FrameProfile frame = *profile.frame;
  // The first board sends the short form below version 0x0300; the fourth revision
  // always the 68-byte one.
  const bool short_form = row.frame.trailer[0].form.length == 20 && version < 0x0300;
  frame.trailer = CameraTrailer(short_form ? camsim::TrailerLayout{.length = 20} : frame.trailer, data[15]);
  profile.frame = &frame;
  const std::span<const uint8_t> patch(data + kHeader, std::min(fuzz_models::kOpenTrailer, size - kHeader));

  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  ostrel::SetUsbBackendForTesting(&sim.backend());
  fuzz_models::AnswerAtRandom(cam, flags, data + 7);
  {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / (std::string(kName) + ".ini");
    std::filesystem::remove(ini);
    ostrel::Implcfg config("FuzzCam", "ini=" + ini.string());
    auto driver = std::make_unique<Driver>(row, ostrel::Models().at(rec.index), &config, sim.Path(cam));
    if (SUCCEEDED(driver->OpenUSB(nullptr))) {
      driver->m_status = S_OK;
      driver->PlbFirstOpen2();
      camsim::FrameStream::Settings settings;
      settings.frame = frame;
      settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
      camsim::FrameStream stream(cam, settings);
      stream.SetFaults(fuzz_models::StreamFaultsOf(data[11], data[12], flags, patch, fuzz_models::kOpenTrailer));
      driver->m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
      if ((flags & 8) != 0 && SUCCEEDED(driver->StartCamera(0))) {
        // The long single frame: armed, then left by a short one.
        (void)driver->SetExpoTime(6000000);
        (void)driver->SoftwareTrigger(1);
        (void)driver->SetExpoTime(1000);
        (void)driver->SoftwareTrigger(1);
        (void)driver->StopCamera();
      }
      fuzz_models::StartAndReadRegion(*driver, rec.index, data[5], data[13], data[14], fuzz_models::kOpenTrailer);
    }
    driver.reset();
  }
  ostrel::SetUsbBackendForTesting(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  const size_t pick = data[0] % (std::size(kRecords) + std::size(kRecordsA12));
  if (pick < std::size(kRecords)) {
    FuzzTrailer<CTecA8>(data, size, kRecords[pick]);
  } else {
    FuzzTrailer<CTecThreeReadout>(data, size, kRecordsA12[pick - std::size(kRecords)]);
  }
  return 0;
}
