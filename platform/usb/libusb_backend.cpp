#include "usb/libusb_backend.h"

#include <libusb.h>

#include <atomic>
#include <list>
#include <mutex>
#include <set>

#include "usb/usb_pipe_read.h"
#include "win/thread.h"
#include "win/virtual_clock.h"

namespace usb {

uint32_t Win32ErrorFromLibusb(int libusb_error) {
  switch (libusb_error) {
    case LIBUSB_SUCCESS: return 0;
    case LIBUSB_ERROR_TIMEOUT: return ERROR_SEM_TIMEOUT;
    case LIBUSB_ERROR_NO_DEVICE: return ERROR_GEN_FAILURE;
    case LIBUSB_ERROR_PIPE: return kErrorStall;
    case LIBUSB_ERROR_INTERRUPTED: return ERROR_OPERATION_ABORTED;
    case LIBUSB_ERROR_BUSY: return ERROR_ACCESS_DENIED;
    case LIBUSB_ERROR_ACCESS: return ERROR_ACCESS_DENIED;
    case LIBUSB_ERROR_NOT_FOUND: return ERROR_FILE_NOT_FOUND;
    case LIBUSB_ERROR_INVALID_PARAM: return ERROR_INVALID_PARAMETER;
    case LIBUSB_ERROR_NO_MEM: return ERROR_NOT_ENOUGH_MEMORY;
    case LIBUSB_ERROR_OVERFLOW: return ERROR_MORE_DATA;
    case LIBUSB_ERROR_NOT_SUPPORTED: return ERROR_NOT_SUPPORTED;
    default: return kErrorIoDevice;
  }
}

uint32_t Win32ErrorFromTransferStatus(int transfer_status) {
  switch (transfer_status) {
    case LIBUSB_TRANSFER_COMPLETED: return 0;
    case LIBUSB_TRANSFER_TIMED_OUT: return ERROR_SEM_TIMEOUT;
    case LIBUSB_TRANSFER_NO_DEVICE: return ERROR_GEN_FAILURE;
    case LIBUSB_TRANSFER_STALL: return kErrorStall;
    case LIBUSB_TRANSFER_CANCELLED: return ERROR_OPERATION_ABORTED;
    case LIBUSB_TRANSFER_OVERFLOW: return ERROR_MORE_DATA;
    default: return kErrorIoDevice;
  }
}

namespace {

struct Context {
  libusb_context* ctx = nullptr;
  std::mutex mutex;  // guards open_paths
  std::set<std::string> open_paths;
};

std::string InstanceOf(libusb_device* dev) {
  uint8_t ports[8];
  const int n = libusb_get_port_numbers(dev, ports, sizeof ports);
  std::string text = std::to_string(libusb_get_bus_number(dev)) + "-";
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += '.';
    text += std::to_string(ports[i]);
  }
  if (n <= 0) text += std::to_string(libusb_get_device_address(dev));
  return text;
}

// Walks the vendor's devices in bus order; `visit` answers true to stop.
template <class Visit>
void ForEachDevice(libusb_context* ctx, uint16_t vendor_id, Visit visit) {
  if (ctx == nullptr) return;
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(ctx, &list);
  if (count < 0) return;
  uint32_t index = 0;
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(list[i], &d) != 0 || d.idVendor != vendor_id) continue;
    DeviceInfo info{MakeDevicePath(d.idVendor, d.idProduct, InstanceOf(list[i])),
                    MakeKernelName(index++, d.idProduct), d.idVendor, d.idProduct, d.bcdDevice};
    if (visit(list[i], info)) break;
  }
  libusb_free_device_list(list, 1);
}

// Vendor id of a path, or of any device for kernel names (which carry none).
bool Matches(const std::string& path, const DeviceInfo& info) {
  return SamePath(path, info.path) || SamePath(path, MakeInterfacePath(info.path)) ||
         path == info.kernel_name;
}

