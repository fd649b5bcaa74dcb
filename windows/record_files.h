// The program's record files on Windows: small files named relative to the
// working directory, read whole and written whole or not at all.
//
// The error numbers are the system's own (GetLastError), as Windows and
// its programs report them: 2 for a file that is not there, 5 for one that
// may not be written (or a directory, which Windows will not open as a
// file), 32 for one another program holds, 112 for a full disk. Anything
// else that is not a file on a disk (a device such as NUL or CON, a pipe)
// is 50, "not supported". 100 and 101 are the short read and write.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quarnelbrook::detail {

// Whether `name` is a regular file that opens for reading and writing.
// Creates nothing, never waits; `error` is 0, or the error of a close that
// failed.
bool RecordFileExists(std::string_view name, int& error);

// The first record.size() bytes of the file: 0, 100 when it holds fewer, or
// the error.
int ReadRecordFile(std::string_view name, std::span<uint8_t> record);

// Makes the file hold exactly `record`, flushed to the disk, or leaves its
// old contents whole: 0, 101 when fewer bytes could be written, or the
// error. A file whose identity a replacement keeps (one name, our own, its
// attributes and access list carried over by ReplaceFileW) is replaced by a
// new one written beside it; any other is written in place. Temporary files
// of saves that were killed part-way are removed first; a live save's
// stays.
int WriteRecordFile(std::string_view name, std::span<const uint8_t> record);

}   // namespace quarnelbrook::detail
