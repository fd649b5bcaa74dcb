/*
 * Keeps the two screen colours between runs in one fixed-size record. Loading goes from file bytes
 * through ColorSettings to the colour variables, and saving takes the same path backwards. Read
 * and write errors are passed to RunTimeError rather than returned to the caller.
 */
#include "demo/settings_file.h"

#include "console/console.h"
#include "screenlib/screenlib.h"

using namespace quarnelbrook;

std::array<int16_t, kSettingsWords> ColorSettings{};

namespace {

constexpr size_t kMaxFileNameLength = 14;

using Record = std::array<uint8_t, kSettingsBytes>;

// Puts the low byte first whatever the machine's own byte order: word i fills bytes 2i and 2i+1,
// so 7 becomes 07 00 and -2 becomes FE FF.
Record EncodeRecord() {
  Record bytes{};
  for (int i = 0; i < kSettingsWords; ++i) {
    const auto word = static_cast<uint16_t>(ColorSettings[static_cast<size_t>(i)]);
    bytes[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(word & 0xFF);
    bytes[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(word >> 8);
  }
  return bytes;
}

void DecodeRecord(const Record& bytes) {
  for (int i = 0; i < kSettingsWords; ++i) {
    // The inverse of EncodeRecord: FE FF gives 0xFFFE, which the signed cast turns back into -2.
    const auto word = static_cast<uint16_t>(bytes[static_cast<size_t>(2 * i)] |
                                            (bytes[static_cast<size_t>(2 * i + 1)] << 8));
    ColorSettings[static_cast<size_t>(i)] = static_cast<int16_t>(word);
  }
}

}   // namespace

bool FileExists(std::string_view name) {
  int error = 0;
  const bool exists = RecordFileExists(name.substr(0, kMaxFileNameLength), error);
  if (error != 0) RunTimeError(error, "FileExists");
  return exists;
}

void ReadColorSettings() {
  Record bytes{};
  if (const int error = ReadRecordFile(kSettingsFileName, bytes)) {
    RunTimeError(error, "LoadSettings");
  }
  DecodeRecord(bytes);
}

void WriteColorSettings() {
  const Record bytes = EncodeRecord();
  if (const int error = WriteRecordFile(kSettingsFileName, bytes)) {
    RunTimeError(error, "SaveSettings");
  }
}

void LoadSettings() {
  // On a monochrome display the file is looked for but not read, so a short record cannot end the
  // program there.
  if (FileExists(kSettingsFileName) && !IsMonochrome()) {
    ReadColorSettings();
    ScreenBackground = ColorSettings[0];
    ScreenForeground = ColorSettings[1];
  } else {
    ScreenBackground = 0;
    ScreenForeground = 7;
  }
}

void SaveSettings() {
  // Words 2 to 63 may still hold what an earlier load read from the file; clearing first keeps
  // them zero in the new record.
  ColorSettings.fill(0);
  ColorSettings[0] = ScreenBackground;
  ColorSettings[1] = ScreenForeground;
  WriteColorSettings();
}
