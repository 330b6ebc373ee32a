// Writing back only what a change touched: the entries of the ships that changed and the
// sites of the settings that changed, so the bytes of everything else stay as they are (the
// sites of a setting in neither state too).
#pragma once

#include <string>

#include "platform/io_result.h"
#include "shipdata/ship_tables.h"

namespace cli {

// Writes into the file at path the ships and settings of `after` that differ from `before`
// (both of the file's release). Like the editor's writer it first checks, on the read-only
// and again on the writable handle, that the file is still that release and long enough;
// otherwise nothing is written. Writes only the owned ranges of an entry.
platform::IoResult writeChangedParts(const std::string& path, const shipdata::ShipFileData& before,
                                     const shipdata::ShipFileData& after);

}  // namespace cli
