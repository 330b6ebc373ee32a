#include "cli/ship_json.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "forms/cp437.h"
#include "shipdata/ship_entry.h"
#include "shipdata/weapon_names.h"

namespace cli {
namespace {

using shipdata::EntryField;
using shipdata::GlobalSettings;
using shipdata::ShipFileData;
using shipdata::ShipRecord;

// Where the document's keys differ from the field table: the text fields (with the byte a
// shorter text is filled with, as the save fills it) and the weapon slots, whose three
// per-slot fields become one array of objects.
struct TextField {
  std::string_view name;
  char fill;
};
constexpr TextField kTextFields[] = {{"shortName", ' '}, {"longName", '\0'}, {"cockpitFile", ' '}};

struct WeaponPart {
  std::string_view field;  // name in the field table
  std::string_view key;    // key in the slot's object
};
struct WeaponGroup {
  std::string_view key;
  std::array<WeaponPart, 3> parts;  // type first: the slot's name comes from it
  std::string (*typeName)(int code);
};
const WeaponGroup kWeaponGroups[] = {
    {"energyWeapons",
     {{{"energyWeaponType", "type"},
       {"energyWeaponStartRack", "startRack"},
       {"energyWeaponEndRack", "endRack"}}},
     shipdata::weaponTypeName},
    {"projectileWeapons",
     {{{"projectileWeaponType", "type"},
       {"projectileWeaponStartRack", "startRack"},
       {"projectileWeaponEndRack", "endRack"}}},
     shipdata::projectileRowName},
};

// The six settings, in the document's order.
struct SettingKey {
  std::string_view key;
  bool GlobalSettings::*member;
  shipdata::Setting setting;
};
constexpr SettingKey kSettingKeys[] = {
    {"unlimitedLasers", &GlobalSettings::unlimitedLasers, shipdata::Setting::UnlimitedLasers},
    {"unlimitedProjectiles", &GlobalSettings::unlimitedProjectiles,
     shipdata::Setting::UnlimitedProjectiles},
    {"timerStopped", &GlobalSettings::timerStopped, shipdata::Setting::MissionTimer},
    {"laserRapidFire", &GlobalSettings::laserRapidFire, shipdata::Setting::LaserRapidFire},
    {"projectileRapidFire", &GlobalSettings::projectileRapidFire,
     shipdata::Setting::ProjectileRapidFire},
    {"instaLok", &GlobalSettings::instaLok, shipdata::Setting::InstaLok},
};

const TextField* textField(std::string_view name) {
  for (const TextField& t : kTextFields)
    if (t.name == name) return &t;
  return nullptr;
}

// The group a field belongs to and which part of it the field is.
struct GroupPlace {
  const WeaponGroup* group = nullptr;
  size_t part = 0;
};
GroupPlace groupOf(std::string_view field) {
  for (const WeaponGroup& g : kWeaponGroups)
    for (size_t p = 0; p < g.parts.size(); ++p)
      if (g.parts[p].field == field) return {&g, p};
  return {};
}

const EntryField& entryField(std::string_view name) {
  for (const EntryField& f : shipdata::shipRecordFields())
    if (f.name == name) return f;
  throw std::logic_error("no entry field " + std::string(name));
}

std::vector<uint8_t> fieldBytes(const EntryField& f, const ShipRecord& ship) {
  std::vector<uint8_t> bytes(f.width);
  f.store(ship, bytes);
  return bytes;
}

// A plain number field is a signed 16-bit word (little endian, as stored) or one byte.
bool isWord(const EntryField& f) {
  return f.width == 2;
}
Json numberOf(const EntryField& f, std::span<const uint8_t> bytes) {
  if (isWord(f)) return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
  return bytes[0];
}

Json exportGroup(const WeaponGroup& group, const ShipRecord& ship) {
  std::array<std::vector<uint8_t>, 3> parts;
  for (size_t p = 0; p < parts.size(); ++p)
    parts[p] = fieldBytes(entryField(group.parts[p].field), ship);
  Json slots = Json::array();
  for (size_t slot = 0; slot < parts[0].size(); ++slot) {
    Json o = Json::object();
    o[group.parts[0].key] = parts[0][slot];
    o["name"] = group.typeName(parts[0][slot]);
    for (size_t p = 1; p < parts.size(); ++p) o[group.parts[p].key] = parts[p][slot];
    slots.push_back(std::move(o));
  }
  return slots;
}

// ---- applying ----

// Thrown with the place in the document and the reason; caught in applyDocument.
struct DocumentError {
  std::string text;
};

[[noreturn]] void fail(const std::string& where, const std::string& why) {
  throw DocumentError{where + ": " + why};
}

const Json& expectObject(const Json& value, const std::string& where) {
  if (!value.is_object()) fail(where, "not an object");
  return value;
}

const Json& expectArray(const Json& value, const std::string& where, size_t most) {
  if (!value.is_array()) fail(where, "not an array");
  if (value.size() > most) fail(where, "more than " + std::to_string(most) + " entries");
  return value;
}

long long wholeNumber(const Json& value, const std::string& where, long long low, long long high) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  if (!value.is_number_integer()) fail(where, "not a whole number (" + range + ")");
  if (value.is_number_unsigned() &&
      value.get<unsigned long long>() > static_cast<unsigned long long>(high))
    fail(where, value.dump() + " is outside its range " + range);
  const auto n = value.get<long long>();
  if (n < low || n > high) fail(where, value.dump() + " is outside its range " + range);
  return n;
}

uint8_t byteValue(const Json& value, const std::string& where) {
  return static_cast<uint8_t>(wholeNumber(value, where, 0, 255));
}

void setNumber(const EntryField& f, const Json& value, const std::string& where, ShipRecord& ship) {
  std::vector<uint8_t> bytes(f.width);
  if (isWord(f)) {
    const auto n = static_cast<uint16_t>(static_cast<int16_t>(wholeNumber(
        value, where, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max())));
    bytes[0] = static_cast<uint8_t>(n & 0xFF);
    bytes[1] = static_cast<uint8_t>(n >> 8);
  } else {
    bytes[0] = byteValue(value, where);
  }
  f.load(bytes, ship);
}

void setText(const EntryField& f, const TextField& text, const Json& value,
             const std::string& where, ShipRecord& ship) {
  if (!value.is_string()) fail(where, "not a text");
  const std::optional<std::string> bytes =
      forms::cp437::exactBytesFromUtf8(value.get<std::string>());
  if (!bytes) fail(where, "holds a character that code page 437 lacks");
  if (bytes->size() > f.width)
    fail(where, value.dump() + " is longer than " + std::to_string(f.width) + " characters");
  std::vector<uint8_t> stored(f.width, static_cast<uint8_t>(text.fill));
  std::copy(bytes->begin(), bytes->end(), stored.begin());
  f.load(stored, ship);
}

void applyGroup(const WeaponGroup& group, const Json& slots, const std::string& where,
                ShipRecord& ship) {
  std::array<const EntryField*, 3> fields{};
  std::array<std::vector<uint8_t>, 3> parts;
  for (size_t p = 0; p < fields.size(); ++p) {
    fields[p] = &entryField(group.parts[p].field);
    parts[p] = fieldBytes(*fields[p], ship);
  }
  expectArray(slots, where, parts[0].size());
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    const std::string at = where + "[" + std::to_string(slot) + "]";
    for (const auto& [key, value] : expectObject(slots[slot], at).items()) {
      if (key == "name") continue;  // for people; the type decides
      size_t p = 0;
      while (p < fields.size() && group.parts[p].key != key) ++p;
      if (p == fields.size()) fail(at + "." + key, "unknown field");
      parts[p][slot] = byteValue(value, at + "." + key);
    }
  }
  for (size_t p = 0; p < fields.size(); ++p) fields[p]->load(parts[p], ship);
}

