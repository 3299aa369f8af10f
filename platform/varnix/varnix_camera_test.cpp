// The simulated cameras through the exported functions, linked in so that they run on
// the virtual clock.
#include "sim_camera.h"
#include "sim_pattern.h"
#include "varnix.h"
#include "varnix_exports.h"
#include "win/clock.h"
#include "win/condition_variable.h"
#include "win/virtual_clock.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// What a camera delivered, filled on the camera's thread.
class Recorder {
 public:
  // A copy of one delivered still, so that tests can examine it after the callback has returned.
  struct Still {
    VarnixBitmapHeader header{};
    std::vector<uint8_t> data;
    uint32_t length = 0;
  };

  // `keep_frames`: copy each frame (only the tests of pixels need them).
  explicit Recorder(bool keep_frames = true) : keep_frames_(keep_frames) {}

  // Runs in two stages: the arrival is recorded at once, but the frame is counted after the
  // consumer's work is done. Waiting tests are woken at both points.
  static void OnFrame(const void* rows, const VarnixBitmapHeader* header, void* ctx) {
    auto* self = static_cast<Recorder*>(ctx);
    std::lock_guard lock(self->mu_);
    self->inside_ = true;
    // The null call that ends a player's stream leaves the last picture in place, though it is
    // still timed and counted.
    if (self->keep_frames_ && rows != nullptr && header != nullptr) {
      self->header_ = *header;
      const auto* p = static_cast<const uint8_t*>(rows);
      self->frame_.assign(p, p + header->biSizeImage);
    }
    // Taken on entry, so the time a slow consumer spends in this callback is not part of its own
    // timestamp.
    self->times_.push_back(win::SteadyNs());
    self->changed_.NotifyAll();
    if (self->on_frame_) {
      // Work of a slow consumer, outside the recorder's lock as a program would.
      self->mu_.unlock();
      self->on_frame_();
      // The guard unlocks on leaving the function, so the mutex has to be held again by then; the
      // counters below need it too.
      self->mu_.lock();
    }
    ++self->frames_;
    self->inside_ = false;
    self->changed_.NotifyAll();
  }
  static void OnEvent(void* ctx, int32_t id, int32_t value) {
    auto* self = static_cast<Recorder*>(ctx);
    std::lock_guard lock(self->mu_);
    self->events_.emplace_back(id, value);
    self->changed_.NotifyAll();
  }
  static void OnStill(void* ctx, const void* data, uint32_t length, const VarnixBitmapHeader* header) {
    auto* self = static_cast<Recorder*>(ctx);
    std::lock_guard lock(self->mu_);
    Still still;
    still.header = *header;
    still.length = length;
    // Copies as many bytes as the callback announced, not what the header claims, so a test can
    // compare the two.
    still.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    self->stills_.push_back(std::move(still));
    self->changed_.NotifyAll();
  }

