// The processor side that the CModel cameras share (the five 0x294A members, 13AD and
// 1256): their roster rows, the processor's set-up by the enable rule, the line transfer blocks of a
// window, the processor's window words, the frame-memory flush and the thermometer.
//
// The white-balance and matrix defaults ("IspEnWB" 0xFC00 = 1, "IspEnMatrix" 0xF800 =
// 1) are the pipeline part's ApplyIspDefaults (models/frame/pl_usb.h): the pipeline's
// first step runs them before every start of a model with the hardware-processor flag.
//
// Threads: not locked; the camera object serialises the calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/sensor/register_port.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/common/onboard_isp.h"
#include "win/hresult.h"

namespace ostrel {
class CUsb;
class Implcfg;
}  // namespace ostrel

namespace ostrel::models::onboard_isp {

// The roster's frame row of a CModel class by its label ("CModel1322"): open form, chip
// id, trailer and product ids live with the skeleton's other rows. A label the roster
// lacks throws std::out_of_range, which fails the camera's construction.
const FrameRow& CModelFrameRow(std::string_view label);

// IspInit with "IspEn" from the enable rule ("isp" 1 on, -1 off, otherwise on unless the
// camera runs raw), "IspEnGamma" 1 and the Bayer and demosaic codes; the first refused
// write is answered.
HRESULT IspInitByRule(RegisterPort& port, const Implcfg* config, IspCodes codes);

// The bytes the camera moves a line in: 512 on the first-generation boards, 1024 on the
// second.
enum class TransferBlock : uint16_t { k512 = 512, k1024 = 1024 };

// 0x5A00 = rest x 256 + whole, 0x5C00 / 0x5E00 = height x blocks (low and high word):
// whole blocks of the line and its rest in 1/64 block units (units of half the size
// deep); blocks = whole + 1 when a rest is left.
HwList TransferBlocksList(TransferBlock block, uint32_t width, uint32_t height, bool deep);
// The three words one by one; their results are not looked at.
void WriteTransferBlocks(RegisterPort& port, TransferBlock block, uint32_t width, uint32_t height, bool deep);

// The processor's window: 0xA200 = width / 4, 0xA400 = height, 0xA600 = the horizontal
// offset p, 0xA800 = the vertical offset q (each 16 bits).
HwList IspWindowList(uint32_t width, uint32_t height, uint32_t p, uint32_t q);
// The four words one by one; their results are not looked at.
void WriteIspWindow(RegisterPort& port, uint32_t width, uint32_t height, uint32_t p, uint32_t q);

// 0xB200 = 1, 1 ms, the stream reset, 30 ms, 0xB200 = 0, 1 ms; the first refused
// request answers, and the release 0xB200 = 0 is sent on every exit once the hold was.
HRESULT DdrFlushCModel(CUsb& usb);

// The board thermometer in tenths of a degree; an unreadable one (-2730.0 or below)
// answers E_FAIL with `temperature` untouched.
HRESULT GetTemperatureCModel(CUsb& usb, int16_t* temperature);

}  // namespace ostrel::models::onboard_isp
