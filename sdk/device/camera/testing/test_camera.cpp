/*
 * Runs a test camera on the CMOS sensor base, from programming the size registers to turning raw
 * frames into output images. The constructor copies most of its options from one process-wide
 * settings record, so they must be set before the camera is opened; the serial channel works on
 * that record directly. Live frames and stills share one read, which fetches pixels and trailer
 * together and fills the frame header from the trailer. The model record ties these sizes to the
 * factory that creates the camera object.
 */
#include "device/camera/testing/test_camera.h"

#include <algorithm>
#include <cstring>

#include "base/usb/usb_frame_read.h"
#include "base/usb/usb_requests.h"
#include "device/camera/camera_models.h"
#include "device/camera/frame_formats.h"
#include "win/clock.h"

namespace ostrel::testing {
namespace {

constexpr ResolutionEntry kResolutions[2] = {{64, 48, 30, 1, 1}, {32, 24, 30, 2, 1}};

// Reads one sample by sample index, not byte index. Two-byte samples are low byte first: bytes
// 0x34 0x0A give 0x0A34.
uint32_t Sample(const uint8_t* raw, size_t index, uint32_t bytes) {
  return bytes == 1 ? raw[index] : uint32_t(raw[2 * index]) | uint32_t(raw[2 * index + 1]) << 8;
}

}  // namespace

// One record for the whole process, without a lock. It keeps its values from one test to the next
// unless a fixture resets it.
TestCameraSettings& Settings() {
  static TestCameraSettings settings;
  return settings;
}

// The base receives the address of a member that is not initialised yet. Taking the address is
// allowed at this point; the value is 0 only once the bases are built.
TestCameraDriver::TestCameraDriver(const ModelRecord* record, Implcfg* config, const std::string& path)
    : CCmos(&resolution_index_, uint8_t(1), record, config, path, 4u, uint8_t(0)),
      format_(Settings().pixel_format),
      output_(Settings().output_format),
      realtime_(Settings().realtime),
      zero_offset_(Settings().software_zero_offset),
      grab_timeout_ms_(Settings().grab_timeout_ms),
      no_packet_timeout_ms_(Settings().no_packet_timeout_ms) {
  m_resolution_index = &resolution_index_;
}

HRESULT TestCameraDriver::OpenDevice() { return bOpenUSB(true, false); }

int32_t TestCameraDriver::WriteUart(const uint8_t* data, uint16_t length) {
  Settings().uart_written.insert(Settings().uart_written.end(), data, data + length);
  return length;
}

int32_t TestCameraDriver::ReadUart(uint8_t* buffer, uint16_t length) {
  std::vector<uint8_t>& pending = Settings().uart_to_read;
  // Takes no more than is pending: a read of 10 bytes with 3 left answers 3, and an empty queue
  // answers 0. Bytes handed out are erased, so the next read goes on behind them.
  const uint16_t n = uint16_t(std::min<size_t>(length, pending.size()));
  std::copy_n(pending.begin(), n, buffer);
  pending.erase(pending.begin(), pending.begin() + n);
  return n;
}

// An index past the end falls back to the last entry: 5 with two resolutions gives entry 1. The
// preview count must be at least 1, or the subtraction wraps and the limit is gone.
const ResolutionEntry& TestCameraDriver::Resolution(uint8_t index) const {
  return m_model->restab[std::min<uint32_t>(index, m_model->info.preview - 1)];
}

// A 64 x 48 frame takes 3072 + 16 = 3088 bytes at one byte per pixel and 6144 + 16 = 6160 at two.
uint32_t TestCameraDriver::CalcFrameBytes(uint32_t width, uint32_t height) const {
  return width * height * RawFormatOf(format_).bytes_per_pixel + kTrailerBytes;
}

// The destination must hold the trailer as well as the pixels. Any result other than 1 goes back
// unchanged and leaves the header untouched.
int32_t TestCameraDriver::ReadFrame(uint8_t* destination, uint32_t width, uint32_t height, FrameInfo& info,
                                    win::Event* cancel) {
  FrameReadSettings settings;
  settings.no_packet_timeout_ms = no_packet_timeout_ms_;
  const uint32_t bytes = CalcFrameBytes(width, height);
  const int32_t result = UsbGrabFrame(*this, settings, destination, cancel, bytes, grab_timeout_ms_, 0, nullptr);
  if (result != 1) return result;
  const uint8_t* trailer = destination + bytes - kTrailerBytes;
  info = FrameInfo{};
  info.width = width;
  info.height = height;
  // The sequence number is in trailer bytes 0 to 3 and the time stamp in bytes 8 to 15; both are
  // copied in the host's byte order.
  std::memcpy(&info.seq, trailer, 4);
  std::memcpy(&info.timestamp, trailer + kTrailerBytes - 8, 8);
  info.flag = OSTREL_FRAMEINFO_FLAG_SEQ | OSTREL_FRAMEINFO_FLAG_TIMESTAMP;
  // The host's time the frame was complete, for latency figures (no flag bit: never
  // a value a caller of the library sees as valid).
  info.valueE = win::SteadyNs();
  return 1;
}

int32_t TestCameraDriver::Grab(FrontBuffer& buffer, uint32_t width, uint32_t height, win::Event* cancel) {
  buffer.pixel_format = format_;
  // Checked before the read, which would otherwise write past the end of the buffer.
  if (CalcFrameBytes(width, height) > buffer.capacity) return -1;
  const int32_t result = ReadFrame(buffer.data, width, height, buffer.info, cancel);
  if (result == 1) buffer.filled = CalcFrameBytes(width, height);
  return result;
}

void TestCameraDriver::Process(uint8_t* raw, size_t, uint8_t pixel_format, uint32_t width, uint32_t height, const int32_t*,
                               uint8_t,
                               const FrameInfo&, void* image, void*, bool) {
  if (image == nullptr) return;
  const RawFormat& f = RawFormatOf(pixel_format);
  const uint32_t bits = OutputBits(output_);
  const bool wide = bits == 16 || bits == 48 || bits == 64;
  const uint32_t channels = bits / (wide ? 16 : 8);
  const size_t row = RowBytes(width, bits);
  auto* out = static_cast<uint8_t*>(image);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t s = Sample(raw, size_t(y) * width + x, f.bytes_per_pixel);
      // Shifts the sample to the output depth: a 12-bit 0xABC becomes 0xABC0 in a 16-bit channel
      // and 0xAB in an 8-bit one, and an 8-bit 0x5A becomes 0x5A00 when widened.
      const uint32_t v = wide ? (f.depth <= 8 ? s << 8 : s << (16 - f.depth)) : (f.depth <= 8 ? s : s >> (f.depth - 8));
      for (uint32_t c = 0; c < channels; ++c) {
        // The channel number is added after scaling, so it is always one step of the output depth.
        // A single grey channel gets the plain sample.
        const uint32_t value = c == 3 ? (wide ? 0x8000u : 0x80u) : v + (channels == 1 ? 0 : c);
        uint8_t* at = out + y * row + (size_t(x) * channels + c) * (wide ? 2 : 1);
        at[0] = uint8_t(value);
        if (wide) at[1] = uint8_t(value >> 8);
      }
    }
  }
}

