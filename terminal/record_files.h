// The program's record files on a POSIX system: small files named relative
// to the working directory, read and written whole. The terminal backend's
// record calls (console/console_backend.h) are these.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quarnelbrook::detail {

// True when `name` is a regular file and opens for reading and writing.
// Never waits and never creates a file; anything else is not even opened.
// `error` is 0, or the error of a close that failed. The temporary files
// that saves of `name` in ended runs left behind are removed.
bool PosixRecordFileExists(std::string_view name, int& error);

// Reads the first record.size() bytes of the file: 0, 100 when it holds
// fewer, EISDIR for a directory, ENXIO for anything else that is not a
// regular file, or the system's error.
int PosixReadRecordFile(std::string_view name, std::span<uint8_t> record);

// Writes `record` to the file whole. Where a new file can stand in for the
// old one (none there yet, or the user's own with one name), the record goes
// to a new file in the same directory, which is flushed to disk and renamed
// over the old one, so the file holds either the old record or the new one;
// elsewhere the file itself is written. A symbolic link is followed.
// Returns 0, 101 when fewer bytes were written, EISDIR or ENXIO for
// anything but a regular file, or the system's error. After a failure no
// temporary file is left, and a replaced file is as it was. Signals that
// come during the save take effect once it is over. Temporary files that
// ended runs left behind are removed.
int PosixWriteRecordFile(std::string_view name, std::span<const uint8_t> record);

// The call that writes a record; the tests of this file put one in that
// fails part-way. nullptr brings back write(2).
using RecordWriter = ssize_t (*)(int fd, const void* data, size_t size);
void SetRecordWriter(RecordWriter writer);

}   // namespace quarnelbrook::detail