  // Waits (on the installed clock) until `done` holds; false after a minute.
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock lock(mu_);
    // The conditions read the fields directly because the lock is held while they run. Calling
    // Frames() or another locking accessor inside one would lock the same mutex twice.
    return changed_.WaitFor(lock, 60000, done);
  }
  // A frame whose rendering began after this call.
  std::vector<uint8_t> NextFrame() {
    const size_t from = Frames();
    // Two frames, because the first to finish may have been rendered before the call, with the old
    // settings. With 5 frames counted, the 6th may be stale and the 7th is not.
    EXPECT_TRUE(WaitFor([&] { return frames_ >= from + 2; }));
    std::lock_guard lock(mu_);
    return frame_;
  }
  bool WaitForFrames(size_t n) {
    return WaitFor([&] { return frames_ >= n; });
  }
  // Until the n-th frame callback has begun.
  bool WaitForEntered(size_t n) {
    return WaitFor([&] { return times_.size() >= n; });
  }
  // Searches the whole history, so an event that came before the call counts as well. The order of
  // events has to be checked through Events().
  bool SawEvent(int32_t id, int32_t value) {
    return WaitFor([&] {
      for (const auto& e : events_)
        if (e == std::pair(id, value)) return true;
      return false;
    });
  }
  Still NextStill() {
    const size_t from = StillCount();
    EXPECT_TRUE(WaitFor([&] { return stills_.size() > from; }));
    std::lock_guard lock(mu_);
    // After a timeout there is nothing at that index, so an empty still is returned and the test
    // fails on its contents instead of reading past the end.
    return stills_.size() > from ? stills_[from] : Still{};
  }

  // These accessors return copies made under the lock, so a test can go through a list while the
  // camera's thread appends to the original.
  size_t Frames() { std::lock_guard lock(mu_); return frames_; }
  size_t StillCount() { std::lock_guard lock(mu_); return stills_.size(); }
  bool Inside() { std::lock_guard lock(mu_); return inside_; }
  VarnixBitmapHeader Header() { std::lock_guard lock(mu_); return header_; }
  std::vector<uint64_t> Times() { std::lock_guard lock(mu_); return times_; }
  std::vector<std::pair<int32_t, int32_t>> Events() { std::lock_guard lock(mu_); return events_; }

  const bool keep_frames_;
  // Has to be set before the camera starts, since the assignment itself takes no lock. It runs on
  // the camera's thread, inside the frame callback.
  std::function<void()> on_frame_;

 private:
  // Guards the fields below it; the two public members above are meant to stay unchanged while
  // frames arrive.
  std::mutex mu_;
  win::ConditionVariable changed_;
  // Callbacks that have finished, whereas times_ grows on entry. While a callback is running,
  // times_ is therefore one longer.
  size_t frames_ = 0;
  bool inside_ = false;
  VarnixBitmapHeader header_{};
  std::vector<uint8_t> frame_;
  std::vector<uint64_t> times_;
  std::vector<std::pair<int32_t, int32_t>> events_;
  std::vector<Still> stills_;
};

// Width, height, bits, compression (read out of the packed header by value).
std::tuple<int32_t, int32_t, int, uint32_t> Shape(const VarnixBitmapHeader& h) {
  return {h.biWidth, h.biHeight, h.biBitCount, h.biCompression};
}

// Gives each test its own virtual clock and keeps track of open handles and recorders. Tests
// normally call Open, NewRecorder and Start in that order; whatever they leave open is stopped in
// TearDown, also when an ASSERT ends them early.
class VarnixCamera : public testing::Test {
 protected:
  void TearDown() override {
    // Stop() takes its handle out of the list, so no handle is stopped a second time here.
    for (HVarnix h : open_) Varnix_Stop(h);
    unsetenv("VARNIX_SIMULATE");
  }
  // Opens the first camera of `list`.
  HVarnix Open(const char* list) {
    // Replaces the whole list, so a second Open in the same test finds just the new model to
    // choose from. Cameras opened earlier stay open.
    setenv("VARNIX_SIMULATE", list, 1);
    HVarnix h = Varnix_Open(nullptr);
    // Does not end the test; a null handle goes back to the caller, which asserts on it where the
    // following steps depend on it.
    EXPECT_NE(h, nullptr) << list;
    if (h != nullptr) open_.push_back(h);
    return h;
  }
  // Recorders live as long as the fixture, so that TearDown stops every camera
  // before the recorder it calls back goes.
  Recorder& NewRecorder(bool keep_frames = true) {
    // Held by pointer, so the reference returned here, and the context given to the library, stay
    // valid when the vector grows.
    recorders_.push_back(std::make_unique<Recorder>(keep_frames));
    return *recorders_.back();
  }
  void Start(HVarnix h, Recorder& recorder) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on and fails in its
    // later waits.
    ASSERT_GE(Varnix_StartPushMode(h, &Recorder::OnFrame, &Recorder::OnEvent, &recorder), 0);
  }
  void Stop(HVarnix h) {
    EXPECT_EQ(Varnix_Stop(h), 0);
    std::erase(open_, h);
  }

  // Declared first, so it is installed before any camera opens and is destroyed after the
  // recorders that wait on it.
  win::VirtualClockScope clock_;
  std::vector<std::unique_ptr<Recorder>> recorders_;
  std::vector<HVarnix> open_;
};