// Both copies of the index are needed: the sensor base reads one through the pointer it was given,
// and the pipeline asks for the other.
HRESULT TestCameraDriver::StartCamera(uint8_t resolution) {
  resolution_ = resolution;
  resolution_index_ = resolution;
  const ResolutionEntry& r = Resolution(resolution);
  // The start register comes last, so streaming begins at the new size. A failed write ends the
  // sequence before the start is written.
  for (auto [reg, value] : {std::pair<uint16_t, uint16_t>{kWidthRegister, uint16_t(r.width)},
                            {kHeightRegister, uint16_t(r.height)},
                            {kStartRegister, 1}}) {
    const HRESULT hr = Port().WriteRegister(reg, value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT TestCameraDriver::StopCamera() { return Port().WriteRegister(kStartRegister, 0); }

HRESULT TestCameraDriver::SwitchStill(uint8_t resolution, uint8_t, uint8_t) {
  const ResolutionEntry& r = Resolution(resolution);
  HRESULT hr = Port().WriteRegister(kWidthRegister, uint16_t(r.width));
  if (SUCCEEDED(hr)) hr = Port().WriteRegister(kHeightRegister, uint16_t(r.height));
  // The frame on its way has the old size: drop it.
  if (SUCCEEDED(hr)) hr = StreamReset(*this);
  return hr;
}

// Reads one still into a buffer of its own, sized anew for each call because a still may use
// another resolution than the live stream.
void TestCameraDriver::GrabFrame(StillGrabResult* result, const StillGrabArgs& args) {
  const ResolutionEntry& r = Resolution(args.resolution);
  still_frame_.resize(CalcFrameBytes(r.width, r.height));
  result->pixel_format = format_;
  result->result = ReadFrame(still_frame_.data(), r.width, r.height, result->info, args.stop);
  if (result->result != 1) return;
  if (args.image != nullptr && args.bits != 0) Process(still_frame_.data(), still_frame_.size(), format_, r.width, r.height, nullptr, 1, result->info, args.image, nullptr, true);
  // The raw copy leaves the trailer out: 3072 of the 3088 bytes of a 64 x 48 RAW8 frame.
  if (args.raw != nullptr)
    std::memcpy(args.raw, still_frame_.data(), size_t(r.width) * r.height * RawFormatOf(format_).bytes_per_pixel);
}

ModelRecord MakeTestRecord(uint64_t flags, uint8_t zero_offset) {
  ModelRecord r;
  r.factory = &TestCameraFactory;
  r.info.name = "TESTCAM";
  r.info.flag = kFlagMono | flags;  // monochrome; its triggers are emulated by the grab thread
  r.info.maxspeed = 2;
  r.info.preview = 2;
  r.info.still = 2;
  // The public sizes come from the table the driver programs from, so the two cannot disagree.
  for (uint32_t i = 0; i < 2; ++i) r.info.res[i] = {kResolutions[i].width, kResolutions[i].height};
  r.pid0 = 0x5101;
  r.cls = "TESTCAM";
  r.restab = kResolutions;
  r.maxwidth = 64;
  r.maxheight = 48;
  r.blocksize = 512;
  r.maxbitdepth = 12;
  r.zerooffset = zero_offset;
  r.gainmin = 100;
  r.gainmax = 500;
  r.defgain = 100;
  r.triggertimeout = {150, 2000, 0};
  return r;
}

ICam* TestCameraFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new TestCamera(model, config, FindCameraRecord(model), config, std::string(camera_id));
}

}  // namespace ostrel::testing
