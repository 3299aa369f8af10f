// Cam: the sensor-side interface of a camera. The camera object (BaseImpl) and the
// pipeline base (PlBase) reach the hardware only through these slots; every device
// part implements them: the USB model drivers (on CUsb and the sensor bases) and the
// device parts of the GenTL/CameraLink, PCIe and network transports.
//
// The slot order below is the contract every model driver fills, and the slot names
// are canonical: a driver text that calls a slot by another name or argument form
// maps onto the declaration here. A driver overrides what its hardware supports;
// every other slot keeps the default given on its line. Defaults:
//   E_NOTIMPL (0x80004001)  the feature is absent; callers treat this answer so
//   pure                    no body here, every concrete device part supplies one
//   none                    does nothing
//   a number / "argument"   the value answered
//   empty list              a list record with count 0
// Slots that answer a value instead of an HRESULT are never negative.
//
// Slot numbers and the vtable. Slot 0 is the deleting destructor. On the Itanium ABI
// a virtual destructor takes two vtable entries (complete-object destructor at index
// 0, deleting destructor at index 1), so slot s (s >= 1) sits at vtable index s + 1,
// byte offset (s + 1) * 8. cam_slots_test.cpp checks every slot's index from its
// pointer-to-member against this rule. Classes below Cam add slots only after
// slot 138 (CUsb: 139..160, CCmos: 161, 162), never in between, and no slot name is
// overloaded.
//
// Threads. Cam takes no lock. Slots run on the thread of the exported call, on the
// grab thread (OnGrabPacket), on the event thread (ReadPipe, PollFocusPos) and on the
// lens controller's polling thread; the camera object and the pipeline base serialise
// what must not overlap. Members written by a caller's thread and read by the grab
// thread (bin factors, trigger mode, mixed-trigger flag, device status, region) are
// relaxed atomics. The event sink is installed before any worker thread runs and is
// called on whichever thread raises the event.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "win/hresult.h"

namespace win {
class Event;
}

namespace ostrel {

struct ModelRecord;
class Implcfg;
struct FrontBuffer;

// A region of interest; all zero means the full frame.
struct RoiRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const RoiRect&, const RoiRect&) = default;
};

// A list record: up to N values and their count.
template <typename T, size_t N>
struct ValueList {
  std::array<T, N> values{};
  uint16_t count = 0;
};
using IspStateList = ValueList<uint16_t, 32>;   // slot 64
using FormatList = ValueList<uint8_t, 8>;       // slot 109: pixel format codes
using CapabilityList = ValueList<uint8_t, 8>;   // slot 110
using NameList = ValueList<const char*, 64>;    // slots 134, 135: names of values

// The camera object's event sink: (event code, payload length, payload or null).
using EventSink = std::function<void(uint32_t code, uint32_t length, const void* payload)>;
// Callables handed to OpenCam by the camera object, the same for every transport.
// The supplier with null takes the first free front buffer, re-armed for the current
// resolution (null when none is free: it counts and logs the miss, never waits);
// given a buffer it claims that one from the free list and re-arms it the same way.
// The receiver with ok true queues a filled buffer for the pipeline thread; with ok
// false it gives the buffer back as free.
using FrontBufferSupplier = std::function<FrontBuffer*(FrontBuffer* given)>;
using FrontBufferReceiver = std::function<void(FrontBuffer* buffer, bool ok)>;

inline constexpr HRESULT kDeviceNotOpen = E_UNEXPECTED;  // device status before open
inline constexpr uint32_t kEventRoiChanged = 0x0B;
inline constexpr size_t kNamedValueOutSize = 64;  // bytes ReadNamedValue may write

class Cam {
 public:
  // Slot 0. Logs "~Cam"; the event sink and the lists go with the object.
  virtual ~Cam();

  // ---- Regions and capabilities ------------------------------------------------
  // 1: writes a list of regions; the bounding rectangle of all. NI.
  virtual HRESULT bWriteRoiList(const RoiRect* rects, uint32_t count, const RoiRect& bounding);
  // 2: writes one region. NI.
  virtual HRESULT bWriteRoi(const RoiRect& rect);
  // 3: capability bits (capability.h): 0x10000 when model flag bit 56 is set.
  virtual uint32_t GetCaps();
  // 4: device handle valid and status not a failure. pure.
  virtual bool IsOpen() = 0;

