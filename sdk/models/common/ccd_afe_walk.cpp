/*
 * Turns a front-end table into a list of writes without touching the camera. WalkAfeTable takes
 * the rows in order and tests each code against the pause, the speed entry, the level constants
 * and the markers; the first match wins and an unmatched row passes through unchanged. Register
 * writes are all built by AfeWalkWrite, which applies the table's form.
 */
#include "models/common/ccd_afe_walk.h"

namespace ostrel::models::cmos_b {

namespace {

using models::ccd::CcdWrite;
using models::ccd::CcdWrites;

CcdWrite AfeWalkWrite(AfeForm form, uint32_t code, uint32_t value) {
  // The legacy form drops the high byte, so code 0xFF01 goes to register 0x01.
  return form == AfeForm::kPacked ? models::ccd::AfePacked(uint16_t(code), value)
                                  : models::ccd::Afe(uint16_t(code & 0xFF), value);
}

const AfeSpeedConstant* FindAfeConstant(const AfeWalkRules& rules, uint32_t code) {
  for (const AfeSpeedConstant& c : rules.constants) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

const AfeMarker* FindAfeMarker(const AfeWalkRules& rules, uint32_t code) {
  for (const AfeMarker& m : rules.markers) {
    if (m.code == code) return &m;
  }
  return nullptr;
}

void AppendAfeMarker(CcdWrites& out, AfeForm form, const AfeMarker& m, uint32_t table_value,
                     const std::optional<AfeExposure>& computed) {
  if (!computed) {
    out.push_back(AfeWalkWrite(form, m.reg, table_value));
    return;
  }
  if (m.role == AfeMarkerRole::kGain) {
    out.push_back(AfeWalkWrite(form, m.reg, computed->gain_code));
    return;
  }
  // Both checked: a failed frame count ends the walk before the shutter line.
  out.push_back(AfeWalkWrite(form, m.reg, computed->frame_count + m.count_offset));
  out.push_back(AfeWalkWrite(form, m.shutter_reg, computed->shutter_line * 4096u));
}

}  // namespace

CcdWrites WalkAfeTable(std::span<const AfeEntry> table, const AfeWalkRules& rules, uint16_t speed,
                       const std::optional<AfeExposure>& computed) {
  const bool level1 = speed == 1;
  CcdWrites out;
  // One row gives one write, except a computed frame-count marker, which gives two: 247 rows with
  // one such marker make 248 writes.
  out.reserve(table.size() + 1);
  for (const AfeEntry& e : table) {
    if (e.reg == kAfePauseCode) {
      out.push_back(models::ccd::Pause(e.value));
    } else if (e.reg == rules.speed_code) {
      out.push_back(AfeWalkWrite(rules.form, kAfeSpeedRegister, level1 ? 0u : 1u));
    } else if (const AfeSpeedConstant* c = FindAfeConstant(rules, e.reg)) {
      out.push_back(AfeWalkWrite(rules.form, c->code, level1 ? c->at_level1 : c->otherwise));
    } else if (const AfeMarker* m = FindAfeMarker(rules, e.reg)) {
      AppendAfeMarker(out, rules.form, *m, e.value, computed);
    } else {
      out.push_back(AfeWalkWrite(rules.form, e.reg, e.value));
    }
  }
  return out;
}

}  // namespace ostrel::models::cmos_b