TEST_F(VarnixCamera, LiveAndCaptureSizesFollowTheModel) {
  struct Case {
    const char* model;
    int32_t width, height, cap_width, cap_height;
  };
  for (const Case& c : {Case{"v1080", 1920, 1080, 3840, 2160}, Case{"vmono", 1280, 1024, 0, 0},
                        Case{"v4k", 3840, 2160, 0, 0}, Case{"vaf", 1600, 1200, 0, 0}}) {
    HVarnix h = Open(c.model);
    ASSERT_NE(h, nullptr);
    // Starts at -1 because 0 x 0 is an expected answer: a call that wrote nothing would otherwise
    // pass for a model without a capture size.
    int32_t w = -1, ht = -1, cw = -1, ch = -1;
    EXPECT_EQ(Varnix_get_Size(h, &w, &ht), 0);
    EXPECT_EQ(Varnix_get_CapSize(h, &cw, &ch), 0);
    EXPECT_EQ(std::tuple(w, ht, cw, ch), std::tuple(c.width, c.height, c.cap_width, c.cap_height)) << c.model;
    Stop(h);
  }
}

TEST_F(VarnixCamera, SizeAndCodecReadsStayInsideTheRecord) {
  HVarnix h = Open("v1080");
  ASSERT_NE(h, nullptr);
  const VarnixDeviceInfo* info = Varnix_get_Device(h);
  ASSERT_NE(info, nullptr);
  std::vector<std::pair<int32_t, int32_t>> sizes;
  int32_t w = 0, ht = 0;
  // Ends at the first negative answer, so this also checks that the reads stop after the third
  // size.
  for (int32_t i = 0; Varnix_get_Size_ById(info, i, &w, &ht) >= 0; ++i) sizes.emplace_back(w, ht);
  EXPECT_EQ(sizes, (std::vector<std::pair<int32_t, int32_t>>{{1920, 1080}, {1280, 720}, {640, 360}}));
  EXPECT_LT(Varnix_get_Size_ById(info, -1, &w, &ht), 0);
  uint32_t codes[64] = {};
  EXPECT_EQ(Varnix_get_Codec(info, codes), 2);
  EXPECT_EQ(codes[0], VARNIX_FOURCC('M', 'J', 'P', 'G'));

  // A copy whose counts lie: reads stop at the record's arrays (the sanitizer build
  // would see a read past them).
  auto* hostile = new VarnixDeviceInfo(*info);
  // The array has 16 places. Index 15 is inside it and must be answered; 16 and 999 are below the
  // claimed count of 1000 but must be refused.
  hostile->size_count = 1000;
  // As a signed number this is -1, so the expected 16 also shows that the count is limited without
  // being taken for negative.
  hostile->codec_count = 0xFFFFFFFFu;
  EXPECT_EQ(Varnix_get_Size_ById(hostile, VARNIX_MAX_SIZES - 1, &w, &ht), 0);
  EXPECT_LT(Varnix_get_Size_ById(hostile, VARNIX_MAX_SIZES, &w, &ht), 0);
  EXPECT_LT(Varnix_get_Size_ById(hostile, 999, &w, &ht), 0);
  EXPECT_EQ(Varnix_get_Codec(hostile, codes), VARNIX_MAX_CODECS);
  delete hostile;
  EXPECT_LT(Varnix_get_Size_ById(nullptr, 0, &w, &ht), 0);
}

