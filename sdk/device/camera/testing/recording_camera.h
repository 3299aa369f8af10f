// A camera object for export tests: every ICam slot records its index and answers
// 0x100 + its index (pointer slots null), so a test sees which slot an export
// reached and that the slot's own answer came back. A few slots also keep their
// arguments as text, and QueryInterface hands out IVersion and IStillImage when asked
// to.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "device/camera/base_impl.h"
#include "device/camera/camera_interfaces.h"
#include "ostrel.h"

namespace ostrel::testing {

// Builds a slot's answer from its result type at compile time. An integer result is the slot
// number plus 0x100, so slot 36 answers 0x124; as an HRESULT that is positive, so it passes
// SUCCEEDED and still differs from S_OK.
template <typename R>
R RecordedAnswer(int slot) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_pointer_v<R>) {
    return nullptr;
  } else {
    return R(0x100 + slot);
  }
}

// Expands one entry of the slot list into an override that notes its number and answers from it.
// The entry's fallback is dropped, since here the answer depends on the slot alone.
#define OSTREL_RECORD_SLOT(slot, result, name, args, fallback) \
  result name args override {                                 \
    calls.push_back(slot);                                    \
    return RecordedAnswer<result>(slot);                      \
  }

// Holds the generated overrides in a class of its own, so that the class below can override single
// slots a second time. Calls are kept in call order, duplicates included.
class RecordingSlots : public ImplBase {
 public:
  OSTREL_ICAM_SLOTS(OSTREL_RECORD_SLOT)
  std::vector<int> calls;
};

#undef OSTREL_RECORD_SLOT

class RecordingCamera : public RecordingSlots, public IStillImage, public IVersion {
 public:
  // The cast goes to ICam first because the object has several bases: only the ICam part's address
  // can be turned back into an ICam pointer on the other side of the handle.
  HOstrel handle() { return reinterpret_cast<HOstrel>(static_cast<ICam*>(this)); }

  // While this is false, QueryInterface refuses every id.
  bool has_interfaces = false;
  std::string args;           // the last recorded arguments, as text
  FrameInfo pulled{};         // what the pull and trigger slots write into a header
  // Starts at 1, an address that is only compared and never read, so a test can tell a null header
  // that reached the slot from no pull at all.
  void* header_seen = reinterpret_cast<void*>(1);  // the header pointer a pull got

  // Notes slot 0 before it decides, so refused queries are counted too. The out pointer must not
  // be null, as it is written on every path.
  HRESULT QueryInterface(const win::GUID& iid, void** out) override {
    calls.push_back(0);
    *out = nullptr;
    if (!has_interfaces) return E_NOINTERFACE;
    // The result leaves as a void pointer, so the cast to the exact interface has to happen here,
    // while the compiler can still adjust the address.
    if (iid == kIID_IStillImage) *out = static_cast<IStillImage*>(this);
    if (iid == kIID_IVersion) *out = static_cast<IVersion*>(this);
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  // The counts are fixed and nothing is deleted on release, so the object's lifetime belongs to
  // the test that made it.
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 2; }

