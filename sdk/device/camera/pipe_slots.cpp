// Raw access to the device: its pipes and its serial channel. The device part (or,
// on models with I/O lines, the I/O part) does the transfer; these slots check the
// caller's arguments and open the device first.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/sensor/cam.h"
#include "base/sensor/capability.h"
#include "base/sensor/cio.h"
#include "device/camera/base_impl.h"

namespace ostrel {
namespace {

// A transfer's byte count as the slot's answer; failures pass through.
HRESULT Answer(int64_t result) {
  return HRESULT(std::min<int64_t>(result, std::numeric_limits<int32_t>::max()));
}

}  // namespace

HRESULT BaseImpl::PipeReady(const void* buffer, uint32_t length) {
  if (buffer == nullptr) return E_POINTER;
  if (length == 0) return E_INVALIDARG;
  const HRESULT open = EnsureOpen();
  return FAILED(open) ? open : S_OK;
}

HRESULT BaseImpl::read_Pipe(uint32_t pipe, void* buffer, uint32_t length) {
  if (const HRESULT ready = PipeReady(buffer, length); ready != S_OK) return ready;
  // The read holds the control gate while it waits for the device: a stop or close
  // from another thread, or the camera stopping on its own, ends it through its cancel.
  CallerWaits::Scope wait(caller_waits_);
  return Answer(device_->ReadPipe(pipe, buffer, length, &wait.cancel()));
}

HRESULT BaseImpl::write_Pipe(uint32_t pipe, const void* buffer, uint32_t length) {
  if (const HRESULT ready = PipeReady(buffer, length); ready != S_OK) return ready;
  return Answer(device_->WritePipe(pipe, buffer, length));
}

HRESULT BaseImpl::feed_Pipe(uint32_t pipe) {
  if ((ModelFlags() & kFlagNotUsb) != 0) return E_NOTIMPL;
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  return device_->FeedPipe(pipe);
}

HRESULT BaseImpl::Uart(bool write, uint8_t* read_to, const uint8_t* write_from, uint32_t length) {
  if ((write ? static_cast<const void*>(write_from) : read_to) == nullptr) return E_POINTER;
  const HRESULT open = EnsureOpen();
  if (FAILED(open)) return open;
  const auto count = uint16_t(length);
  if (model_ == nullptr || model_->ioctrol == 0)
    return write ? device_->WriteUart(write_from, count) : device_->ReadUart(read_to, count);
  if (io_ == nullptr || (device_->GetCaps() & kCapIoSerial) == 0) return E_NOTIMPL;
  return write ? io_->UartWrite(write_from, count) : io_->UartRead(read_to, count);
}

HRESULT BaseImpl::read_UART(uint8_t* buffer, uint32_t length) { return Uart(false, buffer, nullptr, length); }

HRESULT BaseImpl::write_UART(const uint8_t* buffer, uint32_t length) { return Uart(true, nullptr, buffer, length); }

}  // namespace ostrel
