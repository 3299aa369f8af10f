// A V4L2 seam whose answers come from a script of bytes (a fuzz input): each call
// reads one control byte and may then overwrite the fields a hostile device could
// get wrong. Behind it a fake device answers everything the script leaves alone, so
// a mapping is never larger than the memory behind it and a read past one is caught
// by the address sanitizer.
//
// Control byte per call: below 0x10 the call fails with an errno of kErrors; 0x10 to
// 0x7F the fake's answer passes unchanged; 0x80 and above the answer's fields are
// then replaced by the script's next bytes (see Mutate). An exhausted script answers
// ENODEV, as an unplugged device does.
#pragma once

#include <linux/videodev2.h>
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "camera_control.h"
#include "source_v4l2.h"
#include "testing/recording_sink.h"
#include "v4l2_fake.h"

namespace vgrab::testing {

inline constexpr int kScriptErrors[] = {EINVAL, EBUSY, ENODEV, EIO, EAGAIN, ENOMEM, ERANGE, ENOTTY};
inline constexpr uint8_t kScriptPass = 0x20;
inline constexpr uint8_t kScriptMutate = 0x80;

class ScriptedV4l2Io final : public V4l2Io {
 public:
  static constexpr const char* kPath = "/scripted/video0";

  explicit ScriptedV4l2Io(std::span<const uint8_t> script) : script_(script.begin(), script.end()) {
    // Frames are due at once: the script, not the clock, paces the stream.
    fake_.AddDevice(kPath, FakeDeviceConfig{.sizes = {{32, 24}, {16, 12}}, .frames_per_second = 1000000});
  }

  int Open(const std::string& path) override {
    std::lock_guard lock(mu_);
    const uint8_t c = Next();
    return c < 0x10 ? -Error(c) : fake_.Open(path);
  }
  int Close(int fd) override { return fake_.Close(fd); }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    std::lock_guard lock(mu_);
    // Stopping a stream must not depend on the script, or a stop could hang.
    if (request == VIDIOC_STREAMOFF || request == VIDIOC_QBUF) return fake_.Ioctl(fd, request, arg);
    const uint8_t c = Next();
    if (c < 0x10) return -Error(c);
    const int r = fake_.Ioctl(fd, request, arg);
    if (r == 0 && c >= kScriptMutate) Mutate(request, arg);
    return r;
  }
  void* Map(int fd, size_t length, off_t offset, int* error) override { return fake_.Map(fd, length, offset, error); }
  int Unmap(void* address, size_t length) override { return fake_.Unmap(address, length); }
  int Poll(int fd, int timeout_ms, short* revents) override {
    (void)fd, (void)timeout_ms;
    std::lock_guard lock(mu_);
    const uint8_t c = Next();
    if (c < 0x10) return -Error(c);
    *revents = c >= kScriptMutate ? POLLERR : POLLIN;
    return 1;
  }

  FakeV4l2Io& fake() { return fake_; }
  // Script bytes read so far.
  size_t Consumed() {
    std::lock_guard lock(mu_);
    return at_;
  }

 private:
  uint8_t Next() { return at_ < script_.size() ? script_[at_++] : 0x02; }  // ENODEV when done
  static int Error(uint8_t c) { return kScriptErrors[c % std::size(kScriptErrors)]; }
  uint32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(at_ < script_.size() ? script_[at_++] : 0) << (8 * i);
    return v;
  }
  void Mutate(unsigned long request, void* arg) {
    switch (request) {
      case VIDIOC_S_FMT:
      case VIDIOC_G_FMT: {
        auto& p = static_cast<v4l2_format*>(arg)->fmt.pix;
        p.width = Word(), p.height = Word(), p.bytesperline = Word(), p.sizeimage = Word();
        p.pixelformat = Word();
        break;
      }
      case VIDIOC_ENUM_FMT: static_cast<v4l2_fmtdesc*>(arg)->pixelformat = Word(); break;
      case VIDIOC_ENUM_FRAMESIZES: {
        auto* s = static_cast<v4l2_frmsizeenum*>(arg);
        s->type = Word() % 4;
        s->stepwise = {Word(), Word(), Word(), Word(), Word(), Word()};
        break;
      }
      case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto* i = static_cast<v4l2_frmivalenum*>(arg);
        i->type = Word() % 4;
        i->stepwise.min = {Word(), Word()};
        i->stepwise.max = {Word(), Word()};
        break;
      }
      case VIDIOC_REQBUFS: static_cast<v4l2_requestbuffers*>(arg)->count = Word(); break;
      case VIDIOC_QUERYBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        b->length = Word(), b->m.offset = Word();
        break;
      }
      case VIDIOC_DQBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        b->index = Word(), b->bytesused = Word(), b->flags = Word();
        break;
      }
      case VIDIOC_QUERYCAP: static_cast<v4l2_capability*>(arg)->device_caps = Word(); break;
      case VIDIOC_QUERYCTRL: {
        auto* q = static_cast<v4l2_queryctrl*>(arg);
        q->minimum = int32_t(Word()), q->maximum = int32_t(Word()), q->flags = Word();
        q->type = Word() % 12, q->id = Word();
        if ((Word() & 1) != 0) std::memset(q->name, 'N', sizeof q->name);  // no terminating zero
        break;
      }
      case VIDIOC_QUERYMENU: {
        auto* m = static_cast<v4l2_querymenu*>(arg);
        if ((Word() & 1) != 0) std::memset(m->name, 'M', sizeof m->name);
        break;
      }
      case VIDIOC_G_CTRL: static_cast<v4l2_control*>(arg)->value = int32_t(Word()); break;
      default: break;
    }
  }

  std::mutex mu_;
  FakeV4l2Io fake_;
  std::vector<uint8_t> script_;
  size_t at_ = 0;
};

