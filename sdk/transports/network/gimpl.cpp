#include "network/gimpl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/config/implcfg.h"
#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "base/plbase/frame_trailer.h"
#include "catalogue/model_record.h"
#include "device/camera/front_buffer.h"
#include "network/datagram.h"
#include "network/frame_rate_bounds.h"
#include "network/gige_io_lines.h"
#include "network/gige_storage.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

constexpr uint32_t kParaPause = 8;
constexpr uint32_t kParaTriggerMode = 8232;
constexpr uint32_t kParaTriggerSourceLine = 8286;
constexpr uint32_t kParaSoftwareTriggerAlways = 8309;
constexpr uint32_t kParaBlackLevel = 18;
constexpr uint32_t kParaLightSource = 33;
constexpr int kBitLightSource = 43;
constexpr int kBitBlackLevel = 22;

// The black level's scale by the deepest output the camera has.
uint16_t BlackLevelScale(uint64_t flag) {
  if (FlagBit(flag, 15)) return 256;
  if (FlagBit(flag, 14)) return 64;
  if (FlagBit(flag, 13) || FlagBit(flag, 53)) return 16;
  if (FlagBit(flag, 55)) return 8;
  if (FlagBit(flag, 12)) return 4;
  return 1;
}

// A UTC time of the frame header, in calendar form when it has one.
std::string UtcText(uint64_t ns) {
  char text[48];
  DateTimeParts t{};
  if (!TimestampToDateTime(ns, t)) {
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(ns));
  } else {
    std::snprintf(text, sizeof text, "%04hu%02hu%02huT%02hu:%02hu:%02hu.%03hu.%03hu.%03hu", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond, t.microsecond, t.nanosecond);
  }
  return text;
}

}  // namespace

GImpl::GImpl(std::shared_ptr<GCam> channel, const DiscoveryRecord* description, const ModelRecord* model,
             Implcfg* config)
    : PlBase(model, config),
      channel_(channel),
      description_(description),
      frame_cam_(std::move(channel)),
      frame_description_(description) {
  Cam::m_model = model;
  Cam::m_config = config;
  m_resolution_index = &resolution_index_;
  m_sensor = static_cast<Cam*>(this);
  if (description == nullptr) return;
  const DiscoveryRecord& d = *description;
  const uint64_t flag = model != nullptr ? model->info.flag : 0;
  auto defaults = [&](uint32_t para) -> uint16_t {
    const int at = FindPara(d, para);
    return at < 0 ? 0 : uint16_t(d.para[size_t(at)].def);
  };
  if (FlagBit(flag, kBitLightSource)) m_light_source = defaults(kParaLightSource);
  if (FlagBit(flag, kBitBlackLevel)) m_black_level = uint16_t(defaults(kParaBlackLevel) * BlackLevelScale(flag));
  for (size_t i = 0; i < 3; ++i) m_init_wb_gain[i] = d.wbgain[i];
  m_color_matrix = d.colormatrix;
  if (!d.sn.empty() && d.sn.size() < 32) {
    const size_t n = std::min(std::strlen(d.sn.c_str()), sizeof m_serial - 1);
    std::memcpy(m_serial, d.sn.c_str(), n);
    m_serial[n] = '\0';
    m_serial_length = int32_t(d.sn.size());
  }
}

GImpl::~GImpl() {
  if (frame_cam_) frame_cam_->SetFrameCallbacks({}, {});
}

std::shared_ptr<GCam> GImpl::channel() const {
  std::lock_guard lock(channel_mutex_);
  return channel_;
}

bool GImpl::Listed(uint32_t para) const {
  const DiscoveryRecord* d = description();
  return d != nullptr && FindPara(*d, para) >= 0;
}

HRESULT GImpl::PutPlain(uint32_t para, int32_t value) {
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return E_UNEXPECTED;
  return cam->put(para, value);
}

HRESULT GImpl::PutWords(uint32_t para, std::initializer_list<uint32_t> words) {
  std::array<uint8_t, 16> value{};
  size_t at = 0;
  for (uint32_t w : words) {
    StoreU32(value.data() + at, w);
    at += 4;
  }
  return GCamPutValue(channel(), para, value);
}

// ---- Open, close, stream -----------------------------------------------------------

bool GImpl::IsOpen() { return channel() != nullptr && m_status.load() >= 0; }

