// The one body of the model-open rows: the camera object comes from the record's factory,
// as Ostrel_Open makes it, and the round reaches the driver through the parts that object
// is built of (its sensor, USB and pipeline-base parts), so every model runs the code
// the library runs for it.
#include "model_open_camera.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cio_usb.h"
#include "base/usb/cusb.h"
#include "base/usb/usb_backend_select.h"
#include "camsim/frame_stream.h"
#include "camsim/op_trace.h"
#include "camsim/simulator.h"
#include "catalogue/model_catalogue.h"
#include "device/camera/base_impl.h"
#include "model_open_fuzz.h"
#include "win/virtual_clock.h"

namespace fuzz_models {

namespace {

// The parts of an opened camera object the rounds drive.
struct CameraParts {
  ostrel::BaseImpl& camera;
  ostrel::CUsb& usb;
  ostrel::PlBase& base;
};

const camsim::Profile& ProfileOf(const CameraRecord& r) {
  const camsim::Profile* found = camsim::FindProfile(r.profile);
  if (found == nullptr) {
    // A row naming a camera the simulator lacks is a fault of the table, not of the input.
    std::fprintf(stderr, "model_open_fuzz: no simulated camera %s\n", r.profile);
    std::abort();
  }
  return *found;
}

// The profile of `r` with the chip id the open polls flipped by [2-3] (kept on flags bit
// 0) and the revision byte [4]; `responders` holds the answers the profile points at.
camsim::Profile EditedProfile(const CameraRecord& r, const uint8_t* data,
                              std::vector<camsim::Responder>& responders) {
  camsim::Profile profile = ProfileOf(r);
  const uint16_t flip = (data[1] & 1) != 0 ? 0 : Word(data + 2);
  responders.assign(profile.responders.begin(), profile.responders.end());
  bool answered = r.chip_address == kNoChipPoll;
  for (camsim::Responder& a : responders) {
    if (a.space == r.chip_space && a.address == r.chip_address) {
      a.value ^= flip;
      answered = true;
    }
  }
  if (!answered) {
    responders.push_back({r.chip_space, r.chip_address, camsim::ResponderKind::kConstant,
                          uint16_t(r.chip_id ^ flip)});
  }
  profile.responders = responders;
  profile.feature_level = data[4];
  return profile;
}

// Starts at [5], sets the small region [13-14] as the driver aligns it, reads two frames
// of it (the second asked for as a still) into a buffer with room for three bytes a pixel
// and the trailer, at least the record's frame size, and stops.
void StartAndRead(const CameraParts& p, const ostrel::ModelRecord& record, const uint8_t* data) {
  const uint8_t resolutions = std::max<uint8_t>(record.info.preview, 1);
  if (FAILED(p.camera.StartCamera(uint8_t(data[5] % resolutions)))) return;
  // A small region keeps every frame cheap whatever the sensor's size.
  const ostrel::RoiRect region =
      p.usb.AlignRoi({0, 0, 8 * int32_t(1 + data[13] % 32), 8 * int32_t(1 + data[14] % 32)});
  p.usb.ostrel::Cam::SetRoi(region);
  p.usb.WriteRoiRegisters(region);
  (void)p.usb.StartSensor();
  const uint32_t width = uint32_t(std::max(region.right - region.left, 1));
  const uint32_t height = uint32_t(std::max(region.bottom - region.top, 1));
  // Never less than the record's frame size: the driver is told the buffer holds that
  // much, and a full-frame model or a long trailer fills it whatever the region.
  const std::span<uint8_t> buffer = FrameBuffer(
      std::max<size_t>(size_t(width) * height * 3 + kOpenTrailer, size_t(record.framesize)));
  for (int i = 0; i < 2; ++i) {
    ostrel::PlbFrame frame;
    frame.data = buffer.data();
    frame.pixel_format = p.base.m_pixel_format;
    frame.still = uint8_t(i);
    (void)p.base.ReadFrame(frame, width, height, nullptr);
  }
  (void)p.camera.StopCamera();
}

// Builds the camera object of `r` on `cam` as Ostrel_Open does (it runs the first open as
// it is built), calls `body`(parts) when that open succeeded, and closes the object as a
// program does.
template <class Body>
void WithCamera(const CameraRecord& r, camsim::Simulator& sim, camsim::SimCamera& cam,
                const char* name, const Body& body) {
  const ostrel::ModelRecord* record = ostrel::Models().at(r.index);
  if (record == nullptr || record->factory == nullptr) {
    std::fprintf(stderr, "model_open_fuzz: %s names record %zu, which has no camera object\n", name,
                 r.index);
    std::abort();
  }
  ostrel::SetUsbBackendForTesting(&sim.backend());
  const std::filesystem::path ini =
      std::filesystem::temp_directory_path() / (std::string(name) + ".ini");
  std::filesystem::remove(ini);
  ostrel::ICam* handle = record->factory(
      sim.Path(cam).c_str(), new ostrel::Implcfg("FuzzCam", "ini=" + ini.string()), &record->info);
  auto* camera = static_cast<ostrel::BaseImpl*>(handle);
  auto* usb = dynamic_cast<ostrel::CUsb*>(handle);
  auto* base = dynamic_cast<ostrel::PlBase*>(handle);
  if (usb != nullptr && base != nullptr && SUCCEEDED(usb->m_status.load())) {
    body(*record, CameraParts{*camera, *usb, *base}, dynamic_cast<ostrel::CIoUsb*>(handle));
  }
  camera->Close();
  ostrel::SetUsbBackendForTesting(nullptr);
}

// The row's chip-id address repeats what its driver polls; a driver that polls elsewhere
// would leave the input's chip-id edit unread and the case would fuzz nothing of the open.
// Only an open the simulator answers faithfully must reach the poll.
void RequireChipRead(const camsim::OpTrace& trace, size_t mark, const CameraRecord& r,
                     const char* name, uint8_t flags) {
  // Hostile answers may end the open before its poll.
  if (r.chip_address == kNoChipPoll || (flags & 2) != 0) return;
  for (const camsim::Op& op : trace.Since(mark, camsim::OpKind::kRegisterRead))
    if (op.space == r.chip_space && op.address == r.chip_address) return;
  std::fprintf(stderr,
               "model_open_fuzz: case %s, %s: the camera never read the chip id at 0x%X that the "
               "row edits; give the row the register its driver polls\n",
               name, r.profile, unsigned(r.chip_address));
  std::abort();
}

}  // namespace

int FuzzCameraCase(const uint8_t* data, size_t size, const CameraCase& c, const char* name) {
  if (size < kOpenHeader || c.records.empty()) return 0;
  EnsureRegistered();
  win::VirtualClockScope clock;
  const CameraRecord& r = c.records[data[0] % c.records.size()];
  std::vector<camsim::Responder> responders;
  const camsim::Profile profile = EditedProfile(r, data, responders);
  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  AnswerAtRandom(cam, data[1], data + 7);
  const size_t mark = cam.trace().Mark();
  WithCamera(r, sim, cam, name,
             [&](const ostrel::ModelRecord& record, const CameraParts& p, ostrel::CIoUsb*) {
               InputStream stream(cam, profile, data, size);
               p.base.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;  // RAW12 or RAW8
               switch (c.round) {
                 case OpenRound::kStartAndRead:
                   StartAndRead(p, record, data);
                   break;
               }
             });
  RequireChipRead(cam.trace(), mark, r, name, data[1]);
  return 0;
}

void OnOpenedCameraOf(const CameraRecord& r, const char* name, const uint8_t* data,
                      ProfileEdit edit, const void* edit_ctx, OpenedBody body,
                      const void* body_ctx) {
  camsim::Profile profile = ProfileOf(r);
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  edit(profile, responders, edit_ctx);
  profile.responders = responders;
  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  WithCamera(r, sim, cam, name,
             [&](const ostrel::ModelRecord&, const CameraParts& p, ostrel::CIoUsb* io) {
               AnswerAtRandom(cam, data[1], data + 7);
               OpenedCamera d(p.camera, p.usb, p.base, io);
               body(d, cam, profile, body_ctx);
             });
}

void OnCameraPluggedOf(const CameraRecord& r, const char* name, const camsim::Profile& profile,
                       uint8_t flags, const uint8_t* seed, OpenedBody body, const void* body_ctx) {
  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  AnswerAtRandom(cam, flags, seed);
  WithCamera(r, sim, cam, name,
             [&](const ostrel::ModelRecord&, const CameraParts& p, ostrel::CIoUsb* io) {
               OpenedCamera d(p.camera, p.usb, p.base, io);
               body(d, cam, profile, body_ctx);
             });
}

}  // namespace fuzz_models
