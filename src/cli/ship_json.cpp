#include "cli/ship_json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cli/message_text.h"
#include "forms/cp437.h"
#include "shipdata/ship_entry.h"
#include "shipdata/ship_import.h"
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
// A field listed neither here nor in kWeaponGroups is exported and applied as a number, so a new
// text field in the field table needs an entry here.
constexpr TextField kTextFields[] = {{"shortName", ' '}, {"longName", '\0'}, {"cockpitFile", ' '}};

struct WeaponPart {
  std::string_view field;  // name in the field table
  std::string_view key;    // key in the slot's object
};
struct WeaponGroup {
  std::string_view key;
  std::array<WeaponPart, 3> parts;  // type first: the slot's name comes from it
  std::string (*typeName)(int code);
  std::span<const uint8_t> (*choices)();  // the types the weapons window offers (0: none)
};
const WeaponGroup kWeaponGroups[] = {
    {"energyWeapons",
     {{{"energyWeaponType", "type"},
       {"energyWeaponStartRack", "startRack"},
       {"energyWeaponEndRack", "endRack"}}},
     shipdata::weaponTypeName,
     shipdata::energyWeaponChoices},
    {"projectileWeapons",
     {{{"projectileWeaponType", "type"},
       {"projectileWeaponStartRack", "startRack"},
       {"projectileWeaponEndRack", "endRack"}}},
     shipdata::projectileRowName,
     shipdata::projectileWeaponChoices},
};