// Runs a device source over `script`: the queries a program makes, a start, up to
// eight frames, a size and codec switch, a stop. Answers the frames received.
inline size_t RunDeviceScript(std::span<const uint8_t> script) {
  auto io = std::make_shared<ScriptedV4l2Io>(script);
  auto source = MakeDeviceSourceOn(io, ScriptedV4l2Io::kPath, 1);
  (void)source->Capabilities(false);
  int32_t value = 0;
  (void)source->GetProperty(Family::kFbs, 12, &value);
  RecordingSink sink;
  size_t frames = 0;
  if (source->Start(sink, {}) >= 0) {
    // Real time: the script ends the stream (ENODEV when exhausted) long before.
    sink.WaitEnded(5000);
    (void)source->PutEsize(1, false);
    (void)source->PutCodec(V4L2_PIX_FMT_GREY);
    source->Stop();
    frames = sink.Frames().size();
  }
  return frames;
}

// Lists the controls of a device whose descriptions come from `script`, as the
// controls dialog does, and writes the first one back. False when the list is not
// bounded as it must be (every name within V4L2's 32 bytes, every menu within its bound).
inline bool RunControlScript(std::span<const uint8_t> script) {
  auto io = std::make_shared<ScriptedV4l2Io>(script);
  auto source = MakeDeviceSourceOn(io, ScriptedV4l2Io::kPath, 0);
  const std::shared_ptr<ControlAccess> access = source->Controls();
  if (access == nullptr) return true;
  const std::vector<ControlInfo> list = access->List();
  if (list.size() > 1024) return false;
  for (const ControlInfo& c : list) {
    if (c.name.size() > 32 || c.menu.size() > 256) return false;
    for (const auto& entry : c.menu)
      if (entry.second.size() > 32) return false;
  }
  if (!list.empty()) (void)access->Write(list.front().id, list.front().def);
  return true;
}

// Scripts that reach the stream: a clean one and one per kind of hostile answer.
struct NamedScript {
  std::string name;
  std::vector<uint8_t> bytes;
};
inline std::vector<NamedScript> DeviceScriptSeeds() {
  const auto word = [](std::vector<uint8_t>& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(uint8_t(v >> (8 * i)));
  };
  // Open, the format and size enumeration, the start-up ioctls: all passed.
  std::vector<uint8_t> clean(160, kScriptPass);
  std::vector<NamedScript> seeds{{"clean", clean}};
  // The first dequeue after start names buffer 1000 with 7 bytes past a huge count.
  std::vector<uint8_t> hostile = clean;
  hostile.resize(120);
  hostile.push_back(kScriptPass);  // poll
  hostile.push_back(kScriptMutate);  // dequeue
  word(hostile, 1000), word(hostile, 0xFFFFFFF0u), word(hostile, 0);
  hostile.insert(hostile.end(), 20, kScriptPass);
  seeds.push_back({"dequeue_out_of_range", hostile});
  // Every answer fails in turn.
  std::vector<uint8_t> failing;
  for (uint8_t c = 0; c < 64; ++c) failing.push_back(uint8_t(c % 3 == 0 ? c % 8 : kScriptPass));
  seeds.push_back({"errors", failing});
  return seeds;
}

}  // namespace vgrab::testing
