#include "shipdata/weapon_names.h"

#include <gtest/gtest.h>

#include <string>

namespace shipdata {
namespace {

struct NamedCode {
  int code;
  const char* energyName;
  const char* projectileName;
};

constexpr NamedCode kNamedCodes[] = {
    {0, "", ""},
    {18, "R Lasers", "R Tracers"},
    {20, "I Lasers", "I Tracers"},
    {22, "Ion Cannons", "Ion Tracers"},
    {24, "Torpedos", "Torpedos"},
    {25, "Missiles", "Missiles"},
    // Neighbours of the known codes and the byte's extremes have no name of their own.
    {1, "Unknown", "Unknown"},
    {7, "Unknown", "Unknown"},
    {19, "Unknown", "Unknown"},
    {21, "Unknown", "Unknown"},
    {23, "Unknown", "Unknown"},
    {26, "Unknown", "Unknown"},
    {255, "Unknown", "Unknown"},
};

TEST(WeaponNames, EnergyAndProjectileNamesOfEveryKindOfCode) {
  for (const auto& c : kNamedCodes) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(weaponTypeName(c.code), c.energyName);
    EXPECT_EQ(projectileRowName(c.code), c.projectileName);
  }
}

// What a row shows must store back as the same code when it is a type of that row's kind,
// and as 0 otherwise; this is what makes a dialog round trip lossless for valid fits.
TEST(WeaponNames, ShownNameStoresBackToItsCodeOnlyInItsOwnRowKind) {
  for (int code = 0; code <= 255; ++code) {
    SCOPED_TRACE(code);
    const bool energyKind = code == 18 || code == 20 || code == 22;
    const bool projectileKind = energyKind || code == 24 || code == 25;
    EXPECT_EQ(energyTypeCode(weaponTypeName(code)), energyKind ? code : 0);
    EXPECT_EQ(projectileTypeCode(projectileRowName(code)), projectileKind ? code : 0);
  }
}

TEST(WeaponNames, StoringComparesTextExactly) {
  struct Case {
    const char* text;
    int energy;
    int projectile;
  };
  const Case cases[] = {
      {"R Lasers", 18, 0},  {"I Lasers", 20, 0},  {"Ion Cannons", 22, 0},
      {"R Tracers", 0, 18}, {"I Tracers", 0, 20}, {"Ion Tracers", 0, 22},
      {"Torpedos", 0, 24},  {"Missiles", 0, 25},  {"Unknown", 0, 0},
      {"", 0, 0},           {"r lasers", 0, 0},   {" R Lasers", 0, 0},
      {"R Lasers ", 0, 0},  {"Torpedoes", 0, 0},  {"Ion Cannon", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(energyTypeCode(c.text), c.energy);
    EXPECT_EQ(projectileTypeCode(c.text), c.projectile);
  }
}

TEST(WeaponNames, FireModeTexts) {
  struct Case {
    int mode;
    const char* text;
  };
  const Case cases[] = {
      {1, "Single Fire Only"}, {2, "Single Fire/Linked"}, {4, "Single Fire/Dual Fire/Linked"},
      {0, "Unknown Fire"},     {3, "Unknown Fire"},       {255, "Unknown Fire"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(fireModeText(c.mode), c.text);
  }
}

}  // namespace
}  // namespace shipdata