  // ---- Non-USB device parts: open, close, streaming engine ----------------------
  // 5: lazy open by the camera object. NI.
  virtual HRESULT OpenCam(const FrontBufferSupplier& supplier, const FrontBufferReceiver& receiver);
  // 6: after first open (pixel format, region). 0.
  virtual HRESULT InitAfterOpen();
  // 7: close. none.
  virtual void CloseCam();
  // 8: start (buffers, count) or stop (count 0) acquisition; 1 asks for hand-back. 1.
  virtual HRESULT EnableAcquisition(FrontBuffer* buffers, uint32_t count);
  // 9: hands frame buffers back to the transport in cycle mode. NI.
  virtual HRESULT RequeueBuffers(FrontBuffer* const* buffers, uint32_t count);
  // 10: pauses (enter) or resumes the transport's grab. false.
  virtual bool InterruptGrab(bool enter);

  // ---- Sensor control ----------------------------------------------------------
  // 11: device reset. pure.
  virtual HRESULT DeviceReset() = 0;
  // 12: camera-side image processor on or off. pure.
  virtual HRESULT IspEn(bool on) = 0;
  // 13: exposure time in microseconds. NI.
  virtual HRESULT SetExpoTimeInternal(uint32_t time);
  // 14: analog gain (percent). NI.
  virtual HRESULT SetExpoGainInternal(uint16_t gain);
  // 15: exposure and gain in one step. NI.
  virtual HRESULT SetExpoBothInternal(uint32_t time, uint16_t gain);
  // 16: speed level; force writes even when unchanged. NI.
  virtual HRESULT SetSpeedInternal(uint16_t level, bool force);
  // 17: reads the defect table: `length` when all of it arrived, else 0. NI
  // (as uint32_t(E_NOTIMPL)).
  virtual uint32_t ReadDefect(uint32_t length, void* buffer);
  // 18: reads the defect list into `list`; answers its size. pure.
  virtual uint32_t ReadDefectList(std::vector<uint8_t>& list) = 0;
  // 19: last sensor step before streaming starts. 1.
  virtual HRESULT StartSensor();
  // 20: output format deeper than 8 bits. none.
  virtual void SetHighBitDepth(bool deep);
  // 21: pixel format code 0..18. none.
  virtual void SetPixelFormat(uint8_t format);
  // 22: 0 video, 1 software, 2 external. none.
  virtual void SetTriggerMode(uint8_t mode);
  // 23: frame count, 0xFFFF continuous. NI.
  virtual HRESULT SoftwareTrigger(uint16_t count);
  // 24: validates a multi-region request, filling the bounding rectangle. NI.
  virtual HRESULT CheckRoiList(RoiRect* bounding, const RoiRect* rects, uint32_t count);
  // 25: region aligned to the sensor. pure.
  virtual RoiRect AlignRoi(const RoiRect& rect) = 0;
  // 26: LED (index, state, period). pure.
  virtual HRESULT SetLedState(uint8_t index, uint16_t state, uint16_t period) = 0;
  // 27, 28: device storage; bytes transferred or a failure. pure.
  virtual int64_t ReadEEPROM(uint32_t address, void* buffer, uint32_t length) = 0;
  virtual int64_t WriteEEPROM(uint32_t address, const void* buffer, uint32_t length) = 0;
  // 29: device storage size in bytes. pure.
  virtual uint32_t GetEepromSize() = 0;
  // 30: flash command (zone << 24 | operation): a size or an HRESULT. NI.
  virtual int32_t RwcFlash(uint32_t command, uint32_t address, uint32_t length, void* buffer);
  // 31: bin or skip mode of the sensor. NI.
  virtual HRESULT SetBinSkipMode(int32_t mode);
  // 32: anti-dew heater level. NI.
  virtual HRESULT SetHeat(int32_t level);
  // 33: cooler on or off. NI.
  virtual HRESULT SetTecEnable(int32_t on);
  // 34: cooler target in 0.1 degC. NI.
  virtual HRESULT SetTECTarget(int16_t target);
  // 35: fan speed level, 0 off. NI.
  virtual HRESULT SetFanSpeed(int32_t speed);
  // 36: 0 low, 1 high, 2 HDR or medium. NI.
  virtual HRESULT SetConversionGain(int32_t gain);
  // 37: black level. NI.
  virtual HRESULT SetBlackLevel(int32_t level);
  // 38: sensor temperature in 0.1 degC. NI.
  virtual HRESULT GetTemperature(int16_t* temperature);
  // 39: low-noise mode. NI.
  virtual HRESULT SetLowNoiseInternal(int32_t on);
  // 40: high full-well mode. NI.
  virtual HRESULT SetHighFullwell(int32_t on);

