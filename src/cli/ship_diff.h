// The differences between two sets of ship tables, one line per field, ships paired as the
// import pairs them.
#pragma once

#include <string>
#include <vector>

#include "shipdata/ship_tables.h"

namespace cli {

struct Differences {
  std::vector<std::string> lines;  // "ship 3 TIE Fighter: hull 409 -> 500", "settings: ..."
  int fields = 0;                  // ship fields that differ
  int ships = 0;                   // ships with at least one of them
  int settings = 0;                // settings that differ
  int unpaired = 0;                // ships of either side without a partner
  bool releaseDiffers = false;
  bool empty() const { return lines.empty(); }
};

// What changes from `before` to `after`. Values are shown as the document writes them.
// A ship without a partner gives "ship 17 B-Wing: only in NAME" with the side's name.
Differences compareShipData(const shipdata::ShipFileData& before,
                            const shipdata::ShipFileData& after, const std::string& beforeName,
                            const std::string& afterName);

// The last line of apply: "N fields changed in M ships", with ", K settings changed" when
// settings changed too.
std::string changeSummary(const Differences& differences);

}  // namespace cli