// The six settings, in the document's order.
struct SettingKey {
  std::string_view key;
  bool GlobalSettings::*member;
  // Reported in ApplyResult::namedSettings when a document names the key, while `member` receives
  // the value.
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

// Null means that the field is not a text; the callers use it as that test.
const TextField* textField(std::string_view name) {
  for (const TextField& t : kTextFields)
    if (t.name == name) return &t;
  return nullptr;
}

// The group a field belongs to and which part of it the field is.
struct GroupPlace {
  // Null when the field is in no weapon group.
  const WeaponGroup* group = nullptr;
  size_t part = 0;
};
GroupPlace groupOf(std::string_view field) {
  for (const WeaponGroup& g : kWeaponGroups)
    for (size_t p = 0; p < g.parts.size(); ++p)
      if (g.parts[p].field == field) return {&g, p};
  return {};
}

// Looks up names that come from kWeaponGroups, not from a document. A miss is therefore a mismatch
// between the tables, and applyDocument does not catch the logic_error.
const EntryField& entryField(std::string_view name) {
  for (const EntryField& f : shipdata::shipRecordFields())
    if (f.name == name) return f;
  throw std::logic_error("no entry field " + std::string(name));
}

// The field's bytes as the record stores them: the common form for exporting, for editing weapon
// slots and for comparing old with new.
std::vector<uint8_t> fieldBytes(const EntryField& f, const ShipRecord& ship) {
  std::vector<uint8_t> bytes(f.width);
  f.store(ship, bytes);
  return bytes;
}

// A plain number field is a signed 16-bit word (little endian, as stored) or one byte.
bool isWord(const EntryField& f) {
  return f.width == 2;
}
// The word 2C 01 gives 0x012C = 300; FE FF gives 0xFFFE, which the cast to int16_t turns into -2.
// A single byte stays unsigned, 0 to 255.
Json numberOf(const EntryField& f, std::span<const uint8_t> bytes) {
  if (isWord(f)) return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
  return bytes[0];
}

// The record keeps types, start racks and end racks as three parallel byte arrays; this turns them
// into one object per slot. Types {3, 0}, starts {1, 0} and ends {2, 0} give a first slot with
// type 3, startRack 1 and endRack 2. The slot count is the type field's width, so the other two
// must be as wide.
Json exportGroup(const WeaponGroup& group, const ShipRecord& ship) {
  std::array<std::vector<uint8_t>, 3> parts;
  for (size_t p = 0; p < parts.size(); ++p)
    parts[p] = fieldBytes(entryField(group.parts[p].field), ship);
  Json slots = Json::array();
  for (size_t slot = 0; slot < parts[0].size(); ++slot) {
    Json o = Json::object();
    o[group.parts[0].key] = parts[0][slot];
    // Derived from the type for the reader; applyGroup checks that it is a text and otherwise
    // ignores it.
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

// Returns its argument so that a loop can check and iterate in one expression.
const Json& expectObject(const Json& value, const std::string& where) {
  if (!value.is_object()) fail(where, "not an object");
  return value;
}

// A shorter array is accepted, and the entries it leaves out keep their values. That is what lets
// changedMembers cut unchanged entries off the end.
const Json& expectArray(const Json& value, const std::string& where, size_t most) {
  if (!value.is_array()) fail(where, "not an array");
  if (value.size() > most) fail(where, "more than " + std::to_string(most) + " entries");
  return value;
}

// Both limits are inclusive. `high` must not be negative, because it is cast to unsigned below.
long long wholeNumber(const Json& value, const std::string& where, long long low, long long high) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  // 2^64 and beyond are read as a double, as is 500.0: whole numbers all the same.
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // trunc leaves 500.0 as it is but turns 500.5 into 500, so the second is refused.
    if (std::trunc(d) != d) fail(where, "not a whole number (" + range + ")");
    // The range is tested before the cast, since casting a double such as 1e30 to long long is
    // undefined.
    if (d < static_cast<double>(low) || d > static_cast<double>(high))
      fail(where, quoted(value) + " is outside its range " + range);
    return static_cast<long long>(d);
  }
  if (!value.is_number_integer()) fail(where, "not a whole number (" + range + ")");
  // An unsigned value too big for long long would turn negative in the get below:
  // 18446744073709551615 would become -1 and pass a range that starts at -32768.
  if (value.is_number_unsigned() &&
      value.get<unsigned long long>() > static_cast<unsigned long long>(high))
    fail(where, quoted(value) + " is outside its range " + range);
  const auto n = value.get<long long>();
  if (n < low || n > high) fail(where, quoted(value) + " is outside its range " + range);
  return n;
}

uint8_t byteValue(const Json& value, const std::string& where) {
  return static_cast<uint8_t>(wholeNumber(value, where, 0, 255));
}

// The reverse of numberOf: -2 becomes 0xFFFE and is stored as FE FF, low byte first. The record is
// reached only through the final load, so a refused value leaves it as it was.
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
  // The length is measured after the conversion, since "é" takes two bytes in UTF-8 but one in
  // code page 437.
  if (bytes->size() > f.width)
    fail(where, quoted(value) + " is longer than " + std::to_string(f.width) + " characters");
  // Filling the whole width first wipes the rest of a longer old text: "AB" in a field five wide
  // is stored as AB and three fill bytes.
  std::vector<uint8_t> stored(f.width, static_cast<uint8_t>(text.fill));
  std::copy(bytes->begin(), bytes->end(), stored.begin());
  f.load(stored, ship);
}

// The weapons window's names of the slots, as its messages say them.
std::string slotName(const WeaponGroup& group, size_t slot) {
  // The window counts from 1, so slot 0 of the first group is "Energy Weapon 1". `group` must be
  // the element of kWeaponGroups itself: a copy has another address and would be called a
  // projectile weapon.
  return std::string(&group == &kWeaponGroups[0] ? "Energy Weapon " : "Projectile Weapon ") +
         std::to_string(slot + 1);
}

// The names the weapons window offers for a slot of the group, as a message lists them.
std::string offeredNames(const WeaponGroup& group) {
  std::string names;
  for (const uint8_t code : group.choices())
    names += (names.empty() ? "" : ", ") + group.typeName(code);
  return names;
}

