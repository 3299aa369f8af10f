/*
 * Keeps a table of plugged-in simulated devices and turns calls on a handle into calls on the
 * device object, translating the results into Win32 error codes. Control and bulk OUT transfers
 * run on the caller's thread; bulk IN reads are queued to a worker per pipe, which runs them one
 * by one and signals the read's done event. The back end and its handles share one mutex-guarded
 * slot table, through which an unplug reaches the open handle and wakes its workers. A handle
 * keeps the generation it was opened at, so it stays gone after a re-plug while a new Open gets
 * the current one.
 */
#include "usb/simulator_backend.h"

#include <array>
#include <atomic>
#include <deque>

#include "usb/usb_pipe_read.h"
#include "win/condition_variable.h"
#include "win/thread.h"

namespace usb {

struct SimulatorBackend::Slot {
  std::shared_ptr<SimulatedDevice> device;
  std::string path;         // device path without the class tail
  std::string kernel_name;  // "%u-%04x"
  DeviceDescriptor descriptor;
  bool present = true;
  uint64_t generation = 0;  // bumped by every plug-in: older handles see the device gone
  // Not owned. Set by Open, cleared by ~SimHandle or Replug; while it is set, Open answers
  // ERROR_ACCESS_DENIED.
  class SimHandle* open_handle = nullptr;
};

// Held by shared_ptr in the back end and in every handle, so a handle's destructor can still lock
// the mutex whichever goes first.
struct SimulatorBackend::Shared {
  std::mutex mutex;  // guards the slots and every Slot's fields
  // Slots are never removed, which lets PlugBack find an unplugged device by its old path.
  std::vector<std::shared_ptr<Slot>> slots;
  uint32_t plugs = 0;
};

namespace {

using Slot = SimulatorBackend::Slot;
using Shared = SimulatorBackend::Shared;

uint32_t ErrorOf(SimResult result) {
  switch (result) {
    case SimResult::kOk: return 0;
    case SimResult::kStall: return kErrorStall;
    case SimResult::kTimeout: return ERROR_SEM_TIMEOUT;
    case SimResult::kGone: return ERROR_GEN_FAILURE;
    case SimResult::kCancelled: return ERROR_OPERATION_ABORTED;
  }
  return kErrorIoDevice;
}

}  // namespace

// One handle's IN pipe: a worker thread serving the pipe's reads in submission order.
// Its queue is guarded by `mutex`; the worker is the only thread calling the device's
// BulkIn for this pipe.
class PipeWorker {
 public:
  PipeWorker(class SimHandle& owner, uint8_t pipe);
  ~PipeWorker();
  void Submit(BulkRead& read);
  // The generation goes up before the event is set. Run resets the event before it compares
  // generations, so an abort that lands ahead of the reset is still seen in the count, and a later
  // one leaves the event set.
  void Abort() {
    abort_generation_.fetch_add(1);
    cancel_.Set();
  }
  // Wakes a read blocked in the device (unplug).
  void Wake() { cancel_.Set(); }

 private:
  struct Pending {
    BulkRead* read;
    // The count at submission. Reads queued at 0 are cancelled once Abort makes it 1; a read
    // queued after that carries 1 and runs.
    uint64_t abort_generation;
  };
  void Run();

  class SimHandle& owner_;
  const uint8_t pipe_;
  std::mutex mutex_;
  win::ConditionVariable wake_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::atomic<uint64_t> abort_generation_{0};
  // Manual reset, so a signal raised before the device starts to wait on it is still there; Run
  // clears it for the next read.
  win::Event cancel_{win::Event::ResetMode::kManual};
  win::Thread thread_;
};

class SimHandle final : public Device {
 public:
  SimHandle(std::shared_ptr<Shared> shared, std::shared_ptr<Slot> slot, uint64_t generation)
      : shared_(std::move(shared)), slot_(std::move(slot)), generation_(generation),
        device_(slot_->device) {
    for (auto& t : timeouts_) t.store(0);
  }
  ~SimHandle() override {
    {
      // First leave the slot, so that an unplug no longer reaches the pipes.
      std::lock_guard lock(shared_->mutex);
      // After a Replug the slot may already belong to a newer handle, whose entry must stay.
      if (slot_->open_handle == this) slot_->open_handle = nullptr;
    }
    // Moved out under the lock, then destroyed in this body, while the members that the workers
    // reach through owner_ still exist.
    std::array<std::unique_ptr<PipeWorker>, 32> pipes;
    {
      std::lock_guard lock(pipes_mutex_);
      pipes.swap(pipes_);
    }
    // Joined without any lock held: the workers take the back end's mutex.
    for (auto& p : pipes) p.reset();
  }

