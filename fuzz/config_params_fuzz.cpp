// The parameter text of a camera identifier through the configuration object's
// parser, and the same bytes through the INI and JSON readers of its sources.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/config/config_tree.h"
#include "base/log/global_options.h"
#include "base/config/implcfg.h"
#include "base/log/trace_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keeps every source closed: the text may name any file or registry key, and
  // only the parsing is under test here.
  ostrel::g_private_flag.fetch_or(ostrel::kFlagSlowDevice);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ostrel::Implcfg cfg("M", text);
  if (cfg.usbblocksize != 100 && (cfg.usbblocksize < 10 || cfg.usbblocksize > 1000)) __builtin_trap();
  if (cfg.gigepdrv != 0 && cfg.gigepdrv != 1 && cfg.gigepdrv != ostrel::g_options.gige_pdrv) __builtin_trap();

  for (const char kind : {'i', 'j'}) {
    ostrel::CfgTree tree;
    if (ostrel::CfgStr(text, kind, tree)) {
      try {
        (void)ostrel::RenderIni(tree);
      } catch (...) {
      }
      try {
        (void)ostrel::RenderJson(tree);
      } catch (...) {
      }
    } else if (!tree.empty() || !tree.data().empty()) {
      __builtin_trap();  // a failed parse must leave the tree empty
    }
  }
  return 0;
}
