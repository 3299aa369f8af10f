/*
 * Reads and writes integer settings in a profile store, tolerating its absence. Tool calls turn
 * the tool name into a section and then take the same path as plain profile calls: reads go
 * through Find, writes through WriteProfileInt.
 */
#include "image_settings.h"

#include <QCoreApplication>

#include <climits>

#include "profile_store.h"

std::string ImageSettings::ToolSection(std::string_view tool) { return "pddll/" + std::string(tool); }

bool ImageSettings::Find(std::string_view section, std::string_view name, int* value) const {
  if (!store_) return false;
  // The store answers the fallback for a missing value or one of another kind; two
  // different fallbacks tell those apart from a stored integer equal to either.
  const int low = store_->GetProfileInt(section, name, INT_MIN);
  // Any answer other than the fallback must be a stored integer, INT_MAX included.
  if (low != INT_MIN) {
    *value = low;
    return true;
  }
  // Reached only when the first probe gave INT_MIN. A stored INT_MIN is answered again here, while
  // a missing value gives INT_MAX.
  if (store_->GetProfileInt(section, name, INT_MAX) != INT_MIN) return false;
  *value = INT_MIN;
  return true;
}

int ImageSettings::ReadInt(std::string_view tool, std::string_view name, int fallback) const {
  return ReadProfileInt(ToolSection(tool), name, fallback);
}

int ImageSettings::ReadIntIn(std::string_view tool, std::string_view name, int minimum, int maximum,
                             int fallback) const {
  int value = 0;
  // Find runs first, so the range is tested on a value that was really read.
  if (!Find(ToolSection(tool), name, &value) || value < minimum || value > maximum) return fallback;
  return value;
}

bool ImageSettings::WriteInt(std::string_view tool, std::string_view name, int value) {
  return WriteProfileInt(ToolSection(tool), name, value);
}

int ImageSettings::ReadProfileInt(std::string_view section, std::string_view name, int fallback) const {
  int value = 0;
  return Find(section, name, &value) ? value : fallback;
}

bool ImageSettings::WriteProfileInt(std::string_view section, std::string_view name, int value) {
  return store_ && store_->WriteProfileInt(section, name, value);
}

QString ImageSettings::DataFolder() const {
  return dataFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : dataFolder_;
}
