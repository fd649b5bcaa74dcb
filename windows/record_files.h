// The record files' store on Windows, under the console's one record
// policy (console/record_store.h): files named relative to the working
// directory, on Windows file calls. A file is a record file when it opens
// as a file on a disk; devices are never opened. A replacement goes in
// with ReplaceFileW, which carries the old file's attributes and access
// list over. A save's temporary file is open without sharing its deletion
// while it is written, and a clean-up leaves the files of processes that
// still run.
//
// The error numbers are the system's own (GetLastError), as Windows and
// its programs report them: 2 for a file that is not there, 5 for one that
// may not be written (or a directory, which Windows will not open as a
// file), 32 for one another program holds, 112 for a full disk. Anything
// else that is not a file on a disk (a device such as NUL or CON, a pipe)
// is 50, "not supported".
#pragma once

#include <windows.h>

#include "console/record_store.h"

namespace quarnelbrook::detail {

// The store of the working directory.
RecordFilePrimitives& WindowsRecordFiles();

// The call that writes a record, as WriteFile without its last argument;
// the tests of this store put one in that fails. nullptr brings back
// WriteFile.
using RecordWriter = BOOL (*)(HANDLE file, const void* data, DWORD size, DWORD* written);
void SetRecordWriter(RecordWriter writer);

}   // namespace quarnelbrook::detail