// The type a slot's "name" stands for: the type it gives, when it gives one, must be the one
// so named; without one the name sets it, and must be a name the weapons window offers there
// (or the name of what the slot holds, or "" for an empty slot).
uint8_t typeFromName(const WeaponGroup& group, size_t slot, const std::string& name,
                     std::optional<uint8_t> type, uint8_t held, const std::string& at) {
  if (type) {
    if (group.typeName(*type) != name)
      fail(at + ".name", quoted(Json(name)) + " is not type " + std::to_string(*type) + " (" +
                             (group.typeName(*type).empty() ? std::string("an empty slot")
                                                            : group.typeName(*type)) +
                             ")");
    return *type;
  }
  if (name == group.typeName(held)) return held;
  if (name.empty()) return 0;
  for (const uint8_t code : group.choices())
    if (group.typeName(code) == name) return code;
  fail(at + ".name", quoted(Json(name)) + " is no weapon the window offers for " +
                         slotName(group, slot) + ": " + offeredNames(group));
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
    const uint8_t held = parts[0][slot];
    std::optional<std::string> name;
    std::optional<uint8_t> type;
    for (const auto& [key, value] : expectObject(slots[slot], at).items()) {
      if (key == "name") {
        if (!value.is_string()) fail(at + ".name", "not a text");
        name = value.get<std::string>();
        continue;
      }
      size_t p = 0;
      while (p < fields.size() && group.parts[p].key != key) ++p;
      if (p == fields.size()) fail(at + "." + keyText(key), "unknown field");
      parts[p][slot] = byteValue(value, at + "." + keyText(key));
      if (p == 0) type = parts[0][slot];
    }
    if (name) parts[0][slot] = typeFromName(group, slot, *name, type, held, at);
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
      if (!field) fail(at + "." + keyText(key), "unknown field");
      out[j].*field->member = static_cast<int16_t>(
          wholeNumber(value, at + "." + keyText(key), std::numeric_limits<int16_t>::min(),
                      std::numeric_limits<int16_t>::max()));
    }
  }
}

// What the weapons window would refuse, among the values the document changed (a file may
// hold anything already): a weapon it does not offer in that slot, a rack number it does not
// offer, a start after its end, a fire mode that is none of its options.
void checkWindowLimits(const ShipRecord& was, const ShipRecord& now, const std::string& where) {
  constexpr int kLastRack = shipdata::kRacksPerShip - 1;
  for (const WeaponGroup& group : kWeaponGroups) {
    std::array<std::vector<uint8_t>, 3> before, after;
    for (size_t p = 0; p < 3; ++p) {
      before[p] = fieldBytes(entryField(group.parts[p].field), was);
      after[p] = fieldBytes(entryField(group.parts[p].field), now);
    }
    for (size_t slot = 0; slot < after[0].size(); ++slot) {
      const uint8_t type = after[0][slot];
      const auto offered = group.choices();
      if (before[0][slot] != type && type != 0 &&
          std::find(offered.begin(), offered.end(), type) == offered.end())
        fail(where + "." + std::string(group.key) + "[" + std::to_string(slot) + "].type",
             std::to_string(type) + " is no weapon the window offers for " + slotName(group, slot) +
                 ": " + offeredNames(group) + " (--any-value allows 0 to 255)");
      const bool startChanged = before[1][slot] != after[1][slot];
      const bool endChanged = before[2][slot] != after[2][slot];
      if (!startChanged && !endChanged) continue;
      const std::string at =
          where + "." + std::string(group.key) + "[" + std::to_string(slot) + "]";
      const int start = after[1][slot], end = after[2][slot];
      if ((startChanged && start > kLastRack) || (endChanged && end > kLastRack))
        fail(at, "Rack numbers for " + slotName(group, slot) + " must be from 0 to " +
                     std::to_string(kLastRack) + " (--any-value allows up to 255)");
      if (start > end)
        fail(at, "Starting position for " + slotName(group, slot) +
                     " must be same or before Ending Position (--any-value allows it)");
    }
  }
  if (was.fireModes != now.fireModes && now.fireModes != 1 && now.fireModes != 2 &&
      now.fireModes != 4)
    fail(where + ".fireModes",
         std::to_string(now.fireModes) +
             " is no Laser Link Mode: 1 Single Fire Only, 2 Single/Linked, 4 Single/Dual/Link"
             " (--any-value allows 0 to 255)");
}

