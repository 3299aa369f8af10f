// The long-exposure leg of the fuzz targets of the cameras on the 4640 x 3506 sensor's
// boards: the input chooses the footer the camera answers (the first trailer byte on the
// first board, registers 0xE200 and 0xE400 on the third board's layout, 0xE400 counted
// from the window on the colour variant), the version word around 0x0300 where a model
// reads one and, apart from it, the trailer the camera really sends, hostile register
// answers, refused reads and delivery faults. A long single frame is armed and read.
// Nothing may crash or hang, and a footer that lies never moves the frame's start past
// the rows the read carries after the picture.
//
// Input: [0] record, [1] flags (bit 1 answers every read at random, bit 2 garbles a
// trailer, bit 3 refuses every register read after the start, bit 4 arms the long
// frame in video mode), [2-3] the footer registers' answer, [4] version word - 0x0300
// as a signed byte, [5] resolution index, [6] deep samples when odd (bit 1: the
// variant's skipped readout), [7-10] random seed, [11] stream fault, [12] trailer
// patch offset, [13-14] region width and height / 8, [15] the camera's trailer (0: as
// its version says, 1: 4 bytes, 2: 20 bytes, 3: 68 bytes, else [15] bytes), then the
// trailer patch (its first byte the first board's footer when the offset is 0).
#pragma once

#include <cstdlib>
#include <vector>

#include "camsim/model_facts.h"
#include "model_open_fuzz.h"

namespace fuzz_models {

inline constexpr size_t kFooterHeader = kOpenHeader + 1;
inline constexpr uint32_t kFooterRowsAfter = 20;

inline camsim::TrailerLayout CameraTrailer(const camsim::TrailerLayout& by_version, uint8_t pick) {
  switch (pick) {
    case 0:
      return by_version;
    case 1:
      return camsim::TrailerLayout{.length = 4};
    case 2:
      return camsim::TrailerLayout{.length = 20};
    case 3:
      return camsim::Trailer68(118800000);
    default: {
      camsim::TrailerLayout t = by_version;
      t.length = pick;
      return t;
    }
  }
}

// The profile of the leg: the footer registers' answer [2-3], the version word of [4]
// where the camera answers one and the trailer of [15] (the third board's layout, `rev3`,
// sends the short form below version 0x0300); `frame` holds the frames the profile then
// points at, `responders` its answers.
inline void FooterProfile(camsim::Profile& profile, camsim::FrameProfile& frame,
                          std::vector<camsim::Responder>& responders, const uint8_t* data, bool rev3) {
  const uint16_t footer = Word(data + 2);
  const uint16_t version = uint16_t(0x0300 + int8_t(data[4]));
  responders = {{camsim::Space::kRegister, 0xE200, camsim::ResponderKind::kConstant, footer},
                {camsim::Space::kRegister, 0xE400, camsim::ResponderKind::kConstant, footer}};
  for (camsim::Responder r : profile.responders) {
    if (r.space == camsim::Space::kRegister && r.address == 0xFEFF) r.value = version;
    responders.push_back(r);  // the first answer of an address wins
  }
  profile.responders = responders;
  frame = *profile.frame;
  const bool short_form = rev3 && version < 0x0300;
  frame.trailer =
      CameraTrailer(short_form ? camsim::TrailerLayout{.length = 20} : frame.trailer, data[15]);
  profile.frame = &frame;
}

// The leg on an opened camera of `record`: the long single frame armed and read twice
// with a time limit, then the trigger cancelled and the camera stopped.
template <class Driver>
void FooterRound(Driver& d, camsim::SimCamera& cam, const camsim::FrameProfile& frame,
                 const ostrel::ModelRecord* record, const uint8_t* data, size_t size) {
  const uint8_t flags = data[1];
  const std::span<const uint8_t> patch(data + kFooterHeader,
                                       std::min(kOpenTrailer, size - kFooterHeader));
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  camsim::FrameStream::Settings settings;
  settings.frame = frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  camsim::FrameStream stream(cam, settings);
  stream.SetFaults(StreamFaultsOf(data[11], data[12], flags, patch, kOpenTrailer));
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  d.m_trigger_mode = (flags & 16) != 0 ? 0 : 1;
  const uint8_t resolutions = std::max<uint8_t>(record->info.preview, 1);
  d.m_skip = data[6] >> 1 & 1;  // the variant's binned or skipped readout
  if (FAILED(d.StartCamera(uint8_t(data[5] % resolutions)))) return;
  const ostrel::RoiRect region =
      d.AlignRoi({0, 0, 8 * int32_t(1 + data[13] % 64), 8 * int32_t(1 + data[14] % 64)});
  d.WriteRoiRegisters(region);
  (void)d.SetExpoTime(6000000);
  (void)d.SoftwareTrigger(1);
  if ((flags & 8) != 0) {
    camsim::Faults faults;
    faults.stall_request = 0x0A;
    cam.SetFaults(faults);
  }
  // Read with a time limit (the video mode's wait): a frame that never comes ends
  // the read instead of the run.
  d.m_trigger_mode = 0;
  const std::span<uint8_t> buffer = FrameBuffer(record->framesize + kOpenTrailer);
  for (int i = 0; i < 2; ++i) {
    ostrel::PlbFrame f;
    f.data = buffer.data();
    f.pixel_format = d.m_pixel_format;
    f.use_effective = 1;
    f.effective = region;
    // The frame the region lies in: the mode's (the driver reads the whole mode
    // where it has no region).
    if (d.ReadFrame(f, uint32_t(region.right), uint32_t(region.bottom), nullptr) == 1) {
      // The start may move only inside the rows after the picture.
      const size_t moved = size_t(f.data - buffer.data());
      if (moved > size_t(4944) * kFooterRowsAfter * 2) std::abort();
    }
  }
  cam.SetFaults({});
  (void)d.SoftwareTrigger(0);
  (void)d.StopCamera();
}

template <class Driver, class Row>
void FuzzFooter(const uint8_t* data, size_t size, const FuzzRecord<Row>& rec, const char* name) {
  camsim::Profile profile = *camsim::FindProfile(rec.profile);
  const Row& row = *rec.row;
  camsim::FrameProfile frame;
  std::vector<camsim::Responder> responders;
  // The third board sends the short form below version 0x0300.
  FooterProfile(profile, frame, responders, data, row.frame.trailer.size() > 1);

  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  ostrel::SetUsbBackendForTesting(&sim.backend());
  AnswerAtRandom(cam, data[1], data + 7);
  {
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / (std::string(name) + ".ini");
    std::filesystem::remove(ini);
    ostrel::Implcfg config("FuzzCam", "ini=" + ini.string());
    const ostrel::ModelRecord* record = ostrel::Models().at(rec.index);
    auto driver = std::make_unique<Driver>(row, record, &config, sim.Path(cam));
    if (SUCCEEDED(driver->OpenUSB(nullptr))) FooterRound(*driver, cam, frame, record, data, size);
    driver.reset();
  }
  ostrel::SetUsbBackendForTesting(nullptr);
}

}  // namespace fuzz_models
