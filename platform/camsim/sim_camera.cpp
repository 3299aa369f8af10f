#include "camsim/sim_camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "camsim/sim_ef_lens.h"
#include "camsim/sim_update_flash.h"
#include "win/clock.h"

namespace camsim {

namespace proto = usb::protocol;
using usb::SimResult;

namespace {

// A raw temperature code of the sensor encodings, rounded to the nearest code and
// kept to 16 bits.
uint32_t TemperatureCode(ResponderKind kind, double celsius, int32_t offset) {
  double raw = 0;
  switch (kind) {
    case ResponderKind::kTemperatureBoardHigh:
    case ResponderKind::kTemperatureBoardLow: raw = (celsius + 287.09 - offset) / 0.3213; break;
    case ResponderKind::kTemperatureChipLow:
    case ResponderKind::kTemperatureChipHigh: raw = (246.312 - celsius) / 0.304; break;
    case ResponderKind::kTemperaturePortOne: raw = (celsius * 10.0 + 500.0) * 0.12439; break;
    case ResponderKind::kTemperaturePortTwo: raw = celsius * 10.0 / 7.619047619047619 + 51.784; break;
    default: return 0;
  }
  const uint32_t code = uint32_t(std::clamp(std::lround(raw), 0L, 0xFFFFL));
  const bool high = kind == ResponderKind::kTemperatureBoardHigh || kind == ResponderKind::kTemperatureChipHigh;
  const bool low = kind == ResponderKind::kTemperatureBoardLow || kind == ResponderKind::kTemperatureChipLow;
  return high ? code >> 8 : low ? code & 0xFF : code;
}


// Requests the device knows that carry no register: answered OK, IN data zeroed
// (except where the switch in HandleLocked answers otherwise).
// 0x91 is the sensor start-up command some boards take before the stream enable.
constexpr uint8_t kPlainRequests[] = {0x01, 0x11, 0x17, 0x23, 0x25, 0x2A, 0x2F, 0x36, 0x81, 0x82, 0x83,
                                      0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x91, 0xD9, 0xED};

// The lens-interface registers answer in the register and the FPGA space alike.
bool LensSpace(Space space) { return space == Space::kFpga || space == Space::kRegister; }

bool IsPlainRequest(uint8_t request) {
  return std::find(std::begin(kPlainRequests), std::end(kPlainRequests), request) != std::end(kPlainRequests);
}

uint16_t LittleEndian16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

SimCamera::SimCamera(const Profile& profile)
    : profile_(profile), hostile_random_(1), temperature_eighths_(profile.temperature_eighths) {
  eeprom_.assign(profile.eeprom_size, 0xFF);
  std::copy_n(profile.eeprom_image.begin(), std::min<size_t>(profile.eeprom_image.size(), eeprom_.size()),
              eeprom_.begin());
  defect_.assign(profile.defect_size, 0);
  std::copy_n(profile.defect_image.begin(), std::min<size_t>(profile.defect_image.size(), defect_.size()),
              defect_.begin());
}

void SimCamera::SetFaults(const Faults& faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
  hostile_random_.seed(faults.hostile_seed);
}

void SimCamera::SetTemperatureEighths(int32_t eighths) {
  std::lock_guard lock(mutex_);
  temperature_eighths_ = eighths;
}

uint16_t SimCamera::Token() const {
  std::lock_guard lock(mutex_);
  return token_;
}

uint32_t SimCamera::Register(Space space, uint32_t address) const {
  std::lock_guard lock(mutex_);
  auto it = registers_.find({space, address});
  return it == registers_.end() ? 0 : it->second;
}

bool SimCamera::HoldsRegister(Space space, uint32_t address) const {
  std::lock_guard lock(mutex_);
  return registers_.contains({space, address});
}

std::vector<uint8_t> SimCamera::Eeprom() const {
  std::lock_guard lock(mutex_);
  return eeprom_;
}

std::vector<uint8_t> SimCamera::DefectStorage() const {
  std::lock_guard lock(mutex_);
  return defect_;
}

void SimCamera::AttachLens(SimEfLens* lens) {
  std::lock_guard lock(mutex_);
  lens_ = lens;
}

void SimCamera::PushEvent(std::vector<uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(bytes));
  }
  event_ready_.Set();
}

void SimCamera::SetFrameSource(FrameSource source) {
  std::lock_guard lock(mutex_);
  frame_source_ = std::move(source);
}

