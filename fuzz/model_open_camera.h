// The model-open cases that are rows of data: a catalogue record, the simulated camera it
// opens on and the chip-id answer the input edits, run by one body through the camera
// object the record's binding makes (its factory), so no driver class is named here and
// none is compiled again for the fuzzer. The input's layout is model_open_fuzz.h's.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "base/plbase/plbase.h"
#include "base/sensor/cio.h"
#include "base/sensor/cio_usb.h"
#include "base/usb/cusb.h"
#include "camsim/profile.h"
#include "camsim/simulator.h"
#include "catalogue/model_catalogue.h"
#include "device/camera/base_impl.h"

namespace fuzz_models {

// A record's chip_address where the camera polls no chip id (the input's chip-id bytes
// then change nothing), or where the case's own edit flips what the camera reads.
inline constexpr uint32_t kNoChipPoll = 0xFFFFFFFF;

// The sensor's own registers, reached through the board's I2C requests.
inline constexpr camsim::Space kSensorI2c = camsim::Space::kSonyI2c;

// One record of a case: [0] of the input picks it among its case's records.
struct CameraRecord {
  size_t index;                         // catalogue record
  const char* profile;                  // its simulated camera
  uint32_t chip_address = kNoChipPoll;  // the register the open (or start) polls for the id
  uint16_t chip_id = 0;                 // the answer given there when the profile holds none
  camsim::Space chip_space = camsim::Space::kRegister;
};

// What a row runs on the opened camera.
enum class OpenRound : uint8_t {
  // A start at the input's resolution, two frames of a small region (the second asked
  // for as a still), stop.
  kStartAndRead,
};

struct CameraCase {
  std::span<const CameraRecord> records;
  OpenRound round;
};

// The resolutions record `r`'s camera offers (its catalogue record's count).
inline uint8_t ResolutionsOf(const CameraRecord& r) {
  return uint8_t(std::max<uint32_t>(ostrel::Models().at(r.index)->info.preview, 1));
}

// The catalogue record whose first product id is `pid`; every case's cameras are in
// the catalogue, so a missing one ends the run.
inline size_t RecordOfProduct(uint16_t pid) {
  const ostrel::ModelTable& table = ostrel::Models();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table.at(i) != nullptr && table.at(i)->pid0 == pid) return i;
  }
  std::abort();
}

// The common round over `records`.
constexpr CameraCase RowOf(std::span<const CameraRecord> records) {
  return {records, OpenRound::kStartAndRead};
}

// An opened camera object under the names of the driver members the case bodies call,
// each forwarded to the part of the object that declares it virtual (or holds it), so a
// body reaches the driver's own overrides without naming, or compiling, its class.
class OpenedCamera {
 public:
  OpenedCamera(ostrel::BaseImpl& camera, ostrel::CUsb& usb, ostrel::PlBase& base,
               ostrel::CIoUsb* io)
      : m_trigger_mode(usb.m_trigger_mode),
        m_mixed_trigger(usb.m_mixed_trigger),
        m_status(usb.m_status),
        m_pixel_format(base.m_pixel_format),
        m_realtime(base.m_realtime),
        m_skip(base.m_skip),
        m_speed(base.m_speed),
        m_device_open(base.m_device_open),
        m_strobe_mode(io != nullptr ? io->m_strobe_mode : no_strobe_mode_),
        camera_(camera),
        usb_(usb),
        base_(base),
        io_(io) {}

  std::atomic<uint8_t>& m_trigger_mode;
  std::atomic<uint8_t>& m_mixed_trigger;
  std::atomic<HRESULT>& m_status;
  uint8_t& m_pixel_format;
  std::atomic<uint32_t>& m_realtime;
  std::atomic<uint32_t>& m_skip;
  uint16_t& m_speed;
  uint8_t& m_device_open;
  bool& m_strobe_mode;

