// Feeds arbitrary text through the options-file reader: INI parsing, every key's
// value forms, clamping and the flag-word changes, with tracing on so that the
// trace formats see every accepted value.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "base/log/global_options.h"
#include "base/log/trace_log.h"
#include "device/global_options_reader.h"
#include "win/debug_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    win::SetDebugSinkForTesting([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  ostrel::ResetGlobalOptions();
  ostrel::g_private_flag = ostrel::kFlagLevelVerbose | ostrel::kFlagUseIpp | ostrel::kFlagUseSimd;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  ostrel::ReadOptionsStream(in);
  // Whatever the text, the options stay inside their ranges.
  const ostrel::GlobalOptions& o = ostrel::g_options;
  if (o.front_end < 2 || o.front_end > 1024 || o.back_end < 2 || o.back_end > 1024 ||
      o.gige_pdrv < -1 || o.gige_pdrv > 2 || o.cpu_policy > 2 || o.gvcp_lost.load() > 10000 ||
      o.isp_enable < -1 || o.isp_enable > 1)
    __builtin_trap();
  return 0;
}