void applyShip(const Json& ship, const std::string& where, ShipFileData& data,
               const ApplyRules& rules, std::set<long long>& seen) {
  expectObject(ship, where);
  long long index = 0;
  if (rules.to) {
    // The slot is named on the command line; an index from another release may be any.
    if (ship.contains("index")) wholeNumber(ship["index"], where + ".index", 0, 255);
    index = *rules.to;
  } else {
    if (!ship.contains("index")) fail(where, "no index");
    index = wholeNumber(ship["index"], where + ".index", 0, data.release->shipCount - 1);
  }
  if (!seen.insert(index).second)
    fail(where + ".index", "ship " + std::to_string(index) + " is named twice");
  const std::string slotText =
      shipdata::shipListTexts(*data.release).at(static_cast<size_t>(index));
  if (ship.contains("name")) {
    const Json& name = ship["name"];
    if (!name.is_string()) fail(where + ".name", "not a text");
    if (!rules.renameOk && !rules.to && name.get<std::string>() != slotText)
      fail(where + ".name", "ship " + std::to_string(index) + " is " + slotText + " in " +
                                rules.fileName + "; the document names " +
                                cutText(name.get<std::string>()) +
                                "; --rename-ok applies the document's fields to it anyway, "
                                "the slot keeping its name");
  }
  ShipRecord& record = data.ships[static_cast<size_t>(index)];
  const ShipRecord was = record;
  for (const auto& [key, value] : ship.items()) {
    const std::string at = where + "." + keyText(key);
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
  if (!rules.anyValue) checkWindowLimits(was, record, where);
}

void applySettings(const Json& settings, GlobalSettings& out,
                   std::vector<shipdata::Setting>& named) {
  for (const auto& [key, value] : expectObject(settings, "settings").items()) {
    const SettingKey* setting = nullptr;
    for (const SettingKey& s : kSettingKeys)
      if (s.key == key) setting = &s;
    if (!setting) fail("settings." + keyText(key), "unknown field");
    if (!value.is_boolean()) fail("settings." + key, "not true or false");
    out.*setting->member = value.get<bool>();
    named.push_back(setting->setting);
  }
}

void checkHeader(const Json& document, const shipdata::ReleaseInfo& release, bool anyRelease) {
  for (const auto& [key, value] : document.items()) {
    if (key == "format") {
      if (value != kDocumentFormat) fail(key, "not \"" + std::string(kDocumentFormat) + "\"");
    } else if (key == "version") {
      if (value != kDocumentVersion) fail(key, quoted(value) + " is not a known version");
    } else if (key == "release") {
      if (!value.is_string()) fail(key, "not a text");
      // A ship put into a slot named on the command line may come from any release: the
      // record is the same in all of them.
      if (!anyRelease && value != std::string(release.releaseCode))
        fail(key, quoted(value) + " is not the file's release \"" +
                      std::string(release.releaseCode) + "\"");
    } else if (key == "file") {
      if (!value.is_string()) fail(key, "not a text");
    } else if (key != "settings" && key != "ships") {
      fail(keyText(key), "unknown field");
    }
  }
}

// The members of `now` that differ from `was`, for a change document: scalars as they are,
// arrays of objects as arrays whose entries hold only what differs (up to the last such).
Json changedMembers(const Json& was, const Json& now) {
  Json out = Json::object();
  for (const auto& [key, value] : now.items()) {
    // A slot's name follows from its type, and a ship's index and name are added back by
    // changeDocument, so none of them counts as a change.
    if (key == "index" || key == "name") continue;
    // `was` must have the same keys, and arrays at least as long as those in `now`, as two exports
    // do; otherwise `at` throws.
    const Json& old = was.at(key);
    if (value.is_array()) {
      Json entries = Json::array();
      size_t used = 0;
      for (size_t k = 0; k < value.size(); ++k) {
        // Entries are matched by position when applied, so an unchanged one before a changed one
        // has to stay as an empty object.
        entries.push_back(changedMembers(old.at(k), value[k]));
        if (!entries.back().empty()) used = k + 1;
      }
      if (used == 0) continue;
      // If slot 2 of four is the one that differs, entries holds two empty objects, the change and
      // another empty one; used is 3, so the fourth is cut.
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(used), entries.end());
      out[key] = std::move(entries);
    } else if (value != old) {
      out[key] = value;
    }
  }
  return out;
}