TEST_F(VarnixCamera, FixedAndUnknownParametersRefuseChanges) {
  // Reading and changing are judged separately, because a fixed parameter still reports its value
  // while an unknown one fails both ways.
  struct Case {
    const char* model;
    int32_t id, value;
    bool put_ok;
    bool get_ok;
  };
  const Case cases[] = {
      {"v1080", 1, 20000, true, true},      // exposure
      {"v1080", 1, 2000000, false, true},   // beyond its maximum
      {"v1080", 17, 2, false, true},        // compensation: fixed, the target is used
      {"v1080", 63, 1, false, false},       // no such parameter
      {"v1080", 64, 1, false, false},       // beyond the table
      {"v1080", 129, 1, false, true},       // still settings are read only
      {"vmono", 38, 0, false, true},        // a grey sensor stays grey
      {"vmono", 4, 5000, false, false},     // no colour temperature
      {"v4k", 36, 1, false, true},          // flips through the dedicated functions only
      {"vaf", 27, 5, true, true},           // autofocus zone
  };
  for (const Case& c : cases) {
    HVarnix h = Open(c.model);
    ASSERT_NE(h, nullptr);
    // A failed read is expected to leave the -7 alone. Both variables then hold -7, so the
    // comparison below works for unknown parameters too.
    int32_t before = -7;
    EXPECT_EQ(Varnix_get_Para(h, c.id, &before) >= 0, c.get_ok) << c.model << " " << c.id;
    EXPECT_EQ(Varnix_put_Para(h, c.id, c.value) >= 0, c.put_ok) << c.model << " " << c.id;
    int32_t after = -7;
    Varnix_get_Para(h, c.id, &after);
    // An accepted change must be readable at once; a refused one must leave the earlier value in
    // place.
    EXPECT_EQ(after, c.put_ok ? c.value : before) << c.model << " " << c.id;
    Stop(h);
  }
  // Where parameter 36 is fixed, the dedicated function flips, and 129 reports it.
  HVarnix h = Open("v4k");
  int32_t on = -1;
  EXPECT_EQ(Varnix_put_VFlip(h, 1), 0);
  EXPECT_EQ(Varnix_get_VFlip(h, &on), 0);
  EXPECT_EQ(on, 1);
  // The still is delivered unflipped, so the caller learns from this id that it has to flip the
  // rows itself.
  EXPECT_EQ(Varnix_get_Para(h, VARNIX_PARA_STILL_VFLIP, &on), 0);
  EXPECT_EQ(on, 1);
  // The monochrome query.
  HVarnix mono = Open("vmono");
  EXPECT_NE(Varnix_get_Device(mono)->chrome_query, 0u);
  EXPECT_EQ(Varnix_get_Chrome(mono, &on), 0);
  EXPECT_EQ(on, 1);
}

TEST_F(VarnixCamera, ParameterChangesPostTheirEventOnTheCamerasThread) {
  HVarnix h = Open("v1080:static");
  Recorder& rec = NewRecorder(false);
  Start(h, rec);
  EXPECT_EQ(Varnix_put_Para(h, 2, 250), 0);
  // The event arrives from another thread, so the test waits for it rather than looking once.
  EXPECT_TRUE(rec.SawEvent(2, 250));
  EXPECT_EQ(Varnix_put_HFlip(h, 1), 0);
  EXPECT_TRUE(rec.SawEvent(37, 1));
  // The same value again changes nothing and posts nothing.
  const size_t events = rec.Events().size();
  EXPECT_EQ(Varnix_put_Para(h, 2, 250), 0);
  // Two more frames go by, which gives an unwanted event time to arrive before the count is
  // compared.
  rec.NextFrame();
  EXPECT_EQ(rec.Events().size(), events);

  // Choosing an autofocus zone: the zone, then searching, then focused.
  HVarnix af = Open("vaf");
  Recorder& af_rec = NewRecorder(false);
  Start(af, af_rec);
  EXPECT_EQ(Varnix_put_Para(af, 27, 9), 0);
  EXPECT_TRUE(af_rec.SawEvent(28, 2));
  const auto seen = af_rec.Events();
  // Compares the complete list, so an extra, missing or reordered event fails, which SawEvent
  // alone would not notice.
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{27, 9}, {28, 1}, {28, 2}}));
}

