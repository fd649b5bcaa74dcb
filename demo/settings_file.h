// The colour settings file "IO23.CFG" in the working directory: one record of
// 64 signed 16-bit little-endian words, word 0 the background colour, word 1
// the text colour and words 2 to 63 zero.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char kSettingsFileName[] = "IO23.CFG";
inline constexpr int kSettingsWords = 64;
inline constexpr int kSettingsBytes = 2 * kSettingsWords;   // 128

// The image of the file's record.
extern std::array<int16_t, kSettingsWords> ColorSettings;

// True when the named file (its first 14 characters) is a regular file and
// opens for reading and writing. Never waits, never creates a file and never
// ends the program for a failed open; a failed close ends it with the
// run-time failure report.
bool FileExists(std::string_view name);

// Sets ScreenBackground and ScreenForeground from the file's first record,
// as they stand, or to 0 and 7 when the file is not a regular file, does not
// open for reading and writing, or the display is monochrome. Does not apply
// them. A file of fewer than 128 bytes ends the program with exit code 100.
// Removes the temporary files that ended runs' saves left behind.
void LoadSettings();

// Fills ColorSettings from ScreenBackground and ScreenForeground and writes
// it to the file (see WriteColorSettings).
void SaveSettings();

// Reads the file's first record into ColorSettings. Fewer than 128 bytes end
// the program with exit code 100, anything but a regular file with 21 (a
// directory) or 6; any other failure with the system's error code.
void ReadColorSettings();

// Writes ColorSettings to the file whole. Where a new file can stand in for
// the old one (none there yet, or the user's own with one name), the record
// goes to a new file in the same directory, which is flushed to disk and
// renamed over the old one, so the file holds either the old record or the
// new one; elsewhere the file itself is written. A symbolic link is
// followed. Anything but a regular file, a file that cannot be written, or
// any failure on the way ends the program with the run-time failure report:
// exit code 101 when fewer than 128 bytes were written, the system's error
// code otherwise. After a failure no temporary file is left, and a replaced
// file is as it was. Signals that come during the save take effect once it
// is over. Temporary files that ended runs left behind are removed.
void WriteColorSettings();

// The call that writes the record to the file; tests put one in that
// fails part-way. nullptr brings back write(2).
using SettingsWriter = ssize_t (*)(int fd, const void* data, size_t size);
void SetSettingsWriter(SettingsWriter writer);