class LibusbDevice final : public Device {
 public:
  LibusbDevice(std::shared_ptr<Context> context, libusb_device_handle* handle, std::string path)
      : context_(std::move(context)), handle_(handle), path_(std::move(path)) {
    for (auto& t : timeouts_) t.store(0);
  }
  ~LibusbDevice() override {
    {
      std::lock_guard lock(mutex_);
      for (libusb_transfer* t : in_flight_) libusb_cancel_transfer(t);
    }
    // Every transfer must be back before the handle goes.
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (in_flight_.empty()) break;
      }
      win::SleepMs(1);
    }
    stop_.store(true);
    if (events_.Started()) events_.Join();
    libusb_release_interface(handle_, 0);
    libusb_close(handle_);
    std::lock_guard lock(context_->mutex);
    context_->open_paths.erase(path_);
  }

  uint32_t GetDeviceDescriptor(DeviceDescriptor& out) override {
    libusb_device_descriptor d{};
    const int r = libusb_get_device_descriptor(libusb_get_device(handle_), &d);
    if (r != 0) return Win32ErrorFromLibusb(r);
    out.bcdUSB = d.bcdUSB;
    out.bDeviceClass = d.bDeviceClass;
    out.bDeviceSubClass = d.bDeviceSubClass;
    out.bDeviceProtocol = d.bDeviceProtocol;
    out.bMaxPacketSize0 = d.bMaxPacketSize0;
    out.idVendor = d.idVendor;
    out.idProduct = d.idProduct;
    out.bcdDevice = d.bcdDevice;
    out.iManufacturer = d.iManufacturer;
    out.iProduct = d.iProduct;
    out.iSerialNumber = d.iSerialNumber;
    out.bNumConfigurations = d.bNumConfigurations;
    return 0;
  }
  uint32_t SetPipePolicy(uint8_t pipe, PipePolicy policy, uint32_t value) override {
    if (policy == PipePolicy::kTransferTimeout) timeouts_[pipe].store(value);
    return 0;  // RAW_IO has no meaning here: libusb never merges reads
  }
  uint32_t ControlTransfer(const ControlSetup& setup, uint8_t* data, uint32_t length,
                           uint32_t* transferred) override {
    if (transferred != nullptr) *transferred = 0;
    if (length > 0xFFFF) return ERROR_INVALID_PARAMETER;
    int r = 0;
    {
      win::ForeignWaitScope foreign;
      r = libusb_control_transfer(handle_, setup.request_type, setup.request, setup.value, setup.index,
                                  data, uint16_t(length), timeouts_[0].load());
    }
    if (r < 0) return Win32ErrorFromLibusb(r);
    if (transferred != nullptr) *transferred = uint32_t(r);
    return 0;
  }
  uint32_t SubmitBulkRead(uint8_t pipe, BulkRead& read) override {
    libusb_transfer* t = libusb_alloc_transfer(0);
    if (t == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    read.done.Reset();
    read.error = 0;
    read.bytes = 0;
    libusb_fill_bulk_transfer(t, handle_, pipe, read.buffer, int(read.length), &LibusbDevice::Completed,
                              nullptr, 0);
    auto* ticket = new Ticket{this, &read, pipe};
    t->user_data = ticket;
    std::lock_guard lock(mutex_);
    const int r = libusb_submit_transfer(t);
    if (r != 0) {
      delete ticket;
      libusb_free_transfer(t);
      return Win32ErrorFromLibusb(r);
    }
    in_flight_.push_back(t);
    StartEventsLocked();
    return 0;
  }
  uint32_t AbortPipe(uint8_t pipe) override {
    std::lock_guard lock(mutex_);
    for (libusb_transfer* t : in_flight_) {
      if (t->endpoint == pipe) libusb_cancel_transfer(t);
    }
    return 0;
  }
  uint32_t ResetPipe(uint8_t pipe) override { return Win32ErrorFromLibusb(libusb_clear_halt(handle_, pipe)); }
  uint32_t ReadPipe(uint8_t pipe, uint8_t* data, uint32_t length, win::Event* cancel,
                    uint32_t* transferred) override {
    return ReadPipeThroughBulkRead(*this, uint8_t(pipe | 0x80), data, length, cancel, timeouts_[pipe].load(),
                                   transferred);
  }
  uint32_t WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length, uint32_t* transferred) override {
    int done = 0;
    int r = 0;
    {
      win::ForeignWaitScope foreign;
      r = libusb_bulk_transfer(handle_, uint8_t(pipe & 0x7F), const_cast<uint8_t*>(data), int(length), &done,
                               timeouts_[pipe].load());
    }
    if (transferred != nullptr) *transferred = uint32_t(done);
    return Win32ErrorFromLibusb(r);
  }
  uint32_t GetAlternateSetting(uint8_t& setting) override {
    setting = alternate_.load();
    return 0;
  }
  uint32_t SelectInterface(uint8_t interface_number, uint8_t alternate_setting) override {
    const int r = libusb_set_interface_alt_setting(handle_, interface_number, alternate_setting);
    if (r == 0) alternate_.store(alternate_setting);
    return Win32ErrorFromLibusb(r);
  }
  uint32_t QueryDeviceGone(bool& gone) override {
    int config = 0;
    gone = libusb_get_configuration(handle_, &config) == LIBUSB_ERROR_NO_DEVICE;
    return 0;
  }
  uint32_t ResetPort() override { return Win32ErrorFromLibusb(libusb_reset_device(handle_)); }

 private:
  struct Ticket {
    LibusbDevice* owner;
    BulkRead* read;
    uint8_t pipe;
  };
  static void LIBUSB_CALL Completed(libusb_transfer* t) {
    auto* ticket = static_cast<Ticket*>(t->user_data);
    BulkRead& read = *ticket->read;
    read.error = Win32ErrorFromTransferStatus(t->status);
    read.bytes = read.error == 0 ? uint32_t(t->actual_length) : 0;
    {
      std::lock_guard lock(ticket->owner->mutex_);
      ticket->owner->in_flight_.remove(t);
    }
    delete ticket;
    libusb_free_transfer(t);
    read.done.Set();
  }
  void StartEventsLocked() {
    if (events_.Started()) return;
    events_.Start([this] {
      // The event loop blocks inside libusb: it counts as waiting for the clock.
      win::ForeignWaitScope foreign;
      timeval tv{0, 100000};
      while (!stop_.load()) libusb_handle_events_timeout_completed(context_->ctx, &tv, nullptr);
    }, win::ThreadOptions().WithName("usb-events"));
  }

  std::shared_ptr<Context> context_;
  libusb_device_handle* handle_;
  const std::string path_;
  std::array<std::atomic<uint32_t>, 256> timeouts_;
  std::atomic<uint8_t> alternate_{0};
  std::mutex mutex_;  // guards in_flight_ and the start of the event thread
  std::list<libusb_transfer*> in_flight_;
  std::atomic<bool> stop_{false};
  win::Thread events_;
};

