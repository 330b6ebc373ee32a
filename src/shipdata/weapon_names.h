// Weapon type codes and fire mode codes to the texts the windows and the report show, and back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shipdata {

// Name of a weapon type code as an energy slot shows it: 18 "R Lasers", 20 "I Lasers",
// 22 "Ion Cannons", 24 "Torpedos", 25 "Missiles", any other "Unknown". 0 is an empty slot
// and has no name: "".
std::string weaponTypeName(int code);

// The same code in a projectile slot: laser and cannon names become tracers
// ("R Tracers", "I Tracers", "Ion Tracers"); every other name is unchanged.
std::string projectileRowName(int code);

// The codes a row's type list offers, in list order: energy rows 18, 20, 22 (the laser kinds);
// projectile rows 24, 25, then the laser kinds as tracers.
std::span<const uint8_t> energyWeaponChoices();
std::span<const uint8_t> projectileWeaponChoices();

// Code stored from an energy row's type text; any other text (the empty one too) gives 0.
uint8_t energyTypeCode(std::string_view text);
// Code stored from a projectile row's type text; any other text gives 0.
uint8_t projectileTypeCode(std::string_view text);

// Laser link mode for the report: 1 "Single Fire Only", 2 "Single Fire/Linked",
// 4 "Single Fire/Dual Fire/Linked"; any other value "Unknown Fire".
std::string fireModeText(int fireModes);

}  // namespace shipdata
