// The network camera part's readers that copy camera answers into records, fed
// arbitrary answers: each command the part sends is answered by the next piece of the
// input (a length byte, then that many bytes after the answer's header), on the
// virtual clock. The first byte picks the reads; every copy must stay inside its
// record, whatever length or form the answer has.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "base/config/implcfg.h"
#include "network/gimpl.h"
#include "network/model_from_description.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

using namespace ostrel;

namespace {

DiscoveryRecord Description() {
  DiscoveryRecord r;
  r.sid = "fuzz";
  r.flag = 1ULL << 45 | 1ULL << 42 | 1ULL << 10;
  r.eepromsize = 4096;
  r.flash = {0x10000, 0x10000, 0x20000};
  r.res = {{.width = 64, .height = 16}};
  r.para = {{8300, 0, 1, 0}, {8276, 0, 1, 0}, {87, 0, 1, 0}, {4132, 0, 1, 0}};
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  win::VirtualClockScope clock;
  const DiscoveryRecord description = Description();
  auto cam = std::make_shared<GCam>(description, nullptr);
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> sent;
  cam->SetSink([&](GChannel, std::span<const uint8_t> d) {
    std::lock_guard lock(mutex);
    sent.emplace_back(d.begin(), d.end());
    return long(d.size());
  });
  cam->SetSession(1);
  ResolutionEntry restab[kMaxResolutions] = {};
  ModelRecord model = DescribedModelRecord(cam->record(), restab);
  Implcfg config("fuzz", "");
  GImpl part(cam, &cam->record(), &model, &config);

  const uint8_t pick = data[0];
  std::atomic<bool> done{false};
  auto place = win::ClockParticipant::Reserve();
  std::thread caller([&, place = std::move(place)]() mutable {
    place.Bind();
    std::vector<uint8_t> block(4096);
    if (pick & 1) (void)part.ReadEEPROM(0, block.data(), 2500);
    if (pick & 2) (void)part.RwcFlash(0x01000004, 1024, 1024, block.data());
    if (pick & 4) (void)part.RwcFlash(0xFF000004, 0, 512, block.data());
    if (pick & 8) {
      std::vector<uint8_t> list;
      (void)part.ReadDefectList(list);
    }
    if (pick & 16) (void)part.ReadUart(block.data(), 40);
    if (pick & 32) {
      uint8_t out[kNamedValueOutSize];
      (void)part.ReadNamedValue("~oem", out, 10);
      (void)part.ReadNamedValue("enum", out, 0);
    }
    if (pick & 64) {
      uint16_t reg = 0;
      (void)part.ReadFpgaRegister(1, &reg);
      uint32_t seconds = 0;
      (void)part.GetUptime(&seconds);
    }
    if (pick & 128) (void)part.GetHwEvent(0);
    done = true;
  });

  // The manager loop's passes: every command sent is answered with the next piece.
  size_t at = 1, seen = 0;
  for (int pass = 0; !done && pass < 20000; ++pass) {
    cam->next();
    std::vector<std::vector<uint8_t>> fresh;
    {
      std::lock_guard lock(mutex);
      fresh.assign(sent.begin() + long(seen), sent.end());
      seen = sent.size();
    }
    for (const auto& s : fresh) {
      if (s.size() < 12 || (s[3] != 'P' && s[3] != 'G') || at >= size) continue;
      const size_t want = data[at] * size_t(6);
      ++at;
      const size_t n = std::min<size_t>(want, size - at);
      std::vector<uint8_t> answer = {'X', 'W', 1, uint8_t(n & 1 ? 'r' : 'R')};
      answer.insert(answer.end(), s.begin() + 4, s.begin() + 12);  // seq and para
      answer.insert(answer.end(), data + at, data + at + n);
      at += n;
      (void)cam->onread(answer);
    }
    cam->timeout();
    win::SleepMs(1);
  }
  {
    win::ForeignWaitScope foreign;
    caller.join();
  }
  cam->SetSession(0);
  return 0;
}
