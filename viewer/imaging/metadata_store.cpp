/*
 * Keeps the metadata fields and the user's FITS keywords in memory and converts both to and from
 * the profile. BuildFieldTable() has to run before loading, which finds fields by key and refuses
 * keywords that a field already uses. Saving escapes the values, joins the entries with ';' and
 * '=' and writes UTF-16 bytes; loading takes the same steps backwards and skips entries it can't
 * use. Fields are addressed by key, keywords by an index counted from 1. Field setters end in
 * Publish(), keyword changes do not.
 */
#include "imaging/metadata_store.h"

#include "profile_store.h"

#include <cctype>
#include <charconv>

namespace kestrix {
namespace {

constexpr std::string_view kSection = "Metadata";

// key, EXIF tag, FITS keyword, label key, type, minimum, maximum, automatic,
// standard edition, "en" in the standard edition.
struct FieldRow {
  std::string_view key, exif, fits, label, type, minimum, maximum;
  bool automatic, standard, en;
};
// The order matters: the page derives a row's identity from its position here, and the rows of the
// standard edition come first. The profile stores entries by key, so moving a row keeps saved
// settings, while renaming a key orphans them.
constexpr FieldRow kFieldTable[] = {
    {"model", "Model", "INSTRUME", "ids_model", "", "", "", true, true, true},
    {"sn", "SerialNumber", "", "ids_cameraid", "", "", "", true, true, true},
    {"imageid", "ImageUniqueID", "", "ids_imageid", "", "", "", true, true, true},
    {"datetimeorg", "DateTimeOriginal", "DATE-OBS", "ids_fitsdateobs", "", "", "", true, true, true},
    {"datetimedig", "DateTimeDigitized", "DATE", "", "", "", "", true, true, true},
    {"exptime", "ExposureTime", "EXPTIME", "ids_expti", "", "", "", true, true, true},
    {"copyright", "Copyright", "", "ids_copyright", "", "", "", false, true, true},
    {"observer", "Artist", "OBSERVER", "ids_observer", "", "", "", false, true, true},
    {"comment", "UserComment", "COMMENT", "ids_comment", "", "", "", false, true, true},
    {"description", "ImageDescription", "NOTES", "ids_desc", "", "", "", false, true, true},
    {"latitude", "Latitude", "LATITUDE", "ids_latitude", "latitude", "-90", "90", false, true, true},
    {"longitude", "Longitude", "LONGITUD", "ids_longitude", "longitude", "-180", "180", false, true, true},
    {"timestamp", "Timestamp", "TIMESTAM", "ids_timestamp", "", "", "", true, true, false},
    {"creator", "", "CREATOR", "ids_fitscreator", "", "", "", true, false, true},
    {"program", "", "PROGRAM", "ids_fitscreator", "", "", "", true, false, true},
    {"swcreate", "", "SWCREATE", "ids_fitsswcreate", "", "", "", true, false, true},
    {"imagetype", "", "IMAGETYP", "ids_fitsimagetype", "", "", "", true, false, true},
    {"sitelat", "", "SITELAT", "ids_latitude", "", "", "", false, false, true},
    {"sitelong", "", "SITELONG", "ids_longitude", "", "", "", false, false, true},
    {"telescope", "", "TELESCOP", "ids_telescope", "", "", "", false, false, true},
    {"exposure", "", "EXPOSURE", "ids_fitsexptime", "", "", "", true, false, true},
    {"gain", "", "GAIN", "ids_gain", "", "", "", true, false, true},
    {"title", "", "TITLE", "ids_title", "", "", "", false, false, true},
    {"focal", "", "FOCALLEN", "ids_fitsfocal", "real", "", "", false, false, true},
    {"ccdtemp", "", "CCD-TEMP", "ids_fitsccdtemp", "", "", "", true, false, true},
    {"settemp", "", "SET-TEMP", "ids_fitssettemp", "", "", "", true, false, true},
    {"object", "", "OBJECT", "ids_fitsobject", "", "", "", true, false, true},
    {"xpixsz", "", "XPIXSZ", "ids_fitsxpixsz", "", "", "", true, false, true},
    {"ypixsz", "", "YPIXSZ", "ids_fitsypixsz", "", "", "", true, false, true},
    {"xbinning", "", "XBINNING", "ids_fitsxbinning", "", "", "", true, false, true},
    {"ybinning", "", "YBINNING", "ids_fitsybinning", "", "", "", true, false, true},
    {"aptdia", "", "APTDIA", "ids_fitsaptdia", "real", "", "", false, false, true},
    {"filter", "", "FILTER", "ids_fitsfilter", "", "", "", false, false, true},
    {"airmass", "", "AIRMASS", "ids_fitsairmass", "real", "", "", false, false, true},
    {"aptarea", "", "APTAREA", "ids_fitsaptarea", "real", "", "", false, false, true},
    {"centaz", "", "CENTAZ", "ids_fitscentaz", "real", "", "", false, false, true},
    {"centalt", "", "CENTALT", "ids_fitscentalt", "real", "", "", false, false, true},
    {"rotatang", "", "ROTATANG", "ids_fitsrotatang", "real", "", "", false, false, true},
    {"author", "", "AUTHOR", "ids_author", "", "", "", false, false, true},
    {"origin", "", "ORIGIN", "ids_fitsorg", "", "", "", false, false, true},
    {"dec", "", "DEC", "ids_fitsdec", "real", "", "", false, false, true},
    {"decnom", "", "DEC_NOM", "ids_fitsdecnom", "real", "", "", false, false, true},
    {"decobj", "", "DEC_OBJ", "ids_fitsdecobj", "", "", "", false, false, true},
    {"decpnt", "", "DEC_PNT", "ids_fitsdecpnt", "real", "", "", false, false, true},
    {"decscx", "", "DEC_SCX", "ids_fitsdecscx", "real", "", "", false, false, true},
    {"decscy", "", "DEC_SCY", "ids_fitsdecscy", "real", "", "", false, false, true},
    {"decscz", "", "DEC_SCZ", "ids_fitsdecscz", "real", "", "", false, false, true},
    {"rascx", "", "RA_SCX", "ids_fitsrascx", "real", "", "", false, false, true},
    {"rascy", "", "RA_SCY", "ids_fitsrascy", "real", "", "", false, false, true},
    {"rascz", "", "RA_SCZ", "ids_fitsrascz", "real", "", "", false, false, true},
    {"detnam", "", "DETNAM", "ids_fitsdetnam", "", "", "", false, false, true},
    {"sunangle", "", "SUNANGLE", "ids_fitssunangle", "real", "", "", false, false, true},
    {"moonangl", "", "MOONANGL", "ids_fitsmoonangl", "real", "", "", false, false, true},
    {"objname", "", "OBJNAME", "ids_fitsobjname", "", "", "", false, false, true},
    {"obsid", "", "OBS_ID", "ids_fitsobsid", "", "", "", false, false, true},
    {"orientat", "", "ORIENTAT", "ids_fitsorientat", "real", "", "", false, false, true},
    {"papnt", "", "PA_PNT", "ids_fitspapnt", "real", "", "", false, false, true},
    {"ra", "", "RA", "ids_fitsra", "real", "", "", false, false, true},
    {"ranom", "", "RA_NOM", "ids_fitsranom", "real", "", "", false, false, true},
    {"raobj", "", "RA_OBJ", "ids_fitsraobj", "", "", "", false, false, true},
    {"rapnt", "", "RA_PNT", "ids_fitsrapnt", "real", "", "", false, false, true},
};
static_assert(std::size(kFieldTable) == 61);

// Lives as long as the program, so FindField() can return a reference to it for an unknown key.
const MetadataField kNullField{};

// Replaces from left to right and goes on behind each hit in the source text, so inserted text is
// not searched again; that is what lets "$" become "$1" without looping. The searched text must
// not be empty, as the scan would then never advance.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t at = 0;
  for (size_t hit; (hit = text.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
    out.append(text.substr(at, hit - at)).append(to);
  }
  out.append(text.substr(at));
  return out;
}

// The profile's binary values hold UTF-16 (little-endian) without a terminator.
std::vector<uint8_t> ToUtf16(std::string_view utf8) {
  std::vector<uint8_t> out;
  const auto put = [&](uint32_t unit) {
    out.push_back(uint8_t(unit));
    out.push_back(uint8_t(unit >> 8));
  };
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t c = uint8_t(utf8[i]);
    // The lead byte tells how many bytes follow: 0xC0 and up one, 0xE0 and up two, 0xF0 and up
    // three. The mask on the next line keeps its payload bits, for example 0x3F >> 2 = 0x0F for a
    // three-byte character.
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra ? c & (0x3F >> extra) : c;
    // The size check ends a sequence cut off at the end of the text early instead of reading past
    // it.
    for (int k = 1; k <= extra && i + size_t(k) < utf8.size(); ++k) cp = cp << 6 | (uint8_t(utf8[i + size_t(k)]) & 0x3F);
    i += size_t(extra) + 1;
    if (cp >= 0x10000) {
      // Code points above 0xFFFF need a surrogate pair. U+1F600 leaves 0xF600, whose upper ten
      // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
      cp -= 0x10000;
      put(0xD800 | (cp >> 10));
      put(0xDC00 | (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

// Reverses ToUtf16(). A surrogate without its partner is not dropped but encoded like any other
// unit, as three bytes, and a single byte left at the end is ignored.
std::string FromUtf16(const std::vector<uint8_t>& bytes) {
  std::string out;
  const auto append = [&](uint32_t cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | cp >> 6);
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | cp >> 12);
      out += char(0x80 | (cp >> 6 & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | cp >> 18);
      out += char(0x80 | (cp >> 12 & 0x3F));
      out += char(0x80 | (cp >> 6 & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  };
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t unit = uint32_t(bytes[i] | bytes[i + 1] << 8);
    // A pair needs four bytes from here on. Only a valid low surrogate consumes the second unit;
    // otherwise that unit is handled by itself in the next round.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const uint32_t low = uint32_t(bytes[i + 2] | bytes[i + 3] << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    append(unit);
  }
  return out;
}

// Yields one piece more than there are separators, so "a;b;" gives "a", "b" and an empty piece,
// and an empty text gives one empty piece. Callers can therefore read pieces[0] unchecked. The
// pieces are views into the text, which has to outlive them.
std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> out;
  size_t from = 0;
  for (size_t hit; (hit = text.find(at, from)) != std::string_view::npos; from = hit + 1) {
    out.push_back(text.substr(from, hit - from));
  }
  out.push_back(text.substr(from));
  return out;
}

// Reads the number at the start and ignores what follows, so "1x" gives 1. Text without a leading
// number, or with one too large for an int, gives 0, which the loaders take as switched off.
int LeadingInt(std::string_view text) {
  int v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// The stored text of a value, or nullopt when missing, empty or of odd length.
std::optional<std::string> StoredText(const ProfileStore& profile, std::string_view value) {
  const auto bytes = profile.GetProfileBinary(kSection, value);
  if (!bytes || bytes->empty() || bytes->size() % 2) return std::nullopt;
  return FromUtf16(*bytes);
}

}  // namespace

// The "$" goes first: done later, it would also escape the marks just inserted for ";" and "=".
// "a=b;$" becomes "a$3b$2$1", which holds neither separator, so Split() can't cut inside a value.
std::string EscapeMetadataValue(std::string_view value) {
  return ReplaceAll(ReplaceAll(ReplaceAll(value, "$", "$1"), ";", "$2"), "=", "$3");
}

std::string UnescapeMetadataValue(std::string_view value) {
  // Restores "$" last, because an earlier "$" could join with the digit behind it. The value "$3"
  // is saved as "$13"; undoing "$1" first would give "$3" and then, wrongly, "=".
  return ReplaceAll(ReplaceAll(ReplaceAll(value, "$3", "="), "$2", ";"), "$1", "$");
}

// Lower case is allowed, but '-' and '_' are not, so some of the fields' own keywords, such as
// "CCD-TEMP" or "RA_OBJ", would not pass as user keywords.
bool IsValidKeywordName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    // The cast is needed because isalnum() is undefined for negative values, which bytes of
    // non-ASCII text can have where char is signed.
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Appends the rows, so it belongs once on a new store; a second call would list each field twice.
// Both editions get all 61 rows, and standardEdition marks those that belong to the standard one.
void MetadataStore::BuildFieldTable() {
  for (const FieldRow& r : kFieldTable) {
    MetadataField f;
    f.key = r.key;
    f.type = r.type;
    f.minimum = r.minimum;
    f.maximum = r.maximum;
    f.exifTag = r.exif;
    f.fitsKeyword = r.fits;
    f.labelKey = r.label;
    // The table's own switch counts only in the standard edition, where "timestamp" starts off;
    // the astronomy edition starts with each field on.
    f.en = edition_ == Edition::kAstronomy || r.en;
    f.standardEdition = r.standard;
    f.value = r.automatic ? std::string(kAutomaticValue) : std::string();
    fields_.push_back(std::move(f));
  }
  Publish();
}

MetadataField* MetadataStore::Find(std::string_view key) {
  for (MetadataField& f : fields_) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

const MetadataField& MetadataStore::FindField(std::string_view key) const {
  for (const MetadataField& f : fields_) {
    if (f.key == key) return f;
  }
  return kNullField;
}

void MetadataStore::SetFieldValue(std::string_view key, std::optional<std::string_view> value) {
  MetadataField* f = Find(key);
  // Automatic fields keep their placeholder whatever is passed in, and nullopt clears the value of
  // any other field.
  if (f && !f->automatic()) f->value = std::string(value.value_or(""));
  Publish();
}

void MetadataStore::SetFieldEnabled(std::string_view key, bool en) {
  if (MetadataField* f = Find(key)) f->en = en;
  Publish();
}

void MetadataStore::SetKeywordValue(size_t index, std::optional<std::string_view> value) {
  // Index 0 is the identity of the page's adding row and names no keyword; checking it first also
  // keeps index - 1 from wrapping.
  if (index == 0 || index > keywords_.size()) return;
  keywords_[index - 1].value = std::string(value.value_or(""));
}

void MetadataStore::SetKeywordEnabled(size_t index, bool en) {
  if (index >= 1 && index <= keywords_.size()) keywords_[index - 1].en = en;
}

// Refuses an empty name, a full list, a name used as a field's FITS keyword and a duplicate. Names
// are compared exactly, so "site" can stand beside "SITE". All fields count in either edition:
// "GAIN" is refused in the standard edition too. The characters of the name are not checked here;
// callers use IsValidKeywordName() or their own check.
bool MetadataStore::AddFitsKeyword(std::string_view name, std::string_view value, std::string_view type, bool en) {
  if (name.empty() || keywords_.size() >= kMaxFitsKeywords) return false;
  for (const MetadataField& f : fields_) {
    if (f.fitsKeyword == name) return false;
  }
  for (const FitsKeyword& k : keywords_) {
    if (k.name == name) return false;
  }
  keywords_.push_back({en, std::string(type), std::string(name), std::string(value)});
  return true;
}

// Keywords behind the removed one move down by one index, so indexes taken before the call no
// longer fit.
void MetadataStore::RemoveFitsKeyword(size_t index) {
  if (index >= 1 && index <= keywords_.size()) keywords_.erase(keywords_.begin() + ptrdiff_t(index - 1));
}

void MetadataStore::SaveFields(ProfileStore& profile) const {
  std::string text;
  for (const MetadataField& f : fields_) {
    if (!Stored(f)) continue;
    text += f.key + "=en=" + (f.en ? "1" : "0") + ";";
    if (!f.automatic()) text += f.key + "=val=" + EscapeMetadataValue(f.value) + ";";
  }
  profile.WriteProfileBinary(kSection, "save", ToUtf16(text));
}

void MetadataStore::SaveFitsKeywords(ProfileStore& profile) const {
  std::string text;
  for (const FitsKeyword& k : keywords_) {
    // Name, switch, type and value, as in "SEEING=1=real=1.5;". Only the value is escaped, so name
    // and type must be free of ';' and '='.
    text += k.name + "=" + (k.en ? "1" : "0") + "=" + k.type + "=" + EscapeMetadataValue(k.value) + ";";
  }
  profile.WriteProfileBinary(kSection, "save2", ToUtf16(text));
}

void MetadataStore::LoadFields(const ProfileStore& profile) {
  const auto text = StoredText(profile, "save");
  // Without usable stored text the fields keep the values they have, and Publish() is not reached.
  if (!text) return;
  for (std::string_view part : Split(*text, ';')) {
    const auto pieces = Split(part, '=');
    // Also drops the empty piece behind the last ';'. Entries with an unknown key or a second part
    // other than "en" or "val" are passed over too, so one odd entry doesn't spoil the rest.
    if (pieces.size() != 3) continue;
    MetadataField* f = Find(pieces[0]);
    if (!f) continue;
    if (pieces[1] == "en") {
      f->en = LeadingInt(pieces[2]) != 0;
    } else if (pieces[1] == "val" && !f->automatic()) {
      f->value = UnescapeMetadataValue(pieces[2]);
    }
  }
  Publish();
}

// Adds to the keywords already held instead of replacing them; a name already present keeps its
// current value, because AddFitsKeyword() refuses the duplicate.
void MetadataStore::LoadFitsKeywords(const ProfileStore& profile) {
  const auto text = StoredText(profile, "save2");
  if (!text) return;
  for (std::string_view part : Split(*text, ';')) {
    const auto pieces = Split(part, '=');
    if (pieces.size() != 4) continue;
    // Names the page would refuse are not taken from the profile either.
    if (!IsValidKeywordName(pieces[0])) continue;
    // An unknown type is read as "str", so the keyword is kept with its text.
    const std::string_view type = pieces[2] == "int" ? "int" : pieces[2] == "real" ? "real" : "str";
    AddFitsKeyword(pieces[0], UnescapeMetadataValue(pieces[3]), type, LeadingInt(pieces[1]) != 0);
  }
}

}  // namespace kestrix