void applyRacks(const Json& racks, const std::string& where, shipdata::ShipRacks& out) {
  expectArray(racks, where, out.size());
  for (size_t j = 0; j < racks.size(); ++j) {
    const std::string at = where + "[" + std::to_string(j) + "]";
    for (const auto& [key, value] : expectObject(racks[j], at).items()) {
      const shipdata::RackField* field = nullptr;
      for (const shipdata::RackField& f : shipdata::rackFields())
        if (f.name == key) field = &f;
      if (!field) fail(at + "." + key, "unknown field");
      out[j].*field->member = static_cast<int16_t>(
          wholeNumber(value, at + "." + key, std::numeric_limits<int16_t>::min(),
                      std::numeric_limits<int16_t>::max()));
    }
  }
}

void applyShip(const Json& ship, const std::string& where, ShipFileData& data,
               std::set<long long>& seen) {
  expectObject(ship, where);
  if (!ship.contains("index")) fail(where, "no index");
  const long long index =
      wholeNumber(ship["index"], where + ".index", 0, data.release->shipCount - 1);
  if (!seen.insert(index).second)
    fail(where + ".index", "ship " + std::to_string(index) + " is named twice");
  ShipRecord& record = data.ships[static_cast<size_t>(index)];
  for (const auto& [key, value] : ship.items()) {
    const std::string at = where + "." + key;
    if (key == "index" || key == "name") continue;
    if (key == "racks") {
      applyRacks(value, at, data.racks[static_cast<size_t>(index)]);
      continue;
    }
    const WeaponGroup* group = nullptr;
    for (const WeaponGroup& g : kWeaponGroups)
      if (g.key == key) group = &g;
    if (group) {
      applyGroup(*group, value, at, record);
      continue;
    }
    const EntryField* field = nullptr;
    for (const EntryField& f : shipdata::shipRecordFields())
      if (f.name == key && !groupOf(f.name).group) field = &f;
    if (!field) fail(at, "unknown field");
    if (const TextField* text = textField(key))
      setText(*field, *text, value, at, record);
    else
      setNumber(*field, value, at, record);
  }
}

