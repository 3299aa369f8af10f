/*
 * Holds the two marker records in memory and mirrors them to the settings file through tables that
 * pair each setting name with a field. Loading starts from the defaults, reads each listed field
 * and clamps the whole record; setting clamps the caller's record, keeps it and writes it out at
 * once; getting copies from memory only. One lock covers both records and the owner they are
 * stored under. LoadMarkerRecords sets that owner, so it has to run before a change can be saved
 * in the right place.
 */
#include "marker_store.h"

#include <mutex>

#include "vgrab.h"

namespace vgrab {
namespace {

// Guards the owner and both records below.
std::mutex g_marker_mu;
SettingsOwner g_marker_owner;
// The records start as the defaults, so a getter called before any load still gives a usable
// record.
VgrabMarkerGeo g_geo_record = DefaultGeo();
VgrabMarkerTxt g_txt_record = DefaultTxt();

// The records' fields under their setting names, in record order.
template <class Record>
struct MarkerKey {
  const char* name;
  // A member pointer lets one loop load or save each field of either record.
  int32_t Record::*field;
};

// The names are what existing settings files contain: after a rename the old stored value is no
// longer found and the default is used. A field without a row here is neither loaded nor saved.
constexpr MarkerKey<VgrabMarkerGeo> kGeoKeys[] = {
    {"markergeo_type", &VgrabMarkerGeo::type},       {"markergeo_flags", &VgrabMarkerGeo::flags},
    {"markergeo_value1", &VgrabMarkerGeo::value1},   {"markergeo_value2", &VgrabMarkerGeo::value2},
    {"markergeo_value3", &VgrabMarkerGeo::value3},   {"markergeo_value4", &VgrabMarkerGeo::value4},
    {"markergeo_x", &VgrabMarkerGeo::x},             {"markergeo_y", &VgrabMarkerGeo::y},
    {"markergeo_rotation", &VgrabMarkerGeo::rotation},
};
constexpr MarkerKey<VgrabMarkerTxt> kTxtKeys[] = {
    {"markertxt_position", &VgrabMarkerTxt::position},
    {"markertxt_fontsize", &VgrabMarkerTxt::font_size},
    {"markertxt_fontweight", &VgrabMarkerTxt::font_weight},
    {"markertxt_background", &VgrabMarkerTxt::background},
    {"markertxt_scalesize", &VgrabMarkerTxt::scale_size},
    {"markertxt_showscale", &VgrabMarkerTxt::show_scale},
    {"markertxt_showmagnification", &VgrabMarkerTxt::show_magnification},
    {"markertxt_datetype", &VgrabMarkerTxt::date_type},
    {"markertxt_showclarity", &VgrabMarkerTxt::show_clarity},
};
// Colours need their own table because their fields are unsigned and a member pointer is bound to
// the exact field type.
template <class Record>
struct MarkerColourKey {
  const char* name;
  uint32_t Record::*field;
};
constexpr MarkerColourKey<VgrabMarkerGeo> kGeoColours[] = {{"markergeo_colour", &VgrabMarkerGeo::colour}};
constexpr MarkerColourKey<VgrabMarkerTxt> kTxtColours[] = {
    {"markertxt_scalecolour", &VgrabMarkerTxt::scale_colour},
    {"markertxt_datecolour", &VgrabMarkerTxt::date_colour},
    {"markertxt_claritycolour", &VgrabMarkerTxt::clarity_colour},
};

// Values outside 32 bits cannot be a field; they read as the default (and the
// record's clamp then brings every field into its range).
int64_t FitField(int64_t v, int64_t fallback) { return v >= INT32_MIN && v <= UINT32_MAX ? v : fallback; }

// The caller holds g_marker_mu, since the owner is read here.
template <class Record, size_t N, size_t M>
Record LoadRecord(const Record& defaults, const MarkerKey<Record> (&keys)[N], const MarkerColourKey<Record> (&colours)[M]) {
  Record r = defaults;
  // The record still holds the default at this point, so the field itself serves as fallback both
  // for a missing setting and for one out of range.
  for (const auto& k : keys) r.*k.field = int32_t(FitField(read_setting(g_marker_owner, k.name, r.*k.field), r.*k.field));
  for (const auto& k : colours) r.*k.field = uint32_t(FitField(read_setting(g_marker_owner, k.name, r.*k.field), r.*k.field));
  return r;
}

// Called with g_marker_mu held; writes every listed field, changed or not.
template <class Record, size_t N, size_t M>
void SaveRecord(const Record& r, const MarkerKey<Record> (&keys)[N], const MarkerColourKey<Record> (&colours)[M]) {
  for (const auto& k : keys) write_setting(g_marker_owner, k.name, r.*k.field);
  for (const auto& k : colours) write_setting(g_marker_owner, k.name, r.*k.field);
}

}  // namespace

// The type is not named and comes out as 0, which is no marker; the sizes only matter once a type
// is chosen.
VgrabMarkerGeo DefaultGeo() { return {.colour = 0x0000FF, .value1 = 40, .value2 = 40, .value3 = 20, .value4 = 20}; }

VgrabMarkerTxt DefaultTxt() {
  return {.position = 1,
          .font_size = 2,
          .scale_size = 2,
          .show_scale = 1,
          .scale_colour = 0x00FFFF,
          .date_colour = 0x00FF00,
          .clarity_colour = 0xFF0000};
}

// The owner must be set before the records are read, because LoadRecord takes it from the global.
// Clamped values stay in memory: the file is not corrected until the next set.
void LoadMarkerRecords(const SettingsOwner& owner) {
  std::lock_guard lock(g_marker_mu);
  g_marker_owner = owner;
  g_geo_record = ClampedGeo(LoadRecord(DefaultGeo(), kGeoKeys, kGeoColours));
  g_txt_record = ClampedTxt(LoadRecord(DefaultTxt(), kTxtKeys, kTxtColours));
}

// Only the memory is reset; the settings file keeps its values for the next load.
void ForgetMarkerRecords() {
  std::lock_guard lock(g_marker_mu);
  g_marker_owner = {};
  g_geo_record = DefaultGeo();
  g_txt_record = DefaultTxt();
}

}  // namespace vgrab

