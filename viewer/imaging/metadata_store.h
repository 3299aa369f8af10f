#pragma once
// The program's store of image metadata fields (which EXIF tag and FITS keyword each
// stands for, whether it is written, the user's value or the automatic marker) and of
// the user's own FITS keywords, kept in the profile section "Metadata" as the UTF-16
// binary values "save" and "save2". Texts are UTF-8 here. One instance, built and loaded
// at start-up on the main thread; the preferences page edits it in place.

#include "imaging/edition.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ProfileStore;

namespace kestrix {

// The value of a field filled from the camera at capture time.
inline constexpr std::string_view kAutomaticValue = "\x01";
inline constexpr size_t kMaxFitsKeywords = 254;

struct MetadataField {
  std::string key;
  std::string type;  // "" free text, "real", "latitude", "longitude"
  std::string minimum, maximum;
  std::string exifTag;
  std::string fitsKeyword;
  std::string labelKey;
  bool en = false;
  bool standardEdition = false;
  std::string value;

  bool automatic() const { return value == kAutomaticValue; }
};

struct FitsKeyword {
  bool en = true;
  std::string type;  // "int", "real", "str"
  std::string name;
  std::string value;
};

using MetadataFields = std::vector<MetadataField>;

class MetadataStore {
 public:
  explicit MetadataStore(Edition edition) : edition_(edition) {}

  // Appends the 61 fields in table order with their defaults for the edition.
  void BuildFieldTable();
  // The field with this key, or the null field (no key, "en" off).
  const MetadataField& FindField(std::string_view key) const;
  bool Enabled(std::string_view key) const { return FindField(key).en; }
  // Sets a field's value (empty when none) unless it is automatic.
  void SetFieldValue(std::string_view key, std::optional<std::string_view> value);
  void SetFieldEnabled(std::string_view key, bool en);
  // 1-based keyword index; 0 or past the end does nothing.
  void SetKeywordValue(size_t index, std::optional<std::string_view> value);
  // 1-based keyword index; 0 or past the end does nothing.
  void SetKeywordEnabled(size_t index, bool en);
  // False, adding nothing, for an empty name, a field's FITS keyword, an existing
  // keyword's name (exact comparisons) or a 255th keyword.
  bool AddFitsKeyword(std::string_view name, std::string_view value, std::string_view type, bool en);
  void RemoveFitsKeyword(size_t index);

  void SaveFields(ProfileStore& profile) const;
  void SaveFitsKeywords(ProfileStore& profile) const;
  void LoadFields(const ProfileStore& profile);
  void LoadFitsKeywords(const ProfileStore& profile);

  // Fields shown and stored in this edition, in table order.
  bool Stored(const MetadataField& field) const { return edition_ == Edition::kAstronomy || field.standardEdition; }

  const std::vector<MetadataField>& fields() const { return fields_; }
  // The field table as other threads read it (capture on the engine's thread): an
  // immutable copy, published again after every change of the table. Never null.
  std::shared_ptr<const MetadataFields> PublishedFields() const { return published_.Load(); }
  const std::vector<FitsKeyword>& keywords() const { return keywords_; }
  Edition edition() const { return edition_; }

 private:
  MetadataField* Find(std::string_view key);
  void Publish() { published_.Store(std::make_shared<const MetadataFields>(fields_)); }

  // The published copy behind a short lock; copying the store copies the pointer.
  class Published {
   public:
    Published() : value_(std::make_shared<const MetadataFields>()) {}
    Published(const Published& other) : value_(other.Load()) {}
    Published& operator=(const Published& other) {
      Store(other.Load());
      return *this;
    }
    std::shared_ptr<const MetadataFields> Load() const {
      std::lock_guard lock(mu_);
      return value_;
    }
    void Store(std::shared_ptr<const MetadataFields> value) {
      std::lock_guard lock(mu_);
      value_.swap(value);
    }

   private:
    mutable std::mutex mu_;
    std::shared_ptr<const MetadataFields> value_;
  };

  Edition edition_;
  std::vector<MetadataField> fields_;
  std::vector<FitsKeyword> keywords_;
  Published published_;
};

// The escaping of stored values: "$" -> "$1", ";" -> "$2", "=" -> "$3", and back.
std::string EscapeMetadataValue(std::string_view value);
std::string UnescapeMetadataValue(std::string_view value);
// 1 to 8 ASCII letters and digits: the names FITS keywords may take here.
bool IsValidKeywordName(std::string_view name);

}  // namespace kestrix