// The dark frame (shortest exposure) holds the sensor's fixed offsets only; what the
// scene adds over it scales with the exposure.
TEST_F(VarnixCamera, DoublingTheExposureDoublesTheBrightness) {
  // The bar stands still, so the three frames differ in exposure alone and can be compared byte by
  // byte.
  HVarnix h = Open("v1080:static");
  Recorder& rec = NewRecorder();
  Start(h, rec);
  ASSERT_EQ(Varnix_put_Para(h, 1, 1), 0);
  const std::vector<uint8_t> dark = rec.NextFrame();
  ASSERT_EQ(Varnix_put_Para(h, 1, 10000), 0);
  const std::vector<uint8_t> once = rec.NextFrame();
  ASSERT_EQ(Varnix_put_Para(h, 1, 20000), 0);
  const std::vector<uint8_t> twice = rec.NextFrame();
  ASSERT_EQ(once.size(), dark.size());
  ASSERT_EQ(twice.size(), dark.size());
  size_t off = 0;
  uint64_t sum_once = 0, sum_twice = 0;
  for (size_t i = 0; i < dark.size(); ++i) {
    // Taking away the dark frame removes the offsets, which do not grow with exposure. A scene
    // value of 100 gives 100 and then 200.
    const int a = once[i] - dark[i], b = twice[i] - dark[i];
    sum_once += a;
    sum_twice += b;
    // One level is allowed for rounding in the two exposures.
    off += std::abs(b - 2 * a) > 1;
  }
  EXPECT_EQ(off, 0u);
  // An all-black picture would pass the check above, since 0 doubled is 0; the mean makes sure
  // there is something to double.
  EXPECT_GT(sum_once / dark.size(), 30u);
  EXPECT_NEAR(double(sum_twice) / double(sum_once), 2.0, 0.01);
}

TEST_F(VarnixCamera, FlipsNegativeAndGreyChangeTheDeliveredPixels) {
  HVarnix h = Open("v1080:static");
  Recorder& rec = NewRecorder();
  Start(h, rec);
  const std::vector<uint8_t> plain = rec.NextFrame();
  const int w = 1920, ht = 1080;
  // 1920 * 3 = 5760 is a multiple of 4, so these rows have no padding.
  const size_t stride = size_t(w) * 3;
  const auto at = [&](const std::vector<uint8_t>& f, int x, int row, int c) {
    return int(f[size_t(row) * stride + size_t(x) * 3 + size_t(c)]);
  };
  struct Case {
    const char* name;
    int32_t (*put)(HVarnix, int32_t);
    // Exact values can be expected because the sensor offsets are mirrored, inverted or mixed
    // together with the scene.
    std::function<int(int x, int row, int c)> expected;  // from the plain frame
  };
  const Case cases[] = {
      {"horizontal flip", &Varnix_put_HFlip, [&](int x, int row, int c) { return at(plain, w - 1 - x, row, c); }},
      {"vertical flip", &Varnix_put_VFlip, [&](int x, int row, int c) { return at(plain, x, ht - 1 - row, c); }},
      {"negative", &Varnix_put_Negative, [&](int x, int row, int c) { return 255 - at(plain, x, row, c); }},
      {"grey", &Varnix_put_Chrome,
       [&](int x, int row, int) {
         return (at(plain, x, row, 0) * 29 + at(plain, x, row, 1) * 150 + at(plain, x, row, 2) * 77 + 128) >> 8;
       }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.put(h, 1), 0) << c.name;
    const std::vector<uint8_t> changed = rec.NextFrame();
    ASSERT_EQ(changed.size(), plain.size());
    size_t wrong = 0, differ = 0;
    // Samples every 7th row and every 3rd column, which keeps the loop short while still covering
    // the whole picture.
    for (int row = 0; row < ht; row += 7)
      for (int x = 0; x < w; x += 3)
        for (int ch = 0; ch < 3; ++ch) {
          wrong += at(changed, x, row, ch) != c.expected(x, row, ch);
          // Counts real changes, so that a function which accepts the setting but leaves the
          // picture alone is caught.
          differ += at(changed, x, row, ch) != at(plain, x, row, ch);
        }
    EXPECT_EQ(wrong, 0u) << c.name;
    EXPECT_GT(differ, 0u) << c.name;
    // Switched off again, because the next case computes its expectation from the plain frame.
    ASSERT_EQ(c.put(h, 0), 0);
  }
}

