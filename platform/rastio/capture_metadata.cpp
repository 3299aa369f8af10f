#include "rastio/capture_metadata.h"

#include "rastio/container_segments.h"
#include "rastio/rastio.h"

#include <exiv2/exiv2.hpp>
#include <md5.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace rastio {

namespace {

constexpr const char* kNamespace = "http://ns.kestrix.org/capture/1.0/";
constexpr const char* kPrefix = "kxcap";

// exiv2 keeps process-wide state (the XMP toolkit, the namespace registry, which a
// packet naming an unknown namespace extends on the fly) and is not safe to call from
// several threads at once: concurrent saves lost or mixed metadata. Every exiv2 call of
// this file holds this lock; the metadata step is small next to the codecs around it.
std::mutex& Exiv2Mutex() {
  static std::mutex m;
  return m;
}

// The XMP toolkit's own lock for namespace registration; a different mutex from the one
// above, which is already held when the toolkit calls this.
void XmpLock(void* mutex, bool lock) {
  if (lock) {
    static_cast<std::mutex*>(mutex)->lock();
  } else {
    static_cast<std::mutex*>(mutex)->unlock();
  }
}

// exiv2's XMP parser and its namespace registry are set up once, here, before any
// exiv2 call, and taken down again at exit: the registry's map is a static of exiv2's
// whose destructor drops the names registered here without freeing them.
void InitialiseExiv2() {
  static std::once_flag once;
  static std::mutex xmp_namespaces;
  std::call_once(once, [] {
    Exiv2::XmpParser::initialize(XmpLock, &xmp_namespaces);
    Exiv2::XmpProperties::registerNs(kNamespace, kPrefix);
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    // Made after exiv2's own statics and the lock above, so destroyed before them.
    static const struct XmpTeardown {
      ~XmpTeardown() { Exiv2::XmpParser::terminate(); }
    } teardown;
  });
}

std::string XmpKey(const char* name) { return std::string("Xmp.") + kPrefix + "." + name; }

// "YYYY-MM-DDTHH:MM:SS" <-> "YYYY:MM:DD HH:MM:SS".
std::string ToExifDate(std::string_view iso) {
  std::string s(iso.substr(0, 19));
  if (s.size() >= 10) s[4] = s[7] = ':';
  if (s.size() >= 11) s[10] = ' ';
  return s;
}
std::string FromExifDate(std::string s) {
  s = s.substr(0, 19);
  if (s.size() >= 10) s[4] = s[7] = '-';
  if (s.size() >= 11) s[10] = 'T';
  return s;
}

template <typename T>
std::string NumberText(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
template <typename T>
bool ParseNumber(const std::string& s, T& v) {
  return std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc{};
}

// Degrees x 1,000,000 as degrees, minutes and seconds, exactly.
Exiv2::URationalValue Dms(int32_t micro) {
  const uint64_t u = micro < 0 ? uint64_t(-int64_t(micro)) : uint64_t(micro);
  const uint64_t rem = (u % 1000000) * 60;
  Exiv2::URationalValue v;
  v.value_.push_back({uint32_t(u / 1000000), 1});
  v.value_.push_back({uint32_t(rem / 1000000), 1});
  v.value_.push_back({uint32_t((rem % 1000000) * 60), 1000000});
  return v;
}

int32_t FromDms(const Exiv2::Value& v, bool negative) {
  if (v.count() < 3) return 0;
  double deg = 0;
  const double scale[3] = {1, 60, 3600};
  for (long i = 0; i < 3; ++i) {
    const Exiv2::Rational r = v.toRational(i);
    if (r.second == 0) return 0;
    deg += double(r.first) / double(r.second) / scale[i];
  }
  // A coordinate beyond 180 degrees (or not a number) is not one: ignore it.
  const double micro = std::round(deg * 1e6);
  if (!(std::fabs(micro) <= 180e6)) return 0;
  return int32_t(negative ? -micro : micro);
}

template <size_t N>
void SetIfText(Exiv2::ExifData& exif, const char* key, const char (&field)[N]) {
  const std::string_view t = FieldText(field);
  if (!t.empty()) exif[key] = std::string(t);
}
template <size_t N>
void SetIfText(Exiv2::XmpData& xmp, const char* name, const char (&field)[N]) {
  const std::string_view t = FieldText(field);
  if (!t.empty()) xmp[XmpKey(name)] = std::string(t);
}
template <typename T>
void SetIfNonZero(Exiv2::XmpData& xmp, const char* name, T v) {
  if (v != T{}) xmp[XmpKey(name)] = NumberText(v);
}

void FillExif(Exiv2::ExifData& exif, const ImageInfo& info, std::string_view imageId) {
  SetIfText(exif, "Exif.Image.Model", info.cameraModel);
  SetIfText(exif, "Exif.Photo.BodySerialNumber", info.serialNumber);
  if (info.imageIdFlag == 1 && !imageId.empty()) exif["Exif.Photo.ImageUniqueID"] = std::string(imageId);
  if (!FieldText(info.dateTaken).empty()) exif["Exif.Photo.DateTimeOriginal"] = ToExifDate(FieldText(info.dateTaken));
  if (!FieldText(info.dateDigitized).empty()) {
    exif["Exif.Photo.DateTimeDigitized"] = ToExifDate(FieldText(info.dateDigitized));
  }
  if (info.exposureNumerator != 0 && info.exposureDenominator != 0) {
    // Kept as given (readers print 4000/1000000 as 1/250 s), so an open gives it back.
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(info.exposureNumerator, info.exposureDenominator);
  }
  SetIfText(exif, "Exif.Image.Copyright", info.copyright);
  SetIfText(exif, "Exif.Image.Artist", info.observer);
  if (!FieldText(info.comment).empty()) {
    exif["Exif.Photo.UserComment"] = "charset=Unicode " + std::string(FieldText(info.comment));
  }
  SetIfText(exif, "Exif.Image.ImageDescription", info.description);
  if (info.latitude != 0) {
    exif["Exif.GPSInfo.GPSLatitudeRef"] = info.latitude < 0 ? "S" : "N";
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &static_cast<const Exiv2::Value&>(Dms(info.latitude)));
  }
  if (info.longitude != 0) {
    exif["Exif.GPSInfo.GPSLongitudeRef"] = info.longitude < 0 ? "W" : "E";
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &static_cast<const Exiv2::Value&>(Dms(info.longitude)));
  }
  if (info.latitude != 0 || info.longitude != 0) exif["Exif.GPSInfo.GPSVersionID"] = "2 2 0 0";
}