  // The camera object's own slots.
  HRESULT StartCamera(uint8_t resolution) { return camera_.StartCamera(resolution); }
  HRESULT StopCamera() { return camera_.StopCamera(); }
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw) {
    return camera_.SwitchStill(resolution, still, raw);
  }
  // The sensor part.
  HRESULT StartSensor() { return usb_.StartSensor(); }
  ostrel::RoiRect AlignRoi(const ostrel::RoiRect& rect) { return usb_.AlignRoi(rect); }
  void SetRoi(const ostrel::RoiRect& rect) { usb_.ostrel::Cam::SetRoi(rect); }
  void WriteRoiRegisters(const ostrel::RoiRect& rect) { usb_.WriteRoiRegisters(rect); }
  void SetTriggerMode(uint8_t previous) { usb_.SetTriggerMode(previous); }
  HRESULT SoftwareTrigger(uint16_t count) { return usb_.SoftwareTrigger(count); }
  HRESULT SetExpoTimeInternal(uint32_t time) { return usb_.SetExpoTimeInternal(time); }
  HRESULT SetExpoGainInternal(uint16_t gain) { return usb_.SetExpoGainInternal(gain); }
  HRESULT SetBandwidth(uint8_t percent, bool apply) { return usb_.SetBandwidth(percent, apply); }
  HRESULT SetRealtime(uint8_t mode) { return usb_.SetRealtime(mode); }
  HRESULT SetSequencerMode(uint8_t mode) { return usb_.SetSequencerMode(mode); }
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) {
    return usb_.SetSequencerExpoTime(step, time);
  }
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) {
    return usb_.SetSequencerGain(step, gain);
  }
  HRESULT GetTemperature(int16_t* tenths) { return usb_.GetTemperature(tenths); }
  HRESULT SetSharpen(int32_t strength) { return usb_.SetSharpen(strength); }
  HRESULT SetDenoise(uint8_t strength) { return usb_.SetDenoise(strength); }
  HRESULT SetConversionGain(int32_t gain) { return usb_.SetConversionGain(gain); }
  HRESULT SetBlackLevel(int32_t level) { return usb_.SetBlackLevel(level); }
  HRESULT SetGlobalReset(int32_t on) { return usb_.SetGlobalReset(on); }
  HRESULT SetSelfTrigger(const uint8_t* settings) { return usb_.SetSelfTrigger(settings); }
  ostrel::IspStateList GetIspState() { return usb_.GetIspState(); }
  uint32_t GetMaxFrameRate() { return usb_.GetMaxFrameRate(); }
  HRESULT GetChamberHT(int32_t* value) { return usb_.GetChamberHT(value); }
  HRESULT GetUptime(uint32_t* seconds) { return usb_.GetUptime(seconds); }
  HRESULT SetTecEnable(int32_t on) { return usb_.SetTecEnable(on); }
  HRESULT SetTECTarget(int16_t target) { return usb_.SetTECTarget(target); }
  HRESULT SetFanSpeed(int32_t speed) { return usb_.SetFanSpeed(speed); }
  int32_t GetTecVoltage() { return usb_.GetTecVoltage(); }
  uint32_t GetMinFrameRate() { return usb_.GetMinFrameRate(); }
  HRESULT ReloadSensor() { return usb_.ReloadSensor(); }
  HRESULT Pause(int32_t on) { return usb_.Pause(on); }
  void SetHighBitDepth(bool deep) { usb_.SetHighBitDepth(deep); }
  HRESULT SetBinSkipMode(int32_t mode) { return usb_.SetBinSkipMode(mode); }
  HRESULT PlBaseSetBinSkipMode(bool skip) { return base_.SetBinSkipMode(skip); }
  void SetPixelFormat(uint8_t format) { usb_.SetPixelFormat(format); }
  HRESULT SetLowNoiseInternal(int32_t on) { return usb_.SetLowNoiseInternal(on); }
  HRESULT SetHdrGain(uint16_t first, uint16_t second) { return usb_.SetHdrGain(first, second); }
  HRESULT St4PlusGuide(uint32_t direction, uint32_t duration) {
    return usb_.St4PlusGuide(direction, duration);
  }
  HRESULT CheckRoiList(ostrel::RoiRect* bounding, const ostrel::RoiRect* rects, uint32_t count) {
    return usb_.CheckRoiList(bounding, rects, count);
  }
  void WriteRoiListRegisters(const ostrel::RoiRect* rects, uint32_t count,
                             const ostrel::RoiRect& bounding) {
    usb_.WriteRoiListRegisters(rects, count, bounding);
  }
  HRESULT VenReq(const ostrel::VenSetup& setup, void* data, uint32_t length, uint32_t* transferred,
                 bool notify) {
    return usb_.VenReq(setup, data, length, transferred, notify);
  }
  HRESULT ReadFpgaVersion(uint16_t* version) { return usb_.ReadFpgaVersion(version); }
  HRESULT SetSpeedInternal(uint16_t level, bool force) {
    return usb_.SetSpeedInternal(level, force);
  }
  // The pipeline-base part.
  HRESULT SetSpeed(uint16_t speed, bool force) { return base_.SetSpeed(speed, force); }
  HRESULT SetPrecise(uint32_t value) { return base_.SetPrecise(value); }
  HRESULT SetExpoTime(uint32_t time) { return base_.SetExpoTime(time); }
  void PlbFirstOpen2() { base_.PlbFirstOpen2(); }
  HRESULT SetLowNoise(bool on) { return base_.SetLowNoise(on); }
  bool PlbIsHighDepth() const { return base_.PlbIsHighDepth(); }
  bool IsSupported(uint8_t format) const { return base_.IsSupported(format); }
  int32_t ReadFrame(ostrel::PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
    return base_.ReadFrame(frame, width, height, stop);
  }
  // The I/O part; E_NOTIMPL on a camera without one.
  HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) {
    ostrel::CIo* io = dynamic_cast<ostrel::CIo*>(&usb_);
    return io != nullptr ? io->IoControl(line, type, value, out) : E_NOTIMPL;
  }
  HRESULT SetStrobeDelayTime(int32_t us) {
    return io_ != nullptr ? io_->SetStrobeDelayTime(us) : E_NOTIMPL;
  }
  HRESULT SetStrobeDuration(int32_t us) {
    return io_ != nullptr ? io_->SetStrobeDuration(us) : E_NOTIMPL;
  }
  HRESULT SetBurstCount(uint16_t count) {
    return io_ != nullptr ? io_->SetBurstCount(count) : E_NOTIMPL;
  }

 private:
  bool no_strobe_mode_ = false;
  ostrel::BaseImpl& camera_;
  ostrel::CUsb& usb_;
  ostrel::PlBase& base_;
  ostrel::CIoUsb* io_;
};

