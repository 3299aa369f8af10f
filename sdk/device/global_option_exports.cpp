// The option exports: a camera's options through its slots, and with a null handle the
// two process-wide network loss limits.
#include "base/log/global_options.h"
#include "base/log/library_info.h"
#include "base/log/trace_log.h"
#include "device/camera/export_frame.h"
#include "ostrel.h"
#include "win/hresult.h"

namespace {

constexpr int32_t kMaxLossLimit = 10000;

}  // namespace

extern "C" OSTREL_API HRESULT Ostrel_put_Option(HOstrel h, uint32_t option, int32_t value) {
  using namespace ostrel;
  OSTREL_TRACE("%s%s: arg = (%p, 0x%02x, %d)", kExportPrefix, "_put_Option",
               static_cast<void*>(h), option, value);
  if (h != nullptr) return Serialised(h, [&] { return CameraOf(h)->put_Option(option, value); });
  if (value < 0 || value > kMaxLossLimit) return E_INVALIDARG;
  switch (option) {
    case OSTREL_OPTION_GVSP_LOST:
      g_options.gvsp_lost.store(uint16_t(value), std::memory_order_relaxed);
      OSTREL_TRACE("%s: GvspLost = %hu", "GlobalOpton", uint16_t(value));
      return S_OK;
    case OSTREL_OPTION_GVCP_LOST:
      g_options.gvcp_lost.store(uint16_t(value), std::memory_order_relaxed);
      OSTREL_TRACE("%s: GvcpLost = %hu", "GlobalOpton", uint16_t(value));
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

extern "C" OSTREL_API HRESULT Ostrel_get_Option(HOstrel h, uint32_t option, int32_t* value) {
  using namespace ostrel;
  if (h != nullptr) return Serialised(h, [&] { return CameraOf(h)->get_Option(option, value); });
  if (option != OSTREL_OPTION_GVSP_LOST && option != OSTREL_OPTION_GVCP_LOST) return E_INVALIDARG;
  if (value == nullptr) return E_POINTER;
  *value = option == OSTREL_OPTION_GVSP_LOST ? g_options.gvsp_lost.load(std::memory_order_relaxed)
                                             : g_options.gvcp_lost.load(std::memory_order_relaxed);
  return S_OK;
}
