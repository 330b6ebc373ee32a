// Opening a ship data file: the file, the release its signature names and whether it is long
// enough for that release, in one step shared by the reader, the writer and the import.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/binary_file.h"
#include "shipdata/patch_transaction.h"
#include "shipdata/releases.h"

namespace shipdata {

// The smallest file length that holds the release's signature, ship table and patch sites.
uint64_t requiredLength(const ReleaseInfo& release);

// What a patch of a file of this release may write (every owned range of every ship entry and
// every patch site) and the bytes that recognise it (the signature block).
const PatchRules& shipFilePatchRules(const ReleaseInfo& release);

enum class ShipFileAccess {
  Read,   // read only, with a shared lock
  Patch,  // opened for writing, locked exclusively and checked; a file that cannot be opened
          // for writing is looked at read only, so that one of no known release says so
};

struct OpenedShipFile {
  enum class Status {
    Ok,
    Invalid,    // no known signature, or not the expected release
    TooShort,   // a known signature, but too short for its release
    OpenError,  // the file could not be opened
    ReadError,  // it could not be read while its release was recognised, or its last patch
                // never finished and could not be put back
  };
  Status status = Status::OpenError;
  // A short reason for the user when not Ok: the system's reason for the two errors,
  // "The file is too short for <label>.", and for Invalid "The file is no longer a <label>
  // file." when a release was expected.
  std::string error;
  const ReleaseInfo* release = nullptr;      // the recognised release (also when TooShort)
  std::optional<platform::BinaryFile> file;  // open (and locked) only when Ok
  platform::FileIdentity identity;           // the file as the checks found it, when Ok
  std::string finalPath;  // the file the path finally names, its links followed (when Ok)
  // A patch that never finished, found beside the file and put back or left alone.
  Recovery recovery;
  bool ok() const { return status == Status::Ok; }
};

// Opens an existing file and recognises its release: the signatures are tried in table order
// and the first match decides. With `expected`, a file of any other release, or of none, is
// Invalid. A journal beside it is played back first when it is whole and for this file; a
// writer refuses a file whose journal was left alone. Never creates, truncates or extends a
// file.
OpenedShipFile openShipDataFile(const std::string& path, ShipFileAccess access,
                                const ReleaseInfo* expected = nullptr);
// The same checks on a file already open (a copy that has no name yet).
OpenedShipFile checkShipDataFile(platform::BinaryFile file, const ReleaseInfo* expected);

}  // namespace shipdata
