// ICam: the binary interface of an open camera. The viewer calls these slots by
// index through the handle, so the order below is a contract: slot n sits at vtable
// index n (pure virtual functions, no destructor, no data, no overloaded name).
// icam_slots_test.cpp checks every slot's index against the documented table.
//
// OSTREL_ICAM_SLOTS lists the 193 slots once: (slot, result, name, argument types,
// answer of a camera that does not serve the slot). ICam declares them pure;
// ImplBase (impl_base.h) gives every one its default answer, and BaseImpl overrides
// the slots it serves. "out" arguments are pointers the slot writes through.
#pragma once

#include <cstdint>

#include "ostrel.h"
#include "win/guid.h"
#include "win/hresult.h"

namespace ostrel {

// Turns one list of rows into the table of virtual functions that camera callers reach by
// position. A caller enters through the table pointer at the start of the handle and passes the
// handle itself as the first argument, so both sides must agree on the index, the argument types
// and the result type of a row. Results come back in two ways: at once, through the return value
// and the pointers a slot writes to, or later, through the callback types declared here, which
// take the caller's context pointer as their last argument. The last column of a row is what a
// class that does not serve the slot answers.
struct ModelRecord;

// A rectangle as the slots take it (RECT): right and bottom exclusive; the public
// type, so the exports hand it through unchanged.
using OstrelRect = ::OstrelRect;

using ExpoCallback = void (*)(void* ctx);
using ChromeCallback = void (*)(void* ctx);
using TempTintCallback = void (*)(int32_t temp, int32_t tint, void* ctx);
using WhiteBalanceCallback = void (*)(const int32_t gain[3], void* ctx);
using BlackBalanceCallback = void (*)(const uint16_t level[3], void* ctx);
using HistogramCallback = void (*)(const void* histogram, uint32_t format, uint32_t length, void* ctx);
using DemosaicCallback = void (*)(uint32_t fourcc, int32_t bits, int32_t width, int32_t height, const void* input,
                                  void* output, uint8_t pixel_format, void* ctx);
using ProcessCallback = void (*)(void* image, const FrameInfo* info, void* ctx);
using FrameHook = void (*)(const void* data, const FrameInfo* info, void* ctx);
using FlashProgress = void (*)(int32_t percent, void* ctx);

// E_NOTIMPL as a default answer of the slots that answer an unsigned value.
inline constexpr uint32_t kNotImplValue = uint32_t(E_NOTIMPL);

// clang-format off
#define OSTREL_ICAM_SLOTS(X) \
  X(0, HRESULT, QueryInterface, (const win::GUID&, void**), E_NOINTERFACE) \
  X(1, uint32_t, AddRef, (), 2u) \
  X(2, uint32_t, Release, (), 2u) \
  X(3, HRESULT, put_Size, (int32_t, int32_t), E_NOTIMPL) \
  X(4, HRESULT, get_Size, (int32_t*, int32_t*), E_NOTIMPL) \
  X(5, HRESULT, put_eSize, (uint32_t), E_NOTIMPL) \
  X(6, HRESULT, get_eSize, (uint32_t*), E_NOTIMPL) \
  X(7, HRESULT, LevelRangeAuto, (), E_NOTIMPL) \
  X(8, HRESULT, GetHistogram, (HistogramCallback, void*), E_NOTIMPL) \
  X(9, HRESULT, put_ExpoCallback, (ExpoCallback, void*), E_NOTIMPL) \
  X(10, HRESULT, get_AutoExpoEnable, (int32_t*), E_NOTIMPL) \
  X(11, HRESULT, put_AutoExpoEnable, (int32_t), E_NOTIMPL) \
  X(12, HRESULT, get_AutoExpoTarget, (uint16_t*), E_NOTIMPL) \
  X(13, HRESULT, put_AutoExpoTarget, (uint16_t), E_NOTIMPL) \
  X(14, HRESULT, AwbInit, (WhiteBalanceCallback, void*), E_NOTIMPL) \
  X(15, HRESULT, put_AuxRect, (const OstrelRect*), E_NOTIMPL) \
  X(16, HRESULT, get_AuxRect, (OstrelRect*), E_NOTIMPL) \
  X(17, HRESULT, put_AEAuxRectShow, (int32_t), E_NOTIMPL) \
  X(18, HRESULT, get_AEAuxRectShow, (int32_t*), E_NOTIMPL) \
  X(19, HRESULT, put_VignetEnable, (int32_t), E_NOTIMPL) \
  X(20, HRESULT, get_VignetEnable, (int32_t*), E_NOTIMPL) \
  X(21, HRESULT, put_VignetAmount, (double), E_NOTIMPL) \
  X(22, HRESULT, get_VignetAmount, (double*), E_NOTIMPL) \
  X(23, HRESULT, put_VignetMidPoint, (double), E_NOTIMPL) \
  X(24, HRESULT, get_VignetMidPoint, (double*), E_NOTIMPL) \
  X(25, HRESULT, put_WhiteBalanceGain, (const int32_t*), E_NOTIMPL) \
  X(26, HRESULT, get_WhiteBalanceGain, (int32_t*), E_NOTIMPL) \
  X(27, HRESULT, put_Hue, (int32_t), E_NOTIMPL) \
  X(28, HRESULT, get_Hue, (int32_t*), E_NOTIMPL) \
  X(29, HRESULT, put_Saturation, (int32_t), E_NOTIMPL) \
  X(30, HRESULT, get_Saturation, (int32_t*), E_NOTIMPL) \
  X(31, HRESULT, put_Brightness, (int32_t), E_NOTIMPL) \
  X(32, HRESULT, get_Brightness, (int32_t*), E_NOTIMPL) \
  X(33, HRESULT, get_ExpoTime, (uint32_t*), E_NOTIMPL) \
  X(34, HRESULT, put_ExpoTime, (uint32_t), E_NOTIMPL) \
  X(35, HRESULT, get_ExpoAGain, (uint16_t*), E_NOTIMPL) \
  X(36, HRESULT, put_ExpoAGain, (uint16_t), E_NOTIMPL) \
  X(37, HRESULT, put_LevelRange, (const uint16_t*, const uint16_t*), E_NOTIMPL) \
  X(38, HRESULT, get_LevelRange, (uint16_t*, uint16_t*), E_NOTIMPL) \
  X(39, HRESULT, get_Contrast, (int32_t*), E_NOTIMPL) \
  X(40, HRESULT, put_Contrast, (int32_t), E_NOTIMPL) \
  X(41, HRESULT, get_Gamma, (int32_t*), E_NOTIMPL) \
  X(42, HRESULT, put_Gamma, (int32_t), E_NOTIMPL) \
  X(43, HRESULT, get_Chrome, (int32_t*), E_NOTIMPL) \
  X(44, HRESULT, put_Chrome, (int32_t), E_NOTIMPL) \
  X(45, HRESULT, get_VFlip, (int32_t*), E_NOTIMPL) \
  X(46, HRESULT, put_VFlip, (int32_t), E_NOTIMPL) \
  X(47, HRESULT, get_HFlip, (int32_t*), E_NOTIMPL) \
  X(48, HRESULT, put_HFlip, (int32_t), E_NOTIMPL) \
  X(49, HRESULT, put_Speed, (uint16_t), E_NOTIMPL) \
  X(50, HRESULT, get_Speed, (uint16_t*), E_NOTIMPL) \
  X(51, uint32_t, get_MaxSpeed, (), kNotImplValue) \
  X(52, HRESULT, put_HZ, (int32_t), E_NOTIMPL) \
  X(53, HRESULT, get_HZ, (int32_t*), E_NOTIMPL) \
  X(54, HRESULT, put_Mode, (int32_t), E_NOTIMPL) \
  X(55, HRESULT, get_Mode, (int32_t*), E_NOTIMPL) \
  X(56, HRESULT, put_ChromeCallback, (ChromeCallback, void*), E_NOTIMPL) \
  X(57, HRESULT, get_ExpTimeRange, (uint32_t*, uint32_t*, uint32_t*), E_NOTIMPL) \
  X(58, HRESULT, get_ExpoAGainRange, (uint16_t*, uint16_t*, uint16_t*), E_NOTIMPL) \
  X(59, uint32_t, get_ResolutionNumber, (), kNotImplValue) \
  X(60, HRESULT, get_Resolution, (uint32_t, int32_t*, int32_t*), E_NOTIMPL) \
  X(61, HRESULT, put_TempTint, (int32_t, int32_t), E_NOTIMPL) \
  X(62, HRESULT, get_TempTint, (int32_t*, int32_t*), E_NOTIMPL) \
  X(63, HRESULT, put_VignetAmountInt, (int32_t), E_NOTIMPL) \
  X(64, HRESULT, get_VignetAmountInt, (int32_t*), E_NOTIMPL) \
  X(65, HRESULT, put_VignetMidPointInt, (int32_t), E_NOTIMPL) \
  X(66, HRESULT, get_VignetMidPointInt, (int32_t*), E_NOTIMPL) \
  X(67, HRESULT, AwbOnce, (TempTintCallback, void*), E_NOTIMPL) \
  X(68, HRESULT, put_AWBAuxRect, (const OstrelRect*), E_NOTIMPL) \
  X(69, HRESULT, get_AWBAuxRect, (OstrelRect*), E_NOTIMPL) \
  X(70, HRESULT, put_AEAuxRect, (const OstrelRect*), E_NOTIMPL) \
  X(71, HRESULT, get_AEAuxRect, (OstrelRect*), E_NOTIMPL) \
  X(72, HRESULT, get_MonoMode, (), E_NOTIMPL) \
  X(73, HRESULT, put_MaxAutoExpoTimeAGain, (uint32_t, uint16_t), E_NOTIMPL) \
  X(74, HRESULT, get_RealExpoTime, (uint32_t*), E_NOTIMPL) \
  X(75, uint32_t, get_MaxBitDepth, (), kNotImplValue) \
  X(76, HRESULT, get_BitDepth, (int32_t*), E_NOTIMPL) \
  X(77, HRESULT, put_BitDepth, (int32_t), E_NOTIMPL) \
  X(78, HRESULT, get_Temperature, (int16_t*), E_NOTIMPL) \
  X(79, HRESULT, put_Temperature, (int16_t), E_NOTIMPL) \
  X(80, HRESULT, put_Roi, (uint32_t, uint32_t, uint32_t, uint32_t), E_NOTIMPL) \
  X(81, HRESULT, get_Roi, (uint32_t*, uint32_t*, uint32_t*, uint32_t*), E_NOTIMPL) \
  X(82, HRESULT, get_Fan, (int16_t*), E_NOTIMPL) \
  X(83, HRESULT, put_Fan, (uint16_t), E_NOTIMPL) \
  X(84, HRESULT, get_Tec, (int32_t*), E_NOTIMPL) \
  X(85, HRESULT, put_Tec, (int32_t), E_NOTIMPL) \
  X(86, HRESULT, get_ResolutionRatio, (uint32_t, int32_t*, int32_t*), E_NOTIMPL) \
  X(87, HRESULT, get_TECTarget, (int32_t*), E_NOTIMPL) \
  X(88, HRESULT, put_TECTarget, (int16_t), E_NOTIMPL) \
  X(89, uint32_t, get_Field, (), kNotImplValue) \
  X(90, HRESULT, get_PixelSize, (uint32_t, float*, float*), E_NOTIMPL) \
  X(91, HRESULT, get_FanMaxSpeed, (), E_NOTIMPL) \
  X(92, HRESULT, get_FrameRate, (uint32_t*, uint32_t*, uint32_t*), E_NOTIMPL) \
  X(93, HRESULT, put_Option, (uint32_t, int32_t), E_NOTIMPL) \
  X(94, HRESULT, get_Option, (uint32_t, int32_t*), E_NOTIMPL) \
  X(95, HRESULT, put_Linear, (const uint8_t*, const uint16_t*), E_NOTIMPL) \
  X(96, HRESULT, put_Curve, (const uint8_t*, const uint16_t*), E_NOTIMPL) \
  X(97, HRESULT, put_ColorMatrix, (const double*), E_NOTIMPL) \
  X(98, HRESULT, put_InitWBGain, (const uint16_t*), E_NOTIMPL) \
  X(99, HRESULT, put_BlackBalance, (const uint16_t*), E_NOTIMPL) \
  X(100, HRESULT, get_BlackBalance, (uint16_t*), E_NOTIMPL) \
  X(101, HRESULT, AbbOnce, (BlackBalanceCallback, void*), E_NOTIMPL) \
  X(102, HRESULT, put_ABBAuxRect, (const OstrelRect*), E_NOTIMPL) \
  X(103, HRESULT, get_ABBAuxRect, (OstrelRect*), E_NOTIMPL) \
  X(104, HRESULT, get_PixelFormat, (int32_t*), E_NOTIMPL) \
  X(105, HRESULT, put_PixelFormat, (int32_t), E_NOTIMPL) \
  X(106, HRESULT, FfcOnce, (), E_NOTIMPL) \
  X(107, HRESULT, get_Ffc, (int32_t*), E_NOTIMPL) \
  X(108, HRESULT, put_Ffc, (int32_t), E_NOTIMPL) \
  X(109, HRESULT, IoControl, (uint32_t, uint32_t, int32_t, int32_t*), E_NOTIMPL) \
  X(110, HRESULT, DfcOnce, (), E_NOTIMPL) \
  X(111, HRESULT, get_Dfc, (int32_t*), E_NOTIMPL) \
  X(112, HRESULT, put_Dfc, (int32_t), E_NOTIMPL) \
  X(113, HRESULT, put_RealTime, (int32_t), E_NOTIMPL) \
  X(114, HRESULT, get_RealTime, (int32_t*), E_NOTIMPL) \
  X(115, HRESULT, Flush, (), E_NOTIMPL) \
  X(116, HRESULT, put_Negative, (int32_t), E_NOTIMPL) \
  X(117, HRESULT, get_Negative, (int32_t*), E_NOTIMPL) \
  X(118, HRESULT, put_LEDState, (uint16_t, uint16_t, uint16_t), E_NOTIMPL) \
  X(119, HRESULT, read_EEPROM, (uint32_t, uint8_t*, uint32_t), E_NOTIMPL) \
  X(120, HRESULT, write_EEPROM, (uint32_t, const uint8_t*, uint32_t), E_NOTIMPL) \
  X(121, HRESULT, read_UART, (uint8_t*, uint32_t), E_NOTIMPL) \
  X(122, HRESULT, write_UART, (const uint8_t*, uint32_t), E_NOTIMPL) \
  X(123, HRESULT, DfcExport, (const char*), E_NOTIMPL) \
  X(124, HRESULT, DfcImport, (const char*), E_NOTIMPL) \
  X(125, HRESULT, FfcExport, (const char*), E_NOTIMPL) \
  X(126, HRESULT, FfcImport, (const char*), E_NOTIMPL) \
  X(127, HRESULT, read_Pipe, (uint32_t, void*, uint32_t), E_NOTIMPL) \
  X(128, HRESULT, write_Pipe, (uint32_t, const void*, uint32_t), E_NOTIMPL) \
  X(129, HRESULT, feed_Pipe, (uint32_t), E_NOTIMPL) \
  X(130, HRESULT, get_MaxAutoExpoTimeAGain, (uint32_t*, uint16_t*), E_NOTIMPL) \
  X(131, HRESULT, put_MinAutoExpoTimeAGain, (uint32_t, uint16_t), E_NOTIMPL) \
  X(132, HRESULT, get_MinAutoExpoTimeAGain, (uint32_t*, uint16_t*), E_NOTIMPL) \
  X(133, HRESULT, get_FocusMotor, (void*), E_NOTIMPL) \
  X(134, HRESULT, get_FinalSize, (int32_t*, int32_t*), E_NOTIMPL) \
  X(135, HRESULT, put_LevelRangeV2, (uint16_t, const OstrelRect*, const uint16_t*, const uint16_t*), E_NOTIMPL) \
  X(136, HRESULT, get_LevelRangeV2, (uint16_t*, OstrelRect*, uint16_t*, uint16_t*), E_NOTIMPL) \
  X(137, HRESULT, get_RawFormat, (uint32_t*, uint32_t*), E_NOTIMPL) \
  X(138, HRESULT, Trigger, (uint16_t), E_NOTIMPL) \
  X(139, HRESULT, get_ModelFlags, (uint64_t*), E_NOTIMPL) \
  X(140, HRESULT, put_RoiN, (const uint32_t*, const uint32_t*, const uint32_t*, const uint32_t*, uint32_t), E_NOTIMPL) \
  X(141, HRESULT, put_AutoExpoRange, (uint32_t, uint32_t, uint16_t, uint16_t), E_NOTIMPL) \
  X(142, HRESULT, get_AutoExpoRange, (uint32_t*, uint32_t*, uint16_t*, uint16_t*), E_NOTIMPL) \
  X(143, HRESULT, get_DeviceWord, (int32_t*), E_NOTIMPL) \
  X(144, HRESULT, put_SelfTrigger, (const void*), E_NOTIMPL) \
  X(145, HRESULT, get_SelfTrigger, (void*), E_NOTIMPL) \
  X(146, HRESULT, get_PixelFormatSupport, (int8_t, int32_t*), E_NOTIMPL) \
  X(147, HRESULT, put_XY, (int32_t, int32_t), E_NOTIMPL) \
  X(148, HRESULT, FpncOnce, (), E_NOTIMPL) \
  X(149, HRESULT, get_Fpnc, (int32_t*), E_NOTIMPL) \
  X(150, HRESULT, put_Fpnc, (int32_t), E_NOTIMPL) \
  X(151, HRESULT, FpncExport, (const char*), E_NOTIMPL) \
  X(152, HRESULT, FpncImport, (const char*), E_NOTIMPL) \
  X(153, HRESULT, get_BinningNumber, (), E_NOTIMPL) \
  X(154, HRESULT, get_BinningValue, (uint32_t, const char**), E_NOTIMPL) \
  X(155, HRESULT, get_BinningMethod, (uint32_t, const char**), E_NOTIMPL) \
  X(156, HRESULT, get_Binning, (const char**, const char**), E_NOTIMPL) \
  X(157, HRESULT, put_Binning, (const char*, const char*), E_NOTIMPL) \
  X(158, HRESULT, start, (OSTREL_DATA_CALLBACK, OSTREL_DATA_CALLBACK_V2, OSTREL_DATA_CALLBACK_V4, \
                          OSTREL_DATA_CALLBACK_EXT, OSTREL_BUFFER_PROVIDER, void*, OSTREL_EVENT_CALLBACK, \
                          OSTREL_EVENT_CALLBACK_EXT, void*, void*, uint32_t), E_NOTIMPL) \
  X(159, HRESULT, Stop, (), E_NOTIMPL) \
  X(160, void, Close, (), (void)0) \
  X(161, HRESULT, Snap, (uint32_t, uint32_t, uint8_t, uint64_t), E_NOTIMPL) \
  X(162, HRESULT, Pause, (int32_t), E_NOTIMPL) \
  X(163, HRESULT, put_RoiMode, (int32_t, int32_t, int32_t), E_NOTIMPL) \
  X(164, HRESULT, get_RoiMode, (int32_t*, int32_t*, int32_t*), E_NOTIMPL) \
  X(165, HRESULT, put_RawCallback, (OSTREL_RAW_CALLBACK, void*), E_NOTIMPL) \
  X(166, HRESULT, GetHistogramV2, (HistogramCallback, void*), E_NOTIMPL) \
  X(167, HRESULT, put_Demosaic, (DemosaicCallback, void*), E_NOTIMPL) \
  X(168, HRESULT, VenReq, (uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*), E_NOTIMPL) \
  X(169, HRESULT, get_FrameRateV2, (uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*), E_NOTIMPL) \
  X(170, HRESULT, export_Cfg, (const char*), E_NOTIMPL) \
  X(171, const ModelInfo*, query_Model, (), nullptr) \
  X(172, HRESULT, rwc_Flash, (uint32_t, uint32_t, uint32_t, void*), E_NOTIMPL) \
  X(173, HRESULT, ResetDefect, (), E_NOTIMPL) \
  X(174, HRESULT, Fovo, (int32_t, int32_t, int32_t*), E_NOTIMPL) \
  X(175, HRESULT, get_DevicePixelFormats, (int8_t, uint32_t*), E_NOTIMPL) \
  X(176, HRESULT, RdEEPROM, (uint32_t, uint8_t*, uint32_t), E_NOTIMPL) \
  X(177, HRESULT, WrEEPROM, (uint32_t, const uint8_t*, uint32_t), E_NOTIMPL) \
  X(178, HRESULT, get_LensInfo, (void*), E_NOTIMPL) \
  X(179, HRESULT, get_AFState, (void*), E_NOTIMPL) \
  X(180, HRESULT, put_AFMode, (int32_t, int32_t, int32_t, int32_t), E_NOTIMPL) \
  X(181, HRESULT, put_AFRoi, (uint32_t, uint32_t, uint32_t, uint32_t), E_NOTIMPL) \
  X(182, HRESULT, put_AFAperture, (uint32_t), E_NOTIMPL) \
  X(183, HRESULT, put_AFFMPos, (int32_t), E_NOTIMPL) \
  X(184, HRESULT, PullImageWait, (uint32_t, void*, int32_t, int32_t, FrameInfo*), E_NOTIMPL) \
  X(185, HRESULT, PullStillImageWait, (uint32_t, void*, int32_t, int32_t, FrameInfo*), E_NOTIMPL) \
  X(186, HRESULT, TriggerSync, (uint32_t, void*, int32_t, int32_t, FrameInfo*), E_NOTIMPL) \
  X(187, HRESULT, SetHwEvent, (uint32_t, int32_t, int32_t), E_NOTIMPL) \
  X(188, HRESULT, get_AFRoi, (uint32_t*, uint32_t*, uint32_t*, uint32_t*), E_NOTIMPL) \
  X(189, HRESULT, query_Capability, (const char*, int32_t*), E_NOTIMPL) \
  X(190, HRESULT, query_Name, (const char*, void*, uint32_t), E_NOTIMPL) \
  X(191, HRESULT, set_Name, (const char*, const void*, uint32_t), E_NOTIMPL) \
  X(192, HRESULT, put_Process, (ProcessCallback, void*), E_NOTIMPL)
// clang-format on

#define OSTREL_ICAM_PURE(slot, result, name, args, fallback) virtual result name args = 0;

// A call by index reads the first pointer in the object as the table, as by_index::Call does, so
// ICam must stay the first base of a handle and must gain no data. A virtual destructor would take
// entries of its own and push the slots declared after it to other indexes. As there is none,
// deleting through an ICam pointer is undefined behaviour when the object is of a derived class;
// BaseImpl has DeleteObject, which ImplUsb overrides to destroy the whole object.
struct ICam {
  // The expansion drops the slot number and the default answer, so only the order of the rows
  // decides an index; the number in a row is a label that the compiler does not check. For
  // example, X(59, uint32_t, get_ResolutionNumber, (), kNotImplValue) becomes a pure virtual
  // get_ResolutionNumber, and it sits at index 59 because 59 rows stand before it. Swapping two
  // rows would still compile, yet callers by index would reach the wrong function. The argument
  // types stay in parentheses so that their commas do not split the row into more macro arguments.
  OSTREL_ICAM_SLOTS(OSTREL_ICAM_PURE)
};

// The slots run from 0 to 192, which makes 193 also the index of the first virtual function a
// derived class adds, BaseImpl's DeleteObject. The number is typed by hand and not counted from
// the list, so a change in the number of rows has to be made here too, as well as in the table and
// the size check of icam_slots_test.cpp. A row added at the end would leave the ICam indexes alone
// but move BaseImpl's own five slots up by one.
inline constexpr int kICamSlotCount = 193;

}  // namespace ostrel