  // Permanent once true: an unplug clears present, and the re-plug that sets it again also raises
  // the generation past this handle's.
  bool Gone() {
    std::lock_guard lock(shared_->mutex);
    return !slot_->present || slot_->generation != generation_;
  }
  // Called with the back end's mutex held.
  void WakeAllLocked() {
    std::lock_guard lock(pipes_mutex_);
    for (auto& p : pipes_) {
      if (p) p->Wake();
    }
  }
  SimulatedDevice& device() { return *device_; }

  uint32_t GetDeviceDescriptor(DeviceDescriptor& out) override {
    if (Gone()) return ERROR_GEN_FAILURE;
    out = device_->Descriptor();
    return 0;
  }
  uint32_t SetPipePolicy(uint8_t pipe, PipePolicy policy, uint32_t value) override {
    if (Gone()) return ERROR_GEN_FAILURE;
    if (policy == PipePolicy::kTransferTimeout) timeouts_[pipe].store(value);
    return 0;
  }
  uint32_t Timeout(uint8_t pipe) const { return timeouts_[pipe].load(); }

  uint32_t ControlTransfer(const ControlSetup& setup, uint8_t* data, uint32_t length,
                           uint32_t* transferred) override {
    if (transferred != nullptr) *transferred = 0;
    if (length > 0xFFFF || (length > 0 && data == nullptr)) return ERROR_INVALID_PARAMETER;
    if (Gone()) return ERROR_GEN_FAILURE;
    uint32_t done = 0;
    const SimResult result = device_->Control(setup, data, length, done);
    // The device only reports that it will not answer; the host's wait is spent here: 2000 ms with
    // a pipe-0 policy of 2000, 10000 ms with none.
    if (result == SimResult::kTimeout) {
      const uint32_t t = Timeout(0);
      win::SleepMs(t == 0 ? SimulatorBackend::kNoTimeoutCapMs : t);
    }
    if (result == SimResult::kOk && Gone()) return ERROR_GEN_FAILURE;
    if (result == SimResult::kOk && transferred != nullptr) *transferred = done > length ? length : done;
    return ErrorOf(result);
  }

  // The checks come before the read is touched, so a refused read keeps its event state. The event
  // is reset before Submit because the worker may finish the read before Submit returns.
  uint32_t SubmitBulkRead(uint8_t pipe, BulkRead& read) override {
    if ((pipe & 0x80) == 0 || (read.length > 0 && read.buffer == nullptr)) return ERROR_INVALID_PARAMETER;
    if (Gone()) return ERROR_GEN_FAILURE;
    read.done.Reset();
    read.error = 0;
    read.bytes = 0;
    Pipe(pipe).Submit(read);
    return 0;
  }
  uint32_t AbortPipe(uint8_t pipe) override {
    if (Gone()) return ERROR_GEN_FAILURE;
    Pipe(pipe).Abort();
    return 0;
  }
  uint32_t ResetPipe(uint8_t) override { return Gone() ? ERROR_GEN_FAILURE : 0; }

  // The read goes to the IN address, so 1 becomes 0x81, while the time-out is looked up under the
  // number the caller passed.
  uint32_t ReadPipe(uint8_t pipe, uint8_t* data, uint32_t length, win::Event* cancel,
                    uint32_t* transferred) override {
    return ReadPipeThroughBulkRead(*this, uint8_t(pipe | 0x80), data, length, cancel, Timeout(pipe),
                                   transferred);
  }
  uint32_t WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length,
                     uint32_t* transferred) override {
    if (transferred != nullptr) *transferred = 0;
    if (Gone()) return ERROR_GEN_FAILURE;
    uint32_t done = 0;
    const SimResult result = device_->BulkOut(pipe, data, length, done);
    if (result == SimResult::kOk && transferred != nullptr) *transferred = done;
    return ErrorOf(result);
  }

