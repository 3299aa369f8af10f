#include "base/usb/cusb.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "base/config/implcfg.h"
#include "base/usb/register_port_usb.h"
#include "base/log/trace_log.h"
#include "base/usb/usb_backend_select.h"
#include "base/usb/usb_handle_table.h"
#include "catalogue/model_record.h"
#include "usb/protocol_constants.h"
#include "win/clock.h"
#include "win/event.h"

namespace ostrel {

namespace proto = usb::protocol;

namespace {

constexpr uint64_t kFlagPipeEvent = uint64_t(1) << 42;
constexpr uint64_t kFlagCooler = 0x20000;
constexpr uint64_t kFlagFan = 0x10000;
constexpr uint64_t kTrivialFlags = (uint64_t(1) << 44) | (uint64_t(1) << 49) | (uint64_t(1) << 50);
constexpr uint32_t kEepromAddressRange = 0x10000;
constexpr uint32_t kPiece = 4096;

}  // namespace

uint32_t UsbBlockSize(uint32_t t, uint32_t percent, bool usb3) {
  if (percent == 100) return t;
  const uint64_t unit = usb3 ? 1024 : 512;
  // 64 bits: percent x t leaves 32 bits for large transfers.
  uint64_t size = (uint64_t(percent) * t / 100 + unit - 1) / unit * unit;
  if (size > UINT32_MAX) size = UINT32_MAX / unit * unit;
  return size < unit ? t : uint32_t(size);
}

CUsb::CUsb(int* resolution_index, uint8_t endpoint, const ModelRecord* model, Implcfg* config,
           const std::string& path, uint32_t block_count, uint8_t c2630)
    : block_count_(block_count > kMaxBlocks ? kMaxBlocks : block_count), endpoint_(endpoint), c2630_(c2630) {
  m_resolution_index = resolution_index;
  m_model = model;
  m_config = config;
  path_ = path.substr(0, 260);
  const uint32_t t = model != nullptr ? model->blocksize : 0;
  const uint32_t percent = config != nullptr ? uint32_t(config->usbblocksize) : 100;
  block_size_ = UsbBlockSize(t, percent, (model_flags() & 0x40) != 0);
  CommonInit(t);
}

CUsb::CUsb(int* resolution_index, const std::string& path) {
  m_resolution_index = resolution_index;
  path_ = path.substr(0, 260);
  CommonInit(0);
}

void CUsb::CommonInit(uint32_t transfer_size) {
  OSTREL_TRACE("%s: %s, usbblocksize = %u, %u", "ctor", path_.c_str(), block_size_, transfer_size);
  trivial_ = m_model == nullptr || (model_flags() & kTrivialFlags) != 0;
  resubmit_budget_ = int32_t(block_count_ + 1);
}

CUsb::~CUsb() {
  CloseUSB();
  DelHandle();
  // The close above does nothing once the handle went (the camera object lets go of a
  // legacy-firmware camera's handle alone); the blocks go with the object either way.
  FreeBlocks();
  OSTREL_TRACE("%s: vid = 0x%04hx, pid = 0x%04hx, packet = %u, nopackettimeout = %d", "~CUsb", vendor_id_,
               product_id_, blocks_, 0);
}

uint64_t CUsb::model_flags() const { return ModelFlags(); }

HRESULT CUsb::NewHandle() {
  if (device_) return S_OK;
  OSTREL_TRACE("%s", "NewHandle");
  device_gone_ = 0;
  if (!path_.empty() && path_[0] == '\\') {
    uint16_t vid = 0, pid = 0;
    if (!usb::ParseDevicePath(path_, vid, pid)) {
      OSTREL_TRACE_ERROR("%s: failed to parse path", "NewHandle");
      DelHandle();
      return E_FILE_NOT_FOUND;
    }
    vendor_id_ = vid;
    product_id_ = pid;
    uint32_t error = 0;
    device_ = UsbHandleTable::Acquire(usb::MakeInterfacePath(path_), trivial_ != 0, error);
    if (!device_) {
      if (error == ERROR_ACCESS_DENIED) {
        OSTREL_TRACE_ERROR("%s: busy", "NewHandle");
        return E_BUSY;
      }
      OSTREL_TRACE_ERROR("%s: errno = %u", "NewHandle", error);
      return HRESULT_FROM_WIN32(error);
    }
    kernel_driver_ = 0;
    device_->SetPipePolicy(0, usb::PipePolicy::kTransferTimeout, 2000);
    if (endpoint_ != 0) device_->SetPipePolicy(uint8_t(endpoint_ | 0x80), usb::PipePolicy::kRawIo, 1);
  } else {
    if (path_.empty()) return E_FAIL;
    uint32_t index = 0;
    uint16_t pid = 0;
    if (!usb::ParseKernelName(path_, index, pid)) {
      OSTREL_TRACE_ERROR("%s: failed to parse path", "NewHandle");
      return E_FILE_NOT_FOUND;
    }
    product_id_ = pid;
    std::unique_ptr<usb::Device> device;
    const uint32_t error = UsbBackend().Open(path_, device);
    if (error != 0) {
      if (error == ERROR_ACCESS_DENIED) {
        OSTREL_TRACE_ERROR("%s: busy", "NewHandle");
        return E_BUSY;
      }
      OSTREL_TRACE_ERROR("%s: errno = %u", "NewHandle", error);
      return HRESULT_FROM_WIN32(error);
    }
    device_ = std::move(device);
    // The driver's own control pipe time-out, as the WinUSB road sets it.
    device_->SetPipePolicy(0, usb::PipePolicy::kTransferTimeout, 2000);
    kernel_driver_ = 1;
  }
  OSTREL_TRACE("%s", "PostNewHandle");
  revision_ = GetRevision();
  return S_OK;
}

uint16_t CUsb::GetRevision() {
  usb::DeviceDescriptor d;
  if (!device_ || device_->GetDeviceDescriptor(d) != 0) {
    OSTREL_TRACE("%s: %hu", "GetRevision", uint16_t(0));
    return 0;
  }
  if (kernel_driver_) vendor_id_ = d.idVendor;
  OSTREL_TRACE("%s: %hu", "GetRevision", d.bcdDevice);
  return d.bcdDevice;
}

void CUsb::DelHandle() {
  OSTREL_TRACE("%s: <--", "DelHandle");
  if (device_) {
    if (!kernel_driver_) UsbHandleTable::Release(device_);
    device_.reset();
  }
  OSTREL_TRACE("%s: -->", "DelHandle");
}

void CUsb::FreeBlocks() {
  pipe_event_.reset();
  for (uint32_t i = 0; i < kMaxBlocks; ++i) {
    block_events_[i].reset();
    std::free(buffers_[i]);
    buffers_[i] = nullptr;
  }
}

HRESULT CUsb::bOpenUSB(bool legacy_start, bool select_alternate, const void* trace_context) {
  OSTREL_TRACE("%s: %p", "bOpenUSB", trace_context);
  resubmit_budget_ = int32_t(block_count_ + 1);
  const HRESULT hr = NewHandle();
  if (!device_) return FAILED(hr) ? hr : E_FAIL;

  if (model_flags() & kFlagPipeEvent) pipe_event_ = std::make_unique<win::Event>(win::Event::ResetMode::kManual);
  for (uint32_t i = 0; i < block_count_; ++i) {
    if (!block_events_[i]) block_events_[i] = std::make_unique<win::Event>(win::Event::ResetMode::kManual);
    if (buffers_[i] == nullptr && block_size_ > 0) {
      buffers_[i] = static_cast<uint8_t*>(std::aligned_alloc(256, (block_size_ + 255) / 256 * 256));
      if (buffers_[i] == nullptr) {
        FreeBlocks();
        DelHandle();
        return E_OUTOFMEMORY;
      }
    }
  }

  token_ = 0;
  if ((PrivateFlag() & kFlagRegisterTrace) == 0) {
    std::mt19937 random{uint32_t(win::SteadyNs())};
    token_ = uint16_t(random());
  }
  HRESULT step = bCheckSelf();
  if (FAILED(step)) return step;
  step = bCheckCRC();
  if (FAILED(step)) return step;

  if (c2630_) {
    // The host system's version: Linux reports its kernel's as 6.2 stand-in values.
    const uint16_t value = uint16_t((6 << 8) | 2);
    OSTREL_TRACE("%s: %04hx, %04x", "bOSVer", value, 0x5749u);
    VenReq({0, 0x23, value, 0x5749}, nullptr, 0, nullptr, true);
  }

  if (select_alternate && (model_flags() & 0x40) == 0 && kernel_driver_) {
    uint8_t setting = 0;
    if (device_->GetAlternateSetting(setting) != 0) return E_FAIL;
    if (setting == 0) {
      OSTREL_TRACE("%s: %hhu", "SetInterface", uint8_t(1));
      device_->SelectInterface(0, 1);
      win::SleepMs(30);
    }
  }

  if (!legacy_firmware()) {
    OSTREL_TRACE("%s", "bNewOpen");
    const HRESULT open = VenReq({0, 0x87, 0, 0}, nullptr, 0, nullptr, true);
    if (FAILED(open)) return open;
  } else if (legacy_start) {
    for (uint8_t s : {1, 0, 1}) {
      const HRESULT r = bLegacyInit(s);
      if (FAILED(r)) return r;
    }
  }
  return S_OK;
}

void CUsb::CloseUSB() {
  if (!device_) return;
  OSTREL_TRACE("%s: <--", "CloseUSB");
  if (m_status != int32_t(0x8000FFFFu)) {
    m_status = int32_t(0x8000FFFFu);
    if (!legacy_firmware()) {
      const uint64_t flags = model_flags();
      if (flags & kFlagCooler) SetTecEnable(0);
      if (flags & kFlagFan) {
        if (m_model != nullptr && m_model->fanstop) {
          SetFanSpeed(0);
        } else {
          OSTREL_TRACE("%s: fan remain", "CloseUSB");
        }
      }
      if (flags & kFlagCooler) win::SleepMs(50);
      OSTREL_TRACE("%s", "bNewClose");
      VenReq({0, 0x88, 0, 0}, nullptr, 0, nullptr, true);
    } else if (legacy_close_) {
      bLegacyInit(0);
      bLegacyFini();
    }
  }
  FreeBlocks();
  frame_retries_ = blocks_ = bad_blocks_ = 0;
  OSTREL_TRACE("%s: -->", "CloseUSB");
}

HRESULT CUsb::VenReq(const VenSetup& setup, void* data, uint32_t length, uint32_t* transferred, bool notify) {
  if (transferred != nullptr) *transferred = 0;
  if (!device_) return E_UNEXPECTED;
  const bool in = setup.direction != 0;
  OSTREL_TRACE_REGISTER("%s: %s, 0x%02hhx, 0x%04hx, 0x%04hx, %u", "VenReq", in ? "IN" : "OUT", setup.request,
                        setup.index, setup.value, length);
  if (length > 0xFFFF || (length > 0 && data == nullptr)) return E_INVALIDARG;
  const usb::ControlSetup packet{in ? usb::kVendorIn : usb::kVendorOut, setup.request, setup.value, setup.index};
  uint32_t done = 0;
  uint32_t error = device_->ControlTransfer(packet, static_cast<uint8_t*>(data), length, &done);
  if (error != 0 && data != nullptr && !kernel_driver_ && error != ERROR_GEN_FAILURE) {
    // Once more from a fresh buffer holding the caller's bytes; an IN answer is
    // copied back, so success always means the caller's buffer holds it.
    std::vector<uint8_t> local(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
    if (local.empty()) local.resize(1);
    error = device_->ControlTransfer(packet, local.data(), length, &done);
    if (error == 0 && in) std::memcpy(data, local.data(), done);
  }
  if (LogRegister()) {
    TraceLog("%s: 0x%02hhx, errno = %u", "VenReq", setup.request, error);
  } else if (error != 0) {
    OSTREL_TRACE_ERROR("%s: 0x%02hhx, errno = %u", "VenReq", setup.request, error);
  }
  if (error == 0) {
    if (transferred != nullptr) *transferred = done;
    return S_OK;
  }
  if (error == ERROR_SEM_TIMEOUT || error == ERROR_GEN_FAILURE) {
    if (notify && m_config != nullptr && m_config->god) EvtCallback(uint32_t(E_GEN_FAILURE));
    return E_GEN_FAILURE;
  }
  return HRESULT_FROM_WIN32(error);
}

HRESULT PollUntilReady(const std::function<HRESULT(bool& ready)>& ask) {
  const uint32_t start = win::TickCount();
  for (;;) {
    bool ready = false;
    const HRESULT hr = ask(ready);
    if (FAILED(hr)) return hr;
    if (ready) {
      win::SleepMs(10);
      return S_OK;
    }
    if (win::TickCount() - start >= 2000) break;
    win::SleepMs(200);
  }
  OSTREL_TRACE("%s: fail", "bCheckSelf");
  return E_ACCESSDENIED;
}

HRESULT CUsb::bCheckSelf() {
  return PollUntilReady([this](bool& ready) {
    uint8_t answer[2] = {};
    uint32_t got = 0;
    const HRESULT hr = VenReq({1, proto::kCheckRequest, token_, 0}, answer, 2, &got, true);
    ready = SUCCEEDED(hr) && got >= 1 && answer[0] == proto::kReadyCode;
    return hr;
  });
}

HRESULT RunChallenge(CUsb& usb, ChallengeAnswerOf answer_of, ChallengeSender send, uint32_t code_salt) {
  std::mt19937 random{uint32_t(win::SteadyNs())};
  proto::Block16 challenge{};
  for (auto& b : challenge) b = uint8_t(random() & 0xFF);
  const proto::Block16 expected = answer_of(challenge);
  HRESULT hr = send(usb, challenge.data(), uint32_t(challenge.size()));
  if (FAILED(hr)) return hr;
  uint8_t code = proto::kChallengeAnswerFirst;
  if (!LogVerbose()) {
    std::mt19937 codes{uint32_t(win::SystemTicks()) ^ code_salt};
    do {
      code = uint8_t(proto::kChallengeAnswerFirst + codes() % proto::kChallengeRangeSize);
    } while (!proto::IsChallengeAnswerCode(code));
  }
  proto::Block16 answer{};
  uint32_t got = 0;
  hr = usb.VenReq({1, code, 0, 0}, answer.data(), uint32_t(answer.size()), &got, true);
  if (FAILED(hr)) return hr;
  if (got != answer.size() || answer != expected) {
    OSTREL_TRACE_ERROR("%s: fail", "bCheckCRC");
    return E_CRC_MISMATCH;
  }
  return S_OK;
}

HRESULT CUsb::bCheckCRC() {
  return RunChallenge(
      *this, proto::ChallengeAnswer,
      [](CUsb& usb, const uint8_t* bytes, uint32_t length) { return usb.SendChallenge(bytes, length); }, 0x9E3779B9u);
}

HRESULT CUsb::SendChallenge(const uint8_t* bytes, uint32_t length) {
  uint8_t code = proto::kChallengeSendFirst;
  if (!LogVerbose()) {
    std::mt19937 codes{uint32_t(win::SystemTicks())};
    code = uint8_t(proto::kChallengeSendFirst + codes() % proto::kChallengeRangeSize);
  }
  std::vector<uint8_t> copy(bytes, bytes + length);
  return VenReq({0, code, 0, 0}, copy.data(), length, nullptr, true);
}

HRESULT CUsb::bLegacyInit(uint8_t step) {
  OSTREL_TRACE("%s: %hhu", "bLegacyInit", step);
  return VenReq({0, 0x01, step, 0x0F}, nullptr, 0, nullptr, true);
}

HRESULT CUsb::bLegacyFini() {
  OSTREL_TRACE("%s: <--", "bLegacyFini");
  HRESULT hr;
  if (revision_ > 4) {
    hr = VenReq({0, 0x17, 0, 0}, nullptr, 0, nullptr, true);
  } else {
    uint8_t answer[2];
    hr = VenReq({1, 0x17, 0, 0}, answer, 2, nullptr, true);
  }
  OSTREL_TRACE("%s: -->", "bLegacyFini");
  return hr;
}

void CUsb::ResetPort() {
  OSTREL_TRACE("%s", "ResetPort");
  if (kernel_driver_ && device_) device_->ResetPort();
}

int64_t CUsb::ReadPipe(uint32_t pipe, void* buffer, uint32_t size, win::Event* cancel) {
  if (!device_) return E_UNEXPECTED;
  const uint8_t in_pipe = uint8_t(pipe | 0x80);
  usb::BulkRead read(static_cast<uint8_t*>(buffer), size);
  const uint32_t started = device_->SubmitBulkRead(in_pipe, read);
  if (started != 0) {
    OSTREL_TRACE_ERROR("%s: errno = %u", "ReadPipe", started);
    return started == ERROR_INVALID_FUNCTION ? E_INVALIDARG : HRESULT_FROM_WIN32(started);
  }
  // No time-out: the read ends with its data, the cancel event or a failure.
  const uint32_t w = cancel != nullptr ? win::WaitForMultiple({&read.done, cancel}, false, INFINITE)
                                       : read.done.Wait(INFINITE);
  if (w == WAIT_OBJECT_0 && read.error == 0) return read.bytes;
  // A cancel or a failed completion leaves nothing in flight on the pipe.
  OSTREL_TRACE("%s: abort pipe = %u", "ReadPipe", pipe);
  device_->AbortPipe(in_pipe);
  read.done.Wait(INFINITE);
  return E_UNEXPECTED;
}

int64_t CUsb::WritePipe(uint32_t pipe, const void* buffer, uint32_t size) {
  OSTREL_TRACE_VERBOSE("%s: %u, %p, %u", "WritePipe", pipe, buffer, size);
  if (!device_) return E_UNEXPECTED;
  uint32_t done = 0;
  const uint32_t error = device_->WritePipe(uint8_t(pipe), static_cast<const uint8_t*>(buffer), size, &done);
  return error == 0 ? int64_t(done) : int64_t(HRESULT_FROM_WIN32(error));
}

HRESULT CUsb::FeedPipe(uint32_t pipe) {
  OSTREL_TRACE_VERBOSE("%s: %u", "FeedPipe", pipe);
  return VenReq({0, 0x36, uint16_t(pipe), 0}, nullptr, 0, nullptr, true);
}

float CUsb::ReadBoardTemperature() {
  uint8_t b[2] = {};
  uint32_t got = 0;
  if (FAILED(VenReq({1, 0x28, 0, 0}, b, 2, &got, true)) || got < 2) return -2732.0f;
  int32_t v = (int32_t(b[0]) << 3) | (b[1] >> 5);
  if (v & 0x400) v -= 0x800;
  return float(v) * 0.125f;
}

HRESULT CUsb::ResetHW() {
  OSTREL_TRACE("%s", "ResetHW");
  return VenReq({0, 0x25, 0, 0}, nullptr, 0, nullptr, true);
}

HRESULT CUsb::GetEepromSize(uint32_t& size) {
  uint8_t b[2] = {};
  uint32_t got = 0;
  const HRESULT hr = VenReq({1, 0x2B, 0, 0}, b, 2, &got, false);
  if (FAILED(hr)) return hr;
  if (got < 2) return E_FAIL;
  size = uint32_t(b[0]) << 8 | b[1];
  eeprom_size_ = size;
  return S_OK;
}

namespace {

// EEPROM pieces: 4096 bytes each at their own 16-bit address.
template <class Byte>
int64_t EepromPieces(CUsb& usb, uint8_t direction, uint8_t request, uint32_t address, Byte* buffer, uint32_t length,
                     uint32_t known_size, const char* tag) {
  if (length == 0) return 0;
  const uint64_t end = uint64_t(address) + length;
  // Nothing may wrap onto the start of the storage (the name record lives there).
  if (end > kEepromAddressRange || (known_size != 0 && end > known_size)) {
    OSTREL_TRACE_ERROR("%s: out of range, 0x%x, %u", tag, address, length);
    return E_INVALIDARG;
  }
  uint32_t sum = 0;
  for (uint32_t at = 0; at < length; at += kPiece) {
    const uint32_t piece = length - at < kPiece ? length - at : kPiece;
    uint32_t got = 0;
    const HRESULT hr = usb.VenReq({direction, request, uint16_t(address + at), 0},
                                  const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(buffer) + at), piece, &got,
                                  false);
    if (FAILED(hr)) return hr;
    sum += got;
  }
  OSTREL_TRACE("%s: ok, %u", tag, sum);
  return sum;
}

}  // namespace

int64_t CUsb::ReadEEPROM(uint32_t address, void* buffer, uint32_t length) {
  return EepromPieces(*this, 1, GetEepromReadRequest(), address, static_cast<uint8_t*>(buffer), length, eeprom_size_,
                      "ReadEEPROM");
}

int64_t CUsb::WriteEEPROM(uint32_t address, const void* buffer, uint32_t length) {
  return EepromPieces(*this, 0, GetEepromWriteRequest(), address, static_cast<const uint8_t*>(buffer), length,
                      eeprom_size_, "WriteEEPROM");
}

uint32_t CUsb::bDPRead(void* buffer, uint32_t size, uint32_t address) {
  uint32_t got = 0;
  const HRESULT hr = VenReq({1, 0x20, uint16_t(address), uint16_t(address >> 16)}, buffer, size, &got, true);
  const uint32_t answer = FAILED(hr) || got > size ? 0 : got;
  OSTREL_TRACE("%s: addr = %u, size = %u, return = %u", "bDPRead", address, size, answer);
  return answer;
}

uint32_t CUsb::ReadDefect(uint32_t length, void* buffer) {
  OSTREL_TRACE("%s: %u", "ReadDefect", length);
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (uint32_t at = 0; at < length; at += kPiece) {
    const uint32_t piece = length - at < kPiece ? length - at : kPiece;
    if (bDPRead(bytes + at, piece, at) != piece) return 0;
  }
  return length;
}

uint32_t CUsb::WriteDefect(uint32_t length, const void* buffer) {
  OSTREL_TRACE("%s: %u", "WriteDefect", length);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  uint32_t written = 0;
  for (uint32_t at = 0; at < length; at += kPiece) {
    const uint32_t piece = length - at < kPiece ? length - at : kPiece;
    std::vector<uint8_t> copy(bytes + at, bytes + at + piece);
    uint32_t got = 0;
    const HRESULT hr = VenReq({0, 0x21, uint16_t(at), uint16_t(at >> 16)}, copy.data(), piece, &got, true);
    const uint32_t answer = FAILED(hr) ? 0 : got;
    OSTREL_TRACE("%s: addr = %u, size = %u, return = %u", "bDPWrite", at, piece, answer);
    written += answer;
    if (answer != piece) break;
  }
  return written;
}

}  // namespace ostrel
