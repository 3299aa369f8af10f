/*
 * Gives every non-pure slot of Cam its fallback answer, so a driver overrides only what its
 * hardware has, and adds the helpers drivers share. The helpers forward events to the installed
 * sink, derive binned sizes from the model record, the current resolution index and the bin
 * factors, filter pixel formats through a driver slot, and hold the current region. Region and bin
 * factors are relaxed atomics and no lock is taken here, so grouping several accesses into one
 * consistent step is up to the caller.
 */
#include "base/sensor/cam.h"

#include "base/sensor/capability.h"
#include "base/log/trace_log.h"
#include "catalogue/model_record.h"

namespace ostrel {

// The model, configuration and resolution index are plain pointers that this destructor does not
// free; their owners must keep them valid while the object uses them.
Cam::~Cam() { OSTREL_TRACE("%s", "~Cam"); }

HRESULT Cam::bWriteRoiList(const RoiRect*, uint32_t, const RoiRect&) { return E_NOTIMPL; }
HRESULT Cam::bWriteRoi(const RoiRect&) { return E_NOTIMPL; }
// Works before a model is attached too, because ModelFlags answers 0 then and the capabilities are
// derived from no flags.
uint32_t Cam::GetCaps() { return CamDefaultCaps(ModelFlags()); }
HRESULT Cam::OpenCam(const FrontBufferSupplier&, const FrontBufferReceiver&) { return E_NOTIMPL; }
// Success rather than E_NOTIMPL, so a device part with nothing to do after opening does not make
// the open sequence look failed.
HRESULT Cam::InitAfterOpen() { return S_OK; }
void Cam::CloseCam() {}
// S_FALSE is a success code: FAILED() does not catch it, so a caller that cares must compare the
// value itself.
HRESULT Cam::EnableAcquisition(FrontBuffer*, uint32_t) { return S_FALSE; }
HRESULT Cam::RequeueBuffers(FrontBuffer* const*, uint32_t) { return E_NOTIMPL; }
bool Cam::InterruptGrab(bool) { return false; }
HRESULT Cam::SetExpoTimeInternal(uint32_t) { return E_NOTIMPL; }
HRESULT Cam::SetExpoGainInternal(uint16_t) { return E_NOTIMPL; }
HRESULT Cam::SetExpoBothInternal(uint32_t, uint16_t) { return E_NOTIMPL; }
HRESULT Cam::SetSpeedInternal(uint16_t, bool) { return E_NOTIMPL; }
// The failure code passes through an unsigned return as 0x80004001, which is 2147500033 and not 0.
// Testing for nonzero would take it for success; comparing with the requested length tells them
// apart.
uint32_t Cam::ReadDefect(uint32_t, void*) { return uint32_t(E_NOTIMPL); }
HRESULT Cam::StartSensor() { return S_FALSE; }
void Cam::SetHighBitDepth(bool) {}
void Cam::SetPixelFormat(uint8_t) {}
void Cam::SetTriggerMode(uint8_t) {}
HRESULT Cam::SoftwareTrigger(uint16_t) { return E_NOTIMPL; }
HRESULT Cam::CheckRoiList(RoiRect*, const RoiRect*, uint32_t) { return E_NOTIMPL; }
int32_t Cam::RwcFlash(uint32_t, uint32_t, uint32_t, void*) { return E_NOTIMPL; }
HRESULT Cam::SetBinSkipMode(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetHeat(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetTecEnable(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetTECTarget(int16_t) { return E_NOTIMPL; }
HRESULT Cam::SetFanSpeed(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetConversionGain(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetBlackLevel(int32_t) { return E_NOTIMPL; }
HRESULT Cam::GetTemperature(int16_t*) { return E_NOTIMPL; }
HRESULT Cam::SetLowNoiseInternal(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetHighFullwell(int32_t) { return E_NOTIMPL; }
// Together with the minimum of 1 below, a maximum of 0 makes an empty range, which matches
// SetFrameRate refusing every value by default.
uint32_t Cam::GetMaxFrameRate() { return 0; }
uint32_t Cam::GetMinFrameRate() { return 1; }
HRESULT Cam::SetFrameRate(uint32_t) { return E_NOTIMPL; }
HRESULT Cam::SetBandwidth(uint8_t, bool) { return E_NOTIMPL; }
HRESULT Cam::SetSharpen(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetDenoise(uint8_t) { return E_NOTIMPL; }
HRESULT Cam::ReloadSensor() { return E_NOTIMPL; }
HRESULT Cam::SetHwPercent(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetAntiShutter(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetExposurePostDelay(uint32_t) { return E_NOTIMPL; }
HRESULT Cam::SetExposurePreDelay(uint32_t) { return E_NOTIMPL; }
HRESULT Cam::SetLinePostDelay(uint32_t) { return E_NOTIMPL; }
HRESULT Cam::SetLinePreDelay(uint32_t) { return E_NOTIMPL; }
IspStateList Cam::GetIspState() { return {}; }
HRESULT Cam::GetPower(int32_t*) { return E_NOTIMPL; }
HRESULT Cam::SetGlobalReset(int32_t) { return E_NOTIMPL; }
HRESULT Cam::GetSequencerMode(uint8_t*) { return E_NOTIMPL; }
HRESULT Cam::SetSequencerMode(uint8_t) { return E_NOTIMPL; }
HRESULT Cam::SetSequencerExpoTime(uint32_t, uint32_t) { return E_NOTIMPL; }
HRESULT Cam::SetSequencerGain(uint32_t, uint32_t) { return E_NOTIMPL; }
HRESULT Cam::GetHeartbeat(uint16_t*) { return E_NOTIMPL; }
HRESULT Cam::SetHeartbeat(uint16_t) { return E_NOTIMPL; }
HRESULT Cam::bEnableLevelRange(uint8_t) { return E_NOTIMPL; }
// Neither output is written, so a caller must initialise both counts before the call if it reads
// them afterwards.
void Cam::CalcLevelRangeCounts(const RoiRect&, int32_t*, int32_t*) {}
uint16_t Cam::GetLevelRangeAlign() { return 4; }
HRESULT Cam::bWriteLevelRange(uint16_t, const RoiRect*, const uint8_t*, const uint8_t*) { return E_NOTIMPL; }
HRESULT Cam::GetChamberHT(int32_t*) { return E_NOTIMPL; }
HRESULT Cam::GetEnvHT(int32_t*) { return E_NOTIMPL; }
// The reading and the failure share one int32_t; the default is negative, so the sign has to be
// checked before the value is used as a voltage.
int32_t Cam::GetTecVoltage() { return E_NOTIMPL; }
HRESULT Cam::SetTecVoltage(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetLightSource(int32_t) { return E_NOTIMPL; }
HRESULT Cam::FeedPipe(uint32_t) { return E_NOTIMPL; }
// E_NOTIMPL is sign-extended to 64 bits and arrives as -2147467263, so a test for a negative
// answer separates it from any byte count.
int64_t Cam::ReadPipe(uint32_t, void*, uint32_t, win::Event*) { return E_NOTIMPL; }
int64_t Cam::WritePipe(uint32_t, const void*, uint32_t) { return E_NOTIMPL; }
int32_t Cam::WriteUart(const uint8_t*, uint16_t) { return E_NOTIMPL; }
int32_t Cam::ReadUart(uint8_t*, uint16_t) { return E_NOTIMPL; }
HRESULT Cam::St4PlusGuide(uint32_t, uint32_t) { return E_NOTIMPL; }
// Zero reads as no pulse running, so code that waits for a guide pulse to end does not hang on a
// device without guiding.
int32_t Cam::St4PlusGuideState() { return 0; }
HRESULT Cam::SetFocusPos(int32_t) { return E_NOTIMPL; }
HRESULT Cam::GetFocusPos(int32_t*) { return E_NOTIMPL; }
uint16_t Cam::PollFocusPos() { return 0; }
HRESULT Cam::GetDigitalGain(int32_t*) { return E_NOTIMPL; }
HRESULT Cam::SetDigitalGain(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetHdrKb(uint16_t, uint16_t) { return E_NOTIMPL; }
HRESULT Cam::SetHdrThreshold(uint16_t) { return E_NOTIMPL; }
HRESULT Cam::SetHdrGain(uint16_t, uint16_t) { return E_NOTIMPL; }
HRESULT Cam::ApplyAdOffset(int32_t) { return E_NOTIMPL; }
uint32_t Cam::WriteDefect(uint32_t, const void*) { return uint32_t(E_NOTIMPL); }
HRESULT Cam::SetOverclock(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetBitRange(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetModeSeqTimestamp(int32_t) { return E_NOTIMPL; }
uint8_t Cam::HasOverClock() { return 0; }
HRESULT Cam::ResetSensor() { return E_NOTIMPL; }
HRESULT Cam::ResetSeqTimestamp(int32_t) { return E_NOTIMPL; }
// An empty list excludes nothing, so PlbIsValueListed accepts every format unless a driver
// overrides this slot.
FormatList Cam::GetExcludedFormats(uint8_t) { return {}; }
CapabilityList Cam::GetCapabilityList() { return {}; }
HRESULT Cam::SetMotorNumber(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetMotorPos(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetSelfTrigger(const uint8_t*) { return E_NOTIMPL; }
HRESULT Cam::SetXY(int32_t, int32_t) { return E_NOTIMPL; }
HRESULT Cam::ResetDefect() { return E_NOTIMPL; }
HRESULT Cam::SetLowPower(int32_t) { return E_NOTIMPL; }
HRESULT Cam::WriteFpgaRegister(uint16_t, uint16_t) { return E_NOTIMPL; }
HRESULT Cam::ReadFpgaRegister(uint16_t, uint16_t*) { return E_NOTIMPL; }
HRESULT Cam::SetDefectHW(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetReadoutMode(uint8_t) { return E_NOTIMPL; }
HRESULT Cam::SetTaillight(int32_t) { return E_NOTIMPL; }
HRESULT Cam::Reserved122() { return E_NOTIMPL; }
HRESULT Cam::Reserved123() { return E_NOTIMPL; }
HRESULT Cam::SetFpncHw(int32_t) { return E_NOTIMPL; }
HRESULT Cam::ReadNamedValue(const char*, void*, int32_t) { return E_NOTIMPL; }
HRESULT Cam::WriteNamedValue(const char*, const void*, int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetCDS(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetZeroOffset(int32_t) { return E_NOTIMPL; }
HRESULT Cam::SetTriggerCancelMode(uint8_t) { return E_NOTIMPL; }
HRESULT Cam::SetMechanicalShutter(uint8_t) { return E_NOTIMPL; }
uint32_t Cam::GetLineTime() { return 0; }
HRESULT Cam::GetUptime(uint32_t*) { return E_NOTIMPL; }
// Echoing the request means a driver that does not round exposure times needs no override.
uint32_t Cam::GetActualExposureTime(uint32_t requested) { return requested; }
NameList Cam::GetBinningList() { return {}; }
NameList Cam::GetBinningMethodList() { return {}; }
HRESULT Cam::ApplyBinning() { return E_NOTIMPL; }
HRESULT Cam::SetTimedTriggerNum(uint32_t) { return E_NOTIMPL; }
HRESULT Cam::SetTimedTriggerHigh(uint32_t, uint64_t) { return E_NOTIMPL; }

void Cam::EvtCallback(uint32_t code) {
  OSTREL_TRACE("%s: evt = 0x%x", "EvtCallback", code);
  // Calling an empty std::function throws, so an event raised before a sink is installed is only
  // logged. The sink runs synchronously on the raising thread.
  if (m_event_sink) m_event_sink(code, 0, nullptr);
}

void Cam::EvtCallbackData(uint32_t code, uint32_t length, const void* payload) {
  OSTREL_TRACE("%s: evt = 0x%x, len = %u", "EvtCallback", code, length);
  // The payload pointer is handed on without a copy being made here, so it must stay valid until
  // the sink returns.
  if (m_event_sink) m_event_sink(code, length, payload);
}

namespace {

// A bin factor other than 1 divides and keeps the result even (the pipeline works on
// whole Bayer cells); factor 1 leaves an odd size odd.
uint32_t Binned(uint32_t size, uint8_t factor) {
  // Factor 0 is treated like 1, which also keeps the division below from dividing by zero.
  if (factor <= 1) return size;
  const uint32_t q = size / factor;
  // For example, 3040 binned by 3 gives 1013 and is lowered to 1012, while 1936 binned by 2 gives
  // 968 and stays. Rounding down never claims more pixels than the division yields.
  return (q & 1u) != 0 ? q - 1 : q;
}

}  // namespace

uint32_t Cam::GetBinnedWidth() const {
  // The pointers are tested before the index is read. Casting to uint32_t turns a negative index
  // such as -1 into 4294967295, so one comparison rejects both ends of the range. A result of 0
  // means the size is not known.
  if (m_model == nullptr || m_resolution_index == nullptr || uint32_t(*m_resolution_index) >= kMaxResolutions) return 0;
  return Binned(m_model->info.res[*m_resolution_index].width, m_bin_x.load(std::memory_order_relaxed));
}

uint32_t Cam::GetBinnedHeight() const {
  if (m_model == nullptr || m_resolution_index == nullptr || uint32_t(*m_resolution_index) >= kMaxResolutions) return 0;
  // The vertical factor is separate from the horizontal one, so an uneven binning scales each axis
  // on its own.
  return Binned(m_model->info.res[*m_resolution_index].height, m_bin_y.load(std::memory_order_relaxed));
}

bool Cam::PlbIsValueListed(uint8_t format, uint8_t resolution) {
  // The list is asked for on each call, so the answer follows whatever the driver excludes at that
  // moment.
  const FormatList excluded = GetExcludedFormats(resolution);
  // The driver's count is capped at the array's capacity: a count of 10 would scan 8 entries.
  // Stopping at the count matters as well, since unused entries are zero and would otherwise
  // exclude format code 0.
  const uint16_t n = excluded.count < excluded.values.size() ? excluded.count : uint16_t(excluded.values.size());
  for (uint16_t i = 0; i < n; ++i) {
    if (excluded.values[i] == format) return false;
  }
  return true;
}

// Without a model every flag bit reads as clear, so flag tests need no null check of their own.
uint64_t Cam::ModelFlags() const { return m_model != nullptr ? m_model->info.flag : 0; }

RoiRect Cam::Roi() const {
  // Each edge is loaded atomically, but the four together are not one snapshot. A caller that
  // needs a consistent rectangle must keep SetRoi from running at the same time.
  return {m_roi_left.load(std::memory_order_relaxed), m_roi_top.load(std::memory_order_relaxed),
          m_roi_right.load(std::memory_order_relaxed), m_roi_bottom.load(std::memory_order_relaxed)};
}

// Only the stored copy changes: nothing is sent to the sensor and m_roi_changed is not set, so a
// caller that wants the grab path to apply the region must raise that flag itself.
void Cam::SetRoi(const RoiRect& rect) {
  m_roi_left.store(rect.left, std::memory_order_relaxed);
  m_roi_top.store(rect.top, std::memory_order_relaxed);
  m_roi_right.store(rect.right, std::memory_order_relaxed);
  m_roi_bottom.store(rect.bottom, std::memory_order_relaxed);
}

}  // namespace ostrel
