// Completing, repairing and judging a camera's self-description. A rejection writes
// its line (tag "fix_camera") and answers false; repairs made before it stay.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/log/trace_log.h"
#include "network/discovery_record.h"
#include "network/gige_socket.h"

namespace ostrel {
namespace {

constexpr const char* kTag = "fix_camera";
constexpr uint32_t kMinEraseBlock = 65536;
constexpr int32_t kMaxExtraBytes = 8192;

// The pixel format flags in the order they are tried, each with the code it allows.
struct FormatFlag {
  int bit;
  uint8_t code;
};
constexpr FormatFlag kFormatFlags[] = {{31, 0}, {12, 1}, {55, 13}, {13, 2}, {53, 12},
                                       {14, 3}, {15, 4}, {27, 5},  {28, 6}, {29, 7},
                                       {30, 8}, {32, 9}, {33, 10}, {34, 11}};

bool Reject(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Reject(const char* format, ...) {
  if (LogNormal()) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    TraceLog("%s", line);
  }
  return false;
}

bool AllDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A range is in order when min <= max and min <= def <= max.
template <typename T>
bool InOrder(T min, T max, T def) {
  return min <= max && min <= def && def <= max;
}

const ParaRange* Para(const DiscoveryRecord& r, uint32_t id) {
  const int i = FindPara(r, id);
  return i < 0 ? nullptr : &r.para[size_t(i)];
}

bool CheckResolutions(const DiscoveryRecord& r) {
  const DescResolution& full = r.res.front();
  if (full.numerator != 1 || full.denominator != 1) return false;
  const int64_t full_area = int64_t(full.width) * full.height;
  for (const DescResolution& e : r.res) {
    const int64_t area = int64_t(e.width) * e.height;
    if (e.denominator < 1 || e.numerator < e.denominator || area > full_area) return false;
    if (area != 0 && e.fps == 0) return false;
  }
  return true;
}

bool CheckIspOffsets(const DiscoveryRecord& r) {
  const size_t n = r.ispoffset.size();
  if (!FlagBit(r.flag, 18)) return n == 0;
  const size_t count = r.res.size();
  return n == 0 || n == 2 || n == 2 * count || (FlagBit(r.flag, 5) && n == 4 * count - 2);
}

}  // namespace

uint32_t FrameInfoSize(uint16_t id) {
  static constexpr uint32_t kSizes[] = {4, 8, 4, 2, 2, 4, 4, 8, 4, 4, 4, 8, 4};
  return id < std::size(kSizes) ? kSizes[id] : 0;
}

int FindPara(const DiscoveryRecord& record, uint32_t id) {
  for (size_t i = 0; i < record.para.size(); ++i) {
    if (record.para[i].id == id) return int(i);
  }
  return -1;
}

bool IsPrintableText(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return uint8_t(c) >= 0x21 && uint8_t(c) <= 0x7E;
  });
}

bool CheckFrameInfoLayout(const std::vector<FrameInfoItem>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      const FrameInfoItem& a = items[i];
      const FrameInfoItem& b = items[j];
      if (a.id == b.id) return false;
      const int32_t a_end = a.offset + int32_t(FrameInfoSize(a.id));
      const int32_t b_end = b.offset + int32_t(FrameInfoSize(b.id));
      if (a.offset < b_end && b.offset < a_end) return false;
    }
  }
  return true;
}

uint32_t StreamPayloadSize(uint32_t mtu, int hsize, uint64_t flag) {
  const uint32_t h = uint32_t(hsize);
  const uint32_t large = FlagBit(flag, 45) ? 8000 : 8800;
  if (mtu >= h + large + 28) return large;
  if (mtu >= h + 4028) return 4000;
  return 1408;
}

void MakeSid(DiscoveryRecord& r, const sockaddr_in& sender, uint32_t adapter_index) {
  r.ip = DottedText(sender.sin_addr);
  if (r.sn.empty() && std::any_of(r.mac.begin(), r.mac.end(), [](uint8_t b) { return b != 0; })) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (uint8_t b : r.mac) {
      r.sn += kHex[b >> 4];
      r.sn += kHex[b & 15];
    }
  }
  if (r.sid.empty()) r.sid = r.sn + "~" + std::to_string(adapter_index);
}