HRESULT GImpl::OpenCam(const FrontBufferSupplier& supplier, const FrontBufferReceiver& receiver) {
  supplier_ = supplier;
  receiver_ = receiver;
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return E_UNEXPECTED;
  cam->SetFrameCallbacks([this](GPkt* const* packets, uint32_t count) { OnPackets(packets, count); },
                         [this](FrontBuffer* buffer, uint32_t length) { OnDriverFrame(buffer, length); });
  return cam->open(Cam::m_config, [this](uint32_t code, int32_t length, const uint8_t* data) {
    EvtCallbackData(code, uint32_t(std::max(length, 0)), data);
  });
}

void GImpl::CloseCam() {
  std::shared_ptr<GCam> cam;
  {
    std::lock_guard lock(channel_mutex_);
    cam.swap(channel_);
  }
  if (cam) {
    cam->close();
    cam->SetFrameCallbacks({}, {});
  }
  description_ = nullptr;
}

HRESULT GImpl::EnableAcquisition(FrontBuffer* buffers, uint32_t count) {
  const std::shared_ptr<GCam> cam = channel();
  if (count == 0) return cam ? cam->stop() : E_UNEXPECTED;
  const DiscoveryRecord* d = description();
  if (!cam || d == nullptr) return E_UNEXPECTED;
  resolution_index_ = m_resolution;
  StreamRequest r;
  r.resolution = m_resolution;
  r.pixel_format = m_pixel_format;
  if (m_resolution < d->res.size()) {
    r.width = d->res[m_resolution].width;
    r.height = d->res[m_resolution].height;
  }
  r.extrabytes = d->extrabytes;
  r.wait_percent = StartWaitPercent(wait_percent_override_.load(), m_trigger_mode.load(), m_realtime != 0,
                                    g_options.gvsp_wait_percent);
  const RoiRect roi = Roi();
  r.roi = {roi.left, roi.top, roi.right, roi.bottom};
  for (const RoiRect& e : m_roi_list) {
    r.extra.push_back({uint32_t(e.left), uint32_t(e.top), uint32_t(e.right), uint32_t(e.bottom)});
  }
  r.max_regions = d->multiroi.empty() ? 0 : d->multiroi[0];
  r.gvsplost = g_options.gvsp_lost.load();
  if (Cam::m_config != nullptr) {
    r.driver_level = Cam::m_config->gigepdrv;
    r.gigebusy = Cam::m_config->gigebusy;
  }
  r.buffers.reserve(count);
  for (uint32_t i = 0; i < count; ++i) r.buffers.push_back(&buffers[i]);
  return GCamStart(cam, r, false);
}

HRESULT GImpl::RequeueBuffers(FrontBuffer* const* buffers, uint32_t count) {
  const std::shared_ptr<GCam> cam = channel();
  const std::shared_ptr<GEng> engine = cam ? cam->engine() : nullptr;
  if (!engine || engine->drvapi() < 2) return E_UNEXPECTED;
  return engine->cycle(buffers, count);
}

bool GImpl::InterruptGrab(bool enter) {
  const std::shared_ptr<GCam> cam = channel();
  const std::shared_ptr<GEng> engine = cam ? cam->engine() : nullptr;
  return engine ? engine->interrupt_grab(enter) : false;
}

HRESULT GImpl::bWriteRoi(const RoiRect&) {
  // The region goes to the camera with the stream's start packet.
  EvtCallback(kEventRoiChanged);
  return S_OK;
}

// The camera object has stored the mode in the Cam base: that byte is what is sent.
void GImpl::SetTriggerMode(uint8_t) {
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return;
  const uint8_t current = m_trigger_mode.load();
  (void)cam->put(kParaTriggerMode, current);
  const uint8_t source = trigger_source_.load();
  if (current > 1 && source < 5) (void)cam->put(kParaTriggerSourceLine, source);
  (void)cam->put(kParaSoftwareTriggerAlways, m_mixed_trigger.load() != 0 ? 1 : 0);
}

HRESULT GImpl::SensorStart(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  SetTriggerMode(m_trigger_mode.load());
  return PutPlain(kParaPause, 0);
}

HRESULT GImpl::SensorStop() {
  if (const std::shared_ptr<GCam> cam = channel()) (void)cam->stop();
  return S_OK;
}

// ---- The frame path -------------------------------------------------------------------

