#include "shipdata/weapon_names.h"

namespace shipdata {

namespace {

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::string weaponTypeName(int code) {
  switch (code) {
    case 0:
      return "";
    case 18:
      return "R Lasers";
    case 20:
      return "I Lasers";
    case 22:
      return "Ion Cannons";
    case 24:
      return "Torpedos";
    case 25:
      return "Missiles";
    default:
      return "Unknown";
  }
}

std::string projectileRowName(int code) {
  std::string name = weaponTypeName(code);
  if (endsWith(name, "Lasers")) return name.substr(0, 2) + "Tracers";
  if (endsWith(name, "Cannons")) return name.substr(0, 4) + "Tracers";
  return name;
}

uint8_t energyTypeCode(std::string_view text) {
  if (text == "R Lasers") return 18;
  if (text == "I Lasers") return 20;
  if (text == "Ion Cannons") return 22;
  return 0;
}

uint8_t projectileTypeCode(std::string_view text) {
  if (text == "Torpedos") return 24;
  if (text == "Missiles") return 25;
  if (text == "R Tracers") return 18;
  if (text == "I Tracers") return 20;
  if (text == "Ion Tracers") return 22;
  return 0;
}

std::string fireModeText(int fireModes) {
  switch (fireModes) {
    case 1:
      return "Single Fire Only";
    case 2:
      return "Single Fire/Linked";
    case 4:
      return "Single Fire/Dual Fire/Linked";
    default:
      return "Unknown Fire";
  }
}

}  // namespace shipdata