namespace vgrab {
namespace {

// The kept record comes in by reference and is read only once the lock is held.
template <class Record>
void GetRecord(Record* out, const Record& kept) {
  if (out == nullptr) return;
  std::lock_guard lock(g_marker_mu);
  *out = kept;
}

// Keeps the record clamped and writes every field to the settings file.
template <class Record, size_t N, size_t M>
void SetRecord(const Record* in, Record& kept, Record (*clamp)(const Record&), const MarkerKey<Record> (&keys)[N],
               const MarkerColourKey<Record> (&colours)[M]) {
  if (in == nullptr) return;
  std::lock_guard lock(g_marker_mu);
  // The caller's record is not changed, so a later get may return other values than were passed
  // in.
  kept = clamp(*in);
  // Saving under the same lock keeps the file in step with memory when two threads set records at
  // once.
  SaveRecord(kept, keys, colours);
}

}  // namespace
}  // namespace vgrab

void marker_get_geo(VgrabMarkerGeo* out) { vgrab::GetRecord(out, vgrab::g_geo_record); }
void marker_get_txt(VgrabMarkerTxt* out) { vgrab::GetRecord(out, vgrab::g_txt_record); }

void marker_set_geo(const VgrabMarkerGeo* in) {
  vgrab::SetRecord(in, vgrab::g_geo_record, &vgrab::ClampedGeo, vgrab::kGeoKeys, vgrab::kGeoColours);
}

void marker_set_txt(const VgrabMarkerTxt* in) {
  vgrab::SetRecord(in, vgrab::g_txt_record, &vgrab::ClampedTxt, vgrab::kTxtKeys, vgrab::kTxtColours);
}
