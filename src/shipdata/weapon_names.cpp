/*
 * Translates weapon codes to slot texts and back, from one table that holds both names of each
 * code. Code to text searches the whole table, while text to code searches only the choices
 * offered for that kind of slot, so the two directions don't cover the same codes.
 */
#include "shipdata/weapon_names.h"

#include <array>

namespace shipdata {

namespace {

// Every named weapon type code with its name in each kind of slot.
struct WeaponType {
  uint8_t code;
  std::string_view energyName;
  std::string_view projectileName;
};

constexpr WeaponType kWeaponTypes[] = {
    {18, "R Lasers", "R Tracers"},      {20, "I Lasers", "I Tracers"},
    {22, "Ion Cannons", "Ion Tracers"}, {24, "Torpedos", "Torpedos"},
    {25, "Missiles", "Missiles"},
};

constexpr std::array<uint8_t, 3> kEnergyChoices{18, 20, 22};
// Each code in either choice list must also be in kWeaponTypes: the text lookups below dereference
// find's result without a null check.
constexpr std::array<uint8_t, 5> kProjectileChoices{24, 25, 18, 20, 22};

const WeaponType* find(int code) {
  for (const WeaponType& w : kWeaponTypes)
    if (w.code == code) return &w;
  return nullptr;
}

}  // namespace

std::string weaponTypeName(int code) {
  if (code == 0) return "";
  const WeaponType* w = find(code);
  return w ? std::string(w->energyName) : "Unknown";
}

std::string projectileRowName(int code) {
  if (code == 0) return "";
  const WeaponType* w = find(code);
  return w ? std::string(w->projectileName) : "Unknown";
}

std::span<const uint8_t> energyWeaponChoices() {
  return kEnergyChoices;
}

std::span<const uint8_t> projectileWeaponChoices() {
  return kProjectileChoices;
}

uint8_t energyTypeCode(std::string_view text) {
  // Only the offered codes are tried, so "Torpedos" gives 0 here although weaponTypeName(24)
  // returns it.
  for (uint8_t code : kEnergyChoices)
    if (find(code)->energyName == text) return code;
  return 0;
}

uint8_t projectileTypeCode(std::string_view text) {
  for (uint8_t code : kProjectileChoices)
    if (find(code)->projectileName == text) return code;
  return 0;
}

std::string fireModeText(int fireModes) {
  // Modes are matched as whole values, not as bit flags: 3 is "Unknown Fire", not a mix of 1 and
  // 2.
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