  uint32_t GetAlternateSetting(uint8_t& setting) override {
    if (Gone()) return ERROR_GEN_FAILURE;
    setting = device_->AlternateSetting();
    return 0;
  }
  uint32_t SelectInterface(uint8_t, uint8_t alternate_setting) override {
    if (Gone()) return ERROR_GEN_FAILURE;
    device_->SelectAlternateSetting(alternate_setting);
    return 0;
  }
  uint32_t QueryDeviceGone(bool& gone) override {
    gone = Gone();
    return 0;
  }
  uint32_t ResetPort() override {
    if (Gone()) return ERROR_GEN_FAILURE;
    device_->OnBusReset();
    return 0;
  }

 private:
  // Creates the worker, and with it a thread, at the first read or abort of the pipe. The mask
  // keeps the index below 32: 0x81 gives 1, 0x82 gives 2.
  PipeWorker& Pipe(uint8_t pipe) {
    std::lock_guard lock(pipes_mutex_);
    auto& p = pipes_[pipe & 0x1F];
    if (!p) p = std::make_unique<PipeWorker>(*this, pipe);
    return *p;
  }

  std::shared_ptr<Shared> shared_;
  // Must be declared before device_, whose initialiser reads slot_.
  std::shared_ptr<Slot> slot_;
  const uint64_t generation_;
  std::shared_ptr<SimulatedDevice> device_;
  std::array<std::atomic<uint32_t>, 256> timeouts_;
  std::mutex pipes_mutex_;  // guards the creation and destruction of pipe workers
  std::array<std::unique_ptr<PipeWorker>, 32> pipes_;
};

PipeWorker::PipeWorker(SimHandle& owner, uint8_t pipe) : owner_(owner), pipe_(pipe) {
  thread_.Start([this] { Run(); }, win::ThreadOptions().WithName("usbsim-pipe"));
}

PipeWorker::~PipeWorker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that the worker cannot miss it between testing its wait condition and
    // going to sleep.
    stopping_ = true;
  }
  wake_.NotifyAll();
  cancel_.Set();
  thread_.Join();
  // Reads the worker never reached end as a closed handle's reads do.
  for (Pending& p : queue_) {
    p.read->error = ERROR_OPERATION_ABORTED;
    p.read->done.Set();
  }
}

void PipeWorker::Submit(BulkRead& read) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({&read, abort_generation_.load()});
  }
  wake_.NotifyOne();
}

void PipeWorker::Run() {
  for (;;) {
    Pending p{};
    {
      std::unique_lock lock(mutex_);
      wake_.Wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      p = queue_.front();
      queue_.pop_front();
    }
    // An abort between submission and now is seen through the generation, one
    // during the device call through the event.
    cancel_.Reset();
    uint32_t error = 0;
    uint32_t bytes = 0;
    if (p.abort_generation != abort_generation_.load()) {
      error = ERROR_OPERATION_ABORTED;
    } else if (owner_.Gone()) {
      error = ERROR_GEN_FAILURE;
    } else {
      const SimResult result = owner_.device().BulkIn(pipe_, p.read->buffer, p.read->length, bytes, cancel_);
      error = ErrorOf(result);
      // The device reports abort and unplug alike as kCancelled; Gone tells them apart.
      if (result == SimResult::kCancelled && owner_.Gone()) error = ERROR_GEN_FAILURE;
      if (result == SimResult::kTimeout) {
        const uint32_t t = owner_.Timeout(pipe_);
        // Waits on cancel_ instead of sleeping, so an abort or unplug need not sit out the whole
        // time-out.
        win::WaitForMultiple({&cancel_}, false, t == 0 ? SimulatorBackend::kNoTimeoutCapMs : t);
      }
      if (error != 0) bytes = 0;
    }
    // The results are written before the event is set: from then on the owner may reuse or free
    // the read, so nothing here may touch it afterwards.
    p.read->error = error;
    p.read->bytes = bytes > p.read->length ? p.read->length : bytes;
    p.read->done.Set();
  }
}