FrameGeometry GImpl::Prepare(FrontBuffer& buffer) const {
  FrameGeometry g;
  const DiscoveryRecord& d = *frame_description_;
  const uint8_t res = m_resolution;
  if (res < d.res.size()) {
    g.width = d.res[res].width;
    g.height = d.res[res].height;
  }
  g.hbin = m_bin_x.load(std::memory_order_relaxed);
  g.vbin = m_bin_y.load(std::memory_order_relaxed);
  g.pixel_format = m_pixel_format;
  const RoiRect roi = Roi();
  g.roi = roi.left != 0 || roi.top != 0 || roi.right != 0 || roi.bottom != 0;
  g.left = roi.left;
  g.top = roi.top;
  g.right = roi.right;
  g.bottom = roi.bottom;
  buffer.pixel_format = g.pixel_format;
  buffer.cropped = g.roi;
  buffer.roi[0] = roi.left;
  buffer.roi[1] = roi.top;
  buffer.roi[2] = roi.right;
  buffer.roi[3] = roi.bottom;
  buffer.info.flag = 0;
  return g;
}

FrameLength GImpl::FixLength(FrontBuffer& buffer, const FrameGeometry& g, uint32_t received) {
  const FrameLength fixed = fix_extrabytes(g, 0, frame_description_->extrabytes, received);
  if (fixed.length == 0 || fixed.length > buffer.capacity) {
    receiver_(&buffer, false);
    return {};
  }
  return fixed;
}

void GImpl::OnPackets(GPkt* const* packets, uint32_t count) {
  if (frame_description_ == nullptr || !supplier_) return;
  FrontBuffer* buffer = supplier_(nullptr);
  if (buffer == nullptr) return;
  const FrameGeometry g = Prepare(*buffer);
  uint64_t received = 0;
  for (uint32_t i = 0; i < count; ++i) received += packets[i]->length;
  const FrameLength fixed = FixLength(*buffer, g, uint32_t(std::min<uint64_t>(received, UINT32_MAX)));
  if (fixed.length == 0) return;
  uint32_t copied = 0;
  for (uint32_t i = 0; i < count && copied < fixed.length; ++i) {
    const uint32_t n = std::min<uint32_t>(packets[i]->length, fixed.length - copied);
    std::memcpy(buffer->data + copied, packets[i]->payload, n);
    copied += n;
  }
  onframe(*buffer, copied, fixed.trailer);
}

void GImpl::OnDriverFrame(FrontBuffer* buffer, uint32_t received) {
  if (frame_description_ == nullptr || !supplier_ || buffer == nullptr) return;
  // A buffer the camera object does not hold free (reported twice by the driver)
  // would be queued twice: the report is dropped.
  if (supplier_(buffer) == nullptr) {
    OSTREL_TRACE_ERROR("%s: buffer not free, %p", "onframe", static_cast<void*>(buffer));
    return;
  }
  const FrameGeometry g = Prepare(*buffer);
  const FrameLength fixed = FixLength(*buffer, g, received);
  if (fixed.length != 0) onframe(*buffer, fixed.length, fixed.trailer);
}

void GImpl::onframe(FrontBuffer& buffer, uint32_t length, uint32_t trailer) {
  const DiscoveryRecord& d = *frame_description_;
  // The buffer's fill is the image with its trailer, as the frame window reads it.
  buffer.filled = length;
  FrameInfo& i = buffer.info;
  if (trailer != 0) ReadFrameTrailer(i, d.frameinfo, d.tsclock, buffer.data, length);
  if (LogVerbose()) {
    const unsigned long long ts = i.timestamp;
    if ((i.flag & 0x40) != 0) {
      OSTREL_TRACE_VERBOSE("%s: len = %u, seq = %u, ts = %llu, utcstart = %s, utcend = %s, longitude = %.6f, "
                           "latitude = %.6f, altitude = %.3f, satellite = %hu",
                           "onframe", length, i.seq, ts, UtcText(i.utcstart).c_str(), UtcText(i.utcend).c_str(),
                           i.longitude / 1e6, i.latitude / 1e6, i.altitude / 1e3, i.satellites);
    } else if ((i.flag & 0x80) != 0) {
      OSTREL_TRACE_VERBOSE("%s: len = %u, seq = %u, ts = %llu, fv = %llu, lum = %u", "onframe", length, i.seq, ts,
                           static_cast<unsigned long long>(i.fv), i.lum);
    } else if ((i.flag & 0x3) != 0) {
      if ((PrivateFlag() & kFlagGigeDebug) != 0 && length >= 48) {
        const uint8_t* end = buffer.data + length;
        OSTREL_TRACE_VERBOSE("%s: len = %u, seq = %u, ts = %llu, debug = %llu, %llu, %llu", "onframe", length, i.seq,
                             ts, static_cast<unsigned long long>(LoadU64(end - 24)),
                             static_cast<unsigned long long>(LoadU64(end - 16)),
                             static_cast<unsigned long long>(LoadU64(end - 8)));
      } else {
        OSTREL_TRACE_VERBOSE("%s: len = %u, seq = %u, ts = %llu", "onframe", length, i.seq, ts);
      }
    } else {
      OSTREL_TRACE_VERBOSE("%s: len = %u", "onframe", length);
    }
  }
  receiver_(&buffer, true);
}