  // From here on, overrides that replace a generated one pass their slot number by hand. A gain of
  // 300 leaves the text "300" and answers 0x124.
  HRESULT put_ExpoAGain(uint16_t gain) override { return Keep(36, "%u", unsigned(gain)); }
  HRESULT put_Temperature(int16_t t) override { return Keep(79, "%d", int(t)); }
  HRESULT put_AutoExpoEnable(int32_t v) override { return Keep(11, "%d", v); }
  HRESULT Pause(int32_t v) override { return Keep(162, "%d", v); }
  HRESULT Snap(uint32_t index, uint32_t count, uint8_t raw, uint64_t user) override {
    return Keep(161, "%u,%u,%u,%llu", index, count, unsigned(raw), static_cast<unsigned long long>(user));
  }
  HRESULT put_LEDState(uint16_t i, uint16_t s, uint16_t p) override {
    return Keep(118, "%u,%u,%u", unsigned(i), unsigned(s), unsigned(p));
  }
  // The data pointer is left out of the text: action 1, address 0x100 and length 16 give
  // "0x1,0x100,16".
  HRESULT rwc_Flash(uint32_t action, uint32_t address, uint32_t length, void*) override {
    return Keep(172, "0x%x,0x%x,%u", action, address, length);
  }
  HRESULT put_Option(uint32_t option, int32_t value) override { return Keep(93, "0x%x,%d", option, value); }
  // The name is printed as a string, so it has to be a terminated one.
  HRESULT query_Name(const char* name, void*, uint32_t size) override { return Keep(190, "%s,%u", name, size); }
  HRESULT set_Name(const char* name, const void*, uint32_t size) override { return Keep(191, "%s,%u", name, size); }
  HRESULT start(OSTREL_DATA_CALLBACK v1, OSTREL_DATA_CALLBACK_V2 v2, OSTREL_DATA_CALLBACK_V4 v4,
                OSTREL_DATA_CALLBACK_EXT ext, OSTREL_BUFFER_PROVIDER provider, void* data_ctx,
                OSTREL_EVENT_CALLBACK event, OSTREL_EVENT_CALLBACK_EXT event_ext, void* event_ctx, void* window,
                uint32_t message) override {
    // Which of the eleven arguments were filled, as a string of 0 and 1.
    const void* all[] = {reinterpret_cast<void*>(v1),    reinterpret_cast<void*>(v2),
                         reinterpret_cast<void*>(v4),    reinterpret_cast<void*>(ext),
                         reinterpret_cast<void*>(provider), data_ctx,
                         reinterpret_cast<void*>(event), reinterpret_cast<void*>(event_ext),
                         event_ctx,                      window,
                         reinterpret_cast<void*>(uintptr_t(message))};
    // The digits follow the argument order: a start with only the V4 callback and its data context
    // gives "00100100000". A message of 0 counts as not filled.
    std::string filled;
    for (const void* p : all) filled += p != nullptr ? '1' : '0';
    return Keep(158, "%s", filled.c_str());
  }
  HRESULT PullImageWait(uint32_t wait, void* buffer, int32_t bits, int32_t pitch, FrameInfo* info) override {
    return Pull(184, wait, buffer, bits, pitch, info);
  }
  HRESULT PullStillImageWait(uint32_t wait, void* buffer, int32_t bits, int32_t pitch, FrameInfo* info) override {
    return Pull(185, wait, buffer, bits, pitch, info);
  }
  HRESULT TriggerSync(uint32_t wait, void* buffer, int32_t bits, int32_t pitch, FrameInfo* info) override {
    return Pull(186, wait, buffer, bits, pitch, info);
  }

  // IStillImage
  HRESULT put_StillSize(int32_t, int32_t) override { return E_NOTIMPL; }
  HRESULT get_StillSize(int32_t*, int32_t*) override { return E_NOTIMPL; }
  HRESULT put_eStillSize(uint32_t) override { return E_NOTIMPL; }
  HRESULT get_eStillSize(uint32_t*) override { return E_NOTIMPL; }
  uint32_t get_StillResolutionNumber() override { return 3; }
  // The size is derived from the index, so a test sees that the index came through: index 2 gives
  // 102 x 52.
  HRESULT get_StillResolution(uint32_t index, int32_t* w, int32_t* h) override {
    *w = int32_t(100 + index);
    *h = int32_t(50 + index);
    return S_OK;
  }
  // IVersion
  HRESULT get_FwVersion(char* text) override { return Text(text, "1.2.3"); }
  HRESULT get_HwVersion(char* text) override { return Text(text, "hw"); }
  HRESULT get_ProductionDate(char* text) override { return Text(text, "20240101"); }
  HRESULT get_FpgaVersion(char* text) override { return Text(text, "fpga"); }
  HRESULT get_Revision(uint16_t* r) override {
    *r = 7;
    return S_OK;
  }

 private:
  // Does what a generated slot does and also replaces the argument text, so only the latest call's
  // arguments remain. Text beyond 255 characters is cut.
  template <typename... A>
  HRESULT Keep(int slot, const char* format, A... a) {
    calls.push_back(slot);
    char text[256];
    std::snprintf(text, sizeof text, format, a...);
    args = text;
    return RecordedAnswer<HRESULT>(slot);
  }
  // Shared by the two pulls and the trigger. The image buffer is never written, only noted as
  // present or null: wait 100, a buffer, 24 bits and pitch 0 give "100,buf,24,0".
  HRESULT Pull(int slot, uint32_t wait, void* buffer, int32_t bits, int32_t pitch, FrameInfo* info) {
    header_seen = info;
    if (info != nullptr) *info = pulled;
    return Keep(slot, "%u,%s,%d,%d", wait, buffer != nullptr ? "buf" : "null", bits, pitch);
  }
  // Writes at most 16 bytes with the terminator, so the caller's buffer needs room for the text
  // and its final zero.
  static HRESULT Text(char* out, const char* text) {
    std::snprintf(out, 16, "%s", text);
    return S_OK;
  }
};

}  // namespace ostrel::testing
