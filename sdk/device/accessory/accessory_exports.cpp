// Exports of firmware update and stand-alone ST4 guiding: the camera object's slots
// and the library's own open and enumeration, put behind the interfaces the update and
// guide logic are written against.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/log/trace_log.h"
#include "base/usb/cusb.h"
#include "device/accessory/fpga_image_length.h"
#include "device/accessory/st4_guide.h"
#include "device/accessory/update_entry.h"
#include "device/accessory/usb_control_channel.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_interfaces.h"
#include "device/camera/export_frame.h"
#include "device/camera/open_cameras.h"
#include "ostrel.h"

namespace ostrel::accessory {
namespace {

constexpr uint64_t kFlagSt4 = 1ull << 9;
constexpr uint32_t kOptionOpenResult = 59;

template <class Interface>
Interface* Query(ICam* camera, const win::GUID& iid) {
  void* out = nullptr;
  return SUCCEEDED(camera->QueryInterface(iid, &out)) ? static_cast<Interface*>(out) : nullptr;
}

// An open camera as the update sees it. Slots a camera lacks answer E_NOTIMPL.
class CameraUpdateDevice : public UpdateCamera {
 public:
  explicit CameraUpdateDevice(ICam* camera, bool owned, win::Event* cancel = nullptr)
      : camera_(camera), update_(Query<IUpdate>(camera, kIID_IUpdate)), owned_(owned), cancel_(cancel) {}

  bool IsNetworkCamera() const override {
    const ModelInfo* model = camera_->query_Model();
    return model != nullptr && (model->flag & kFlagNetwork) != 0;
  }
  HRESULT WriteFlashPage(uint32_t area, const void* data, uint32_t length, uint32_t position) override {
    return update_ ? update_->WriteFlashPage(area, data, length, position) : E_NOTIMPL;
  }
  HRESULT FlashBusy(uint32_t area) override { return update_ ? update_->FlashBusy(area) : E_NOTIMPL; }
  HRESULT ReadFlashPage(uint32_t area, void* buffer, uint32_t length, uint32_t position) override {
    return update_ ? update_->ReadFlashPage(area, buffer, length, position) : E_NOTIMPL;
  }
  HRESULT Erase(uint32_t area, uint32_t block) override { return update_ ? update_->Erase(area, block) : E_NOTIMPL; }
  HRESULT SelectFlash(uint32_t target) override { return update_ ? update_->SelectFlash(target) : E_NOTIMPL; }
  HRESULT ResetDevice() override { return update_ ? update_->ResetDevice(0, 0, 0) : E_NOTIMPL; }
  HRESULT Reboot() override { return update_ ? update_->Reboot() : E_NOTIMPL; }
  HRESULT bFWWrite(uint32_t length, const void* data) override {
    return update_ ? update_->bFWWrite(length, data) : E_NOTIMPL;
  }
  HRESULT bFWRead(uint32_t length, void* buffer) override {
    return update_ ? update_->bFWRead(length, buffer) : E_NOTIMPL;
  }
  HRESULT ProgramFpgaSpi(int action, std::span<const uint8_t> image, FpgaProgress progress, void* context) override {
    // The camera object plays the image over its own SPI channel; its length is the
    // package section's.
    if (!update_) return E_NOTIMPL;
    const FpgaImageLengthScope named(image);
    return update_->ProgramFpga(uint32_t(action), image.data(), progress, context);
  }
  HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) override {
    return camera_->put_LEDState(index, state, period);
  }
  HRESULT SetNamedValue(const char* name, const void* data, uint32_t length) override {
    // The camera object refuses a null buffer for every name; a value without data
    // (the FPGA reload) passes an empty one.
    static const uint8_t kNoData = 0;
    return camera_->set_Name(name, data != nullptr ? data : &kNoData, length);
  }
  HRESULT QueryNamedValue(const char* name, void* buffer, uint32_t length, uint32_t* received) override {
    const HRESULT hr = camera_->query_Name(name, buffer, length);
    // A count as the answer is what the camera sent (a network camera's image read).
    if (received != nullptr) *received = hr > 0 ? std::min(uint32_t(hr), length) : SUCCEEDED(hr) ? length : 0;
    return hr;
  }
  HRESULT OpenStatus() override {
    int32_t status = 0;
    // Only a status the camera reports counts; a camera without the option goes on.
    if (FAILED(camera_->get_Option(kOptionOpenResult, &status))) return S_OK;
    return HRESULT(status);
  }
  std::string ModelName() override {
    auto* serial = Query<ISerialNumber>(camera_, kIID_ISerialNumber);
    char text[256] = {};
    if (serial == nullptr || FAILED(serial->get_ModelName(text))) return {};
    text[sizeof text - 1] = 0;
    return text;
  }
  HRESULT HardwareVersion(std::string& text) override {
    auto* version = Query<IVersion>(camera_, kIID_IVersion);
    char buffer[64] = {};
    const HRESULT hr = version != nullptr ? version->get_HwVersion(buffer) : E_NOTIMPL;
    buffer[sizeof buffer - 1] = 0;
    text = buffer;
    return hr;
  }
  win::Event* Cancel() override { return cancel_; }
  void Close() override {
    if (owned_ && camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(camera_));
    camera_ = nullptr;
  }

