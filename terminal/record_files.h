// The record files' store on a POSIX system, under the console's one
// record policy (console/record_store.h): files named relative to the
// working directory, their links followed one at a time from open
// directories, regular files only. A save's temporary file holds a lock
// (flock) from its making to its end, so that clean-up in any process, of
// any pid namespace, leaves a live save's file alone; signals wait for the
// end of a save. Error numbers are errno's: EISDIR for a directory, ENXIO
// for anything else that is not a regular file.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "console/record_store.h"

namespace quarnelbrook::detail {

// The store of the working directory.
RecordFilePrimitives& PosixRecordFiles();

// The call that writes a record; the tests of this store put one in that
// fails part-way. nullptr brings back write(2).
using RecordWriter = ssize_t (*)(int fd, const void* data, size_t size);
void SetRecordWriter(RecordWriter writer);

// Steps of a save the tests of this store make fail with `error` (0 lets
// the step run again): the look at the temporary file just made, and the
// flush of the directory after the rename.
enum class RecordStep { kLookAtTemporary, kFlushDirectory };
void FailRecordStep(RecordStep step, int error);

}   // namespace quarnelbrook::detail
