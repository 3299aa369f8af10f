/*
 * Stands in for cameras by writing each sent value to a text log and keeping it for later reads.
 * RecordingAreaCamera does this for rectangles and FakeVarnix with its free functions for numbered
 * parameters. Both take a caller's log, so one log can show the order of calls across them. Reads
 * leave no log entry.
 */
#pragma once
// Test doubles of the cameras live areas go to: a camera object that records
// what it is sent and answers what it stores, and the sibling library's
// parameter entries over a recording device.

#include <string>
#include <vector>

#include "view/live_area_send.h"
#include "win/hresult.h"

namespace kestrix::area_fakes {

using Log = std::vector<std::string>;

// Edges are written in the order left, top, right, bottom: "awb 1,2,30,40".
inline std::string Text(const char* what, const RECT& r) {
  return std::string(what) + " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// A camera object that records what it is sent and answers stored rectangles.
class RecordingAreaCamera final : public AreaCameraCalls {
 public:
  // Keeps a reference, so the log must outlive the camera.
  explicit RecordingAreaCamera(Log& log) : log_(log) {}
  int32_t put_AWBAuxRect(const RECT& r) override { return Put("awb", r, wb); }
  int32_t get_AWBAuxRect(RECT* r) override { return Get(r, wb); }
  int32_t put_ABBAuxRect(const RECT& r) override { return Put("abb", r, bb); }
  int32_t get_ABBAuxRect(RECT* r) override { return Get(r, bb); }
  int32_t put_AEAuxRect(const RECT& r) override { return Put("ae", r, ae); }
  int32_t get_AEAuxRect(RECT* r) override { return Get(r, ae); }
  int32_t put_AFRoi(uint32_t x, uint32_t y, uint32_t w, uint32_t h) override {
    log_.push_back("af " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                   std::to_string(h));
    // Logged as position and size but stored as edges: 10,20,30,40 is kept as {10, 20, 40, 60},
    // and get_AFRoi subtracts to return the sizes.
    af = {int32_t(x), int32_t(y), int32_t(x + w), int32_t(y + h)};
    return S_OK;
  }
  int32_t get_AFRoi(uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* h) override {
    *x = uint32_t(af.left);
    *y = uint32_t(af.top);
    *w = uint32_t(af.right - af.left);
    *h = uint32_t(af.bottom - af.top);
    return S_OK;
  }
  int32_t get_AFState(uint32_t state[2]) override {
    // Both words are written even when the result is a failure code.
    state[0] = afState[0];
    state[1] = afState[1];
    return afStateResult;
  }
  int32_t get_Roi(uint32_t* x, uint32_t* y, uint32_t* w, uint32_t* h) override {
    *x = uint32_t(roi.left);
    *y = uint32_t(roi.top);
    *w = uint32_t(roi.right - roi.left);
    *h = uint32_t(roi.bottom - roi.top);
    return roiResult;
  }

  // Open to tests, which can preset what the getters answer. No put call changes roi, so it stays
  // zero until a test sets it.
  RECT wb{}, bb{}, ae{}, af{}, roi{};
  int32_t roiResult = S_OK;
  uint32_t afState[2] = {0, 0};
  // Autofocus state reads fail until a test sets another result.
  int32_t afStateResult = E_NOTIMPL;

 private:
  int32_t Put(const char* what, const RECT& r, RECT& store) {
    log_.push_back(Text(what, r));
    store = r;
    return S_OK;
  }
  static int32_t Get(RECT* r, const RECT& store) {
    *r = store;
    return S_OK;
  }
  Log& log_;
};

// The sibling library's entries on a recording device.
struct FakeVarnix {
  // Must be set before the first FakePutPara, which uses it unchecked.
  Log* log = nullptr;
  // A zero capture size makes the white balance sender skip its scaling.
  int32_t capWidth = 0;
  int32_t capHeight = 0;
  int32_t para[64] = {};
};
inline int32_t FakePutPara(void* device, int32_t id, int32_t value) {
  auto* v = static_cast<FakeVarnix*>(device);
  v->log->push_back("para " + std::to_string(id) + "=" + std::to_string(value));
  // The mask keeps the index within the 64 entries; ids 32 to 35 keep their own places, while 64
  // would share entry 0.
  v->para[id & 63] = value;
  return 0;
}
inline int32_t FakeGetPara(void* device, int32_t id, int32_t* value) {
  *value = static_cast<FakeVarnix*>(device)->para[id & 63];
  return 0;
}
inline int32_t FakeGetCapSize(void* device, int32_t* width, int32_t* height) {
  auto* v = static_cast<FakeVarnix*>(device);
  *width = v->capWidth;
  *height = v->capHeight;
  return 0;
}
// The entries hold a pointer to v, which must outlive them.
inline VarnixAreaEntries EntriesOf(FakeVarnix& v) { return {&v, FakeGetPara, FakePutPara, FakeGetCapSize}; }

}  // namespace kestrix::area_fakes