uint32_t SimCamera::UnknownRequests() const {
  std::lock_guard lock(mutex_);
  return unknown_;
}

usb::DeviceDescriptor SimCamera::Descriptor() const {
  usb::DeviceDescriptor d;
  d.bcdUSB = profile_.usb3 ? 0x0300 : 0x0200;
  d.bMaxPacketSize0 = profile_.usb3 ? 9 : 64;
  d.idVendor = profile_.vendor_id;
  d.idProduct = profile_.product_id;
  d.bcdDevice = profile_.bcd_device;
  return d;
}

uint16_t SimCamera::KeyLocked() const { return proto::RequestKey(token_); }

namespace {

Op RequestOp(OpKind kind, const usb::ControlSetup& setup, uint32_t length) {
  Op op;
  op.kind = kind;
  op.in = setup.IsIn();
  op.request = setup.request;
  op.wire_value = setup.value;
  op.wire_index = setup.index;
  op.length = length;
  return op;
}

}  // namespace

void SimCamera::LogRequestLocked(const usb::ControlSetup& setup, uint32_t length) {
  AddOp(RequestOp(OpKind::kVendorRequest, setup, length));
}

bool SimCamera::FaultLocked(const usb::ControlSetup& setup, uint8_t* data, uint32_t length, Reply& reply) {
  if (faults_.stall_request == int32_t(setup.request)) {
    reply.result = SimResult::kStall;
    return true;
  }
  if (faults_.timeout_next > 0) {
    --faults_.timeout_next;
    reply.result = SimResult::kTimeout;
    return true;
  }
  if (faults_.stall_next > 0 && faults_.stall_after > 0) {
    --faults_.stall_after;
  } else if (faults_.stall_next > 0) {
    --faults_.stall_next;
    reply.result = SimResult::kStall;
    return true;
  }
  if (faults_.hostile && setup.IsIn()) {
    // Any length up to the host's buffer, any bytes, now and then a stall.
    if (hostile_random_() % 8 == 0) {
      reply.result = SimResult::kStall;
      return true;
    }
    const uint32_t n = length == 0 ? 0 : uint32_t(hostile_random_() % (length + 1));
    for (uint32_t i = 0; i < n; ++i) data[i] = uint8_t(hostile_random_());
    reply.transferred = n;
    return true;
  }
  return false;
}

namespace {

// The operations of the control request this thread is handling, for the observer.
thread_local std::vector<Op>* t_request_ops = nullptr;

}  // namespace

void SimCamera::AddOp(const Op& op) {
  trace_.Add(op);
  if (t_request_ops != nullptr) t_request_ops->push_back(op);
}

void SimCamera::SetOpObserver(std::function<void(const Op&)> observer) {
  std::lock_guard lock(mutex_);
  op_observer_ = std::move(observer);
}

usb::SimResult SimCamera::Control(const usb::ControlSetup& setup, uint8_t* data, uint32_t length,
                                  uint32_t& transferred) {
  std::vector<Op> ops;
  return Control(setup, data, length, transferred, ops);
}

usb::SimResult SimCamera::Control(const usb::ControlSetup& setup, uint8_t* data, uint32_t length,
                                  uint32_t& transferred, std::vector<Op>& ops) {
  transferred = 0;
  std::function<void(const Op&)> observer;
  {
    std::lock_guard lock(mutex_);
    observer = op_observer_;
  }
  ops.clear();
  t_request_ops = &ops;
  const usb::SimResult result = ControlTraced(setup, data, length, transferred);
  t_request_ops = nullptr;
  if (observer) {
    for (const Op& op : ops) observer(op);
  }
  return result;
}

usb::SimResult SimCamera::ControlTraced(const usb::ControlSetup& setup, uint8_t* data, uint32_t length,
                                        uint32_t& transferred) {
  Reply reply;
  if (!setup.IsIn() && (setup.request == 0xDA || setup.request == 0x22 || setup.request == 0xDB)) {
    reply = BulkList(setup, data, length);
  } else {
    std::lock_guard lock(mutex_);
    LogRequestLocked(setup, length);
    if (!FaultLocked(setup, data, length, reply)) reply = HandleLocked(setup, data, length);
  }
  transferred = reply.transferred;
  return reply.result;
}

