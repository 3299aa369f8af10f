#include "device/library_load.h"

#include <time.h>

#include <filesystem>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "base/log/trace_log_internal.h"
#include "catalogue/model_catalogue.h"
#include "ostrel.h"
#include "base/usb/usb_backend_select.h"
#include "device/camera/camera_open.h"
#include "device/camera/open_cameras.h"
#include "device/cpu_policy.h"
#include "device/global_options_reader.h"
#include "device/transport_roads.h"
#include "device/usb_block_size.h"
#include "win/system_info.h"

namespace ostrel {
namespace {

const char* TrueFalse(bool value) { return value ? "true" : "false"; }

const char* LevelName(uint32_t word) {
  if (word & kFlagLevelVerbose) return "verbose";
  if (word & kFlagLevelNormal) return "debug";
  if (word & kFlagLevelError) return "error";
  return "none";
}

void ProbeProcessor() {
  const win::CpuFeatures features = win::QueryCpuFeatures();
  g_cpu_features.ssse3 = features.ssse3;
  g_cpu_features.sse41 = features.sse41;
  g_cpu_features.avx2 = features.avx2;
  // Both switches start on whatever the processor has: the vector forms choose by
  // the feature flags themselves; the options may still turn them off.
  DllputPrivateFlag(kFlagUseIpp | kFlagUseSimd, 0);
}

}  // namespace

std::string OptionsFilePath(const std::string& library_path) {
  return ReplaceExtension(library_path, "ini");
}

void SetPreciseTimer() {
  timespec resolution{};
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) return;
  const uint64_t ns = uint64_t(resolution.tv_sec) * 1000000000u + uint64_t(resolution.tv_nsec);
  // In 100-ns units, rounded up so that a resolution finer than a unit reads 1.
  OSTREL_TRACE("%s: actual = %u", "SetPreciseTimer", unsigned((ns + 99) / 100));
}

void InitDll(const std::string& library_path) {
  try {
    // The catalogue is complete before anything else of the library runs.
    EnsureModelsRegistered();
    RegisterLinkedTransports();
    OpenAutoLog(library_path);
    ProbeProcessor();
    const win::SystemInfo info = win::QuerySystemInfo();
    g_logical_processors = info.logical_processors;
    DumpSystemInfo(library_path, info);

    const uint32_t word = PrivateFlag();
    TraceLog("simd: %s", TrueFalse(word & kFlagUseSimd));
    // There is no IPP here: the bit is kept for callers that read it, but nothing
    // uses it, so the line says so.
    TraceLog("ipp: %s", TrueFalse(false));

    const std::string options_file = OptionsFilePath(library_path);
    std::error_code ec;
    if (!options_file.empty() && std::filesystem::exists(options_file, ec))
      ReadOptionsFile(options_file);
    ReadRegistryOptions();
    // Acting on these once, on the final value, keeps a registry value from
    // compounding with the file's.
    if (g_options.set_precise_timer) SetPreciseTimer();
    CfgUsbBlockSize(g_options.usb_block_size);

    TraceLog("log: %s", LevelName(PrivateFlag()));
    InitCpuPolicy();
    RegisterOpenRoad();
  } catch (const std::exception& e) {
    OSTREL_TRACE_ERROR("%s: err = %s", "InitDll", e.what());
  } catch (...) {
  }
}

void FiniDll() {
  try {
    // The cameras the program left open run threads in this library's code: they end
    // first, then the USB back end they read from (libusb's event thread, the
    // simulated cameras' streams).
    if (CloseOpenCameras()) ReleaseUsbBackend();
  } catch (...) {
  }
  try {
    // The transports' managers go after the cameras that used them.
    FinishTransports();
  } catch (...) {
  }
  try {
    FiniCpuPolicy();
  } catch (...) {
  }
}

}  // namespace ostrel
