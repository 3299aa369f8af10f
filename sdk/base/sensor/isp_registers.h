// Camera-side image processor (ISP) registers of models that demosaic, balance and
// correct in the FPGA: enable, gamma, Bayer pattern, demosaic method, white-balance
// gains, colour matrix, measuring windows and the gamma table upload.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/register_port.h"

namespace ostrel {

inline constexpr uint16_t kIspEnableRegister = 0xF200;
inline constexpr uint16_t kIspGammaEnableRegister = 0xFA00;
inline constexpr uint16_t kIspBayerRegister = 0xF400;
inline constexpr uint16_t kIspDebayerRegister = 0xF600;
inline constexpr std::array<uint16_t, 3> kIspWbRegisters = {0xD400, 0xD600, 0xD800};
inline constexpr uint16_t kIspMatrixRegister = 0x6000;  // nine registers, step 0x200
// Windows: x / 4, width, y / 4, height.
inline constexpr std::array<uint16_t, 4> kIspAwbWindowRegisters = {0x3200, 0x3400, 0x3600, 0x3800};
inline constexpr std::array<uint16_t, 4> kIspAeWindowRegisters = {0x7200, 0x7400, 0x7600, 0x7800};
inline constexpr uint8_t kGammaRequest = 0xD9;
inline constexpr uint32_t kGammaChunkEntries = 1024;
// Feature-level byte above which the windows go as one bulk request.
inline constexpr uint8_t kFeatureLevelBulkWindows = 50;

// The ISP enable of IspInit: the configuration's isp value 1 forces it on, -1 off;
// otherwise it is on unless the camera runs raw.
uint16_t IspEnableValue(int32_t isp_setting, bool raw);

// 0xF200 = enable, 0xFA00 = 1, 0xF400 = bayer, 0xF600 = method; stops at the first
// failure.
HRESULT IspInit(RegisterPort& port, uint16_t enable, uint16_t bayer, uint16_t method);
HRESULT IspEn(RegisterPort& port, bool on);
HRESULT IspSetBayer(RegisterPort& port, uint16_t value);
HRESULT IspSetDebayer(RegisterPort& port, uint16_t value);
// Low 16 bits of each gain, one register table.
HRESULT IspSetWB(RegisterPort& port, int32_t red, int32_t green, int32_t blue);
// Nine coefficients x 1023 truncated to i16, row by row, one register table.
HRESULT IspSetMatrix(RegisterPort& port, const double* matrix);
// A window (x / 4, width, y / 4, height) into four registers.
HRESULT IspSetWindow(RegisterPort& port, const std::array<uint16_t, 4>& registers, uint16_t x, uint16_t y,
                     uint16_t width, uint16_t height);
// 2^bit_depth entries (at least one chunk of 1024) by request 0xD9; depths above 16
// answer E_INVALIDARG.
HRESULT IspSetGamma(RegisterPort& port, const uint16_t* curve, uint8_t bit_depth);

}  // namespace ostrel