SimCamera::Reply SimCamera::BulkList(const usb::ControlSetup& setup, const uint8_t* data, uint32_t length) {
  const bool triples = setup.request == 0x22;
  const uint32_t entry = triples ? 6 : 4;
  Reply reply;
  {
    std::lock_guard lock(mutex_);
    LogRequestLocked(setup, length);
    pending_fpga_.reset();
    if (FaultLocked(setup, nullptr, length, reply)) return reply;
    if (length % entry != 0 || length > 4096) return UnknownLocked(setup, length);
    Op begin;
    begin.kind = OpKind::kBulkListBegin;
    begin.request = setup.request;
    begin.value = length / entry;
    begin.length = length;
    AddOp(begin);
  }
  // Entries one by one: a camera-side wait delays what follows it.
  for (uint32_t at = 0; at + entry <= length; at += entry) {
    const uint8_t* e = data + at;
    uint32_t wait_ms = 0;
    {
      std::lock_guard lock(mutex_);
      // Pairs: {register, value}; triples: {space selector, register, value} with
      // selector 0 register, 1 FPGA, 2 sensor, or the camera's own targets: 0x02BA
      // its FPGA registers (those of request 0x0B), 0x0134, 0x0120, 0x0160 and 0x0166 the
      // image sensor on I2C (those of request 0x26), as are 0x016C (an 8-bit register)
      // and 0x026C (a 16-bit register pair); 0xFFFF in the first word is a wait.
      const uint16_t first = LittleEndian16(e);
      if (first == 0xFFFF) {
        wait_ms = triples ? LittleEndian16(e + 4) : LittleEndian16(e + 2);
        Op op;
        op.kind = OpKind::kCameraWait;
        op.request = setup.request;
        op.value = wait_ms;
        AddOp(op);
      } else if (!triples) {
        // 0xDB carries the image sensor's I2C pairs (those of request 0x26).
        const Space space = setup.request == 0xDB ? Space::kSonyI2c : Space::kRegister;
        WriteLocked(space, first, LittleEndian16(e + 2), setup.request, false);
      } else {
        const bool i2c = first == 0x0134 || first == 0x0120 || first == 0x0160 || first == 0x0166 ||
                         first == 0x016C || first == 0x026C;
        const Space space = first == 1   ? Space::kFpga
                            : first == 2 ? Space::kSensor
                            : i2c        ? Space::kSonyI2c
                                         : Space::kRegister;
        WriteLocked(space, LittleEndian16(e + 2), LittleEndian16(e + 4), setup.request, false);
      }
    }
    if (wait_ms > 0) win::SleepMs(wait_ms);
  }
  std::lock_guard lock(mutex_);
  Op end;
  end.kind = OpKind::kBulkListEnd;
  end.request = setup.request;
  AddOp(end);
  reply.transferred = length;
  return reply;
}

void SimCamera::WriteLocked(Space space, uint32_t address, uint32_t value, uint8_t request, bool legacy_form) {
  registers_[{space, address}] = value;
  if (lens_ != nullptr && LensSpace(space) && address >= 0x3001 && address <= 0x3034) {
    lens_->WriteRegister(uint16_t(address), uint16_t(value));
  }
  if (profile_.focuser && space == Space::kFpga) focuser_.Write(uint16_t(address), uint16_t(value));
  if (profile_.filter_wheel && space == Space::kFpga) wheel_.Write(uint16_t(address), uint16_t(value));
  Op op;
  op.kind = OpKind::kRegisterWrite;
  op.space = space;
  op.request = request;
  op.address = address;
  op.value = value;
  op.legacy_form = legacy_form;
  AddOp(op);
  ApplyWriteRulesLocked(space, address, value);
}

// ---- Write rules, shared by the plain writes and the CCD's 32-bit pairs ----
void SimCamera::ApplyWriteRulesLocked(Space space, uint32_t address, uint32_t value) {
  for (const WriteRule& rule : profile_.rules) {
    if (rule.space == space && rule.address == address && (rule.value == kAnyValue || rule.value == value)) {
      registers_[{rule.target_space, rule.target_address}] = rule.target_value;
    }
  }
  if (profile_.controller != nullptr && space == Space::kRegister) ControllerWriteLocked(address, value);
}
// ---- end write rules ----