// A model without its own capture size (and without flag 0x8: the program does not
// ask for stills itself, the capture engine does) takes them at its live size.
TEST_F(VarnixCamera, AModelWithoutCaptureSizeTakesStillsAtItsLiveSize) {
  HVarnix h = Open("vmono");
  Recorder& rec = NewRecorder(false);
  Start(h, rec);
  int32_t w = -1, ht = -1;
  ASSERT_EQ(Varnix_get_CapSize(h, &w, &ht), 0);
  // Zero for 0 x 0, checked in one expression; the -1 start values would give -10001.
  EXPECT_EQ(w * 10000 + ht, 0);
  ASSERT_GE(Varnix_Capture(h, 0, &Recorder::OnStill, &rec), 0);
  const Recorder::Still still = rec.NextStill();
  // std::pair takes its arguments by reference, which a packed field does not allow; the braces
  // make a copy first.
  EXPECT_EQ(std::pair(int32_t{still.header.biWidth}, int32_t{still.header.biHeight}), std::pair(1280, 1024));
}

TEST_F(VarnixCamera, RawStillComesWithItsLengthAndDfcRemovesTheFixedPattern) {
  HVarnix h = Open("v1080:static");
  Recorder& rec = NewRecorder(false);
  EXPECT_EQ(Varnix_Capture(h, 0, &Recorder::OnStill, &rec), VARNIX_E_FAIL);  // not streaming yet
  Start(h, rec);
  // At 1 us the scene rounds to zero, so this still contains the sensor's offsets and nothing
  // else.
  ASSERT_EQ(Varnix_put_Para(h, 1, 1), 0);
  ASSERT_GE(Varnix_Capture(h, 0, &Recorder::OnStill, &rec), 0);
  Recorder::Still dark = rec.NextStill();
  ASSERT_EQ(Varnix_put_Para(h, 1, 10000), 0);
  ASSERT_GE(Varnix_Capture(h, 0, &Recorder::OnStill, &rec), 0);
  Recorder::Still bright = rec.NextStill();

  for (const Recorder::Still* s : {&dark, &bright}) {
    EXPECT_EQ(Shape(s->header), std::tuple(3840, 2160, 24, 0u));
    // 3840 * 3 is a multiple of 4, so the length has no padding in it: 11520 * 2160 = 24883200
    // bytes.
    EXPECT_EQ(s->length, 3840u * 3u * 2160u);
    EXPECT_EQ(uint32_t{s->header.biSizeImage}, s->length);
  }
  ASSERT_EQ(dark.data.size(), bright.data.size());
  const size_t n = dark.data.size();
  const auto nonzero = [n](const uint8_t* p) {
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) count += p[i] != 0;
    return count;
  };
  // Makes sure the dark still is not simply empty, which would let the zero check after the
  // correction pass without proving anything.
  EXPECT_GT(nonzero(dark.data.data()), n / 2);

  // Dfc works in place, so the bright still is kept to compute what was taken away.
  std::vector<uint8_t> corrected = bright.data;
  ASSERT_EQ(Varnix_Dfc(dark.data.data(), 3840, 2160), 0);
  ASSERT_EQ(Varnix_Dfc(corrected.data(), 3840, 2160), 0);
  EXPECT_EQ(nonzero(dark.data.data()), 0u);
  // What Dfc took away is exactly a dark still.
  ASSERT_EQ(Varnix_put_Para(h, 1, 1), 0);
  ASSERT_GE(Varnix_Capture(h, 0, &Recorder::OnStill, &rec), 0);
  const std::vector<uint8_t> dark_again = rec.NextStill().data;
  ASSERT_EQ(dark_again.size(), n);
  const uint8_t *b = bright.data.data(), *c = corrected.data(), *d = dark_again.data();
  size_t wrong = 0;
  // The difference is cut back to a byte to compare it with the dark still. A pixel of 103
  // corrected to 100 must show 3 there.
  for (size_t i = 0; i < n; ++i) wrong += uint8_t(b[i] - c[i]) != d[i];
  EXPECT_EQ(wrong, 0u);

  std::vector<uint8_t> other(1920 * 3 * 1080, 9);
  // No dark field of the live size is held, so the call must refuse and leave the buffer as it
  // was.
  EXPECT_EQ(Varnix_Dfc(other.data(), 1920, 1080), -1);
  EXPECT_EQ(other[0], 9);
  EXPECT_EQ(Varnix_Dfc(nullptr, 3840, 2160), -1);
}