SimulatorBackend::SimulatorBackend() : shared_(std::make_shared<Shared>()) {}
SimulatorBackend::~SimulatorBackend() = default;

// The counter only rises, so names are not reused: the first plug of device 0547:1234 gets a path
// ending in "#sim0" and the kernel name "0-1234".
std::string SimulatorBackend::Plug(std::shared_ptr<SimulatedDevice> device) {
  auto slot = std::make_shared<Slot>();
  slot->descriptor = device->Descriptor();
  slot->device = std::move(device);
  std::lock_guard lock(shared_->mutex);
  const uint32_t n = shared_->plugs++;
  slot->path = MakeDevicePath(slot->descriptor.idVendor, slot->descriptor.idProduct, "sim" + std::to_string(n));
  slot->kernel_name = MakeKernelName(n, slot->descriptor.idProduct);
  slot->generation = 1;
  shared_->slots.push_back(slot);
  return slot->path;
}

namespace {

// The slot whose device path, interface path or kernel name is `path`.
std::shared_ptr<Slot> FindLocked(Shared& shared, const std::string& path) {
  // Paths are matched without regard to case, the kernel name exactly. Unplugged slots are found
  // too, so callers check present themselves.
  for (auto& slot : shared.slots) {
    if (SamePath(path, slot->path) || SamePath(path, MakeInterfacePath(slot->path)) ||
        path == slot->kernel_name) {
      return slot;
    }
  }
  return nullptr;
}

}  // namespace

bool SimulatorBackend::Unplug(const std::string& path) {
  std::lock_guard lock(shared_->mutex);
  auto slot = FindLocked(*shared_, path);
  if (!slot || !slot->present) return false;
  slot->present = false;
  // Still under the mutex: a woken worker that calls Gone waits until this returns and then finds
  // present false. The lock also keeps the handle from being destroyed meanwhile, as ~SimHandle
  // needs it to leave the slot.
  if (slot->open_handle != nullptr) slot->open_handle->WakeAllLocked();
  return true;
}

bool SimulatorBackend::PlugBack(const std::string& path) {
  std::shared_ptr<SimulatedDevice> device;
  {
    std::lock_guard lock(shared_->mutex);
    auto slot = FindLocked(*shared_, path);
    if (!slot || slot->present) return false;
    slot->present = true;
    // open_handle is left as it is, so Open answers ERROR_ACCESS_DENIED until the old handle is
    // destroyed; Replug clears it beforehand.
    slot->generation++;
    // The old handle stays open (and sees the device gone) until its owner closes it.
    device = slot->device;
  }
  device->OnBusReset();
  return true;
}

std::vector<DeviceInfo> SimulatorBackend::Enumerate(uint16_t vendor_id) {
  std::vector<DeviceInfo> out;
  std::lock_guard lock(shared_->mutex);
  for (auto& slot : shared_->slots) {
    if (!slot->present || slot->descriptor.idVendor != vendor_id) continue;
    out.push_back({slot->path, slot->kernel_name, slot->descriptor.idVendor,
                   slot->descriptor.idProduct, slot->descriptor.bcdDevice});
  }
  return out;
}

uint32_t SimulatorBackend::Open(const std::string& path, std::unique_ptr<Device>& out) {
  std::lock_guard lock(shared_->mutex);
  auto slot = FindLocked(*shared_, path);
  if (!slot || !slot->present) return ERROR_FILE_NOT_FOUND;
  if (slot->open_handle != nullptr) return ERROR_ACCESS_DENIED;
  // The handle's constructor runs with the mutex held and therefore must not take it.
  auto handle = std::make_unique<SimHandle>(shared_, slot, slot->generation);
  slot->open_handle = handle.get();
  out = std::move(handle);
  return 0;
}

uint32_t SimulatorBackend::Replug(const std::string& path) {
  if (!Unplug(path)) return ERROR_FILE_NOT_FOUND;
  {
    // The handle that was open is left behind: the re-plugged device is free.
    std::lock_guard lock(shared_->mutex);
    auto slot = FindLocked(*shared_, path);
    if (slot) slot->open_handle = nullptr;
  }
  return PlugBack(path) ? 0 : ERROR_FILE_NOT_FOUND;
}

}  // namespace usb
