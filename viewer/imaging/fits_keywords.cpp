/*
 * Turns the metadata of one capture into header cards of an open FITS file. WriteFitsMetadataKeys
 * goes through the capture values, the creator text, the frame's timestamp and sequence, the
 * store's fields and last the user's own keywords. They share one KeyWriter, and so one cfitsio
 * status, which is not passed back to the caller. Texts are reduced to printable ASCII on the way,
 * numbers kept as text are read up to their first foreign character, and the capture's dates are
 * converted from local time to UTC.
 */
#include "imaging/fits_keywords.h"

#include "imaging/coordinate_parse.h"

#include <fitsio.h>

#include <cctype>
#include <charconv>
#include <ctime>

namespace kestrix {
namespace {

// The same digits end kBuiltInVersion, so the two must change together, or branded and unbranded
// creator texts would name different builds.
constexpr const char* kBuildText = "27893.20250304";
constexpr const char* kBuiltInVersion = "4.12.27893.20250304";

// Reads the number at the start of a text and ignores what follows: "-20 C" gives -20 and "800mm"
// gives 800. from_chars does not depend on the locale, so the decimal sign is always a point. A
// text without a leading number gives 0, because v is then left untouched.
double LeadingNumber(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  // from_chars takes a minus sign but refuses a plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  return v;
}

// Stops at the first character that is not a digit: "12abc" gives 12 and "3.7" gives 3. A value
// too large for int leaves v at 0.
int LeadingInteger(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

std::string Upper(std::string_view name) {
  std::string out(name);
  // toupper is undefined for negative values other than EOF, so a char above 0x7F has to pass
  // through unsigned char.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The writer's calls share one status: after a failure cfitsio skips the rest.
class KeyWriter {
 public:
  // The file is borrowed: the writer neither closes nor flushes it.
  explicit KeyWriter(fitsfile* f) : f_(f) {}
  void Text(const std::string& key, std::string_view value, const char* comment) {
    // Cleaned before its length is tested, so the test counts what is really written: a two-byte
    // letter has become one '?'.
    std::string v = FitsHeaderText(value);
    if (key == "COMMENT") {
      // COMMENT cards carry no value and no comment part, so the comment argument goes unused
      // here.
      fits_write_comment(f_, v.c_str(), &status_);
    } else if (v.size() > 68) {
      // Long texts continue over several cards rather than being cut; readers are told
      // the convention is in use once.
      if (!longStrings_) fits_write_key_longwarn(f_, &status_);
      longStrings_ = true;
      // An 80-character card spends 8 on the name, 2 on "= " and 2 on the quotes, which leaves 68
      // for the text. A text of 203 characters therefore comes here.
      fits_write_key_longstr(f_, key.c_str(), v.c_str(), comment, &status_);
    } else {
      fits_write_key(f_, TSTRING, key.c_str(), v.data(), comment, &status_);
    }
  }
  // cfitsio reads the value through an untyped pointer, so the type code has to match the
  // parameter's C type, here and in the methods below.
  void Double(const std::string& key, double value, const char* comment) {
    fits_write_key(f_, TDOUBLE, key.c_str(), &value, comment, &status_);
  }
  void Float(const std::string& key, float value, const char* comment) {
    fits_write_key(f_, TFLOAT, key.c_str(), &value, comment, &status_);
  }
  void Unsigned(const std::string& key, unsigned value, const char* comment) {
    fits_write_key(f_, TUINT, key.c_str(), &value, comment, &status_);
  }
  void Int(const std::string& key, int value, const char* comment) {
    fits_write_key(f_, TINT, key.c_str(), &value, comment, &status_);
  }
  void Int64(const std::string& key, int64_t value, const char* comment) {
    // int64_t may be long where LONGLONG is long long; the copy gives cfitsio a pointer to its own
    // type.
    LONGLONG v = value;
    fits_write_key(f_, TLONGLONG, key.c_str(), &v, comment, &status_);
  }

 private:
  fitsfile* f_;
  int status_ = 0;
  bool longStrings_ = false;
};

}  // namespace

std::string FitsHeaderText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = uint8_t(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
      continue;
    }
    out += '?';
    // For the bytes E2 82 AC, the first writes one '?' and the loop passes over the other two. A
    // continuation byte with no lead byte before it gets a '?' of its own.
    if (c >= 0xC0) {  // skip the continuation bytes of one character
      while (i + 1 < text.size() && (uint8_t(text[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

std::string LocalTimeToUtc(const std::string& local) {
  std::tm tm{};
  int y, mo, d, h, mi, s;
  char extra;
  // The final %c catches trailing text: "2026-12-16T09:05:03Z" converts seven items instead of six
  // and comes back unchanged, as does a text that is too short.
  if (std::sscanf(local.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &extra) != 6) return local;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A negative value lets mktime find out from the time zone whether summer time applied on that
  // date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == std::time_t(-1)) return local;
  std::tm utc{};
  if (!gmtime_r(&t, &utc)) return local;
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%S", &utc);
  return out;
}

std::string CreatorText(const ProgramIdentity& identity) {
  if (identity.brandingVersion.empty()) return identity.productName + " V" + kBuiltInVersion;
  return identity.productName + " V" + identity.brandingVersion + "." + kBuildText;
}

void WriteFitsMetadataKeys(fitsfile* file, const FitsMetadata& m) {
  if (!m.writeMetadata || !file) return;
  // Without a store this is false for every key, so nothing is written before the return further
  // down.
  const auto on = [&](std::string_view key) { return m.store && m.store->Enabled(key); };
  KeyWriter w(file);

  // FITS dates are UTC; the capture records local time.
  if (!m.dateObs.empty() && on("datetimeorg")) w.Text("DATE-OBS", LocalTimeToUtc(m.dateObs), "date of the observation");
  if (!m.date.empty() && on("datetimedig")) w.Text("DATE", LocalTimeToUtc(m.date), "date of file creation");
  if (m.exposure > 0 && on("exptime")) w.Double("EXPTIME", m.exposure, "Exposure time in seconds");
  if (m.exposure > 0 && on("exposure")) w.Double("EXPOSURE", m.exposure, "Exposure time in seconds");
  if (m.gain != 0 && on("gain")) w.Unsigned("GAIN", m.gain, "Analog Gain");
  if (m.xPixelSize > 0 && on("xpixsz")) w.Float("XPIXSZ", m.xPixelSize, "Pixel Width in microns");
  if (m.yPixelSize > 0 && on("ypixsz")) w.Float("YPIXSZ", m.yPixelSize, "Pixel Height in microns");
  if (m.binning > 0 && on("xbinning")) w.Unsigned("XBINNING", unsigned(m.binning), "Binning level along the X-axis");
  if (m.binning > 0 && on("ybinning")) w.Unsigned("YBINNING", unsigned(m.binning), "Binning level along the Y-axis");
  if (!m.model.empty() && on("model")) w.Text("INSTRUME", m.model, "Camera Model");
  if (!m.object.empty() && on("object")) w.Text("OBJECT", m.object, "name of observed object");
  if (!m.ccdTemp.empty() && on("ccdtemp")) {
    w.Double("CCD-TEMP", LeadingNumber(m.ccdTemp), "actual measured sensor temperature in degrees C");
  }
  if (!m.setTemp.empty() && on("settemp")) {
    w.Double("SET-TEMP", LeadingNumber(m.setTemp), "sensor temperature setpoint in degrees C");
  }
  if (!m.imageType.empty() && on("imagetype")) w.Text("IMAGETYP", m.imageType, "type of image");

  if (on("creator") || on("program") || on("swcreate")) {
    const std::string creator = CreatorText(m.identity);
    const char* task = "the name of the software task that created the file";
    if (on("creator")) w.Text("CREATOR", creator, task);
    if (on("program")) w.Text("PROGRAM", creator, task);
    if (on("swcreate")) w.Text("SWCREATE", creator, "string indicating the software used to create the file");
  }

  // The sequence number has no switch of its own: it is written only together with a non-zero
  // timestamp.
  if (m.timestamp != 0 && on("timestamp")) {
    w.Int64("TIMESTAM", int64_t(m.timestamp), "timestamp in microseconds");
    w.Unsigned("SEQUENCE", m.sequence, "sequence number");
  }
  // The loops below use the store directly, without the null test that the lambda makes.
  if (!m.store) return;

  // Fields the user filled in; automatic ones were written from the capture above.
  for (const MetadataField& f : m.store->fields()) {
    if (!f.en || f.fitsKeyword.empty() || f.value.empty() || f.automatic()) continue;
    if (f.type == "real") {
      w.Double(f.fitsKeyword, LeadingNumber(f.value), "");
    } else if (f.type == "latitude" || f.type == "longitude") {
      double v = 0;
      // A text that is not a coordinate writes no card at all, where a plain number field would
      // write 0.
      if (ParseCoordinate(f.value, v, f.type == "latitude" ? Axis::Latitude : Axis::Longitude)) {
        w.Double(f.fitsKeyword, v, "");
      }
    } else {
      w.Text(f.fitsKeyword, f.value, "");
    }
  }
  // The user's own keywords; names a profile may hold in any case are written upper.
  for (const FitsKeyword& k : m.store->keywords()) {
    if (!k.en || k.value.empty() || !IsValidKeywordName(k.name)) continue;
    const std::string name = Upper(k.name);
    if (k.type == "int") {
      w.Int(name, LeadingInteger(k.value), "");
    } else if (k.type == "real") {
      w.Double(name, LeadingNumber(k.value), "");
    } else {
      w.Text(name, k.value, "");
    }
  }
}

}  // namespace kestrix