uint32_t SimCamera::ReadLocked(Space space, uint32_t address, uint8_t request) {
  uint32_t value = 0;
  auto stored = registers_.find({space, address});
  if (stored != registers_.end()) value = stored->second;
  uint16_t lens_value = 0;
  if (lens_ != nullptr && LensSpace(space) && address >= 0x3100 && address <= 0x311A &&
      lens_->ReadRegister(uint16_t(address), &lens_value) == S_OK) {
    value = lens_value;
  }
  uint16_t focuser_value = 0;
  if (profile_.focuser && space == Space::kFpga && focuser_.Read(uint16_t(address), &focuser_value) == S_OK) {
    value = focuser_value;
  }
  std::array<uint8_t, 4> wheel_reply{};
  if (profile_.filter_wheel && space == Space::kFpga && wheel_.Read(uint16_t(address), wheel_reply) == S_OK) {
    value = uint32_t(wheel_reply[0]) << 8 | wheel_reply[1];  // the 0x0C answer adds the status byte
  }
  for (const Responder& r : profile_.responders) {
    if (r.space != space || r.address != address) continue;
    switch (r.kind) {
      case ResponderKind::kConstant: value = r.value; break;
      case ResponderKind::kSequence: {
        size_t& at = sequence_positions_[{space, address}];
        value = r.sequence.empty() ? 0 : r.sequence[std::min(at, r.sequence.size() - 1)];
        ++at;
        break;
      }
      case ResponderKind::kEcho: break;  // the stored value is the last write
      case ResponderKind::kTemperature: value = uint32_t(temperature_eighths_ * 10 / 8); break;
      default: value = TemperatureCode(r.kind, temperature_eighths_ / 8.0, int32_t(r.value)); break;
    }
    break;
  }
  if (profile_.controller != nullptr && space == Space::kSensor && address == profile_.controller->data_register) {
    if (const std::optional<uint16_t> variable = ControllerSelectionLocked()) {
      const auto held = controller_variables_.find(*variable);
      value = held == controller_variables_.end() ? 0 : held->second;
    }
  }
  Op op;
  op.kind = OpKind::kRegisterRead;
  op.space = space;
  op.request = request;
  op.address = address;
  op.value = value;
  AddOp(op);
  return value;
}

// ---- On-sensor controller ----

uint16_t SimCamera::ControllerVariable(uint16_t variable) const {
  std::lock_guard lock(mutex_);
  const auto held = controller_variables_.find(variable);
  return held == controller_variables_.end() ? 0 : held->second;
}

std::optional<uint16_t> SimCamera::ControllerSelectionLocked() const {
  const SensorController& c = *profile_.controller;
  const auto page = registers_.find({Space::kRegister, c.page_register});
  if (page == registers_.end() || page->second != c.page) return std::nullopt;
  const auto selected = registers_.find({Space::kRegister, c.address_register});
  return uint16_t(selected == registers_.end() ? 0 : selected->second);
}

void SimCamera::ControllerWriteLocked(uint32_t address, uint32_t value) {
  const SensorController& c = *profile_.controller;
  if (address != c.data_register) return;
  const std::optional<uint16_t> variable = ControllerSelectionLocked();
  if (!variable) return;
  controller_variables_[*variable] = uint16_t(value);
  if (*variable != c.command_variable) return;
  for (const ControllerCommand& command : c.commands) {
    if (command.command == value) controller_variables_[c.state_variable] = command.state;
  }
}

// ---- end of the on-sensor controller ----

void SimCamera::SensorWindowWriteLocked(uint16_t index, uint16_t value, uint8_t request, bool legacy_form) {
  switch (profile_.window) {
    case SensorWindow::kAddr16Data8:
      WriteLocked(Space::kSensor, uint32_t(((index & 0xFF) << 8) | (value >> 8)), value & 0xFFu, request,
                  legacy_form);
      return;
    case SensorWindow::kAddr8Data16:
      WriteLocked(Space::kSensor, index & 0xFFu, value, request, legacy_form);
      return;
    case SensorWindow::kPair:
      if ((index & 0xFF00) == 0x1000) {
        pair_low_ = std::make_pair(uint8_t(index & 0xFF), value);
      } else if (pair_low_) {
        WriteLocked(Space::kSensor, uint32_t(((index & 0xFF) << 8) | pair_low_->first), value, request,
                    legacy_form);
        pair_low_.reset();
      }
      return;
    case SensorWindow::kNone: break;
  }
  WriteLocked(Space::kRegister, index, value, request, legacy_form);
}

