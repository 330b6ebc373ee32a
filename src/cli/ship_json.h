// The ship tables and settings of a ship data file as a JSON document, and a document of the
// same shape applied back onto the tables. Keys follow the entry's field table.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipdata/ship_tables.h"

namespace cli {

using Json = nlohmann::ordered_json;

inline constexpr const char* kDocumentFormat = "varkel-ships";
inline constexpr int kDocumentVersion = 1;

// The whole document: format, version, release, file name, the six settings and every ship.
Json exportDocument(const shipdata::ShipFileData& data, const std::string& fileName);

// The document of only the ships named (by index, each a valid one), without the settings.
Json exportShips(const shipdata::ShipFileData& data, const std::string& fileName,
                 const std::vector<int>& indices);

// What turns `before` into `after` as a document apply takes: the release of `after`, the
// settings that differ, and for each pair of ships (as the import pairs them) that differs the
// index in `after`, its name there and only the fields that differ, with the values of `after`.
Json changeDocument(const shipdata::ShipFileData& before, const shipdata::ShipFileData& after);

// The text as JSON into `document`; "" or, when the text is no document, where and why: a
// syntax error, a number no double holds, a key named twice in one object, nesting deeper than
// any document of this shape.
std::string parseDocument(std::string_view text, Json& document);

// A value as an error line quotes it: its JSON, cut after kQuotedCharacters characters.
std::string quoted(const Json& value);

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

struct ApplyRules {
  // Any value the field's bytes hold, not only what the weapons window lets one choose.
  bool anyValue = false;
  // A ship whose `name` is not its slot's name in the file is applied all the same.
  bool renameOk = false;
  // The one ship of the document goes into this slot, whatever its index and release.
  std::optional<int> to;
  // The file's name, for the messages.
  std::string fileName;
};

// The tables of `data` with every value the document names set; nothing else changes. Fails
// on the first unknown key, wrong type, ship index or value outside its field, text longer
// than its field or holding a character code page 437 lacks, or another release; unless the
// rules allow them, on a ship's name that is not its slot's, and on weapon racks and fire modes
// the weapons window would refuse.
ApplyResult applyDocument(const Json& document, const shipdata::ShipFileData& data,
                          const ApplyRules& rules = {});

}  // namespace cli