// Builds the document from the parser's events, refusing what a plain parse would let pass.
class DocumentBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // The text is kept as a view for working out error positions, so it must outlive the builder.
  explicit DocumentBuilder(std::string_view text) : text_(text) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool b) { return put(Json(b)); }
  bool number_integer(number_integer_t n) { return put(Json(n)); }
  bool number_unsigned(number_unsigned_t n) { return put(Json(n)); }
  bool number_float(number_float_t x, const string_t& /*text*/) { return put(Json(x)); }
  bool string(string_t& s) { return put(Json(std::move(s))); }
  bool binary(binary_t& b) { return put(Json::binary(std::move(b))); }
  bool start_object(std::size_t /*size*/) { return open(Json::object()); }
  bool start_array(std::size_t /*size*/) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    Level& level = levels_.back();
    // A set beside the object: asking the object itself takes as long as it has keys.
    if (!level.keys.insert(k).second) {
      error_ = (level.path.empty() ? "document" : level.path) + ": the key " + quoted(Json(k)) +
               " is named twice";
      return false;
    }
    level.key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& ex) {
    if (ex.id == 406) {  // a number beyond what a double holds
      error_ = place(position - std::min(position, lastToken.size())) + ": the number " +
               cutText(lastToken) + " is too large";
      return false;
    }
    // The library expects the end of the text after the document's value: anything there,
    // a NUL byte too, is refused where it starts.
    if (std::string_view(ex.what()).find("expected end of input") != std::string_view::npos) {
      // `position` counts the bytes read, the first one after the document among them.
      error_ = place(position - std::min<size_t>(position, 1)) + ": text after the document";
      return false;
    }
    // The library's text is "[json.exception.parse_error.101] parse error at line L, column C:
    // ... last read: 'TOKEN'"; the bracketed code means nothing to the user, and the token
    // may be as long as the document.
    std::string what = ex.what();
    if (const size_t close = what.find("] "); close != std::string::npos)
      what = what.substr(close + 2);
    if (const size_t read = what.find("last read: '"); read != std::string::npos) {
      const size_t from = read + 12, to = what.rfind('\'');
      if (to != std::string::npos && to > from)
        what = what.substr(0, from) + cutText(std::string_view(what).substr(from, to - from)) +
               what.substr(to);
    }
    error_ = what;
    return false;
  }

  // Meant for one call after a successful parse, since it moves the root out.
  Json take() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  // Deeper than any document of this shape (document, ships, ship, weapons, slot): refused,
  // so that nothing walking it runs out of stack.
  static constexpr size_t kDeepest = 32;

  // Far more values than any document of this shape holds (a whole export has a few
  // thousand): refused beyond, so that the tree a document builds stays small.
  static constexpr size_t kMostValues = 200000;

  struct Level {
    Json* value;
    std::string path;
    std::string key;                       // of the member being read, in an object
    std::unordered_set<std::string> keys;  // the object's keys so far
  };

  std::string childPath(const Level& level) const {
    if (level.value->is_object())
      return level.path.empty() ? keyText(level.key) : level.path + "." + keyText(level.key);
    return level.path + "[" + std::to_string(level.value->size()) + "]";
  }

  Json* insert(Json&& value) {
    if (levels_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Level& level = levels_.back();
    if (level.value->is_object()) {
      // The key is known to be new: appended without the object's own search for it.
      auto& members = level.value->get_ref<Json::object_t&>();
      members.Container::emplace_back(std::move(level.key), std::move(value));
      return &members.back().second;
    }
    level.value->push_back(std::move(value));
    return &level.value->back();
  }
  bool counted() {
    if (++values_ <= kMostValues) return true;
    error_ =
        "more than " + std::to_string(kMostValues) + " values; a change document holds far fewer";
    return false;
  }
  bool put(Json&& value) {
    if (!counted()) return false;
    insert(std::move(value));
    return true;
  }
  bool open(Json&& container) {
    if (!counted()) return false;
    if (levels_.size() >= kDeepest) {
      error_ = (levels_.empty() ? std::string("document") : childPath(levels_.back())) +
               ": nested more than " + std::to_string(kDeepest) + " deep";
      return false;
    }
    std::string path = levels_.empty() ? "" : childPath(levels_.back());
    Json* value = insert(std::move(container));
    levels_.push_back({value, std::move(path), {}, {}});
    return true;
  }
  bool close() {
    levels_.pop_back();
    return true;
  }
  // "line L, column C" of a byte of the text.
 public:
  std::string place(size_t byte) const {
    const std::string_view before = text_.substr(0, std::min(byte, text_.size()));
    const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const size_t lineStart = before.rfind('\n');
    const size_t column = lineStart == std::string_view::npos ? byte + 1 : byte - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }

 private:
  std::string_view text_;
  Json root_;
  std::vector<Level> levels_;
  size_t values_ = 0;
  std::string error_;
};