SimCamera::Reply SimCamera::StorageLocked(bool eeprom, bool in, uint32_t address, uint8_t* data, uint32_t length) {
  std::vector<uint8_t>& store = eeprom ? eeprom_ : defect_;
  Reply reply;
  // Nothing wraps: a transfer past the end is refused as a whole.
  uint32_t n = length;
  if (address > store.size()) {
    reply.result = SimResult::kStall;
    return reply;
  }
  if (uint64_t(address) + length > store.size()) {
    if (eeprom || !in) {
      reply.result = SimResult::kStall;
      return reply;
    }
    n = uint32_t(store.size() - address);  // a defect read answers what is there
  }
  if (in) {
    std::memcpy(data, store.data() + address, n);
  } else {
    std::memcpy(store.data() + address, data, n);
  }
  Op op;
  op.kind = eeprom ? (in ? OpKind::kEepromRead : OpKind::kEepromWrite) : (in ? OpKind::kDefectRead : OpKind::kDefectWrite);
  op.address = address;
  op.length = n;
  AddOp(op);
  reply.transferred = n;
  return reply;
}

SimCamera::Reply SimCamera::UnknownLocked(const usb::ControlSetup& setup, uint32_t length) {
  ++unknown_;
  AddOp(RequestOp(OpKind::kUnknown, setup, length));
  Reply reply;
  reply.result = SimResult::kStall;
  return reply;
}

