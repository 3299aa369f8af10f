// Process-wide options, read once at load from the options file beside the library
// and from machine-wide registry values, then read without locking by every camera.
// Only the two network loss limits change later (the option export with a null
// handle), hence atomics for those.
#pragma once

#include <atomic>
#include <cstdint>

namespace ostrel {

struct GlobalOptions {
  int32_t isp_enable = 0;            // IspEnable, -1..1
  int32_t cpu_latency = 0;           // CpuLatency
  uint32_t cpu_policy = 0;           // CpuPolicy 0..2; off on Linux (no busy core)
  bool set_precise_timer = false;    // SetPreciseTimer
  bool enable_defect = true;         // EnableDefect
  bool zero_padding = false;         // ZeroPadding
  uint32_t slow_usb_grab = 0xFFFFFFFFu;  // SlowUsbGrab: 0xFFFFFFFF = no delay
  uint32_t front_end = 4;            // FrontEnd 2..1024
  uint32_t back_end = 3;             // BackEnd 2..1024
  uint32_t real_time = 0;            // RealTime 0..2
  bool isp_gamma = true;             // IspGamma
  bool isp_matrix = true;            // IspMatrix
  bool isp_wb = true;                // IspWB
  bool pipeline_matrix = true;       // PipelineMatrix
  bool pipeline_wb = true;           // PipelineWB
  bool this_matrix = true;           // ThisMatrix
  bool temp_tint = true;             // TempTint
  uint32_t flush_trigger_sync = 1;   // FlushTriggerSync
  uint32_t usb_block_size = 100;     // UsbBlockSize 10..1000, 100 = no change
  int32_t gige_pdrv = 0;             // gigepdrv -1..2
  bool gige_busy = false;            // GigeBusy
  bool support_wifi = false;         // SupportWifi
  uint16_t gvcp_retry = 0;           // GvcpRetry 2..8 (0: transport default 4)
  uint16_t gvcp_timeout = 0;         // GvcpTimeout 3..75 (0: transport default 15)
  uint16_t gvcp_resend_trigger = 5;  // GvcpResendTrigger 0..10
  uint16_t gvsp_wait_percent = 1;    // GvspWaitPercent 0..100
  std::atomic<uint16_t> gvcp_lost{0};  // GvcpLost 0..10000
  std::atomic<uint16_t> gvsp_lost{0};  // GvspLost 0..10000
};

// Written by the load step (before any camera exists), read everywhere.
extern GlobalOptions g_options;

// Puts every option back to its default. Only while no other thread reads them
// (tests between cases).
void ResetGlobalOptions();

// Processor features read at load; the vector pixel routines choose their forms by them.
struct CpuFeatureFlags {
  bool ssse3 = false;
  bool sse41 = false;
  bool avx2 = false;
};
extern CpuFeatureFlags g_cpu_features;

// Number of logical processors, read at load.
extern uint32_t g_logical_processors;

}  // namespace ostrel
