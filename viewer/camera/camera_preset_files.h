// The binary preset file of an Ostrel camera's preset list: the very bytes the camera
// library keeps in the camera (the shared preset codec), read from and written to a
// file, and the messages that every preset refusal of the program shows.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/plbase/preset_blob.h"

class QWidget;

namespace kestrix::camera {

using ostrel::PresetRecord;

// Answers of the preset routines besides the codec's -5 .. -8.
inline constexpr int32_t kPresetNoMemory = -1;
inline constexpr int32_t kPresetEmptyName = -2;
inline constexpr int32_t kPresetSameName = -3;
inline constexpr int32_t kPresetCannotOpen = -4;

// More records than any camera stores: a longer file is refused before it is read.
inline constexpr uint64_t kPresetFileMaxBytes = ostrel::kPresetFrameLong + ostrel::kPresetRecordSize * 65535;

// Replaces `list` with the file's records (any layout version, converted) and answers
// 0; otherwise -4 (cannot open or read), -5 (size, layout, length or CRC) or the
// owner check's -6 .. -8, and `list` stays as it was.
int32_t ReadPresetFile(const QString& path, std::u16string_view ownerName, std::vector<PresetRecord>& list);
// Writes the current layout for `ownerName`; -1 when the file image cannot be
// allocated, -4 when the file cannot be written (an existing file keeps its bytes).
int32_t WritePresetFile(const QString& path, std::u16string_view ownerName, std::span<const PresetRecord> list);

// A record's name: the UTF-16LE text at its start, ending at its zero or at the end of
// its 128-unit field.
QString PresetRecordName(const PresetRecord& record);
// Writes a name of at most 127 units (longer ones are cut) and zeroes the rest of the
// field.
void SetPresetRecordName(PresetRecord& record, const QString& name);

// The text key of a preset failure code ("ids_errgeneric" for codes it does not know).
const char* PresetErrorKey(int32_t code);
// Shows the code's text in a warning box.
void ShowPresetError(QWidget* parent, int32_t code);

}  // namespace kestrix::camera