SimCamera::Reply SimCamera::HandleLocked(const usb::ControlSetup& setup, uint8_t* data, uint32_t length) {
  Reply reply;
  const bool in = setup.IsIn();
  const uint8_t request = setup.request;
  // A camera's own sensor request codes are served as the base's.
  const uint8_t served = profile_.cmos_read_request != 0 && request == profile_.cmos_read_request     ? 0x0A
                         : profile_.cmos_write_request != 0 && request == profile_.cmos_write_request ? 0x0B
                                                                                                      : request;
  const uint16_t key = KeyLocked();
  const bool ccd = profile_.base == SensorBase::kCcd;
  const bool c2630 = profile_.base == SensorBase::kC2630;
  auto pending_fpga = pending_fpga_;
  pending_fpga_.reset();
  // Register writes: OUT without data, or on legacy firmware IN with one byte.
  auto write_form_ok = [&] { return in ? length == 1 : length == 0; };
  auto answer_write = [&] {
    if (in) data[0] = 0;
    reply.transferred = in ? 1 : 0;
  };

  if (request == proto::kCheckRequest || (c2630 && request == proto::kC2630CheckRequest)) {
    const uint32_t want = request == proto::kCheckRequest ? 2 : 4;
    if (!in || length < want) return UnknownLocked(setup, length);
    token_ = setup.value;
    const uint64_t now = win::SteadyNs();
    if (!checking_) {
      checking_ = true;
      first_check_ns_ = now;
    }
    const bool ready = !faults_.never_ready && now - first_check_ns_ >= uint64_t(profile_.ready_delay_ms) * 1000000u;
    std::memset(data, 0, want);
    if (ready) {
      checking_ = false;
      if (request == proto::kCheckRequest) {
        data[0] = proto::kReadyCode;
      } else {
        const proto::C2630CheckWords w = proto::C2630CheckAnswer(setup.value, setup.index);
        data[0] = uint8_t(w.first);
        data[1] = uint8_t(w.first >> 8);
        data[2] = uint8_t(w.second);
        data[3] = uint8_t(w.second >> 8);
      }
    }
    reply.transferred = want;
    return reply;
  }
  const bool send_code = c2630 ? proto::IsC2630SendCode(request) : proto::IsChallengeSendCode(request);
  if (send_code && !in && length == proto::kChallengeLength) {
    proto::Block16 challenge{};
    std::memcpy(challenge.data(), data, 16);
    challenge_answer_ = c2630 ? proto::C2630ChallengeAnswer(challenge) : proto::ChallengeAnswer(challenge);
    have_challenge_ = true;
    reply.transferred = 16;
    return reply;
  }
  if (proto::IsChallengeAnswerCode(request) && in && length == proto::kChallengeLength) {
    if (!have_challenge_) return UnknownLocked(setup, length);
    std::memcpy(data, challenge_answer_.data(), 16);
    if (faults_.wrong_challenge) data[5] ^= 0x5A;
    have_challenge_ = false;
    reply.transferred = 16;
    return reply;
  }

  if (profile_.chamber != nullptr && request == proto::kChamberRequest && !c2630) {
    // The chamber sensor answers only the read scrambled as a register read of its selector.
    if (!in || length != 6 || uint16_t(setup.value ^ key) != 0 || uint16_t(setup.index ^ key) != proto::kChamberSelector)
      return UnknownLocked(setup, length);
    const uint16_t t = profile_.chamber->temperature_raw;
    const uint16_t h = profile_.chamber->humidity_raw;
    const uint8_t answer[6] = {uint8_t(t >> 8), uint8_t(t), 0, uint8_t(h >> 8), uint8_t(h), 0};
    std::memcpy(data, answer, 6);
    reply.transferred = 6;
    return reply;
  }
  if (profile_.st4_port && request >= SimSt4Port::kStateRequest && request <= SimSt4Port::kLastPulseRequest)
    return St4Locked(setup, data, length);
  if (profile_.fpga_spi && request >= SimFpgaSpi::kRequestCommand && request <= SimFpgaSpi::kRequestMode)
    return FpgaSpiLocked(setup, data, length);

  switch (served) {
    case 0x0B:
      if (!write_form_ok()) break;
      {
        const uint16_t index = uint16_t(setup.index ^ key);
        const uint16_t value = uint16_t(setup.value ^ key);
        if (profile_.window != SensorWindow::kNone && (index & 0xFE00) == 0x1000) {
          SensorWindowWriteLocked(index, value, request, in);
        } else {
          WriteLocked(Space::kRegister, index, value, request, in);
        }
      }
      answer_write();
      return reply;
    case 0x51:
      // The C2630 bridge's own registers: value and index plain, no data stage.
      if (!c2630 || in || length != 0) break;
      WriteLocked(Space::kFpga, setup.index, setup.value, request, false);
      return reply;
    case 0x26:
      if (!write_form_ok()) break;
      WriteLocked(Space::kSonyI2c, uint16_t(setup.index ^ key), uint16_t(setup.value ^ key), request, in);
      answer_write();
      return reply;
    case 0x27: {
      // The sensor's own register read: plain index, {value, status}. A responder's
      // high byte, where set, is the status the read answers (8: read done).
      if (!in || length < 2) break;
      const uint32_t v = ReadLocked(Space::kSonyI2c, setup.index, request);
      data[0] = uint8_t(v);
      data[1] = (v >> 8 & 0xFF) != 0 ? uint8_t(v >> 8) : 8;
      reply.transferred = 2;
      return reply;
    }
    case 0x0D:
      if (!write_form_ok()) break;
      if (ccd) {
        WriteLocked(Space::kFpga, setup.index, setup.value, request, in);
        pending_fpga_ = std::make_pair(setup.value, setup.index);
      } else {
        WriteLocked(Space::kFpga, uint16_t(setup.index ^ key), uint16_t(setup.value ^ key), request, in);
      }
      answer_write();
      return reply;
    case 0x0E:
      if (!ccd || !write_form_ok()) break;
      {
        const uint32_t address = uint16_t(setup.index ^ key);
        const uint32_t low = uint16_t(setup.value ^ key);
        auto old = registers_.find({Space::kCcd32, address});
        uint32_t high = old == registers_.end() ? 0 : old->second >> 16;
        if (pending_fpga && uint16_t(pending_fpga->second ^ key) == address) {
          // The 0x0D before was the high half: it was no FPGA write.
          high = uint16_t(pending_fpga->first ^ key);
          registers_.erase({Space::kFpga, pending_fpga->second});
          Op op;
          op.kind = OpKind::kRegisterWrite;
          op.space = Space::kCcd32;
          op.request = request;
          op.address = address;
          op.value = (high << 16) | low;
          op.legacy_form = in;
          trace_.ReplaceLastOfKind(op);
          registers_[{Space::kCcd32, address}] = op.value;
          ApplyWriteRulesLocked(Space::kCcd32, address, op.value);
          // The request's own operation, as far as observers are concerned.
          if (t_request_ops != nullptr) t_request_ops->push_back(op);
        } else {
          WriteLocked(Space::kCcd32, address, (high << 16) | low, request, in);
        }
      }
      answer_write();
      return reply;
    case 0x08:
      if (in) break;
      if (length == 0) {
        const uint16_t value = uint16_t(setup.value ^ key);
        const uint16_t index = uint16_t(setup.index ^ key);
        WriteLocked(Space::kAfe, index >> 8, uint32_t(value << 8) | (index & 0xFFu), request, false);
        return reply;
      }
      if (length == 5) {
        const uint8_t kb = proto::AfeKeyByte(token_);
        uint8_t b[5];
        for (int i = 0; i < 5; ++i) b[i] = uint8_t(data[i] ^ kb);
        const uint32_t address = b[0] | uint32_t(b[1] & 0x0F) << 8;
        // Values of up to 28 bits: the last byte carries bits 20-27.
        const uint32_t value = uint32_t(b[1] >> 4) | uint32_t(b[2]) << 4 | uint32_t(b[3]) << 12 |
                               uint32_t(b[4]) << 20;
        WriteLocked(Space::kAfe, address, value, request, false);
        reply.transferred = 5;
        return reply;
      }
      break;
    case 0x0A: {
      if (in && length == 3) {
        // The CMOS base's sensor read: plain index, the word in bytes 0 and 1.
        const uint32_t v = ReadLocked(Space::kSensor, setup.index, request);
        data[0] = uint8_t(v >> 8);
        data[1] = uint8_t(v);
        data[2] = 0;
        reply.transferred = 3;
        return reply;
      }
      if (!in && length == 0 && profile_.clock_request && request == 0x0A) return reply;
      if (!in || length != 2) break;
      const uint32_t v = ReadLocked(Space::kRegister, uint16_t(setup.index ^ key), request);
      data[0] = uint8_t(v >> 8);
      data[1] = uint8_t(v);
      reply.transferred = 2;
      return reply;
    }
    case 0x0C: {
      // Some FPGAs are asked for the bare word (two bytes, no status byte).
      if (in && length == 2 && !ccd) {
        const uint32_t v = ReadLocked(Space::kFpga, setup.index, request);
        data[0] = uint8_t(v >> 8);
        data[1] = uint8_t(v);
        reply.transferred = 2;
        return reply;
      }
      if (!in || length != 4) break;
      if (ccd) {
        const uint32_t v = ReadLocked(Space::kCcd32, setup.index, request);
        data[0] = uint8_t(v >> 24);
        data[1] = uint8_t(v >> 16);
        data[2] = uint8_t(v >> 8);
        data[3] = uint8_t(v);
      } else {
        const uint32_t v = ReadLocked(Space::kFpga, setup.index, request);
        data[0] = uint8_t(v >> 8);
        data[1] = uint8_t(v);
        data[2] = profile_.fpga_status;  // 8: read done
        data[3] = 0;
      }
      reply.transferred = 4;
      return reply;
    }
    case 0x2B:
      if (!in || length < 2) break;
      data[0] = uint8_t(eeprom_.size() >> 8);
      data[1] = uint8_t(eeprom_.size());
      // A full 64 KiB part answers 0: the size does not fit 16 bits.
      reply.transferred = 2;
      return reply;
    case 0xEF:
    case 0xEE:
      if (in != (request == 0xEF)) break;
      return StorageLocked(true, in, setup.value, data, length);
    case 0x20:
    case 0x21:
      if (in != (request == 0x20)) break;
      return StorageLocked(false, in, uint32_t(setup.value) | uint32_t(setup.index) << 16, data, length);
    case 0x28: {
      if (!in || length < 2) break;
      const uint16_t raw = uint16_t((uint32_t(temperature_eighths_) & 0x7FFu) << 5);
      data[0] = uint8_t(raw >> 8);
      data[1] = uint8_t(raw);
      reply.transferred = 2;
      return reply;
    }
    case 0x10:
      if (!in || length < 1) break;
      data[0] = profile_.feature_level;
      reply.transferred = 1;
      return reply;
    case 0x1E:
    case 0x1F: {
      if (!in) break;
      const std::string_view text = request == 0x1E ? profile_.fw_version : profile_.hw_version;
      const uint32_t n = std::min<uint32_t>(length, uint32_t(text.size()));
      std::copy_n(text.data(), n, data);
      reply.transferred = n;
      return reply;
    }
    case 0x2E:
      if (!in || length < 1) break;
      data[0] = profile_.device_flag;
      reply.transferred = 1;
      return reply;
    case 0x37:  // bulk stream stopped
      if (!in || length < 1) break;
      data[0] = 1;
      reply.transferred = 1;
      return reply;
    case 0xEC:
      if (in) break;
      uart_.insert(uart_.end(), data, data + length);
      reply.transferred = length;
      return reply;
    case 0xEB: {
      if (!in) break;
      const uint32_t n = std::min<uint32_t>(length, uint32_t(uart_.size()));
      std::copy_n(uart_.begin(), n, data);
      uart_.erase(uart_.begin(), uart_.begin() + n);
      reply.transferred = n;
      return reply;
    }
    default:
      // Update requests are plain here; the flash in front of the camera serves them.
      if (!IsPlainRequest(request) && !ServesUpdateFlash(profile_, request)) break;
      if (in && length > 0) std::memset(data, 0, length);
      reply.transferred = length;
      return reply;
  }
  return UnknownLocked(setup, length);
}