HRESULT GImpl::IspSetWB(int32_t red, int32_t green, int32_t blue) {
  if ((PrivateFlag() & kFlagRegisterTrace) != 0) {
    OSTREL_TRACE("%s: %d, %d, %d", "IspSetWB", red, green, blue);
  } else {
    OSTREL_TRACE("%s", "IspSetWB");
  }
  return PutWords(48, {uint32_t(red), uint32_t(green), uint32_t(blue)});
}

HRESULT GImpl::IspSetBB(uint16_t red, uint16_t green, uint16_t blue) {
  OSTREL_TRACE("%s: %hu, %hu, %hu", "IspSetBB", red, green, blue);
  return PutWords(49, {red, green, blue});
}

HRESULT GImpl::IspSetMatrix(const double* matrix) {
  if (matrix == nullptr) return E_POINTER;
  int16_t fixed[9];
  for (int i = 0; i < 9; ++i) fixed[i] = int16_t(matrix[i] * 1023);
  if ((PrivateFlag() & kFlagRegisterTrace) != 0) {
    OSTREL_TRACE("%s: %f, %f, %f, %f, %f, %f, %f, %f, %f", "IspSetMatrix", matrix[0], matrix[1], matrix[2], matrix[3],
                 matrix[4], matrix[5], matrix[6], matrix[7], matrix[8]);
    OSTREL_TRACE("%s: %hd, %hd, %hd, %hd, %hd, %hd, %hd, %hd, %hd", "IspSetMatrix", fixed[0], fixed[1], fixed[2],
                 fixed[3], fixed[4], fixed[5], fixed[6], fixed[7], fixed[8]);
  } else {
    OSTREL_TRACE("%s", "IspSetMatrix");
  }
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return E_UNEXPECTED;
  auto cmd = std::make_shared<GCmd>();
  cmd->para = 50;
  cmd->payload.resize(18);
  for (int i = 0; i < 9; ++i) {
    cmd->payload[size_t(2 * i)] = uint8_t(uint16_t(fixed[i]));
    cmd->payload[size_t(2 * i + 1)] = uint8_t(uint16_t(fixed[i]) >> 8);
  }
  return cam->put(cmd, true, 0);
}

HRESULT GImpl::IspSetAWBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  OSTREL_TRACE_ERROR("%s = %hu, %hu, %hu, %hu", "IspSetAWBRect", x, y, width, height);
  return PutWords(44, {x, y, width, height});
}

HRESULT GImpl::IspSetAERect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  OSTREL_TRACE("%s: %hu, %hu, %hu, %hu", "IspSetAERect", x, y, width, height);
  return PutWords(45, {x, y, width, height});
}

HRESULT GImpl::IspSetABBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  OSTREL_TRACE("%s: %hu, %hu, %hu, %hu", "IspSetABBRect", x, y, width, height);
  return PutWords(46, {x, y, width, height});
}

HRESULT GImpl::IspSetGamma(const uint16_t* curve, uint8_t bit_depth) {
  // 2^depth entries are read from the caller's table: only the depths a gamma table
  // can have are taken, never a count of billions.
  const uint32_t n = bit_depth >= 1 && bit_depth <= 16 ? 1u << bit_depth : 0;
  OSTREL_TRACE("%s: bitdepth = %u, n = %u", "IspSetGamma", unsigned(bit_depth), n);
  if (curve == nullptr || n == 0) return E_INVALIDARG;
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return E_UNEXPECTED;
  std::vector<uint8_t> table;
  if (bit_depth < 9) {
    table.resize(n);
    for (uint32_t i = 0; i < n; ++i) table[i] = uint8_t(curve[i]);
  } else {
    table.resize(size_t(n) * 2);
    for (uint32_t i = 0; i < n; ++i) {
      table[2 * size_t(i)] = uint8_t(curve[i]);
      table[2 * size_t(i) + 1] = uint8_t(curve[i] >> 8);
    }
  }
  return GCamPutData(cam, 57, table.data(), table.size(), 0);
}

