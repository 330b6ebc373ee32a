// The ship tables and settings of a ship data file as a JSON document, and a document of the
// same shape applied back onto the tables. Keys follow the entry's field table.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "shipdata/ship_tables.h"

namespace cli {

using Json = nlohmann::ordered_json;

inline constexpr const char* kDocumentFormat = "varkel-ships";
inline constexpr int kDocumentVersion = 1;

// The whole document: format, version, release, file name, the six settings and every ship.
Json exportDocument(const shipdata::ShipFileData& data, const std::string& fileName);

// One ship as the document holds it (index, name, fields, weapons, racks).
Json exportShip(const shipdata::ShipFileData& data, int index);

// The six settings as the document holds them.
Json exportSettings(const shipdata::GlobalSettings& settings);

struct ApplyResult {
  shipdata::ShipFileData data;                   // the tables with the document's values, when ok
  std::vector<shipdata::Setting> namedSettings;  // the settings the document names
  std::string error;                             // where in the document and why, when not
  bool ok() const { return error.empty(); }
};

// The tables of `data` with every value the document names set; nothing else changes. Fails
// on the first unknown key, wrong type, ship index or value outside its field, text longer
// than its field or holding a character code page 437 lacks, or another release.
ApplyResult applyDocument(const Json& document, const shipdata::ShipFileData& data);

}  // namespace cli