void FillXmp(Exiv2::XmpData& xmp, const ImageInfo& info) {
  SetIfNonZero(xmp, "TimeStamp", info.TimeStamp());
  SetIfNonZero(xmp, "FrameNumber", info.frameNumber);
  SetIfNonZero(xmp, "Gain", info.gain);
  SetIfNonZero(xmp, "Binning", info.binning);
  SetIfNonZero(xmp, "PixelWidth", info.pixelWidth);
  SetIfNonZero(xmp, "PixelHeight", info.pixelHeight);
  SetIfText(xmp, "SensorTemperature", info.sensorTemperature);
  SetIfText(xmp, "Object", info.object);
  SetIfText(xmp, "ImageType", info.imageType);
  SetIfNonZero(xmp, "Mono", info.monoFlag);
  SetIfNonZero(xmp, "Resolution", info.resolution);
}

template <size_t N>
void ReadText(const Exiv2::ExifData& exif, const char* key, char (&field)[N]) {
  const auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it != exif.end()) SetFieldText(field, it->toString());
}
template <size_t N>
void ReadText(const Exiv2::XmpData& xmp, const char* name, char (&field)[N]) {
  const auto it = xmp.findKey(Exiv2::XmpKey(XmpKey(name)));
  if (it != xmp.end()) SetFieldText(field, it->toString());
}
template <typename T>
void ReadNumber(const Exiv2::XmpData& xmp, const char* name, T& v) {
  const auto it = xmp.findKey(Exiv2::XmpKey(XmpKey(name)));
  T parsed{};
  if (it != xmp.end() && ParseNumber(it->toString(), parsed)) v = parsed;
}

