// The branding file: signed XML that names the product, the company, the camera
// libraries, the edition and the features switched on. Read once at start-up,
// before anything that depends on those names.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "branding_signature.h"

namespace kestrix {

using LanguageTexts = std::vector<std::pair<QString, QString>>;  // language -> text, in order

// One document of the Help menu.
struct HelpDocument {
  QString x86_path;
  QString x64_path;
  LanguageTexts titles;  // "en" first
};

struct Branding {
  // Root flags.
  bool astro_edition = false;  // `ascom`
  bool gige = true;
  bool gentl = false;
  bool varnix = true;
  bool rtp_over_rtsp = false;
  bool uvc = true;
  bool enum_name = false;
  QString update_source;  // `patchwell`; empty: no update check

  // `oem` texts (empty: not given).
  QString product;          // app
  QString product_display;  // appdisplay
  QString company;
  QString url;
  QString url_display;  // display
  QString version;      // ver, then the whole version text after the defaults
  QString ostrel_file;
  QString varnix_file;
  QString telephone;
  QString email;
  QString product_trademark;
  QString company_trademark;
  QString camera_sidebar;
  int ui_style = 0;
  uint32_t uvc_sam = 0;
  bool show_company_on_main_window = false;
  bool show_display_on_main_window = false;

  std::vector<std::string> nose_vendors;
  LanguageTexts window_titles;  // first title per language stays
  std::vector<HelpDocument> documents;
  std::vector<int> camera_sections;
  std::vector<std::pair<QString, QString>> device_names;  // (pidvid, name)
};

enum class BrandingError { kNone, kMissing, kCorrupted, kReadFailed, kParseFailed, kBadSyntax,
                           kBadVersion };

// The message the user is shown for each failure (the system's own texts).
QString BrandingErrorText(BrandingError error);

// The build number and date the version text ends with.
inline constexpr char kBuildNumberAndDate[] = "27893.20250304";

// Handles the decrypted document. `out` is filled only as far as the document goes;
// callers end start-up on any error, so nothing partial is used. The product, company
// and library names become parts of paths: any that is not a plain name is bad syntax.
BrandingError ParseBrandingXml(const QByteArray& xml, Branding* out);

// A name that stays one path element: not empty, no '/' or '\', not starting with '.',
// no "..", no control character.
bool IsPlainName(const QString& name);

// Reads, checks and parses the file at `path`: its whole-file signature (the final
// record, else "<path>.sig") with `keys.file_key`, then its blocks with
// `keys.block_key`. A file whose signature is missing or does not cover exactly its
// blocks is corrupted.
BrandingError ReadBrandingFile(const QString& path, const BrandingKeys& keys, Branding* out);

// Fills what the file left out: product ("Nightdeck" in the astronomy edition, else
// "Kestrix"), version text, company "Halvane", library file names (".so" added to a
// name without extension).
void ApplyBrandingDefaults(Branding* branding);

// The astronomy edition runs in the dark style and without the network, UVC, Varnix
// and GigE device classes.
void ApplyAstroEditionRules(Branding* branding);

// A `val` text: hex digits, a non-zero multiple of 4 of them, as UTF-16LE code units.
// Anything else gives an empty text.
QString DecodeHexTitle(const QString& hex);

// The text in `titles` for `language`, or empty.
QString TextForLanguage(const LanguageTexts& titles, const QString& language);

}  // namespace kestrix