SimCamera::Reply SimCamera::St4Locked(const usb::ControlSetup& setup, uint8_t* data, uint32_t length) {
  Reply reply;
  const bool in = setup.IsIn();
  const bool state = setup.request == SimSt4Port::kStateRequest;
  HRESULT hr = E_INVALIDARG;
  if (state && in && length > 0) {
    std::memset(data, 0, length);
    hr = st4_.In(setup.request, data, length);
  } else if (!state && !in) {
    hr = st4_.Out(setup.request, setup.value, setup.index);
  }
  if (FAILED(hr)) {
    reply.result = SimResult::kStall;
    return reply;
  }
  reply.transferred = in ? length : 0;
  return reply;
}

SimCamera::Reply SimCamera::FpgaSpiLocked(const usb::ControlSetup& setup, uint8_t* data, uint32_t length) {
  Reply reply;
  const bool in = setup.IsIn();
  const HRESULT hr = in ? fpga_spi_.In(setup.request, setup.value, setup.index, data, length)
                        : fpga_spi_.Out(setup.request, setup.value, setup.index, data, length);
  if (FAILED(hr)) {
    reply.result = SimResult::kStall;
    return reply;
  }
  reply.transferred = length;
  return reply;
}

void SimCamera::WithFocuser(const std::function<void(SimFocuser&)>& use) {
  std::lock_guard lock(mutex_);
  use(focuser_);
}