// A document in UTF-16 or UTF-32 tells itself by its byte-order mark or by the zero bytes
// around its first character, which JSON keeps in ASCII.
const char* wideEncoding(std::string_view text) {
  const auto at = [&](size_t i) { return i < text.size() ? static_cast<uint8_t>(text[i]) : 1; };
  if (at(0) == 0 && at(1) == 0 && (at(2) != 0 || at(3) != 0)) return "UTF-32";
  if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) return "UTF-32";
  if ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0xFF && at(1) == 0xFE)) return "UTF-16";
  if (at(0) != 0 && at(1) == 0 && at(2) == 0 && at(3) == 0 && text.size() >= 4) return "UTF-32";
  if ((at(0) == 0 && at(1) != 0) || (at(0) != 0 && at(1) == 0 && text.size() >= 2)) return "UTF-16";
  return nullptr;
}

}  // namespace

Json exportShip(const ShipFileData& data, int index) {
  const ShipRecord& ship = data.ships.at(static_cast<size_t>(index));
  Json o = Json::object();
  o["index"] = index;
  o["name"] = shipdata::shipListTexts(*data.release).at(static_cast<size_t>(index));
  // Json keeps insertion order, so the keys follow the field table, with the racks after them.
  for (const EntryField& f : shipdata::shipRecordFields()) {
    const std::vector<uint8_t> bytes = fieldBytes(f, ship);
    if (textField(f.name)) {
      o[f.name] = forms::cp437::utf8FromBytes(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else if (const GroupPlace place = groupOf(f.name); place.group) {
      // A group's three fields become one array, placed where the type field stands in the table.
      // The other two are skipped, since exportGroup fetches them itself.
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

ApplyResult applyDocument(const Json& document, const ShipFileData& data, const ApplyRules& rules) {
  ApplyResult out;
  // All changes go into this copy, so the caller's tables stay as they are and a failure returns
  // empty tables with an error instead of half-applied ones.
  out.data = data;
  try {
    if (!document.is_object()) fail("document", "not an object");
    checkHeader(document, *data.release, rules.to.has_value());
    if (document.contains("settings"))
      applySettings(document["settings"], out.data.settings, out.namedSettings);
    if (document.contains("ships")) {
      const Json& ships = document["ships"];
      if (!ships.is_array()) fail("ships", "not an array");
      if (rules.to && ships.size() != 1)
        fail("ships",
             "--to puts one ship into a slot; the document names " + std::to_string(ships.size()));
      // Tested here because applyShip uses this number as an index without a test of its own.
      if (rules.to && (*rules.to < 0 || *rules.to >= data.release->shipCount))
        fail("ships", "--to " + std::to_string(*rules.to) + " is no ship of " + rules.fileName +
                          " (0 to " + std::to_string(data.release->shipCount - 1) + ")");
      // Shared by all entries of the document, so that a repeated index is found wherever it
      // stands.
      std::set<long long> seen;
      for (size_t i = 0; i < ships.size(); ++i)
        applyShip(ships[i], "ships[" + std::to_string(i) + "]", out.data, rules, seen);
    }
  } catch (const DocumentError& e) {
    out.data = {};
    out.error = e.text;
  } catch (const Json::exception& e) {
    // Every type is checked before a value is taken; this is a last guard, never a crash.
    out.data = {};
    out.error = std::string("document: ") + e.what();
  }
  return out;
}

Json exportShips(const ShipFileData& data, const std::string& fileName,
                 const std::vector<int>& indices) {
  Json doc = Json::object();
  doc["format"] = kDocumentFormat;
  doc["version"] = kDocumentVersion;
  doc["release"] = data.release->releaseCode;
  doc["file"] = fileName;
  Json ships = Json::array();
  // The ships come in the order of `indices`. An index given twice gives two entries, which
  // applyDocument would refuse.
  for (int i : indices) ships.push_back(exportShip(data, i));
  doc["ships"] = std::move(ships);
  return doc;
}

Json changeDocument(const ShipFileData& before, const ShipFileData& after) {
  Json doc = Json::object();
  doc["format"] = kDocumentFormat;
  doc["version"] = kDocumentVersion;
  doc["release"] = after.release->releaseCode;
  // Exports are compared, not records, so the differences already have the keys and value forms
  // that applyDocument reads.
  const Json settings =
      changedMembers(exportSettings(before.settings), exportSettings(after.settings));
  if (!settings.empty()) doc["settings"] = settings;
  Json ships = Json::array();
  for (int i = 0; i < before.release->shipCount; ++i) {
    const int j = shipdata::pairedShipIndex(*before.release, *after.release, i);
    // A negative index means that the ship has no partner in `after`, so there is nothing to write
    // for it.
    if (j < 0) continue;
    const Json now = exportShip(after, j);
    Json changed = changedMembers(exportShip(before, i), now);
    // Tested before index and name are added, since those would make an unchanged ship look
    // changed.
    if (changed.empty()) continue;
    Json ship = Json::object();
    ship["index"] = j;
    ship["name"] = now["name"];
    for (auto& [key, value] : changed.items()) ship[key] = std::move(value);
    ships.push_back(std::move(ship));
  }
  doc["ships"] = std::move(ships);
  return doc;
}

std::string parseDocument(std::string_view text, Json& document) {
  if (const char* encoding = wideEncoding(text))
    return std::string("it is ") + encoding + "; save it as UTF-8";
  DocumentBuilder builder(text);
  try {
    // By its ends, not as a C string: a NUL byte and anything after it are part of the text.
    if (Json::sax_parse(text.begin(), text.end(), &builder)) {
      // The parser takes a NUL byte for the end of the text: whatever follows is refused too.
      if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        return builder.place(nul) + ": text after the document";
      document = builder.take();
      return "";
    }
    return builder.error().empty() ? "not a JSON document" : builder.error();
  } catch (const std::exception& e) {
    return std::string("not a JSON document: ") + e.what();
  }
}

std::string quoted(const Json& value) {
  // dump keeps a string's quotes and escapes, so a message shows the text "500" differently from
  // the number 500.
  return cutText(value.dump());
}

}  // namespace cli