void applySettings(const Json& settings, GlobalSettings& out,
                   std::vector<shipdata::Setting>& named) {
  for (const auto& [key, value] : expectObject(settings, "settings").items()) {
    const SettingKey* setting = nullptr;
    for (const SettingKey& s : kSettingKeys)
      if (s.key == key) setting = &s;
    if (!setting) fail("settings." + key, "unknown field");
    if (!value.is_boolean()) fail("settings." + key, "not true or false");
    out.*setting->member = value.get<bool>();
    named.push_back(setting->setting);
  }
}

void checkHeader(const Json& document, const shipdata::ReleaseInfo& release) {
  for (const auto& [key, value] : document.items()) {
    if (key == "format") {
      if (value != kDocumentFormat) fail(key, "not \"" + std::string(kDocumentFormat) + "\"");
    } else if (key == "version") {
      if (value != kDocumentVersion) fail(key, value.dump() + " is not a known version");
    } else if (key == "release") {
      if (value != std::string(release.releaseCode))
        fail(key, value.dump() + " is not the file's release \"" +
                      std::string(release.releaseCode) + "\"");
    } else if (key != "file" && key != "settings" && key != "ships") {
      fail(key, "unknown field");
    }
  }
}

}  // namespace

Json exportShip(const ShipFileData& data, int index) {
  const ShipRecord& ship = data.ships.at(static_cast<size_t>(index));
  Json o = Json::object();
  o["index"] = index;
  o["name"] = shipdata::shipListTexts(*data.release).at(static_cast<size_t>(index));
  for (const EntryField& f : shipdata::shipRecordFields()) {
    const std::vector<uint8_t> bytes = fieldBytes(f, ship);
    if (textField(f.name)) {
      o[f.name] = forms::cp437::utf8FromBytes(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else if (const GroupPlace place = groupOf(f.name); place.group) {
      if (place.part == 0) o[place.group->key] = exportGroup(*place.group, ship);
    } else {
      o[f.name] = numberOf(f, bytes);
    }
  }
  Json racks = Json::array();
  for (const shipdata::RackPosition& rack : data.racks.at(static_cast<size_t>(index))) {
    Json r = Json::object();
    for (const shipdata::RackField& f : shipdata::rackFields()) r[f.name] = rack.*f.member;
    racks.push_back(std::move(r));
  }
  o["racks"] = std::move(racks);
  return o;
}

Json exportSettings(const GlobalSettings& settings) {
  Json o = Json::object();
  for (const SettingKey& s : kSettingKeys) o[s.key] = settings.*s.member;
  return o;
}

Json exportDocument(const ShipFileData& data, const std::string& fileName) {
  Json doc = Json::object();
  doc["format"] = kDocumentFormat;
  doc["version"] = kDocumentVersion;
  doc["release"] = data.release->releaseCode;
  doc["file"] = fileName;
  doc["settings"] = exportSettings(data.settings);
  Json ships = Json::array();
  for (int i = 0; i < data.release->shipCount; ++i) ships.push_back(exportShip(data, i));
  doc["ships"] = std::move(ships);
  return doc;
}

ApplyResult applyDocument(const Json& document, const ShipFileData& data) {
  ApplyResult out;
  out.data = data;
  try {
    if (!document.is_object()) fail("document", "not an object");
    checkHeader(document, *data.release);
    if (document.contains("settings"))
      applySettings(document["settings"], out.data.settings, out.namedSettings);
    if (document.contains("ships")) {
      const Json& ships = document["ships"];
      if (!ships.is_array()) fail("ships", "not an array");
      std::set<long long> seen;
      for (size_t i = 0; i < ships.size(); ++i)
        applyShip(ships[i], "ships[" + std::to_string(i) + "]", out.data, seen);
    }
  } catch (const DocumentError& e) {
    out.data = {};
    out.error = e.text;
  }
  return out;
}

}  // namespace cli