void SimCamera::WithFilterWheel(const std::function<void(SimFilterWheel&)>& use) {
  std::lock_guard lock(mutex_);
  use(wheel_);
}

void SimCamera::WithFpgaSpi(const std::function<void(SimFpgaSpi&)>& use) {
  std::lock_guard lock(mutex_);
  use(fpga_spi_);
}

std::vector<SimSt4Port::Pulse> SimCamera::St4Pulses() const {
  std::lock_guard lock(mutex_);
  return st4_.pulses();
}

usb::SimResult SimCamera::BulkIn(uint8_t pipe, uint8_t* data, uint32_t length, uint32_t& transferred,
                                 win::Event& cancel) {
  transferred = 0;
  if (pipe == profile_.event_endpoint) {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (!events_.empty()) {
          const uint32_t n = std::min<uint32_t>(length, uint32_t(events_.front().size()));
          std::copy_n(events_.front().begin(), n, data);
          events_.pop_front();
          transferred = n;
          return SimResult::kOk;
        }
      }
      if (win::WaitForMultiple({&cancel, &event_ready_}, false, INFINITE) == WAIT_OBJECT_0) {
        return SimResult::kCancelled;
      }
    }
  }
  FrameSource source;
  {
    std::lock_guard lock(mutex_);
    source = frame_source_;
  }
  if (pipe == profile_.frame_endpoint && source) return source(data, length, transferred, cancel);
  // No frames without a source: the read waits, as on a camera that is not streaming.
  cancel.Wait(INFINITE);
  return SimResult::kCancelled;
}

usb::SimResult SimCamera::BulkOut(uint8_t, const uint8_t*, uint32_t length, uint32_t& transferred) {
  transferred = length;
  return SimResult::kOk;
}

void SimCamera::OnBusReset() {
  std::lock_guard lock(mutex_);
  token_ = 0;
  checking_ = false;
  have_challenge_ = false;
  pending_fpga_.reset();
  pair_low_.reset();
}

}  // namespace camsim