bool fix_camera(DiscoveryRecord& r, const sockaddr_in& sender, uint32_t adapter_index) {
  MakeSid(r, sender, adapter_index);
  if (FlagBit(r.flag, 56)) r.flag2 |= 1u << 6;
  if ((r.flag & (0xFULL << 45)) == 0) r.flag |= 1ULL << 45;
  if (!FlagBit(r.flag, 18)) r.ispoffset.clear();
  if (r.erase_block < kMinEraseBlock) {
    OSTREL_TRACE("%s: bad flash erase block size, fix: %u, %u", kTag, r.erase_block,
                 kMinEraseBlock);
    r.erase_block = kMinEraseBlock;
  } else if (r.erase_block % 1024 != 0) {
    return Reject("%s: bad flash erase block size, %u", kTag, r.erase_block);
  }
  if (PrivateFlag() & kFlagSlowDevice) {
    // The private flag lets inconsistent descriptions through, but never one whose
    // resolution list, parameter table or packet header later code depends on.
    if (r.res.empty() || r.res.size() > 16 || r.para.empty() || r.header_kind > 1) {
      return Reject("%s: unusable record, res = %u, para = %u, header = %u", kTag,
                    unsigned(r.res.size()), unsigned(r.para.size()), unsigned(r.header_kind));
    }
    return true;
  }
  if (!r.pdate.empty() && ((r.pdate.size() != 6 && r.pdate.size() != 8) || !AllDigits(r.pdate))) {
    return Reject("%s: bad product date", kTag);
  }
  const int sensors = FlagBit(r.flag, 0) + FlagBit(r.flag, 1) + FlagBit(r.flag, 2);
  if (sensors == 0) return Reject("%s: sensor flag missing", kTag);
  if (sensors > 1) return Reject("%s: sensor flag conflict", kTag);
  if (!IsPrintableText(r.model)) return Reject("%s: bad model name", kTag);
  if (!r.oem.empty() && !IsPrintableText(r.oem)) return Reject("%s: bad oem name", kTag);
  if (!(r.xpixsz > 0) || !(r.ypixsz > 0)) {
    return Reject("%s: bad xpixsz = %f, ypixsz = %f", kTag, double(r.xpixsz), double(r.ypixsz));
  }
  if (r.ioctrol > 4) return Reject("%s: bad ioctrol = %hhu", kTag, r.ioctrol);
  if (r.res.empty() || !CheckResolutions(r)) return Reject("%s: bad res", kTag);
  if (!CheckIspOffsets(r)) return Reject("%s: bad ispoffset", kTag);
  if (r.defres >= r.res.size()) return Reject("%s: bad defres, %hhu", kTag, r.defres);
  if (FlagBit(r.flag, 20)) {
    if (r.ioctrol == 0) return Reject("%s: bad ioctrol", kTag);
    if (!FlagBit(r.flag, 19)) return Reject("%s: no trigger software", kTag);
  } else if (r.ioctrol != 0) {
    return Reject("%s: bad ioctrol, %hhu", kTag, r.ioctrol);
  }
  if (FlagBit(r.flag, 21) && !FlagBit(r.flag, 19)) return Reject("%s: bad trigger single", kTag);
  if (FlagBit(r.flag, 4)) {
    if (r.bayer != 4) {
      OSTREL_TRACE("%s: mono camera force bayer to MONO", kTag);
      r.bayer = 4;
    }
    if (r.flag2 & 1u) {
      OSTREL_TRACE("%s: mono camera force no curve", kTag);
      r.flag2 &= ~1u;
    }
  } else if (r.bayer == 4) {
    return Reject("%s: color camera use MONO bayer", kTag);
  }
  for (const ParaRange& p : r.para) {
    bool ok;
    if (p.id == 11) {
      if (p.min <= 0) return Reject("%s: para range error, %d <= 0", kTag, p.min);
      ok = InOrder(uint32_t(p.min), uint32_t(p.max), uint32_t(p.def));
    } else {
      ok = InOrder(p.min, p.max, p.def);
    }
    if (!ok) {
      return Reject("%s: para range error, %u, [%d, %d], def = %d", kTag, p.id, p.min, p.max,
                    p.def);
    }
  }
  if (FlagBit(r.flag, 3)) {
    const auto& f = r.roifactor;
    if (std::any_of(f.begin(), f.end(), [](uint16_t v) { return v & 1u; })) {
      return Reject("%s: roifactor error, [%hu, %hu, %hu, %hu]", kTag, f[0], f[1], f[2], f[3]);
    }
    if ((r.roimin[0] | r.roimin[1]) & 1u) {
      return Reject("%s: roimin error, [%hu, %hu]", kTag, r.roimin[0], r.roimin[1]);
    }
  }
  if (!r.flash.empty()) {
    if (r.flash.size() < 3) return Reject("%s: mandatory flash (sensor, defect pixel, user)", kTag);
    for (uint32_t length : r.flash) {
      if (length != 0 && (length < r.erase_block || length % r.erase_block != 0)) {
        OSTREL_TRACE("%s: flash length error, %u", kTag, length);
      }
    }
  }
  if (!Para(r, 11)) return Reject("%s: missing EXPOTIME", kTag);
  if (FlagBit(r.flag, 56)) {
    if (!FlagBit(r.flag, 4)) return Reject("%s: ghopto missing flag MONO", kTag);
    if (FlagBit(r.flag, 35)) return Reject("%s: ghopto exist bad flag CGHDR", kTag);
    if (!FlagBit(r.flag, 26)) return Reject("%s: ghopto missing flag CG", kTag);
    if (r.bayer != 4) return Reject("%s: ghopto must bayer MONO", kTag);
    if (Para(r, 12)) return Reject("%s: exist bad EXPOGAIN", kTag);
  } else if (!Para(r, 12)) {
    return Reject("%s: missing EXPOGAIN", kTag);
  }
  const ParaRange* k = Para(r, 54);
  const ParaRange* b = Para(r, 55);
  const ParaRange* t = Para(r, 56);
  if (k && b && t) {
    if (uint32_t(k->def) < 1 || uint32_t(k->def) > 25500) return Reject("%s: bad hdr k def, %d", kTag, k->def);
    if (uint32_t(b->def) > 65535) return Reject("%s: bad hdr b def, %d", kTag, b->def);
    if (uint32_t(t->def) > 4094) return Reject("%s: bad hdr threshold def, %d", kTag, t->def);
  }
  for (const uint32_t id : {4124u, 32u}) {
    if (const ParaRange* p = Para(r, id); p && (p->min != 0 || p->max < 1)) {
      return Reject("%s: para bad range, [%d, %d]", kTag, p->min, p->max);
    }
  }
  if (FlagBit(r.flag, 38)) {
    if (r.vminmargin == 0 || r.sensorclock == 0 || r.vminmax == 0) {
      return Reject("%s: bad vminmargin(%u), sensorclock(%u) or vminmax(%u)", kTag, r.vminmargin,
                    r.sensorclock, r.vminmax);
    }
  } else {
    const ParaRange* speed = Para(r, 15);
    if (!speed) return Reject("%s: speed missing", kTag);
    if (speed->min != 0 || speed->max < 1) {
      return Reject("%s: speed range error, [%d, %d]", kTag, speed->min, speed->max);
    }
  }
  if (const ParaRange* p = Para(r, 63); p && (p->min != 0 || p->max < 1)) {
    return Reject("%s: overclock range error, [%d, %d]", kTag, p->min, p->max);
  }
  std::erase_if(r.frameinfo, [](const FrameInfoItem& i) { return i.offset <= 0; });
  if (r.tsclock <= 0 && !r.frameinfo.empty() && r.frameinfo.front().id == 1) {
    return Reject("%s: bad tsclock", kTag);
  }
  if (!CheckFrameInfoLayout(r.frameinfo)) return Reject("%s: bad frameinfo", kTag);
  if (r.extrabytes > kMaxExtraBytes) {
    return Reject("%s: extrabytes too big, %d > %d", kTag, r.extrabytes, kMaxExtraBytes);
  }
  if (Para(r, 24)) {
    auto has = [&r](uint16_t id) {
      return std::any_of(r.frameinfo.begin(), r.frameinfo.end(),
                         [id](const FrameInfoItem& i) { return i.id == id; });
    };
    if (!has(8)) return Reject("%s: support aepercent, frameinfo missing meany", kTag);
    if (!has(9)) return Reject("%s: support aepercent, frameinfo missing peaky", kTag);
  }
  const bool allowed =
      std::any_of(std::begin(kFormatFlags), std::end(kFormatFlags),
                  [&r](const FormatFlag& f) { return f.code == r.defpixelformat && FlagBit(r.flag, f.bit); }) ||
      std::find(r.extra_formats.begin(), r.extra_formats.end(), r.defpixelformat) !=
          r.extra_formats.end();
  if (!allowed) {
    r.defpixelformat = 0;
    OSTREL_TRACE("%s: bad default pixel format, force to %hhu", "fix_deffmt", r.defpixelformat);
  }
  return true;
}

}  // namespace ostrel
