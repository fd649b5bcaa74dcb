// The colour settings file "IO23.CFG", a record file of the program (see
// RecordFileExists in console/console.h): one record of 64 signed 16-bit
// little-endian words, word 0 the background colour, word 1 the text colour
// and words 2 to 63 zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char kSettingsFileName[] = "IO23.CFG";
inline constexpr int kSettingsWords = 64;
inline constexpr int kSettingsBytes = 2 * kSettingsWords;   // 128

// The image of the file's record.
extern std::array<int16_t, kSettingsWords> ColorSettings;

// True when the named record file (its first 14 characters) is there and
// opens for reading and writing. Never waits, never creates a file and never
// ends the program for a failed open; a failed close ends it with the
// run-time failure report.
bool FileExists(std::string_view name);

// Sets ScreenBackground and ScreenForeground from the file's first record,
// as they stand, or to 0 and 7 when FileExists says no or the display is
// monochrome. Does not apply them. A file of fewer than 128 bytes ends the
// program with exit code kShortRead (100).
void LoadSettings();

// Fills ColorSettings from ScreenBackground and ScreenForeground and writes
// it to the file (see WriteColorSettings).
void SaveSettings();

// Reads the file's first record into ColorSettings. A failure ends the
// program with the run-time failure report: kShortRead for fewer than 128
// bytes, otherwise the error number ReadRecordFile gives (on a terminal 21 for a
// directory and 6 for anything else that is not a regular file, in a
// Windows console 5 and 50).
void ReadColorSettings();

// Writes ColorSettings to the file whole, so that it holds either the old
// record or the new one (WriteRecordFile). A failure ends the program with
// the run-time failure report: kShortWrite when fewer than 128 bytes were
// written, the error number otherwise.
void WriteColorSettings();
