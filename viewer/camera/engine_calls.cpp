#include "engine_calls.h"

#include <algorithm>

#include "camera_pane_state.h"
#include "vgrab/camera_control.h"
#include "vgrab/vgrab.h"

namespace kestrix::camera {

namespace {

// Without a live source every engine call answers "the handle is invalid".
constexpr int32_t kEHandle = int32_t(0x80070006u);

std::optional<int32_t> Read(int32_t (*get)(HVgrab, int32_t, int32_t*), HVgrab h, int32_t id) {
  int32_t value = 0;
  if (h == nullptr || get(h, id, &value) < 0) return std::nullopt;
  return value;
}

std::optional<PropertyRange> Range(int32_t (*range)(HVgrab, int32_t, int32_t*, int32_t*, int32_t*), HVgrab h,
                                   int32_t id) {
  PropertyRange r;
  if (h == nullptr || range(h, id, &r.minimum, &r.maximum, &r.def) < 0) return std::nullopt;
  return r;
}

std::optional<FrameSize> Size(int32_t (*size)(HVgrab, int32_t*, int32_t*), HVgrab h) {
  FrameSize s;
  if (h == nullptr || size(h, &s.width, &s.height) < 0) return std::nullopt;
  return s;
}

bool Yes(int (*query)(HVgrab), HVgrab h) { return h != nullptr && query(h) != 0; }

int32_t Call(int32_t (*call)(HVgrab, int32_t), HVgrab h, int32_t value) {
  return h != nullptr ? call(h, value) : kEHandle;
}

int32_t WithPath(int32_t (*call)(HVgrab, const char*), HVgrab h, const std::string& path) {
  return h != nullptr ? call(h, path.c_str()) : kEHandle;
}

// The white-balance capability bits of a plain device's video amplifier; none when
// the device has no amplifier or no white-balance property.
std::optional<uint32_t> WhiteBalanceCaps(const EngineCalls& engine) {
  auto* amp = static_cast<vgrab::IAMVideoProcAmp*>(engine.GetInterface(vgrab::kIID_IAMVideoProcAmp));
  if (amp == nullptr) return std::nullopt;
  int32_t minimum = 0, maximum = 0, step = 0, def = 0, caps = 0;
  const int32_t hr = amp->GetRange(vgrab::kProcAmpWhiteBalance, &minimum, &maximum, &step, &def, &caps);
  amp->Release();
  if (hr < 0) return std::nullopt;
  return uint32_t(caps);
}

}  // namespace

EngineCalls::EngineCalls(uint64_t engineHandle)
    : engine_(reinterpret_cast<VgrabEngine*>(static_cast<uintptr_t>(engineHandle))) {}

std::optional<int32_t> EngineCalls::GetFbs(int32_t id) const { return Read(vgrab_get_fbs, engine_, id); }
void EngineCalls::PutFbs(int32_t id, int32_t value) const {
  if (engine_ != nullptr) vgrab_put_fbs(engine_, id, value);
}
std::optional<int32_t> EngineCalls::GetHis(int32_t id) const { return Read(vgrab_get_his, engine_, id); }
void EngineCalls::PutHis(int32_t id, int32_t value) const {
  if (engine_ != nullptr) vgrab_put_his(engine_, id, value);
}
std::optional<PropertyRange> EngineCalls::RangeHis(int32_t id) const { return Range(vgrab_range_his, engine_, id); }
std::optional<int32_t> EngineCalls::GetSam(int32_t id) const { return Read(vgrab_get_sam, engine_, id); }
void EngineCalls::PutSam(int32_t id, int32_t value) const {
  if (engine_ != nullptr) vgrab_put_sam(engine_, id, value);
}
std::optional<PropertyRange> EngineCalls::RangeSam(int32_t id) const { return Range(vgrab_range_sam, engine_, id); }

EngineControl::EngineControl(void* object) : object_(object) {}
EngineControl::EngineControl(EngineControl&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
EngineControl::~EngineControl() {
  if (object_ != nullptr) static_cast<vgrab::IControlInterface*>(object_)->Release();
}

// The engine hands out the two IAM interfaces (the newer camera-control and
// amplifier interfaces answer null there), so these are what the forms use.
EngineControl EngineControl::CameraControl(const EngineCalls& engine) {
  return EngineControl(engine.GetInterface(vgrab::kIID_IAMCameraControl));
}
EngineControl EngineControl::VideoProcAmp(const EngineCalls& engine) {
  return EngineControl(engine.GetInterface(vgrab::kIID_IAMVideoProcAmp));
}

std::optional<EngineControl::Range> EngineControl::GetRange(int32_t property) const {
  if (object_ == nullptr) return std::nullopt;
  Range r;
  int32_t step = 0;
  if (static_cast<vgrab::IControlInterface*>(object_)->GetRange(property, &r.minimum, &r.maximum, &step, &r.def,
                                                                 &r.caps) < 0)
    return std::nullopt;
  return r;
}

std::optional<EngineControl::Value> EngineControl::Get(int32_t property) const {
  if (object_ == nullptr) return std::nullopt;
  Value v;
  if (static_cast<vgrab::IControlInterface*>(object_)->Get(property, &v.value, &v.flags) < 0) return std::nullopt;
  return v;
}

int32_t EngineControl::Set(int32_t property, int32_t value, int32_t flags) const {
  return object_ != nullptr ? static_cast<vgrab::IControlInterface*>(object_)->Set(property, value, flags) : kEHandle;
}

void* EngineCalls::GetInterface(const win::GUID& iid) const {
  return engine_ != nullptr ? vgrab_get_interface(engine_, &iid) : nullptr;
}
const VgrabDevice* EngineCalls::Info() const { return engine_ != nullptr ? vgrab_info(engine_) : nullptr; }
bool EngineCalls::EnumName() { return vgrab_enum_name() != 0; }

bool EngineCalls::GetNegative() const { return Yes(vgrab_get_negative, engine_); }
void EngineCalls::PutNegative(bool on) const {
  if (engine_ != nullptr) vgrab_put_negative(engine_, on ? 1 : 0);
}
int32_t EngineCalls::GetFlip() const { return engine_ != nullptr ? vgrab_get_flip(engine_) : 0; }
void EngineCalls::PutFlip(int32_t value, int32_t mask) const {
  if (engine_ != nullptr) vgrab_put_flip(engine_, value, mask);
}
int32_t EngineCalls::GetChrome() const { return engine_ != nullptr ? vgrab_get_chrome(engine_) : 0; }
void EngineCalls::PutChrome(int32_t grey) const {
  if (engine_ != nullptr) vgrab_put_chrome(engine_, grey);
}
uint32_t EngineCalls::GetFourcc() const { return engine_ != nullptr ? vgrab_get_fourcc(engine_) : 0; }

bool EngineCalls::IsDfc() const { return Yes(vgrab_is_dfc, engine_); }
bool EngineCalls::HasDfc() const { return Yes(vgrab_has_dfc, engine_); }
int32_t EngineCalls::DfcEnable(bool on) const { return Call(vgrab_dfc_enable, engine_, on ? 1 : 0); }
int32_t EngineCalls::DfcOnce(int32_t frames) const { return Call(vgrab_dfc_once, engine_, frames); }
int32_t EngineCalls::DfcImport(const std::string& path) const { return WithPath(vgrab_dfc_import, engine_, path); }
int32_t EngineCalls::DfcExport(const std::string& path) const { return WithPath(vgrab_dfc_export, engine_, path); }
bool EngineCalls::IsFfc() const { return Yes(vgrab_is_ffc, engine_); }
bool EngineCalls::HasFfc() const { return Yes(vgrab_has_ffc, engine_); }
int32_t EngineCalls::FfcEnable(bool on) const { return Call(vgrab_ffc_enable, engine_, on ? 1 : 0); }
int32_t EngineCalls::FfcOnce(int32_t frames) const { return Call(vgrab_ffc_once, engine_, frames); }
int32_t EngineCalls::FfcImport(const std::string& path) const { return WithPath(vgrab_ffc_import, engine_, path); }
int32_t EngineCalls::FfcExport(const std::string& path) const { return WithPath(vgrab_ffc_export, engine_, path); }

std::vector<EngineCapability> EngineCalls::Capabilities(bool still) const {
  std::vector<EngineCapability> out;
  if (engine_ == nullptr) return out;
  VgrabCapability* list = nullptr;
  int32_t count = 0;
  const int32_t hr =
      still ? vgrab_get_still_capability(engine_, &list, &count) : vgrab_get_capability(engine_, &list, &count);
  if (hr >= 0 && list != nullptr) {
    for (int32_t i = 0; i < count; ++i) out.push_back({{list[i].width, list[i].height}, list[i].fourcc});
  }
  vgrab_free_capability(list);
  return out;
}

bool EngineCalls::HasStill() const { return Yes(vgrab_has_still, engine_); }
std::optional<FrameSize> EngineCalls::VideoSize() const { return Size(vgrab_video_size, engine_); }
std::optional<FrameSize> EngineCalls::StillSize() const { return Size(vgrab_still_size, engine_); }
void EngineCalls::PutCapture(int32_t format) const {
  if (engine_ != nullptr) vgrab_put_capture(engine_, format);
}
bool EngineCalls::EnIsp() const { return Yes(vgrab_en_isp, engine_); }
void EngineCalls::PutTrigger(int32_t mode, int32_t run) const {
  if (engine_ != nullptr) vgrab_put_trigger(engine_, mode, run);
}

int32_t EngineCalls::CaptureMicro(int32_t flags, int32_t* rename) const {
  return engine_ != nullptr ? vgrab_capture_micro(engine_, flags, rename) : kEHandle;
}
int32_t EngineCalls::CaptureAstro(const std::string& path, int32_t timeLimit, int32_t frameLimit) const {
  return engine_ != nullptr ? vgrab_capture_astro(engine_, path.c_str(), timeLimit, frameLimit) : kEHandle;
}
bool EngineCalls::Capturing() const { return Yes(vgrab_fcapturing, engine_); }
int32_t EngineCalls::StopCapture() const { return engine_ != nullptr ? vgrab_stop_capture(engine_) : kEHandle; }

std::vector<uint32_t> GetEngineFourccList(const EngineCalls& engine) {
  std::vector<uint32_t> codecs;
  for (const EngineCapability& c : engine.Capabilities(false))
    if (std::find(codecs.begin(), codecs.end(), c.fourcc) == codecs.end()) codecs.push_back(c.fourcc);
  return codecs;
}

EngineAnswers GatherEngineAnswers(const EngineCalls& engine, uint32_t familyFlags) {
  EngineAnswers a;
  a.liveWindow = engine.Valid();
  if (const VgrabDevice* device = engine.Info(); device != nullptr && device->id != nullptr) a.devicePath = device->id;
  const auto spans = [](const std::optional<PropertyRange>& r) { return r && r->minimum < r->maximum; };
  if (familyFlags & (kFamilyHis | kFamilyHisExtended)) {
    a.hisBandwidthRange = spans(engine.RangeHis(50));
    a.hisLightRange = spans(engine.RangeHis(51));
  }
  if (familyFlags & kFamilySam) {
    a.samLightRange = engine.RangeSam(39).has_value();
    a.distinctCodecs = int(GetEngineFourccList(engine).size());
  }
  if (IsPlainEngineDevice(familyFlags)) a.whiteBalanceCaps = WhiteBalanceCaps(engine);
  return a;
}

}  // namespace kestrix::camera
