#include "network/model_from_description.h"

#include <algorithm>
#include <string>

#include "base/log/trace_log.h"

namespace ostrel {
bool HasHdrFormat(const DiscoveryRecord& record) {
  return std::any_of(record.extra_formats.begin(), record.extra_formats.end(),
                     [](uint8_t f) { return f >= 14 && f <= 18; });
}

ModelRecord DescribedModelRecord(const DiscoveryRecord& r,
                                 ResolutionEntry (&restab)[kMaxResolutions]) {
  // A range of the table, or null when the camera lists none with that id.
  auto para = [&r](uint32_t id) -> const ParaRange* {
    const int i = FindPara(r, id);
    return i < 0 ? nullptr : &r.para[size_t(i)];
  };
  auto def = [&](uint32_t id) { const ParaRange* p = para(id); return p ? p->def : 0; };
  auto max = [&](uint32_t id) { const ParaRange* p = para(id); return p ? p->max : 0; };
  auto on = [&](uint32_t id) { return uint8_t(def(id) != 0); };

  ModelRecord m;
  m.info.name = r.oem.empty() ? r.model.c_str() : r.oem.c_str();
  m.cls = r.model.c_str();
  m.info.flag = r.flag;
  if (FlagBit(r.flag, 38)) {
    m.info.maxspeed = 9;
    m.defspeed = 9;
  } else {
    m.info.maxspeed = uint32_t(max(15));
    m.defspeed = uint8_t(def(15));
  }
  const uint32_t count = uint32_t(std::min<size_t>(r.res.size(), kMaxResolutions));
  m.info.preview = count;
  m.info.still = 0;
  m.info.maxfanspeed = uint32_t(max(4124));
  m.deffanspeed = uint16_t(def(4124));
  m.info.ioctrol = r.ioctrol;
  m.info.xpixsz = r.xpixsz;
  m.info.ypixsz = r.ypixsz;
  for (uint32_t i = 0; i < count; ++i) {
    const DescResolution& e = r.res[i];
    restab[i] = {uint32_t(e.width), uint32_t(e.height), e.fps, uint32_t(e.numerator),
                 uint32_t(e.denominator)};
  }
  m.restab = restab;
  m.aedelay = r.aeinterval;
  m.supportcurve = FlagBit(r.flag, 4) ? 0 : uint8_t(r.flag2 & 1u);
  for (size_t i = 0; i < 3; ++i) m.wbgain[i] = r.wbgain[i];
  m.colormatrix = r.colormatrix;
  if (const ParaRange* gain = para(12)) {
    m.gainmin = uint16_t(gain->min);
    m.gainmax = uint16_t(gain->max);
    m.defgain = uint16_t(gain->def);
  } else {
    m.gainmin = m.gainmax = m.defgain = 100;
  }
  if (FlagBit(r.flag, 39)) {
    m.heatmax = uint16_t(max(32));
    m.defheat = uint16_t(def(32));
  }
  if (FlagBit(r.flag, 17)) {
    if (const ParaRange* target = para(4126)) {
      m.deftectarget = target->def;
      m.tectargetmin = target->min;
      m.tectargetmax = target->max;
    } else {
      m.deftectarget = 100;
      m.tectargetmin = -500;
      m.tectargetmax = 400;
    }
    m.deftec = on(4125);
    if (const ParaRange* volts = para(4127)) {
      m.deftecvoltage = uint16_t(volts->max);
      m.tecvoltagemin = uint16_t(volts->min);
      m.tecvoltagemax = uint16_t(volts->max);
    }
  }
  if (FlagBit(r.flag, 5)) m.defskip = para(25) ? on(25) : 1;
  if (FlagBit(r.flag, 43)) m.lightsourcemax = uint16_t(max(33));
  m.defres = r.defres;
  m.defpixelformat = r.defpixelformat;
  m.bayer = r.bayer;
  if (const ParaRange* expo = para(11)) {
    m.expomin = uint32_t(expo->min);
    m.expomax = uint32_t(expo->max);
    m.defexpo = uint32_t(expo->def);
  }
  m.defcg = uint8_t(def(19));
  m.defReadoutMode = uint8_t(def(71));
  m.deftriggercancelmode = uint8_t(def(85));
  m.defCDS = uint8_t(def(81));
  m.deflownoise = on(22);
  m.defdenoise = on(21);
  m.defAntiShutter = on(26);
  m.defhighfullwell = on(53);
  m.deflowpower = on(67);
  if (para(54) && para(55) && para(56)) {
    m.defHdrK = uint16_t(def(54));
    m.defHdrB = uint16_t(def(55));
    m.defHdrThreshold = uint16_t(def(56));
  } else {
    m.defHdrK = 1;
  }
  if (FlagBit(r.flag, 22)) m.defblacklevel = uint16_t(def(18));
  for (size_t i = 0; i < 3; ++i) m.triggertimeout[i] = uint16_t(r.triggertimeout[i]);
  m.roinum = r.multiroi.size() == 5 ? std::min<uint16_t>(r.multiroi[0], 185) : 185;
  return m;
}

const ModelRecord* ModelRecordFromDescription(const DiscoveryRecord& record, ModelTable& models) {
  if (const ModelRecord* known = models.FindByClass(record.model)) return known;
  ResolutionEntry restab[kMaxResolutions] = {};
  const ModelRecord described = DescribedModelRecord(record, restab);
  const ModelRecord* added = models.AppendRuntimeModel(described, HasHdrFormat(record));
  if (added == nullptr) {
    OSTREL_TRACE_ERROR("%s: no model record, model = %s, sid = %s", "ModelRecordFromDescription",
                       record.model.c_str(), record.sid.c_str());
  }
  return added;
}

}  // namespace ostrel