class LibusbBackend final : public Backend {
 public:
  LibusbBackend() : context_(std::make_shared<Context>()) {
    if (libusb_init(&context_->ctx) != 0) context_->ctx = nullptr;
  }
  ~LibusbBackend() override {
    if (context_->ctx != nullptr) libusb_exit(context_->ctx);
  }

  std::vector<DeviceInfo> Enumerate(uint16_t vendor_id) override {
    std::vector<DeviceInfo> out;
    ForEachDevice(context_->ctx, vendor_id, [&](libusb_device*, const DeviceInfo& info) {
      out.push_back(info);
      return false;
    });
    return out;
  }

  uint32_t Open(const std::string& path, std::unique_ptr<Device>& out) override {
    uint16_t vid = 0;
    uint16_t pid = 0;
    if (!ParseDevicePath(path, vid, pid)) {
      // Kernel-driver names carry no vendor id: the camera vendor's devices.
      vid = 0x0547;
    }
    uint32_t error = ERROR_FILE_NOT_FOUND;
    ForEachDevice(context_->ctx, vid, [&](libusb_device* dev, const DeviceInfo& info) {
      if (!Matches(path, info)) return false;
      {
        std::lock_guard lock(context_->mutex);
        if (!context_->open_paths.insert(info.path).second) {
          error = ERROR_ACCESS_DENIED;
          return true;
        }
      }
      libusb_device_handle* handle = nullptr;
      int r = libusb_open(dev, &handle);
      if (r == 0) {
        libusb_set_auto_detach_kernel_driver(handle, 1);
        r = libusb_claim_interface(handle, 0);
        if (r != 0) libusb_close(handle);
      }
      if (r != 0) {
        std::lock_guard lock(context_->mutex);
        context_->open_paths.erase(info.path);
        error = Win32ErrorFromLibusb(r);
        return true;
      }
      out = std::make_unique<LibusbDevice>(context_, handle, info.path);
      error = 0;
      return true;
    });
    return error;
  }

  uint32_t Replug(const std::string& path) override {
    std::unique_ptr<Device> device;
    const uint32_t error = Open(path, device);
    if (error != 0) return error;
    const uint32_t reset = device->ResetPort();
    // A reset that makes the device re-enumerate reports it gone: that is the re-plug.
    return reset == ERROR_FILE_NOT_FOUND || reset == ERROR_GEN_FAILURE ? 0 : reset;
  }

 private:
  std::shared_ptr<Context> context_;
};

}  // namespace

std::unique_ptr<Backend> MakeLibusbBackend() { return std::make_unique<LibusbBackend>(); }

}  // namespace usb
