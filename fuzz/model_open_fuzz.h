// The open, start and frame read of a model driver against a simulated camera whose
// answers come from the input: the chip id the open polls and the revision byte after
// it, optionally every other register read answered at random, and frames of a small
// region whose trailer bytes and delivery faults the input chooses. Nothing may crash
// or hang. Cases that are rows run this round through the camera object
// (model_open_camera.h); a case with a body of its own lists its records and calls
// FuzzModelOpen (or, for records of several driver classes, FuzzModelFamilies) first,
// and the pieces below serve bodies whose input reads differently.
//
// Input: [0] record, [1] flags (bit 0 keeps the true chip id, bit 1 answers every read
// at random, bit 2 garbles a trailer), [2-3] chip-id bits flipped, [4] revision byte,
// [5] resolution index, [6] deep samples when odd, [7-10] random seed, [11] stream
// fault, [12] trailer patch offset, [13-14] region width and height / 8, then the
// trailer patch (up to 84 bytes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "base/config/implcfg.h"
#include "base/plbase/frame_step.h"
#include "base/sensor/cam.h"
#include "base/usb/usb_backend_select.h"
#include "camsim/frame_stream.h"
#include "camsim/profile.h"
#include "camsim/simulator.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/frame_row.h"
#include "win/virtual_clock.h"

namespace fuzz_models {

inline constexpr size_t kOpenHeader = 15;
// The longest trailer of these models: 84 bytes behind a frame of deep samples.
inline constexpr size_t kOpenTrailer = 84;

template <class Row>
struct FuzzRecord {
  size_t index;         // catalogue record
  const char* profile;  // its simulated camera
  const Row* row;
};

inline uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Registers the catalogue once per process.
inline void EnsureRegistered() {
  static const bool registered = (ostrel::EnsureModelsRegistered(), true);
  (void)registered;
}

// Flags bit 1: every register read answered at random from the seed's four bytes.
inline void AnswerAtRandom(camsim::SimCamera& cam, uint8_t flags, const uint8_t* seed_bytes) {
  if ((flags & 2) == 0) return;
  uint32_t seed = 0;
  std::memcpy(&seed, seed_bytes, 4);
  camsim::Faults faults;
  faults.hostile = true;
  faults.hostile_seed = seed;
  cam.SetFaults(faults);
}

// The delivery fault [fault] chooses (kind, then where) sized by [arg], a garbled
// trailer on flags bit 2, and the trailer patch placed at arg modulo the trailer length.
inline camsim::StreamFaults StreamFaultsOf(uint8_t fault, uint8_t arg, uint8_t flags,
                                           std::span<const uint8_t> patch, size_t trailer) {
  camsim::StreamFaults faults;
  switch (fault % 6) {
    case 0: break;
    case 1: faults.short_block_at = fault / 6 % 4; faults.short_by = 1 + arg; break;
    case 2: faults.silence_at = fault / 6 % 4; faults.silence_ms = 100u * arg; break;
    case 3: faults.stall_at = fault / 6 % 4; faults.stall_count = 1 + arg % 4; break;
    case 4: faults.sequence_gap = arg; break;
    case 5: faults.unplug_at = fault / 6 % 8; break;
  }
  faults.corrupt_trailer = (flags & 4) != 0;
  faults.trailer_patch_at = arg % trailer;
  faults.trailer_patch.assign(patch.begin(), patch.end());
  return faults;
}

// A frame stream of the profile's frames in the geometry the registers program.
inline camsim::FrameStream::Settings LenientStreamSettings(const camsim::Profile& profile) {
  camsim::FrameStream::Settings settings;
  settings.frame = *profile.frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  return settings;
}

// A second pass's frame stream on `cam`: the geometry the registers program, the input's
// stream fault ([11], [12]) and trailer patch (the bytes after the header).
class InputStream {
 public:
  InputStream(camsim::SimCamera& cam, const camsim::Profile& profile, const uint8_t* data, size_t size)
      : stream_(cam, LenientStreamSettings(profile)) {
    const std::span<const uint8_t> patch(data + kOpenHeader, std::min(kOpenTrailer, size - kOpenHeader));
    stream_.SetFaults(StreamFaultsOf(data[11], data[12], data[1], patch, kOpenTrailer));
  }
  // Frames from here on arrive whole: a read without a time limit (a trigger mode's)
  // must not wait for a frame the input dropped.
  void ClearFaults() { stream_.SetFaults({}); }

