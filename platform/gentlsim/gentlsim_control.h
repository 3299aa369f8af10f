// The test controls of the simulated producer: exports beside the GenTL entry
// points, which a test reaches by dlopen/dlsym on the same .cti file the consumer
// loads. Plain C so that the host needs no symbol of the module's C++ code.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The host's clock-aware waiting, handed in because the module has its own copy of
// every static library: events are auto-reset, `wait` answers 1 when signalled and
// 0 on time-out (INFINITE 0xFFFFFFFF waits without end), `now_ns` is monotonic.
struct GentlSimHost {
  void* (*create_event)();
  void (*destroy_event)(void* event);
  void (*set_event)(void* event);
  int (*wait_event)(void* event, uint32_t timeout_ms);
  uint64_t (*now_ns)();
};

// Control entry points (names as exported).
using GentlSimSetHostFn = void (*)(const GentlSimHost* host);  // null: the module's own steady waits
using GentlSimResetFn = void (*)();  // forgets interfaces, devices, scripts and the log
using GentlSimAddInterfaceFn = void (*)(const char* iface_id, const char* tl_type);
// A device on an interface: the URL its remote port reports (and, for frame grabbers,
// the URL of the device-module port; null for none).
using GentlSimAddDeviceFn = void (*)(const char* iface_id, const char* device_id, const char* url,
                                     const char* module_url);
using GentlSimRemoveDeviceFn = void (*)(const char* device_id);
// Register contents of the remote port (module 0) or the device-module port (1).
using GentlSimWriteMemoryFn = void (*)(const char* device_id, int module, uint64_t address, const void* bytes,
                                       size_t size);
// The pre-rendered frame the stream copies into each buffer (its first 4 bytes are
// then replaced by the frame counter, little-endian) and the frame period.
using GentlSimSetFrameFn = void (*)(const char* device_id, const void* bytes, size_t size, uint32_t period_ms);
// Every call of `entry` after `skip` further successful ones answers `code` (0 clears).
using GentlSimFailFn = void (*)(const char* entry, uint32_t skip, int32_t code);
// Every call of `entry` first waits `delay_ms` on the host's clock.
using GentlSimDelayFn = void (*)(const char* entry, uint32_t delay_ms);
// EventGetData of the device's streams fails with an I/O error from now on.
using GentlSimPullCableFn = void (*)(const char* device_id);
// The next EventGetData of the device's stream names `user_pointer`.
using GentlSimInjectEventFn = void (*)(const char* device_id, void* user_pointer);
// Info and identifier answers report a size 100 bytes above the needed one and copy
// only what fits (no terminator when it does not fit).
using GentlSimOversizeFn = void (*)(int on);
// The call log: one line per entry-point call ("Name key=value ...") and one per
// delivered frame ("frame counter=N handle=H"); copies up to `size` bytes
// (terminated) and answers the whole length.
using GentlSimLogFn = size_t (*)(char* out, size_t size);
using GentlSimClearLogFn = void (*)();

}  // extern "C"