inline void SetSensorRoi(OpenedCamera& d, const ostrel::RoiRect& region) {
  d.SetRoi(region);
}

// Opens `r` through the catalogue's camera object on its simulated camera, whose profile
// and register answers `edit`(profile, responders) may change first, and runs `body` on
// it once the first open succeeded, flags bit 1 answering every read at random from then
// on; a body that streams takes (camera, simulated camera, profile) to set up its frames.
using OpenedBody = void (*)(OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile,
                            const void* ctx);
using ProfileEdit = void (*)(camsim::Profile& profile, std::vector<camsim::Responder>& responders,
                             const void* ctx);
void OnOpenedCameraOf(const CameraRecord& r, const char* name, const uint8_t* data,
                      ProfileEdit edit, const void* edit_ctx, OpenedBody body,
                      const void* body_ctx);

template <class Edit, class Body>
void OnOpenedCamera(const CameraRecord& r, const char* name, const uint8_t* data, const Edit& edit,
                    const Body& body) {
  OnOpenedCameraOf(
      r, name, data,
      [](camsim::Profile& p, std::vector<camsim::Responder>& a, const void* ctx) {
        (*static_cast<const Edit*>(ctx))(p, a);
      },
      &edit,
      [](OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& profile, const void* ctx) {
        const Body& b = *static_cast<const Body*>(ctx);
        if constexpr (std::is_invocable_v<const Body&, OpenedCamera&, camsim::SimCamera&,
                                          const camsim::Profile&>) {
          b(d, cam, profile);
        } else {
          b(d);
        }
      },
      &body);
}

// Opens `r` through the catalogue's camera object on `profile`, the record's simulated
// camera as the caller edited it, every register read answered at random from the plug
// on where flags bit 1 asks (from the four bytes at `seed`), so that the open meets the
// random answers too; runs `body`(camera, simulated camera, profile) once the first open
// succeeded.
void OnCameraPluggedOf(const CameraRecord& r, const char* name, const camsim::Profile& profile,
                       uint8_t flags, const uint8_t* seed, OpenedBody body, const void* body_ctx);

template <class Body>
void OnCameraPlugged(const CameraRecord& r, const char* name, const camsim::Profile& profile,
                     uint8_t flags, const uint8_t* seed, const Body& body) {
  OnCameraPluggedOf(
      r, name, profile, flags, seed,
      [](OpenedCamera& d, camsim::SimCamera& cam, const camsim::Profile& p, const void* ctx) {
        (*static_cast<const Body*>(ctx))(d, cam, p);
      },
      &body);
}

// Opens the record [0] picks through the catalogue's camera object on its simulated
// camera, with the chip id, revision byte, random answers and frame faults of the input,
// and runs the case's round; the camera is closed as a program closes it. `name` keeps
// the configuration file of one case apart from another's.
int FuzzCameraCase(const uint8_t* data, size_t size, const CameraCase& c, const char* name);

}  // namespace fuzz_models
