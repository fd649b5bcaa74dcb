// The record files' store in a browser, under the console's one record
// policy (console/record_store.h): the page's storage
// (browser/page/record_storage.js, on Module.qbRecordFiles), which keeps
// each file as one value and writes it whole or not at all. A save's
// temporary file is therefore kept in memory until it goes into the
// storage in one step; a killed page leaves nothing behind. A file that is
// not there is ENOENT; a save the storage refuses (no room, no storage)
// fails with kShortWrite, as a short write does.
#pragma once

#include "console/record_store.h"

namespace quarnelbrook::detail {

RecordFilePrimitives& PageRecordFiles();

}   // namespace quarnelbrook::detail
