// The exported camera functions that forward to one ICam slot: the traced setters
// and actions, the untraced getters, and the forwards that check or change an
// argument on the way. Each export writes its trace line before it looks at the
// handle, so a call with a null handle shows in the log too.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/log/library_info.h"
#include "base/log/trace_log.h"
#include "device/camera/export_frame.h"

namespace ostrel {

void TraceExport(const char* name, const char* format, ...) {
  if (!LogNormal()) return;
  char args[2048];
  va_list list;
  va_start(list, format);
  std::vsnprintf(args, sizeof args, format, list);
  va_end(list);
  const char* tail = std::strchr(name, '_');
  if (tail != nullptr)
    TraceLog("%s%s: arg = (%s)", kExportPrefix, tail, args);
  else
    TraceLog("%s: arg = (%s)", name, args);
}

}  // namespace ostrel

using namespace ostrel;

// `args` is the parenthesised argument list after the handle, e.g. (value).
#define OSTREL_TAIL(...) __VA_OPT__(, ) __VA_ARGS__

// Traced: the line, the null-handle answer, the slot's answer.
#define OSTREL_TRACED(name, format, slot, params, args)                               \
  extern "C" OSTREL_API HRESULT name params {                                          \
    TraceExport(#name, format, static_cast<void*>(h) OSTREL_TAIL args);               \
    if (h == nullptr) return E_INVALIDARG;                                            \
    return Serialised(h, [&] { return static_cast<HRESULT>(CameraOf(h)->slot args); }); \
  }

// Untraced getters and read functions.
#define OSTREL_PLAIN(name, slot, params, args)                                    \
  extern "C" OSTREL_API HRESULT name params {                                      \
    if (h == nullptr) return E_INVALIDARG;                                        \
    return Serialised(h, [&] { return static_cast<HRESULT>(CameraOf(h)->slot args); }); \
  }

// clang-format off
OSTREL_TRACED(Ostrel_put_Size, "%p, %u, %u", put_Size, (HOstrel h, int32_t w, int32_t ht), (w, ht))
OSTREL_TRACED(Ostrel_put_eSize, "%p, %u", put_eSize, (HOstrel h, uint32_t i), (i))
OSTREL_TRACED(Ostrel_LevelRangeAuto, "%p", LevelRangeAuto, (HOstrel h), ())
OSTREL_TRACED(Ostrel_put_ExpoCallback, "%p, %p, %p", put_ExpoCallback, (HOstrel h, OSTREL_EXPO_CALLBACK f, void* c), (f, c))
OSTREL_TRACED(Ostrel_put_VignetEnable, "%p, %d", put_VignetEnable, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_WhiteBalanceGain, "%p, %p", put_WhiteBalanceGain, (HOstrel h, const int32_t g[3]), (g))
OSTREL_TRACED(Ostrel_put_Hue, "%p, %d", put_Hue, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_Saturation, "%p, %d", put_Saturation, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_Brightness, "%p, %d", put_Brightness, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_ExpoTime, "%p, %u", put_ExpoTime, (HOstrel h, uint32_t v), (v))
OSTREL_TRACED(Ostrel_put_LevelRange, "%p, %p, %p", put_LevelRange, (HOstrel h, const uint16_t l[4], const uint16_t r[4]), (l, r))
OSTREL_TRACED(Ostrel_put_Contrast, "%p, %d", put_Contrast, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_Gamma, "%p, %d", put_Gamma, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_Chrome, "%p, %d", put_Chrome, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_VFlip, "%p, %d", put_VFlip, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_HFlip, "%p, %d", put_HFlip, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_HZ, "%p, %d", put_HZ, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_Mode, "%p, %d", put_Mode, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_ChromeCallback, "%p, %p, %p", put_ChromeCallback, (HOstrel h, OSTREL_CHROME_CALLBACK f, void* c), (f, c))
OSTREL_TRACED(Ostrel_put_TempTint, "%p, %d, %d", put_TempTint, (HOstrel h, int32_t t, int32_t n), (t, n))
OSTREL_TRACED(Ostrel_put_VignetAmountInt, "%p, %d", put_VignetAmountInt, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_put_VignetMidPointInt, "%p, %d", put_VignetMidPointInt, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_AwbOnce, "%p, %p, %p", AwbOnce, (HOstrel h, OSTREL_TEMPTINT_CALLBACK f, void* c), (f, c))
OSTREL_TRACED(Ostrel_put_TempTintInit, "%p, %p, %p", AwbOnce, (HOstrel h, OSTREL_TEMPTINT_CALLBACK f, void* c), (f, c))
OSTREL_TRACED(Ostrel_AwbInit, "%p, %p, %p", AwbInit, (HOstrel h, OSTREL_WHITEBALANCE_CALLBACK f, void* c), (f, c))
OSTREL_TRACED(Ostrel_put_AWBAuxRect, "%p, %p", put_AWBAuxRect, (HOstrel h, const OstrelRect* r), (r))
OSTREL_TRACED(Ostrel_put_AEAuxRect, "%p, %p", put_AEAuxRect, (HOstrel h, const OstrelRect* r), (r))
OSTREL_TRACED(Ostrel_put_Roi, "%p, %u, %u, %u, %u", put_Roi, (HOstrel h, uint32_t x, uint32_t y, uint32_t w, uint32_t ht), (x, y, w, ht))
OSTREL_TRACED(Ostrel_put_Linear, "%p, %p, %p", put_Linear, (HOstrel h, const uint8_t* a, const uint16_t* b), (a, b))
OSTREL_TRACED(Ostrel_put_Curve, "%p, %p, %p", put_Curve, (HOstrel h, const uint8_t* a, const uint16_t* b), (a, b))
OSTREL_TRACED(Ostrel_put_ColorMatrix, "%p, %p", put_ColorMatrix, (HOstrel h, const double m[9]), (m))
OSTREL_TRACED(Ostrel_put_InitWBGain, "%p, %p", put_InitWBGain, (HOstrel h, const uint16_t g[3]), (g))
OSTREL_TRACED(Ostrel_put_BlackBalance, "%p, %p", put_BlackBalance, (HOstrel h, const uint16_t l[3]), (l))
OSTREL_TRACED(Ostrel_AbbOnce, "%p, %p, %p", AbbOnce, (HOstrel h, OSTREL_BLACKBALANCE_CALLBACK f, void* c), (f, c))
OSTREL_TRACED(Ostrel_put_ABBAuxRect, "%p, %p", put_ABBAuxRect, (HOstrel h, const OstrelRect* r), (r))
OSTREL_TRACED(Ostrel_FfcOnce, "%p", FfcOnce, (HOstrel h), ())
OSTREL_TRACED(Ostrel_IoControl, "%p, %u, 0x%08x, %d, %p", IoControl, (HOstrel h, uint32_t i, uint32_t t, int32_t v, int32_t* o), (i, t, v, o))
OSTREL_TRACED(Ostrel_DfcOnce, "%p", DfcOnce, (HOstrel h), ())
OSTREL_TRACED(Ostrel_put_RealTime, "%p, %d", put_RealTime, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_Flush, "%p", Flush, (HOstrel h), ())
OSTREL_TRACED(Ostrel_put_Negative, "%p, %d", put_Negative, (HOstrel h, int32_t v), (v))
OSTREL_TRACED(Ostrel_write_EEPROM, "%p, 0x%04x, %p, %u", write_EEPROM, (HOstrel h, uint32_t a, const uint8_t* b, uint32_t n), (a, b, n))
OSTREL_TRACED(Ostrel_write_UART, "%p, %p, %u", write_UART, (HOstrel h, const uint8_t* b, uint32_t n), (b, n))
OSTREL_TRACED(Ostrel_DfcImport, "%p, %s", DfcImport, (HOstrel h, const char* f), (f))
OSTREL_TRACED(Ostrel_FfcImport, "%p, %s", FfcImport, (HOstrel h, const char* f), (f))
OSTREL_TRACED(Ostrel_write_Pipe, "%p, %u, %p, %u", write_Pipe, (HOstrel h, uint32_t p, const void* b, uint32_t n), (p, b, n))
OSTREL_TRACED(Ostrel_feed_Pipe, "%p, %u", feed_Pipe, (HOstrel h, uint32_t p), (p))
OSTREL_TRACED(Ostrel_put_RoiN, "%p, %p, %p, %p, %p, %u", put_RoiN, (HOstrel h, const uint32_t* x, const uint32_t* y, const uint32_t* w, const uint32_t* ht, uint32_t n), (x, y, w, ht, n))
OSTREL_TRACED(Ostrel_put_XY, "%p, %d, %d", put_XY, (HOstrel h, int32_t x, int32_t y), (x, y))
OSTREL_TRACED(Ostrel_FpncOnce, "%p", FpncOnce, (HOstrel h), ())
OSTREL_TRACED(Ostrel_FpncImport, "%p, %s", FpncImport, (HOstrel h, const char* f), (f))
OSTREL_TRACED(Ostrel_put_Binning, "%p, %p, %p", put_Binning, (HOstrel h, const char* v, const char* m), (v, m))
OSTREL_TRACED(Ostrel_put_RoiMode, "%p, %d, %u, %u", put_RoiMode, (HOstrel h, int32_t m, int32_t x, int32_t y), (m, x, y))
OSTREL_TRACED(Ostrel_export_Cfg, "%p, %s", export_Cfg, (HOstrel h, const char* f), (f))
OSTREL_TRACED(Ostrel_put_AFMode, "%p, %u, %d, %u, %u", put_AFMode, (HOstrel h, int32_t m, int32_t f, int32_t n, int32_t r), (m, f, n, r))
OSTREL_TRACED(Ostrel_put_AFRoi, "%p, %u, %u, %u, %u", put_AFRoi, (HOstrel h, uint32_t x, uint32_t y, uint32_t w, uint32_t ht), (x, y, w, ht))
OSTREL_TRACED(Ostrel_put_AFAperture, "%p, %d", put_AFAperture, (HOstrel h, uint32_t a), (a))
OSTREL_TRACED(Ostrel_put_AFFMPos, "%p, %d", put_AFFMPos, (HOstrel h, int32_t p), (p))
// Arguments declared 16-bit reach the slot narrowed (the parameter types do it).
OSTREL_TRACED(Ostrel_Trigger, "%p, %hu", Trigger, (HOstrel h, uint16_t n), (n))
OSTREL_TRACED(Ostrel_put_AutoExpoTarget, "%p, %hu", put_AutoExpoTarget, (HOstrel h, uint16_t v), (v))
OSTREL_TRACED(Ostrel_put_ExpoAGain, "%p, %hu", put_ExpoAGain, (HOstrel h, uint16_t v), (v))
OSTREL_TRACED(Ostrel_put_Speed, "%p, %hu", put_Speed, (HOstrel h, uint16_t v), (v))
OSTREL_TRACED(Ostrel_put_Temperature, "%p, %hu", put_Temperature, (HOstrel h, int16_t v), (v))
OSTREL_TRACED(Ostrel_put_MaxAutoExpoTimeAGain, "%p, %u, %hu", put_MaxAutoExpoTimeAGain, (HOstrel h, uint32_t t, uint16_t g), (t, g))
OSTREL_TRACED(Ostrel_put_MinAutoExpoTimeAGain, "%p, %u, %hu", put_MinAutoExpoTimeAGain, (HOstrel h, uint32_t t, uint16_t g), (t, g))
OSTREL_TRACED(Ostrel_put_AutoExpoRange, "%p, %u %u, %hu, %u", put_AutoExpoRange, (HOstrel h, uint32_t a, uint32_t b, uint16_t c, uint16_t d), (a, b, c, d))
OSTREL_TRACED(Ostrel_put_LevelRangeV2, "%p, %hu, %p, %p, %p", put_LevelRangeV2, (HOstrel h, uint16_t m, const OstrelRect* r, const uint16_t l[4], const uint16_t u[4]), (m, r, l, u))
OSTREL_TRACED(Ostrel_put_Demosaic, "%p, %p, %p", put_Demosaic, (HOstrel h, OSTREL_DEMOSAIC_CALLBACK f, void* c), (f, c))
OSTREL_TRACED(Ostrel_put_Process, "%p, %p, %p", put_Process, (HOstrel h, OSTREL_PROCESS_CALLBACK f, void* c), (f, c))
OSTREL_TRACED(DllRwcFlash, "%p, 0x%08x, 0x%08x, %u, %p", rwc_Flash, (HOstrel h, uint32_t a, uint32_t d, uint32_t n, void* b), (a, d, n, b))

OSTREL_PLAIN(Ostrel_get_Size, get_Size, (HOstrel h, int32_t* w, int32_t* ht), (w, ht))
OSTREL_PLAIN(Ostrel_get_eSize, get_eSize, (HOstrel h, uint32_t* i), (i))
OSTREL_PLAIN(Ostrel_GetHistogram, GetHistogram, (HOstrel h, OSTREL_HISTOGRAM_CALLBACK f, void* c), (f, c))
OSTREL_PLAIN(Ostrel_get_AutoExpoEnable, get_AutoExpoEnable, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_AutoExpoTarget, get_AutoExpoTarget, (HOstrel h, uint16_t* v), (v))
OSTREL_PLAIN(Ostrel_get_VignetEnable, get_VignetEnable, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_WhiteBalanceGain, get_WhiteBalanceGain, (HOstrel h, int32_t g[3]), (g))
OSTREL_PLAIN(Ostrel_get_Hue, get_Hue, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_Saturation, get_Saturation, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_Brightness, get_Brightness, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_ExpoTime, get_ExpoTime, (HOstrel h, uint32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_ExpoAGain, get_ExpoAGain, (HOstrel h, uint16_t* v), (v))
OSTREL_PLAIN(Ostrel_get_LevelRange, get_LevelRange, (HOstrel h, uint16_t l[4], uint16_t r[4]), (l, r))
OSTREL_PLAIN(Ostrel_get_Contrast, get_Contrast, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_Gamma, get_Gamma, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_Chrome, get_Chrome, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_VFlip, get_VFlip, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_HFlip, get_HFlip, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_Speed, get_Speed, (HOstrel h, uint16_t* v), (v))
OSTREL_PLAIN(Ostrel_get_MaxSpeed, get_MaxSpeed, (HOstrel h), ())
OSTREL_PLAIN(Ostrel_get_HZ, get_HZ, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_Mode, get_Mode, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_ExpTimeRange, get_ExpTimeRange, (HOstrel h, uint32_t* a, uint32_t* b, uint32_t* c), (a, b, c))
OSTREL_PLAIN(Ostrel_get_ExpoAGainRange, get_ExpoAGainRange, (HOstrel h, uint16_t* a, uint16_t* b, uint16_t* c), (a, b, c))
OSTREL_PLAIN(Ostrel_get_ResolutionNumber, get_ResolutionNumber, (HOstrel h), ())
OSTREL_PLAIN(Ostrel_get_Resolution, get_Resolution, (HOstrel h, uint32_t i, int32_t* w, int32_t* ht), (i, w, ht))
OSTREL_PLAIN(Ostrel_get_TempTint, get_TempTint, (HOstrel h, int32_t* t, int32_t* n), (t, n))
OSTREL_PLAIN(Ostrel_get_VignetAmountInt, get_VignetAmountInt, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_VignetMidPointInt, get_VignetMidPointInt, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_AWBAuxRect, get_AWBAuxRect, (HOstrel h, OstrelRect* r), (r))
OSTREL_PLAIN(Ostrel_get_AEAuxRect, get_AEAuxRect, (HOstrel h, OstrelRect* r), (r))
OSTREL_PLAIN(Ostrel_get_MonoMode, get_MonoMode, (HOstrel h), ())
OSTREL_PLAIN(Ostrel_get_RealExpoTime, get_RealExpoTime, (HOstrel h, uint32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_MaxBitDepth, get_MaxBitDepth, (HOstrel h), ())
OSTREL_PLAIN(Ostrel_get_Temperature, get_Temperature, (HOstrel h, int16_t* v), (v))
OSTREL_PLAIN(Ostrel_get_Roi, get_Roi, (HOstrel h, uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* ht), (x, y, w, ht))
OSTREL_PLAIN(Ostrel_get_ResolutionRatio, get_ResolutionRatio, (HOstrel h, uint32_t i, int32_t* n, int32_t* d), (i, n, d))
OSTREL_PLAIN(Ostrel_get_Field, get_Field, (HOstrel h), ())
OSTREL_PLAIN(Ostrel_get_PixelSize, get_PixelSize, (HOstrel h, uint32_t i, float* x, float* y), (i, x, y))
OSTREL_PLAIN(Ostrel_get_FanMaxSpeed, get_FanMaxSpeed, (HOstrel h), ())
OSTREL_PLAIN(Ostrel_get_FrameRate, get_FrameRate, (HOstrel h, uint32_t* f, uint32_t* m, uint32_t* t), (f, m, t))
OSTREL_PLAIN(Ostrel_get_BlackBalance, get_BlackBalance, (HOstrel h, uint16_t l[3]), (l))
OSTREL_PLAIN(Ostrel_get_ABBAuxRect, get_ABBAuxRect, (HOstrel h, OstrelRect* r), (r))
OSTREL_PLAIN(Ostrel_get_RealTime, get_RealTime, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_get_Negative, get_Negative, (HOstrel h, int32_t* v), (v))
OSTREL_PLAIN(Ostrel_read_EEPROM, read_EEPROM, (HOstrel h, uint32_t a, uint8_t* b, uint32_t n), (a, b, n))
OSTREL_PLAIN(Ostrel_read_UART, read_UART, (HOstrel h, uint8_t* b, uint32_t n), (b, n))
OSTREL_PLAIN(Ostrel_DfcExport, DfcExport, (HOstrel h, const char* f), (f))
OSTREL_PLAIN(Ostrel_FfcExport, FfcExport, (HOstrel h, const char* f), (f))
OSTREL_PLAIN(Ostrel_read_Pipe, read_Pipe, (HOstrel h, uint32_t p, void* b, uint32_t n), (p, b, n))
OSTREL_PLAIN(Ostrel_get_MaxAutoExpoTimeAGain, get_MaxAutoExpoTimeAGain, (HOstrel h, uint32_t* t, uint16_t* g), (t, g))
OSTREL_PLAIN(Ostrel_get_MinAutoExpoTimeAGain, get_MinAutoExpoTimeAGain, (HOstrel h, uint32_t* t, uint16_t* g), (t, g))
OSTREL_PLAIN(Ostrel_get_FocusMotor, get_FocusMotor, (HOstrel h, void* s), (s))
OSTREL_PLAIN(Ostrel_get_FinalSize, get_FinalSize, (HOstrel h, int32_t* w, int32_t* ht), (w, ht))
OSTREL_PLAIN(Ostrel_get_LevelRangeV2, get_LevelRangeV2, (HOstrel h, uint16_t* m, OstrelRect* r, uint16_t l[4], uint16_t u[4]), (m, r, l, u))
OSTREL_PLAIN(Ostrel_get_AutoExpoRange, get_AutoExpoRange, (HOstrel h, uint32_t* a, uint32_t* b, uint16_t* c, uint16_t* d), (a, b, c, d))
OSTREL_PLAIN(Ostrel_get_PixelFormatSupport, get_PixelFormatSupport, (HOstrel h, int8_t i, int32_t* f), (i, f))
OSTREL_PLAIN(Ostrel_FpncExport, FpncExport, (HOstrel h, const char* f), (f))
OSTREL_PLAIN(Ostrel_get_BinningNumber, get_BinningNumber, (HOstrel h), ())
OSTREL_PLAIN(Ostrel_get_BinningValue, get_BinningValue, (HOstrel h, uint32_t i, const char** v), (i, v))
OSTREL_PLAIN(Ostrel_get_BinningMethod, get_BinningMethod, (HOstrel h, uint32_t i, const char** m), (i, m))
OSTREL_PLAIN(Ostrel_get_Binning, get_Binning, (HOstrel h, const char** v, const char** m), (v, m))
OSTREL_PLAIN(Ostrel_get_RoiMode, get_RoiMode, (HOstrel h, int32_t* m, int32_t* x, int32_t* y), (m, x, y))
OSTREL_PLAIN(Ostrel_GetHistogramV2, GetHistogramV2, (HOstrel h, OSTREL_HISTOGRAM_CALLBACK f, void* c), (f, c))
OSTREL_PLAIN(Ostrel_get_LensInfo, get_LensInfo, (HOstrel h, void* i), (i))
OSTREL_PLAIN(Ostrel_get_AFState, get_AFState, (HOstrel h, void* s), (s))
OSTREL_PLAIN(Ostrel_get_AFRoi, get_AFRoi, (HOstrel h, uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* ht), (x, y, w, ht))
OSTREL_PLAIN(DllVenReq, VenReq, (HOstrel h, uint8_t t, uint8_t r, uint8_t d, uint16_t v, uint16_t i, void* b, uint32_t n, uint32_t* x), (t, r, d, v, i, b, n, x))
OSTREL_PLAIN(DllResetDefect, ResetDefect, (HOstrel h), ())
OSTREL_PLAIN(DllRdEEPROM, RdEEPROM, (HOstrel h, uint32_t a, uint8_t* b, uint32_t n), (a, b, n))
OSTREL_PLAIN(DllWrEEPROM, WrEEPROM, (HOstrel h, uint32_t a, const uint8_t* b, uint32_t n), (a, b, n))
OSTREL_PLAIN(DllSetHwEvent, SetHwEvent, (HOstrel h, uint32_t e, int32_t o, int32_t v), (e, o, v))
// The stored name; 0 asks for the value's own size (64 bytes).
OSTREL_PLAIN(Ostrel_query_Name, query_Name, (HOstrel h, char name[64]), ("name", name, 0))
// clang-format on