 private:
  ICam* camera_;
  IUpdate* update_;
  bool owned_;
  win::Event* cancel_;
};

// A camera with an ST4 port opened as a bare USB device.
class BareUsbChannel : public UsbControlChannel {
 public:
  explicit BareUsbChannel(std::unique_ptr<CUsb> usb) : UsbControlChannel(*usb), usb_(std::move(usb)) {}
  ~BareUsbChannel() override { usb_->DelHandle(); }

 private:
  std::unique_ptr<CUsb> usb_;
};

St4Standalone& Guide() {
  static St4Standalone guide;
  return guide;
}

St4Sources GuideSources() {
  St4Sources sources;
  auto devices = std::make_unique<CameraDevice[]>(OSTREL_MAX_CAMERAS);
  const unsigned count = Ostrel_EnumV2(devices.get());
  for (unsigned i = 0; i < count && i < OSTREL_MAX_CAMERAS; ++i) {
    if (devices[i].model == nullptr || (devices[i].model->flag & kFlagSt4) == 0) continue;
    const std::string path = devices[i].id;
    sources.cameras.push_back([path]() -> std::unique_ptr<ControlChannel> {
      static int resolution = 0;  // the guide helper's CUsb never changes it
      auto usb = std::make_unique<CUsb>(&resolution, path);
      if (FAILED(usb->NewHandle())) return nullptr;
      return std::make_unique<BareUsbChannel>(std::move(usb));
    });
  }
  sources.find_adapter = [] { return OpenHidrawGuideAdapter(); };
  return sources;
}

}  // namespace
}  // namespace ostrel::accessory

extern "C" {

OSTREL_API HRESULT Ostrel_Update(const char* camera_id, const char* file_path, OSTREL_PROGRESS_CALLBACK progress,
                                 void* context) {
  OSTREL_TRACE("%s: %s, %s, %p, %p", "Ostrel_Update", camera_id ? camera_id : "(null)",
               file_path ? file_path : "(null)", reinterpret_cast<void*>(progress), context);
  try {
    using namespace ostrel::accessory;
    const UpdateOpener opener = [](const std::string& open_text) -> std::shared_ptr<UpdateCamera> {
      auto* camera = reinterpret_cast<ostrel::ICam*>(Ostrel_Open(open_text.c_str()));
      if (camera == nullptr) return nullptr;
      return std::make_shared<CameraUpdateDevice>(camera, true);
    };
    return UpdateCameraFromFile(camera_id, file_path, opener, reinterpret_cast<FpgaProgress>(progress), context);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

OSTREL_API HRESULT DllWriteFlashBlock(HOstrel h, int32_t no_verify, uint32_t area, const void* data, uint32_t length,
                                      uint32_t position, uint32_t block_size) {
  using namespace ostrel;
  if (h == nullptr) return E_INVALIDARG;
  if (data == nullptr && length != 0) return E_POINTER;
  // The write takes the camera's turn (a close waits for it rather than freeing the
  // camera under it) and ends early when the camera is stopped or closed meanwhile.
  return Serialised(h, [&]() -> HRESULT {
    BaseImpl* camera = FindOpenCamera(CameraOf(h));
    std::optional<CallerWaits::Scope> wait;
    if (camera != nullptr) wait.emplace(camera->caller_waits());
    accessory::CameraUpdateDevice device(CameraOf(h), false, wait ? &wait->cancel() : nullptr);
    return accessory::WriteFlashBlock(device, no_verify != 0, area, static_cast<const uint8_t*>(data), length,
                                      position, block_size);
  });
}

OSTREL_API int32_t DllST4Connect(int32_t flag) {
  try {
    return ostrel::accessory::Guide().Connect(flag, flag != 0 ? ostrel::accessory::GuideSources()
                                                              : ostrel::accessory::St4Sources{});
  } catch (...) {
    return 0;
  }
}

OSTREL_API HRESULT DllST4PlusGuide(uint32_t direction, uint32_t duration_ms) {
  return ostrel::accessory::Guide().Pulse(direction, duration_ms);
}

OSTREL_API int32_t DllST4PlusGuideState(void) { return ostrel::accessory::Guide().State(); }

}  // extern "C"