TEST_F(VarnixCamera, JpegStillDecodesToThePictureShown) {
  // This model has no capture size of its own, so still and live frame have the same dimensions;
  // the static pattern gives them the same content.
  HVarnix h = Open("vaf:static");
  Recorder& rec = NewRecorder();
  Start(h, rec);
  const std::vector<uint8_t> live = rec.NextFrame();
  ASSERT_GE(Varnix_Capture(h, 0, &Recorder::OnStill, &rec), 0);
  const Recorder::Still still = rec.NextStill();
  EXPECT_EQ(uint32_t{still.header.biCompression}, VARNIX_COMPRESSION_JPEG);
  EXPECT_EQ(uint32_t{still.header.biSizeImage}, still.length);
  // The comparisons below read up to byte 9, so the length is checked first.
  ASSERT_GT(still.length, 11u);
  // A JPEG stream begins with FF D8, and the next marker starts with FF. The JFIF name follows at
  // byte 6, after that marker and its two-byte length.
  EXPECT_EQ(std::memcmp(still.data.data(), "\xFF\xD8\xFF", 3), 0);
  EXPECT_EQ(std::memcmp(still.data.data() + 6, "JFIF", 4), 0);

  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, still.data.data(), still.data.size());
  ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  ASSERT_EQ(cinfo.output_width, 1600u);
  ASSERT_EQ(cinfo.output_height, 1200u);
  std::vector<uint8_t> line(1600 * 3);
  uint64_t diff = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = int(cinfo.output_scanline);
    JSAMPROW row = line.data();
    jpeg_read_scanlines(&cinfo, &row, 1);
    // The decoder delivers the top row first: its row 0 is stored row 1199 of the live frame.
    const uint8_t* shown = live.data() + size_t(1199 - y) * 1600 * 3;  // bottom-up BGR
    for (int x = 0; x < 1600; ++x)
      for (int c = 0; c < 3; ++c) diff += std::abs(int(line[size_t(x) * 3 + size_t(2 - c)]) - int(shown[x * 3 + c]));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // Lossy, so close rather than equal: a mean error of a few levels.
  EXPECT_LT(double(diff) / (1600.0 * 1200.0 * 3.0), 3.0);

}

TEST_F(VarnixCamera, FramesArriveAtTheModelsRate) {
  struct Case {
    const char* model;
    // Whole nanoseconds, rounded down: 60 frames a second give 16666666.
    uint64_t period_ns;
    int bits;
  };
  for (const Case& c : {Case{"vmono", 1000000000u / 60, 8}, Case{"vaf", 1000000000u / 25, 24}}) {
    HVarnix h = Open(c.model);
    Recorder& rec = NewRecorder();
    Start(h, rec);
    ASSERT_TRUE(rec.WaitForFrames(6));
    // Stopped before the times are read, so the list is complete and no callback is still adding
    // to it.
    Stop(h);
    const std::vector<uint64_t> times = rec.Times();
    // Exact equality is possible because the virtual clock adds no scheduling delay.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], c.period_ns) << c.model << " " << i;
    EXPECT_EQ(int{rec.Header().biBitCount}, c.bits) << c.model;
  }
}