 private:
  camsim::FrameStream stream_;
};

// A zeroed buffer of exactly `bytes`, kept while the size repeats from one input to the
// next: a new one of a model's frame size took a fresh mapping and its page faults, the
// larger part of a frame read. Exactly sized, so a write past its end still meets the
// sanitizer's red zone.
inline std::span<uint8_t> FrameBuffer(size_t bytes) {
  static std::unique_ptr<uint8_t[]> buffer;
  static size_t held = 0;
  if (buffer == nullptr || held != bytes) {
    buffer.reset();
    buffer = std::make_unique<uint8_t[]>(bytes);
    held = bytes;
  } else {
    std::memset(buffer.get(), 0, bytes);
  }
  return {buffer.get(), bytes};
}

// The region a frame read asks for, kept by the sensor part (its Cam::SetRoi, which a
// driver may hide); model_open_camera.h overloads it for the camera object's parts.
template <class Driver>
void SetSensorRoi(Driver& d, const ostrel::RoiRect& region) {
  d.ostrel::Cam::SetRoi(region);
}

// Sets the small region [13-14] pick (multiples of 8, up to 256 x 256) as the driver aligns
// it and reads one frame of it.
template <class Driver>
void ReadInputRegion(Driver& d, const uint8_t* data) {
  const ostrel::RoiRect region = d.AlignRoi({0, 0, 8 * int32_t(1 + data[13] % 32), 8 * int32_t(1 + data[14] % 32)});
  SetSensorRoi(d, region);
  d.WriteRoiRegisters(region);
  const uint32_t width = uint32_t(std::max(region.right - region.left, 1));
  const uint32_t height = uint32_t(std::max(region.bottom - region.top, 1));
  const std::span<uint8_t> buffer = FrameBuffer(size_t(width) * height * 3 + kOpenTrailer);
  ostrel::PlbFrame frame;
  frame.data = buffer.data();
  frame.pixel_format = d.m_pixel_format;
  (void)d.ReadFrame(frame, width, height, nullptr);
}

// Starts an opened driver at the input's resolution index, reads two frames of a small
// region (the second asked for as a still, read twice where the model does) into a
// buffer with room for three bytes a pixel and the trailer (at least the record's frame
// size), and stops.
template <class Driver>
void StartAndReadRegion(Driver& driver, size_t record, uint8_t resolution, uint8_t width8, uint8_t height8,
                        size_t trailer) {
  const uint8_t resolutions = std::max<uint8_t>(ostrel::Models().at(record)->info.preview, 1);
  if (FAILED(driver.StartCamera(uint8_t(resolution % resolutions)))) return;
  // A small region keeps every frame cheap whatever the sensor's size.
  const ostrel::RoiRect region =
      driver.AlignRoi({0, 0, 8 * int32_t(1 + width8 % 32), 8 * int32_t(1 + height8 % 32)});
  SetSensorRoi(driver, region);
  driver.WriteRoiRegisters(region);
  (void)driver.StartSensor();
  const uint32_t width = uint32_t(std::max(region.right - region.left, 1));
  const uint32_t height = uint32_t(std::max(region.bottom - region.top, 1));
  // Never less than the record's frame size: the driver is told the buffer holds that
  // much, and a full-frame model or a long trailer fills it whatever the region.
  const std::span<uint8_t> buffer = FrameBuffer(std::max<size_t>(size_t(width) * height * 3 + trailer,
                                               size_t(ostrel::Models().at(record)->framesize)));
  for (int i = 0; i < 2; ++i) {
    ostrel::PlbFrame frame;
    frame.data = buffer.data();
    frame.pixel_format = driver.m_pixel_format;
    frame.still = uint8_t(i);
    (void)driver.ReadFrame(frame, width, height, nullptr);
  }
  (void)driver.StopCamera();
}

// Sets a small aligned region ((1 + width8 % 32) x 8 by (1 + height8 % 32) x 8 pixels)
// on a started driver and reads one frame of it into a buffer with room for three bytes
// a pixel and the trailer.
template <class Driver>
void ReadSmallRegion(Driver& driver, uint8_t width8, uint8_t height8, size_t trailer) {
  const ostrel::RoiRect region =
      driver.AlignRoi({0, 0, 8 * int32_t(1 + width8 % 32), 8 * int32_t(1 + height8 % 32)});
  SetSensorRoi(driver, region);
  driver.WriteRoiRegisters(region);
  const uint32_t width = uint32_t(std::max(region.right - region.left, 1));
  const uint32_t height = uint32_t(std::max(region.bottom - region.top, 1));
  const std::span<uint8_t> buffer = FrameBuffer(size_t(width) * height * 3 + trailer);
  ostrel::PlbFrame frame;
  frame.data = buffer.data();
  frame.pixel_format = driver.m_pixel_format;
  (void)driver.ReadFrame(frame, width, height, nullptr);
}

// One record of the input's layout above. The caller has registered the catalogue and
// holds a virtual clock.
// The roster's frame row of a driver row: its `frame` member, or, for rows that name
// their roster row instead, the FrameRowOf overload beside the row's type.
template <class Row>
const ostrel::FrameRow& FrameRowOf(const Row& row) {
  return row.frame;
}

template <class Driver, class Row>
void FuzzModelRecord(const uint8_t* data, size_t size, size_t index, const char* profile_name, const Row& row,
                     const char* name) {
  camsim::Profile profile = *camsim::FindProfile(profile_name);

  // The identity the open reads, from the input.
  const uint8_t flags = data[1];
  const uint16_t flip = (flags & 1) != 0 ? 0 : Word(data + 2);
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  bool chip = false;
  const ostrel::FrameRow& frame = FrameRowOf(row);
  for (camsim::Responder& r : responders) {
    if (r.space == camsim::Space::kRegister && r.address == frame.open->chip_reg) {
      r.value ^= flip;
      chip = true;
    }
  }
  if (!chip) {
    responders.push_back({camsim::Space::kRegister, frame.open->chip_reg, camsim::ResponderKind::kConstant,
                          uint16_t(frame.chip_id ^ flip)});
  }
  profile.responders = responders;
  profile.feature_level = data[4];
  const std::span<const uint8_t> patch(data + kOpenHeader, std::min(kOpenTrailer, size - kOpenHeader));

  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  ostrel::SetUsbBackendForTesting(&sim.backend());
  AnswerAtRandom(cam, flags, data + 7);
  {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / (std::string(name) + ".ini");
    std::filesystem::remove(ini);
    ostrel::Implcfg config("FuzzCam", "ini=" + ini.string());
    auto driver = std::make_unique<Driver>(row, ostrel::Models().at(index), &config, sim.Path(cam));
    if (SUCCEEDED(driver->OpenUSB(nullptr))) {
      driver->m_status = S_OK;
      driver->PlbFirstOpen2();
      camsim::FrameStream::Settings settings;
      settings.frame = *profile.frame;
      settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
      camsim::FrameStream stream(cam, settings);
      stream.SetFaults(StreamFaultsOf(data[11], data[12], flags, patch, kOpenTrailer));
      driver->m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;  // RAW12 or RAW8
      StartAndReadRegion(*driver, index, data[5], data[13], data[14], kOpenTrailer);
    }
    driver.reset();
  }
  ostrel::SetUsbBackendForTesting(nullptr);
}

// The input's 16-bit word at `at`, big end first as the cameras send their words; 0 past
// the end.
inline uint16_t BigWordAt(const uint8_t* data, size_t size, size_t at) {
  return at + 1 < size ? uint16_t(data[at] << 8 | data[at + 1]) : 0;
}

// The input's exposure [7-10] in microseconds, little end first.
inline uint32_t ExposureOf(const uint8_t* data) {
  return uint32_t(data[7] | data[8] << 8 | data[9] << 16 | uint32_t(data[10]) << 24);
}

// Starts an opened driver at `resolution` in the depth bit 0 of [6] picks, then sets the
// bandwidth [4] and the frame rate [11] (0 included in both).
template <class Driver>
void StartAtInputSettings(Driver& d, const uint8_t* data, uint8_t resolution) {
  d.m_pixel_format = (data[6] & 1) != 0 ? 2 : 0;
  (void)d.StartCamera(resolution);
  (void)d.StartSensor();
  (void)d.SetBandwidth(uint8_t(data[4] % 101), true);
  (void)d.SetPrecise(data[11]);
}

// The strobe delay and duration of the input's words at `strobe_words` (x 64 us), the
// exposure `t` and the gain [4] x 40.
template <class Driver>
void StrobeExposureAndGain(Driver& d, const uint8_t* data, size_t size, size_t strobe_words, uint32_t t) {
  (void)d.SetStrobeDelayTime(int32_t(BigWordAt(data, size, strobe_words)) * 64);
  (void)d.SetStrobeDuration(int32_t(BigWordAt(data, size, strobe_words + 2)) * 64);
  (void)d.SetExpoTimeInternal(t);
  (void)d.SetExpoGainInternal(uint16_t(data[4] * 40));
}

// The region of [13] x [14] times 8 pixels from half its width and a quarter of its
// height, as the driver aligns it.
template <class Driver>
void WriteInputRegion(Driver& d, const uint8_t* data) {
  const int32_t w = 8 * data[13], h = 8 * data[14];
  d.WriteRoiRegisters(d.AlignRoi({w / 2, h / 4, w, h}));
}

// One round per trigger mode of `modes`, each switched from the one before: strobe,
// exposure `t` and gain, the input's region, `extra`(d), realtime of [12] bit 0, a burst
// count of [12] >> 4 (0 included) and a trigger count of [12]; then a sequencer step.
template <class Driver, class Extra>
void TriggerModeRounds(Driver& d, const uint8_t* data, size_t size, size_t strobe_words, uint32_t t,
                       std::span<const uint8_t> modes, const Extra& extra) {
  for (const uint8_t mode : modes) {
    const uint8_t previous = d.m_trigger_mode;
    d.m_trigger_mode = mode;
    d.SetTriggerMode(previous);
    StrobeExposureAndGain(d, data, size, strobe_words, t);
    WriteInputRegion(d, data);
    extra(d);
    d.m_realtime = data[12] & 1;
    (void)d.SetRealtime(d.m_realtime);
    (void)d.SetBurstCount(uint16_t(data[12] >> 4));
    (void)d.SoftwareTrigger(uint16_t(data[12]));
  }
  (void)d.SetSequencerMode(1);
  (void)d.SetSequencerExpoTime(data[12], t);
  (void)d.SetSequencerGain(data[12], data[11]);
  (void)d.SetSequencerMode(0);
}

// The profile's EEPROM image (grown to `min_size` bytes) with the input's bytes from
// kOpenHeader on written over it from `address`; `image` holds the bytes the profile
// then points at.
inline void EepromFromInput(camsim::Profile& profile, std::vector<uint8_t>& image, const uint8_t* data, size_t size,
                            size_t address, size_t min_size) {
  image.assign(profile.eeprom_image.begin(), profile.eeprom_image.end());
  image.resize(std::max(image.size(), std::max(min_size, address)));
  const size_t n = std::min(size - std::min(size, kOpenHeader), image.size() - address);
  std::copy_n(data + kOpenHeader, n, image.begin() + ptrdiff_t(address));
  profile.eeprom_image = image;
}

// The register answers from `first` to `last` take the input's words from `at` on, in
// address order.
inline void AnswerFromInput(std::vector<camsim::Responder>& responders, uint32_t first, uint32_t last,
                            const uint8_t* data, size_t size, size_t at) {
  for (camsim::Responder& a : responders) {
    if (a.space == camsim::Space::kRegister && a.address >= first && a.address <= last) {
      a.value = BigWordAt(data, size, at + 2 * (a.address - first));
    }
  }
}

// Opens the driver of record `r` on its simulated camera, whose profile and register
// answers `edit`(profile, responders) may change first, and runs `body`(driver) once the
// open succeeded, flags bit 1 answering every read at random from then on. A body that
// streams takes (driver, camera, profile) instead, to set up its own frame source.
template <class Driver, class Row, class Edit, class Body>
void OnOpenedDriver(const FuzzRecord<Row>& r, const char* name, const uint8_t* data, const Edit& edit,
                    const Body& body) {
  camsim::Profile profile = *camsim::FindProfile(r.profile);
  std::vector<camsim::Responder> responders(profile.responders.begin(), profile.responders.end());
  edit(profile, responders);
  profile.responders = responders;
  camsim::Simulator sim;
  camsim::SimCamera& cam = sim.Plug(profile);
  ostrel::SetUsbBackendForTesting(&sim.backend());
  {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / (std::string(name) + ".ini");
    std::filesystem::remove(ini);
    ostrel::Implcfg config("FuzzCam", "ini=" + ini.string());
    auto driver = std::make_unique<Driver>(*r.row, ostrel::Models().at(r.index), &config, sim.Path(cam));
    if (SUCCEEDED(driver->OpenUSB(nullptr))) {
      AnswerAtRandom(cam, data[1], data + 7);
      if constexpr (std::is_invocable_v<const Body&, Driver&, camsim::SimCamera&, const camsim::Profile&>) {
        body(*driver, cam, profile);
      } else {
        body(*driver);
      }
    }
    driver.reset();
  }
  ostrel::SetUsbBackendForTesting(nullptr);
}

// The records of one driver class, for a target that covers several.
template <class Driver, class Row>
struct FuzzFamily {
  using DriverType = Driver;
  std::span<const FuzzRecord<Row>> records;
};
template <class Driver, class Row, size_t N>
constexpr FuzzFamily<Driver, Row> FamilyOf(const FuzzRecord<Row> (&records)[N]) {
  return {records};
}

// The records of the families one after the other: [0] picks one.
template <class... Families>
int FuzzModelFamilies(const uint8_t* data, size_t size, const char* name, const Families&... families) {
  const size_t total = (families.records.size() + ... + size_t(0));
  if (size < kOpenHeader || total == 0) return 0;
  EnsureRegistered();
  win::VirtualClockScope clock;
  size_t pick = data[0] % total;
  const auto run = [&](const auto& family) {
    if (pick >= family.records.size()) {
      pick -= family.records.size();
      return false;
    }
    using Driver = typename std::decay_t<decltype(family)>::DriverType;
    const auto& r = family.records[pick];
    FuzzModelRecord<Driver>(data, size, r.index, r.profile, *r.row, name);
    return true;
  };
  (run(families) || ...);
  return 0;
}

// The records of one driver class: [0] picks one.
template <class Driver, class Row>
int FuzzModelOpen(const uint8_t* data, size_t size, std::span<const FuzzRecord<Row>> records, const char* name) {
  return FuzzModelFamilies(data, size, name, FuzzFamily<Driver, Row>{records});
}

// The C2630 sensor drivers' round on an opened camera: a start at index [5] with a small
// region read twice, an exposure of [7-10] microseconds, gain [4] x 8, speed [6] %
// `speeds`, the input's region, the still switch there and back, a bin/skip change and
// stop; the camera object is closed after the round.
template <class Driver>
void C2630SensorRound(Driver& d, camsim::SimCamera& cam, const camsim::Profile& profile, size_t record,
                      const uint8_t* data, size_t size, uint16_t speeds) {
  d.m_status = S_OK;
  d.PlbFirstOpen2();
  InputStream stream(cam, profile, data, size);
  d.m_pixel_format = 0;
  StartAndReadRegion(d, record, data[5], data[13], data[14], kOpenTrailer);
  (void)d.StartCamera(uint8_t(data[5] % 3));
  (void)d.SetExpoTimeInternal(ExposureOf(data));
  (void)d.SetExpoGainInternal(uint16_t(data[4] * 8));
  (void)d.SetSpeed(uint16_t(data[6] % speeds), true);
  WriteInputRegion(d, data);
  (void)d.SwitchStill(uint8_t((data[5] + 1) % 3), 1, 0);
  (void)d.SwitchStill(uint8_t(data[5] % 3), 0, 0);
  (void)d.SetBinSkipMode(data[6] & 1);
  (void)d.StopCamera();
}

// Two frames of `width` x `height` in `pixel_format` read from a started driver, into a
// buffer of `bytes`, while the camera runs free (no read in a trigger mode, so none waits
// without a limit); the stream's faults from [11], [12] and the input's bytes after the
// header.
template <class Driver>
void ReadTwoStreamedFrames(Driver& d, camsim::SimCamera& cam, const camsim::Profile& profile,
                           const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                           size_t bytes, uint8_t pixel_format) {
  const std::span<const uint8_t> patch(data + kOpenHeader, std::min(kOpenTrailer, size - kOpenHeader));
  camsim::FrameStream::Settings settings;
  settings.frame = *profile.frame;
  settings.frame.geometry.width = width;
  settings.frame.geometry.height = height;
  camsim::FrameStream stream(cam, settings);
  stream.SetFaults(StreamFaultsOf(data[11], data[12], data[1], patch, kOpenTrailer));
  stream.Start();
  const std::span<uint8_t> buffer = FrameBuffer(bytes);
  for (int i = 0; i < 2; ++i) {
    ostrel::PlbFrame frame;
    frame.data = buffer.data();
    frame.pixel_format = pixel_format;
    (void)d.ReadFrame(frame, width, height, nullptr);
  }
  stream.Stop();
}

// The same, whole frames with `extra` bytes after each, in the frame's default format.
template <class Driver>
void ReadTwoFreeFrames(Driver& d, camsim::SimCamera& cam, const camsim::Profile& profile, const uint8_t* data,
                       size_t size, uint32_t width, uint32_t height, size_t extra) {
  ReadTwoStreamedFrames(d, cam, profile, data, size, width, height,
                        size_t(width) * height + extra + kOpenTrailer, ostrel::PlbFrame{}.pixel_format);
}

// A buffer for a frame of `width` x `height` at up to three bytes a pixel and its trailer,
// never less than record `index`'s frame size (the driver is told it holds that much).
inline size_t RecordFrameBytes(size_t index, uint32_t width, uint32_t height, uint32_t bytes_per_pixel = 3) {
  return std::max<size_t>(size_t(width) * height * bytes_per_pixel + kOpenTrailer,
                          size_t(ostrel::Models().at(index)->framesize));
}

}  // namespace fuzz_models