HRESULT GImpl::Pause(int32_t on) {
  OSTREL_TRACE("%s: pause = %d", "put", on);
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return E_UNEXPECTED;
  (void)cam->put(kStreamPause, on);
  return cam->put(kParaPause, on);
}

HRESULT GImpl::DdrFlush() {
  OSTREL_TRACE("%s: flush", "put");
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return E_UNEXPECTED;
  (void)cam->put(kStreamFlush, 1);
  return cam->put(42, 1);
}

HRESULT GImpl::SetRealtime(uint8_t mode) {
  const int32_t percent = int32_t(StartWaitPercent(wait_percent_override_.load(), m_trigger_mode.load(),
                                                   m_realtime != 0, g_options.gvsp_wait_percent));
  OSTREL_TRACE("%s: wait percent = %d", "put", percent);
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return E_UNEXPECTED;
  (void)cam->put(kStreamWaitPercent, percent);
  return cam->put(43, mode);
}

// ---- Storage -------------------------------------------------------------------------------

int64_t GImpl::ReadEEPROM(uint32_t address, void* buffer, uint32_t length) {
  const DiscoveryRecord* d = description();
  return ostrel::ReadEEPROM(channel(), d != nullptr ? d->eepromsize : 0, address, static_cast<uint8_t*>(buffer),
                            length);
}

int64_t GImpl::WriteEEPROM(uint32_t address, const void* buffer, uint32_t length) {
  const DiscoveryRecord* d = description();
  return ostrel::WriteEEPROM(channel(), d != nullptr ? d->eepromsize : 0, address,
                             static_cast<const uint8_t*>(buffer), length);
}

uint32_t GImpl::GetEepromSize() {
  const DiscoveryRecord* d = description();
  return d != nullptr ? d->eepromsize : 0;
}

int32_t GImpl::RwcFlash(uint32_t command, uint32_t address, uint32_t length, void* buffer) {
  const DiscoveryRecord* d = description();
  if (d == nullptr) return E_UNEXPECTED;
  return ostrel::RwcFlash(channel(), *d, command, address, length, buffer);
}

uint32_t GImpl::ReadDefect(uint32_t length, void* buffer) {
  const DiscoveryRecord* d = description();
  if (d != nullptr && DefectsInFlash(*d)) return uint32_t(E_NOTIMPL);
  return uint32_t(ReadEEPROM(0, buffer, length));
}

uint32_t GImpl::WriteDefect(uint32_t length, const void* buffer) {
  const DiscoveryRecord* d = description();
  if (d != nullptr && DefectsInFlash(*d)) return uint32_t(E_NOTIMPL);
  return uint32_t(WriteEEPROM(0, buffer, length));
}

uint32_t GImpl::ReadDefectList(std::vector<uint8_t>& list) {
  const std::shared_ptr<GCam> cam = channel();
  const DiscoveryRecord* d = description();
  list.clear();
  if (cam) {
    list = cam->defects();
    if (!list.empty()) return uint32_t(list.size());
  }
  if (d == nullptr) return 0;
  return ReadDefectArea(cam, *d, list);
}

void GImpl::OnRawDefect(const uint8_t* bytes, uint32_t length) {
  const std::shared_ptr<GCam> cam = channel();
  if (!cam) return;
  if (bytes == nullptr || length == 0) {
    cam->SetDefects({});
  } else {
    cam->SetDefects(std::vector<uint8_t>(bytes, bytes + length));
  }
}

// ---- I/O lines and the UART ------------------------------------------------------------------

int32_t GImpl::WriteUart(const uint8_t* data, uint16_t length) {
  const DiscoveryRecord* d = description();
  if (d == nullptr) return E_UNEXPECTED;
  return ostrel::WriteUart(channel(), *d, data, length);
}

int32_t GImpl::ReadUart(uint8_t* buffer, uint16_t length) {
  const DiscoveryRecord* d = description();
  if (d == nullptr) return E_UNEXPECTED;
  return ostrel::ReadUart(channel(), *d, buffer, length);
}

HRESULT GImpl::IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) {
  return ostrel::IoControl(channel(), int32_t(line), int32_t(type), uint32_t(value), out, trigger_source_);
}

HRESULT GImpl::SetTriggerSourceStored(uint8_t source) {
  return ostrel::SetTriggerSourceStored(channel(), source, trigger_source_);
}

int32_t GImpl::UartWrite(const uint8_t* bytes, uint16_t length) { return WriteUart(bytes, length); }
int32_t GImpl::UartRead(uint8_t* out, uint16_t length) { return ReadUart(out, length); }

}  // namespace ostrel