TEST_F(VarnixCamera, StopDuringStreamingReturnsAfterTheThreadEnded) {
  HVarnix h = Open("vmono");
  Recorder& rec = NewRecorder(false);
  // A consumer that takes 50 ms over each frame: Stop lands while one is in it.
  rec.on_frame_ = [] { win::SleepMs(50); };
  Start(h, rec);
  // The second callback has begun and sleeps on the virtual clock, so Inside() holds when Stop is
  // called.
  ASSERT_TRUE(rec.WaitForEntered(2));
  ASSERT_TRUE(rec.Inside());
  // A call on another thread still holds the camera, so it outlives Stop: only
  // Stop itself may wait for the thread.
  const std::shared_ptr<varnix::Source> in_flight = varnix::FindSource(h);
  Stop(h);
  // Stop may return only after the callback that was running has finished.
  EXPECT_FALSE(rec.Inside());
  const size_t frames = rec.Frames();
  // Two seconds would bring many more frames if the thread were still alive.
  clock_->Advance(2000000000u);
  EXPECT_EQ(rec.Frames(), frames);
  // Equal counts show that no callback was entered without also finishing.
  EXPECT_EQ(rec.Times().size(), frames);
  EXPECT_EQ(Varnix_Stop(h), VARNIX_E_INVALIDARG);  // the handle is gone
  EXPECT_EQ(Varnix_get_Device(h), nullptr);
}

TEST_F(VarnixCamera, UnplugPostsMinusOneAndEndsTheFrames) {
  HVarnix h = Open("v1080");
  Recorder& rec = NewRecorder(false);
  Start(h, rec);
  ASSERT_TRUE(rec.WaitForFrames(1));
  // The temporary shared pointer is gone after this statement. The plain pointer is used while the
  // handle is still open, and must not be kept past a Stop.
  auto* camera = dynamic_cast<varnix::SimCamera*>(varnix::FindSource(h).get());
  ASSERT_NE(camera, nullptr);
  camera->Unplug();
  EXPECT_TRUE(rec.SawEvent(-1, 0));
  const size_t frames = rec.Frames();
  clock_->Advance(1000000000u);
  EXPECT_LE(rec.Frames(), frames + 1);  // at most the frame already being made
  // The handle remains valid until it is stopped, so the answer is that the camera is gone, not
  // that the argument is bad.
  EXPECT_EQ(Varnix_put_Para(h, 2, 300), VARNIX_E_UNPLUGGED);
  EXPECT_EQ(Varnix_Capture(h, 0, &Recorder::OnStill, &rec), VARNIX_E_UNPLUGGED);
}

TEST_F(VarnixCamera, HeldAndOpenCamerasDoNotOpenAgain) {
  setenv("VARNIX_SIMULATE", "v1080;vmono;v4k:busy", 1);
  VarnixEnumEntry entries[8] = {};
  // A held camera is still listed, so all three are counted although one of them cannot be opened.
  ASSERT_EQ(Varnix_Enum(entries, 8), 3);
  EXPECT_EQ(Varnix_Open(entries[2].id), nullptr);
  HVarnix first = Varnix_Open(entries[0].id);
  ASSERT_NE(first, nullptr);
  // Opened without the fixture's helper, so the handle is added by hand for TearDown to stop.
  open_.push_back(first);
  EXPECT_EQ(Varnix_Open(entries[0].id), nullptr);
  EXPECT_EQ(Varnix_Open("sim9-nosuch"), nullptr);
  HVarnix any = Varnix_Open("");  // the first free one
  ASSERT_NE(any, nullptr);
  open_.push_back(any);
  // The first entry is already open, so the first free camera is the second one.
  EXPECT_STREQ(Varnix_get_Device(any)->id, entries[1].id);
  Stop(first);
  // Stopping must release the camera, so the identifier refused above opens again.
  HVarnix again = Varnix_Open(entries[0].id);
  EXPECT_NE(again, nullptr);
  if (again != nullptr) open_.push_back(again);
}

}  // namespace