void ReadExif(const Exiv2::ExifData& exif, ImageInfo& info) {
  ReadText(exif, "Exif.Image.Model", info.cameraModel);
  ReadText(exif, "Exif.Photo.BodySerialNumber", info.serialNumber);
  ReadText(exif, "Exif.Image.Copyright", info.copyright);
  ReadText(exif, "Exif.Image.Artist", info.observer);
  ReadText(exif, "Exif.Image.ImageDescription", info.description);
  auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
  if (it != exif.end()) SetFieldText(info.dateTaken, FromExifDate(it->toString()));
  it = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeDigitized"));
  if (it != exif.end()) SetFieldText(info.dateDigitized, FromExifDate(it->toString()));
  it = exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"));
  if (it != exif.end() && it->count() >= 1) {
    const Exiv2::Rational r = it->toRational(0);
    if (r.first > 0 && r.second > 0) {
      info.exposureNumerator = uint32_t(r.first);
      info.exposureDenominator = uint32_t(r.second);
    }
  }
  it = exif.findKey(Exiv2::ExifKey("Exif.Photo.UserComment"));
  if (it != exif.end()) {
    const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&it->value());
    std::string text = comment ? comment->comment() : it->toString();
    while (!text.empty() && text.back() == '\0') text.pop_back();
    SetFieldText(info.comment, text);
  }
  for (const char* axis : {"Latitude", "Longitude"}) {
    const auto v = exif.findKey(Exiv2::ExifKey(std::string("Exif.GPSInfo.GPS") + axis));
    const auto ref = exif.findKey(Exiv2::ExifKey(std::string("Exif.GPSInfo.GPS") + axis + "Ref"));
    if (v == exif.end()) continue;
    const std::string r = ref != exif.end() ? ref->toString() : "";
    const int32_t micro = FromDms(v->value(), r == "S" || r == "W");
    (axis[1] == 'a' ? info.latitude : info.longitude) = micro;
  }
}

void ReadXmp(const Exiv2::XmpData& xmp, ImageInfo& info) {
  uint64_t stamp = 0;
  ReadNumber(xmp, "TimeStamp", stamp);
  if (stamp != 0) info.SetTimeStamp(stamp);
  ReadNumber(xmp, "FrameNumber", info.frameNumber);
  ReadNumber(xmp, "Gain", info.gain);
  ReadNumber(xmp, "Binning", info.binning);
  ReadNumber(xmp, "PixelWidth", info.pixelWidth);
  ReadNumber(xmp, "PixelHeight", info.pixelHeight);
  ReadText(xmp, "SensorTemperature", info.sensorTemperature);
  ReadText(xmp, "Object", info.object);
  ReadText(xmp, "ImageType", info.imageType);
  ReadNumber(xmp, "Mono", info.monoFlag);
  ReadNumber(xmp, "Resolution", info.resolution);
}

}  // namespace

bool CarriesMetadata(uint32_t format) {
  return format == RASTIO_FMT_JPEG || format == RASTIO_FMT_PNG || format == RASTIO_FMT_TIFF ||
         format == RASTIO_FMT_WEBP || format == RASTIO_FMT_DNG;
}

