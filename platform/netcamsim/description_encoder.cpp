// The camera side's writer of its self-description. It shares nothing with the
// host's reader but the wire layout both follow.
#include <algorithm>
#include <cstring>

#include "netcamsim/camera_profile.h"
#include "network/gige_protocol.h"

namespace netcamsim {
namespace {

// Appends fields to `out` with the low byte first, whatever the byte order of the machine: each
// wider integer is split into halves, so u32(0x10000) gives 00 00 01 00. Floating-point values go
// through memcpy to keep their exact bits.
class Writer {
 public:
  std::vector<uint8_t> out;

  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    u16(uint16_t(v));
    u16(uint16_t(v >> 16));
  }
  void u64(uint64_t v) {
    u32(uint32_t(v));
    u32(uint32_t(v >> 32));
  }
  void f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  void f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    u64(bits);
  }
  void bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
  // A text takes capacity + 2 bytes whatever it holds, so later fields do not shift with it:
  // "NC4K" in 32 bytes gives 32, 4, the four letters and 28 zeros.
  void text(const ProfileText& t) {
    u8(t.capacity);
    if (t.unset) {
      u8(0xFF);
      out.insert(out.end(), t.capacity, 0xFF);
      return;
    }
    u8(uint8_t(t.text.size()));
    std::vector<uint8_t> field(t.capacity, 0);
    std::memcpy(field.data(), t.text.data(), std::min<size_t>(t.text.size(), t.capacity));
    bytes(field.data(), field.size());
  }
  // A list block: byte length, count, then what `body` writes.
  template <typename Body>
  void block(size_t count, Body body) {
    // The body's size is unknown until it has run, so two zero bytes hold the place and are filled
    // in afterwards. The length leaves out the three bytes of length and count: three u32 values
    // give 0C 00 03, then 12 bytes. `at` is an index because nested writes may move the vector's
    // storage.
    const size_t at = out.size();
    u16(0);
    u8(uint8_t(count));
    const size_t start = out.size();
    body();
    const size_t n = out.size() - start;
    out[at] = uint8_t(n);
    out[at + 1] = uint8_t(n >> 8);
  }
};

}  // namespace

// The fields carry no tags, so the order of these statements is the wire format: moving one shifts
// all that follow. Each offset is taken just before its field is written; sid is at 1, after the
// revision byte.
std::vector<uint8_t> EncodeDescription(const DescriptionProfile& p, DescriptionOffsets* offsets) {
  DescriptionOffsets o;
  Writer w;
  w.u8(p.revision);
  o.sid = w.out.size();
  w.text(p.sid);
  w.text(p.sn);
  w.text(p.name);
  o.pdate = w.out.size();
  w.text(p.pdate);
  o.mac = w.out.size();
  w.bytes(p.mac.data(), 6);
  w.u8(p.ip_config);
  w.bytes(p.configured.data(), 16);
  // An IPv4 address fills the first 4 bytes of a 16-byte slot and the other 12 stay zero.
  for (const auto* further : {&p.further1, &p.further2}) {
    uint8_t slot[16] = {};
    std::memcpy(slot, further->data(), 4);
    w.bytes(slot, 16);
  }
  o.flag = w.out.size();
  w.u64(p.flag);
  w.u32(p.flag2);
  w.f32(p.xpixsz);
  w.f32(p.ypixsz);
  w.u8(p.ioctrol);
  w.u8(p.bayer);
  o.header_kind = w.out.size();
  w.u8(p.header_kind);
  w.u8(p.defres);
  w.u8(p.defpixelformat);
  for (uint16_t g : p.wbgain) w.u16(g);
  for (double m : p.colormatrix) w.f64(m);
  w.u16(p.control_port);
  w.u16(p.stream_port);
  o.flash = w.out.size();
  w.block(p.flash.size(), [&] {
    for (uint32_t v : p.flash) w.u32(v);
  });
  o.erase_block = w.out.size();
  w.u32(p.erase_block);
  w.u32(p.eepromsize);
  o.model = w.out.size();
  w.text(p.model);
  w.text(p.oem);
  w.text(p.fwver);
  w.text(p.hwver);
  w.text(p.fpgaver);
  for (uint16_t v : p.roifactor) w.u16(v);
  for (uint16_t v : p.roimin) w.u16(v);
  w.block(p.ispoffset.size(), [&] {
    for (uint16_t v : p.ispoffset) w.u16(v);
  });
  w.u32(p.vminmargin);
  w.u32(p.sensorclock);
  w.u32(p.vminmax);
  for (uint32_t v : p.triggertimeout) w.u32(v);
  w.u32(uint32_t(p.extrabytes));
  w.u32(p.aeinterval);
  w.f64(p.tsclock);
  o.frameinfo = w.out.size();
  w.block(p.frameinfo.size(), [&] {
    for (const ProfileFrameInfo& f : p.frameinfo) {
      w.u16(f.id);
      // The cast keeps the two's complement bits, so an offset of -2 goes out as FE FF.
      w.u16(uint16_t(f.offset));
    }
  });
  o.res = w.out.size();
  w.block(p.res.size(), [&] {
    for (const ProfileResolution& r : p.res) {
      w.u32(uint32_t(r.width));
      w.u32(uint32_t(r.height));
      w.u32(r.fps);
      w.u32(uint32_t(r.numerator));
      w.u32(uint32_t(r.denominator));
      w.u32(r.timing[0]);
      w.u32(r.timing[1]);
      w.u32(r.lines);
      w.u32(r.pixels);
      w.block(r.timing_values.size(), [&] {
        for (uint32_t v : r.timing_values) w.u32(v);
      });
      // This block sits inside each resolution entry, so the revision changes the entry's size:
      // with both lists empty an entry is 36 + 3 = 39 bytes in revision 1 and 42 from revision 2
      // on.
      if (p.revision >= 2) {
        w.block(r.bytes.size(), [&] { w.bytes(r.bytes.data(), r.bytes.size()); });
      }
    }
  });
  o.para = w.out.size();
  w.block(p.para.size(), [&] {
    for (const ProfileRange& r : p.para) {
      w.u32(r.id);
      w.u32(uint32_t(r.min));
      w.u32(uint32_t(r.max));
      w.u32(uint32_t(r.def));
    }
  });
  // Taken outside the revision check: in revision 1 nothing is written between here and the magic,
  // so both offsets are equal.
  o.multiroi = w.out.size();
  if (p.revision >= 2) {
    w.block(p.multiroi.size(), [&] {
      for (uint16_t v : p.multiroi) w.u16(v);
    });
    w.text(p.mcuversion);
  }
  if (p.revision >= 3) {
    w.block(p.extra_formats.size(), [&] { w.bytes(p.extra_formats.data(), p.extra_formats.size()); });
  }
  o.magic = w.out.size();
  w.bytes(p.magic.data(), 2);
  o.end = w.out.size();
  if (offsets != nullptr) *offsets = o;
  // `out` is a member, which a plain return would copy; the move hands its storage over.
  return std::move(w.out);
}

std::vector<uint8_t> DiscoveryReply(const DescriptionProfile& profile) {
  std::vector<uint8_t> d = {ostrel::gige::kMagic0, ostrel::gige::kMagic1, 0,
                            ostrel::gige::kDiscovery};
  const auto body = EncodeDescription(profile);
  d.insert(d.end(), body.begin(), body.end());
  return d;
}

}  // namespace netcamsim