  // ---- Camera-side image processor ------------------------------------------------
  // 41: white-balance gains R, G, B. pure.
  virtual HRESULT IspSetWB(int32_t red, int32_t green, int32_t blue) = 0;
  // 42: black-balance offsets. pure.
  virtual HRESULT IspSetBB(uint16_t red, uint16_t green, uint16_t blue) = 0;
  // 43: 3x3 colour matrix, row by row (nine doubles). pure.
  virtual HRESULT IspSetMatrix(const double* matrix) = 0;
  // 44, 45, 46: white-balance, exposure and black-balance windows. pure.
  virtual HRESULT IspSetAWBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) = 0;
  virtual HRESULT IspSetAERect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) = 0;
  virtual HRESULT IspSetABBRect(uint16_t x, uint16_t y, uint16_t width, uint16_t height) = 0;
  // 47: gamma table of 2^bit_depth entries (at least 1024). pure.
  virtual HRESULT IspSetGamma(const uint16_t* curve, uint8_t bit_depth) = 0;

  // ---- Stream and frame rate -------------------------------------------------------
  // 48: pause the stream. pure.
  virtual HRESULT Pause(int32_t on) = 0;
  // 49: flush the camera frame memory. pure.
  virtual HRESULT DdrFlush() = 0;
  // 50: real-time mode. pure.
  virtual HRESULT SetRealtime(uint8_t mode) = 0;
  // 51: upper bound of the precise frame-rate value. 0.
  virtual uint32_t GetMaxFrameRate();
  // 52: lower bound. 1.
  virtual uint32_t GetMinFrameRate();
  // 53: precise frame rate. NI.
  virtual HRESULT SetFrameRate(uint32_t value);
  // 54: USB bandwidth percent; apply writes it now. NI.
  virtual HRESULT SetBandwidth(uint8_t percent, bool apply);
  // 55: in-camera sharpening. NI.
  virtual HRESULT SetSharpen(int32_t strength);
  // 56: in-camera denoise, 0 off. NI.
  virtual HRESULT SetDenoise(uint8_t strength);
  // 57: sensor reload. NI.
  virtual HRESULT ReloadSensor();
  // 58: hardware auto-exposure percentage. NI.
  virtual HRESULT SetHwPercent(int32_t percent);
  // 59: anti-shutter mode. NI.
  virtual HRESULT SetAntiShutter(int32_t mode);
  // 60..63: exposure and line delays. NI.
  virtual HRESULT SetExposurePostDelay(uint32_t delay);
  virtual HRESULT SetExposurePreDelay(uint32_t delay);
  virtual HRESULT SetLinePostDelay(uint32_t delay);
  virtual HRESULT SetLinePreDelay(uint32_t delay);
  // 64: camera ISP state values. empty list.
  virtual IspStateList GetIspState();
  // 65: power reading. NI.
  virtual HRESULT GetPower(int32_t* power);
  // 66: global reset mode. NI.
  virtual HRESULT SetGlobalReset(int32_t on);

  // ---- Sequencer, heartbeat, hardware events --------------------------------------
  // 67: sequencer mode. NI.
  virtual HRESULT GetSequencerMode(uint8_t* mode);
  // 68: NI.
  virtual HRESULT SetSequencerMode(uint8_t mode);
  // 69: number of sequencer steps. pure.
  virtual HRESULT SetSequencerNumber(uint32_t count) = 0;
  // 70, 71: exposure and gain of one step. NI.
  virtual HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time);
  virtual HRESULT SetSequencerGain(uint32_t step, uint32_t gain);
  // 72, 73: heartbeat. NI.
  virtual HRESULT GetHeartbeat(uint16_t* value);
  virtual HRESULT SetHeartbeat(uint16_t value);
  // 74: 0 or 1: whether the hardware event is enabled. pure.
  virtual int32_t GetHwEvent(uint16_t event) = 0;
  // 75: enables a hardware event. pure.
  virtual HRESULT EnableHwEvent(uint16_t event, uint8_t on) = 0;
  // 76: test pattern. pure.
  virtual HRESULT SetTestPattern(uint16_t pattern) = 0;

  // ---- Hardware level range ------------------------------------------------------
  // 77: level range on or off. NI.
  virtual HRESULT bEnableLevelRange(uint8_t on);
  // 78: the two pixel counts of a region. none.
  virtual void CalcLevelRangeCounts(const RoiRect& rect, int32_t* first, int32_t* second);
  // 79: region alignment of the level range. 4.
  virtual uint16_t GetLevelRangeAlign();
  // 80: mode, region (null: current), low and high levels of 4 channels (null: none). NI.
  virtual HRESULT bWriteLevelRange(uint16_t mode, const RoiRect* rect, const uint8_t* low,
                                   const uint8_t* high);

  // ---- Environment, cooling, light -----------------------------------------------
  // 81, 82: chamber and ambient humidity and temperature. NI.
  virtual HRESULT GetChamberHT(int32_t* value);
  virtual HRESULT GetEnvHT(int32_t* value);
  // 83: cooler voltage reading (a value, or a failure). NI.
  virtual int32_t GetTecVoltage();
  // 84: NI.
  virtual HRESULT SetTecVoltage(int32_t value);
  // 85: NI.
  virtual HRESULT SetLightSource(int32_t value);

  // ---- Raw pipes, serial channel, guiding, focus ----------------------------------
  // 86: feed a raw pipe. NI.
  virtual HRESULT FeedPipe(uint32_t pipe);
  // 87, 88: raw pipe transfers: bytes or a failure. NI.
  virtual int64_t ReadPipe(uint32_t pipe, void* buffer, uint32_t size, win::Event* cancel);
  virtual int64_t WritePipe(uint32_t pipe, const void* buffer, uint32_t size);
  // 89, 90: serial channel: bytes or a failure. NI.
  virtual int32_t WriteUart(const uint8_t* data, uint16_t length);
  virtual int32_t ReadUart(uint8_t* buffer, uint16_t length);
  // 91: ST4 guide pulse (direction 0..4, duration ms). NI.
  virtual HRESULT St4PlusGuide(uint32_t direction, uint32_t duration);
  // 92: 1 while a guide pulse runs. 0.
  virtual int32_t St4PlusGuideState();
  // 93, 94: focus position. NI.
  virtual HRESULT SetFocusPos(int32_t position);
  virtual HRESULT GetFocusPos(int32_t* position);
  // 95: polled focus position. 0.
  virtual uint16_t PollFocusPos();
  // 96, 97: digital gain. NI.
  virtual HRESULT GetDigitalGain(int32_t* gain);
  virtual HRESULT SetDigitalGain(int32_t gain);

  // ---- HDR, offsets, defects, modes ---------------------------------------------------
  // 98: HDR blending k and b. NI.
  virtual HRESULT SetHdrKb(uint16_t k, uint16_t b);
  // 99: HDR threshold. NI.
  virtual HRESULT SetHdrThreshold(uint16_t threshold);
  // 100: HDR gains. NI.
  virtual HRESULT SetHdrGain(uint16_t first, uint16_t second);
  // 101: AD offset. NI.
  virtual HRESULT ApplyAdOffset(int32_t value);
  // 102: writes the defect table: bytes written. NI (as uint32_t(E_NOTIMPL)).
  virtual uint32_t WriteDefect(uint32_t length, const void* buffer);
  // 103: NI.
  virtual HRESULT SetOverclock(int32_t value);
  // 104: bit range (at most 8). NI.
  virtual HRESULT SetBitRange(int32_t bits);
  // 105: sequencer time-stamp mode. NI.
  virtual HRESULT SetModeSeqTimestamp(int32_t mode);
  // 106: the sensor's overclock maximum (0: no overclock). 0.
  virtual uint8_t HasOverClock();
  // 107: NI.
  virtual HRESULT ResetSensor();
  // 108: NI.
  virtual HRESULT ResetSeqTimestamp(int32_t value);
  // 109: pixel formats not available at a resolution. empty list.
  virtual FormatList GetExcludedFormats(uint8_t resolution);
  // 110: capability bytes. empty list.
  virtual CapabilityList GetCapabilityList();
  // 111, 112: motor. NI.
  virtual HRESULT SetMotorNumber(int32_t value);
  virtual HRESULT SetMotorPos(int32_t value);
  // 113: self-trigger settings (34 bytes as the pipeline base stores them). NI.
  virtual HRESULT SetSelfTrigger(const uint8_t* settings);
  // 114: moves the region (put_XY's arguments unchanged). NI.
  virtual HRESULT SetXY(int32_t x, int32_t y);
  // 115: NI.
  virtual HRESULT ResetDefect();
  // 116: NI.
  virtual HRESULT SetLowPower(int32_t mode);
  // 117, 118: one FPGA register. NI.
  virtual HRESULT WriteFpgaRegister(uint16_t reg, uint16_t value);
  virtual HRESULT ReadFpgaRegister(uint16_t reg, uint16_t* value);
  // 119: hardware defect correction. NI.
  virtual HRESULT SetDefectHW(int32_t on);
  // 120: NI.
  virtual HRESULT SetReadoutMode(uint8_t mode);
  // 121: NI.
  virtual HRESULT SetTaillight(int32_t on);
  // 122, 123: model-specific, no caller. NI.
  virtual HRESULT Reserved122();
  virtual HRESULT Reserved123();
  // 124: hardware fixed-pattern correction. NI.
  virtual HRESULT SetFpncHw(int32_t value);
  // 125: named device value; `buffer` holds kNamedValueOutSize bytes, `value` is the
  // caller's number argument (a length, register or index where the name takes one). NI.
  virtual HRESULT ReadNamedValue(const char* name, void* buffer, int32_t value);
  // 126: sets a named device value from `buffer` and/or `value`. NI.
  virtual HRESULT WriteNamedValue(const char* name, const void* buffer, int32_t value);
  // 127: correlated double sampling. NI.
  virtual HRESULT SetCDS(int32_t value);
  // 128: NI.
  virtual HRESULT SetZeroOffset(int32_t value);
  // 129: NI.
  virtual HRESULT SetTriggerCancelMode(uint8_t mode);
  // 130: NI.
  virtual HRESULT SetMechanicalShutter(uint8_t mode);
  // 131: line time in the driver's unit. 0.
  virtual uint32_t GetLineTime();
  // 132: NI.
  virtual HRESULT GetUptime(uint32_t* seconds);
  // 133: actual exposure time for a requested one. the argument.
  virtual uint32_t GetActualExposureTime(uint32_t requested);
  // 134, 135: names of binning values and methods. empty list.
  virtual NameList GetBinningList();
  virtual NameList GetBinningMethodList();
  // 136: NI.
  virtual HRESULT ApplyBinning();
  // 137: timed-trigger count. NI.
  virtual HRESULT SetTimedTriggerNum(uint32_t count);
  // 138: timed-trigger time of entry `index`. NI.
  virtual HRESULT SetTimedTriggerHigh(uint32_t index, uint64_t time);

  // ---- Plain operations for derived classes -----------------------------------------
  // Logs "%s: evt = 0x%x" ("EvtCallback") and calls the sink with (code, 0, null).
  void EvtCallback(uint32_t code);
  // Logs "%s: evt = 0x%x, len = %u" and calls the sink with the payload.
  void EvtCallbackData(uint32_t code, uint32_t length, const void* payload);
  // Width (height) of the current resolution entry divided by the bin factor.
  uint32_t GetBinnedWidth() const;
  uint32_t GetBinnedHeight() const;
  // False when `format` is excluded at `resolution` (slot 109).
  bool PlbIsValueListed(uint8_t format, uint8_t resolution);

  uint64_t ModelFlags() const;
  RoiRect Roi() const;
  void SetRoi(const RoiRect& rect);

  // ---- Members, in the documented order -------------------------------------------
  std::atomic<uint8_t> m_bin_x{1};
  std::atomic<uint8_t> m_bin_y{1};
  std::atomic<uint8_t> m_trigger_mode{0};   // 0 video, 1 software, 2 external
  std::atomic<uint8_t> m_mixed_trigger{0};  // external and software triggering together
  std::atomic<HRESULT> m_status{kDeviceNotOpen};
  std::atomic<int32_t> m_roi_left{0};
  std::atomic<int32_t> m_roi_top{0};
  std::atomic<int32_t> m_roi_right{0};
  std::atomic<int32_t> m_roi_bottom{0};
  // Set when the region changed while the stream runs; the grab path writes the region
  // (slot 2) before its next read, and a region write clears it.
  std::atomic<uint8_t> m_roi_changed{0};
  // Region lists of non-USB device parts: the last list, and its columns and rows
  // (left/right and top/bottom pairs).
  std::vector<RoiRect> m_roi_list;
  std::vector<std::array<int32_t, 2>> m_roi_columns;
  std::vector<std::array<int32_t, 2>> m_roi_rows;
  EventSink m_event_sink;
  const int* m_resolution_index = nullptr;  // owned by the pipeline base
  const ModelRecord* m_model = nullptr;
  Implcfg* m_config = nullptr;

 protected:
  Cam() = default;
  Cam(const Cam&) = delete;
  Cam& operator=(const Cam&) = delete;
};

}  // namespace ostrel