std::string SignificantBitsPacket(int significantBits) {
  return std::string("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                     "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                     "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                     "xmlns:") +
         kPrefix + "=\"" + kNamespace + "\" " + kPrefix + ":SignificantBits=\"" + NumberText(significantBits) +
         "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

std::string PixelRowsMd5(const BITMAPINFOHEADER* dib) {
  const auto l = CheckedLayout(dib);
  MD5_CTX ctx;
  MD5Init(&ctx);
  const uint8_t* p = PixelsOf(dib, l);
  for (uint64_t done = 0; done < l.pixelBytes;) {
    const size_t n = size_t(std::min<uint64_t>(l.pixelBytes - done, 1u << 30));
    MD5Update(&ctx, p + done, n);
    done += n;
  }
  uint8_t digest[16];
  MD5Final(digest, &ctx);
  std::string hex;
  char buf[3];
  for (uint8_t b : digest) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    hex += buf;
  }
  return hex;
}

namespace {

// The tags a reader of the EXIF standard requires beside what the capture gave, each
// only where the file has none: the resolution of IFD0, the version, colour space and
// size of the EXIF IFD, and for JPEG its component order and chroma siting.
void CompleteExif(Exiv2::ExifData& exif, const Exiv2::Image& image, bool jpeg) {
  const auto missing = [&exif](const char* key) { return exif.findKey(Exiv2::ExifKey(key)) == exif.end(); };
  if (missing("Exif.Image.XResolution")) exif["Exif.Image.XResolution"] = Exiv2::URational(72, 1);
  if (missing("Exif.Image.YResolution")) exif["Exif.Image.YResolution"] = Exiv2::URational(72, 1);
  if (missing("Exif.Image.ResolutionUnit")) exif["Exif.Image.ResolutionUnit"] = uint16_t(2);  // inch
  if (missing("Exif.Photo.ExifVersion")) {
    Exiv2::DataValue v(Exiv2::undefined);
    v.read("48 50 51 50");  // "0232"
    exif["Exif.Photo.ExifVersion"] = v;
  }
  if (missing("Exif.Photo.FlashpixVersion")) {
    Exiv2::DataValue v(Exiv2::undefined);
    v.read("48 49 48 48");  // "0100"
    exif["Exif.Photo.FlashpixVersion"] = v;
  }
  if (missing("Exif.Photo.ColorSpace")) exif["Exif.Photo.ColorSpace"] = uint16_t(1);  // sRGB
  if (missing("Exif.Photo.PixelXDimension")) exif["Exif.Photo.PixelXDimension"] = uint32_t(image.pixelWidth());
  if (missing("Exif.Photo.PixelYDimension")) exif["Exif.Photo.PixelYDimension"] = uint32_t(image.pixelHeight());
  if (!jpeg) return;
  if (missing("Exif.Photo.ComponentsConfiguration")) {
    Exiv2::DataValue v(Exiv2::undefined);
    v.read("1 2 3 0");  // Y Cb Cr
    exif["Exif.Photo.ComponentsConfiguration"] = v;
  }
  if (missing("Exif.Image.YCbCrPositioning")) exif["Exif.Image.YCbCrPositioning"] = uint16_t(1);  // centred
}

// EXIF of a PNG goes into the standard eXIf chunk (a TIFF stream), before the image data.
Bytes WithPngExif(Bytes png, const Exiv2::ExifData& exif) {
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
  if (blob.empty()) return png;
  return InsertPngChunk(png, "eXIf", ByteView(blob.data(), blob.size()), true);
}

}  // namespace

Bytes WriteCaptureMetadata(Bytes encoded, const ImageInfo* info, std::string_view imageId, int significantBits) {
  InitialiseExiv2();
  const std::lock_guard<std::mutex> lock(Exiv2Mutex());
  Exiv2::ExifData exif;
  Exiv2::XmpData xmp;
  if (info) {
    FillExif(exif, *info, imageId);
    FillXmp(xmp, *info);
  }
  if (significantBits > 0) xmp[XmpKey("SignificantBits")] = NumberText(significantBits);
  if (exif.empty() && xmp.empty()) return encoded;
  try {
    auto image = Exiv2::ImageFactory::open(encoded.data(), long(encoded.size()));
    image->readMetadata();
    const bool png = image->imageType() == Exiv2::ImageType::png;
    Exiv2::ExifData complete = image->exifData();
    for (const auto& d : exif) complete[d.key()] = d.value();
    if (!exif.empty()) CompleteExif(complete, *image, image->imageType() == Exiv2::ImageType::jpeg);
    // exiv2 would put a PNG's EXIF into a text chunk of its own making: it goes into
    // eXIf after exiv2's pass instead.
    if (!png) image->exifData() = complete;
    for (const auto& d : xmp) image->xmpData()[d.key()] = d.value();
    if (xmp.empty() && png) return WithPngExif(std::move(encoded), complete);
    image->writeMetadata();
    // The result is copied straight out of exiv2's memory (no zero-filled buffer first).
    Exiv2::BasicIo& io = image->io();
    io.open();
    const size_t size = static_cast<size_t>(io.size());
    const Exiv2::byte* data = io.mmap();
    if (data == nullptr && size != 0) Fail("The metadata could not be written.");
    encoded.assign(data, data + size);
    io.munmap();
    io.close();
    if (png && !complete.empty()) return WithPngExif(std::move(encoded), complete);
    return encoded;
  } catch (const Exiv2::AnyError& e) {
    Fail(std::string("The metadata could not be written: ") + e.what());
  }
}

ReadMetadataResult ReadCaptureMetadata(ByteView file, ImageInfo* info) {
  ReadMetadataResult result;
  InitialiseExiv2();
  const std::lock_guard<std::mutex> lock(Exiv2Mutex());
  try {
    auto image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    image->readMetadata();
    const auto& xmp = image->xmpData();
    ReadNumber(xmp, "SignificantBits", result.significantBits);
    if (info) {
      // A PNG's eXIf chunk, where exiv2 read only the older text-chunk form.
      Exiv2::ExifData fromChunk;
      if (image->imageType() == Exiv2::ImageType::png && image->exifData().empty()) {
        if (const std::optional<ByteView> chunk = FindPngChunk(file, "eXIf")) {
          Exiv2::ExifParser::decode(fromChunk, chunk->data(), uint32_t(chunk->size()));
        }
      }
      ReadExif(image->exifData().empty() ? fromChunk : image->exifData(), *info);
      ReadXmp(xmp, *info);
    }
  } catch (const Exiv2::AnyError&) {
    // Unreadable metadata never costs the picture.
  }
  return result;
}

}  // namespace rastio
