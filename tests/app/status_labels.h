// The main window's six status labels, reached by name as any window's controls are, in the
// order unlimited lasers, projectiles, timer, laser rapid fire, projectile rapid fire, InstaLok.
#pragma once

#include <array>

#include "forms/controls.h"
#include "forms/form.h"

namespace apptest {

inline std::array<forms::Label*, 6> statusLabels(forms::Form& window) {
  std::array<forms::Label*, 6> labels{};
  const char* const names[] = {"laULStatus",  "laUPStatus",  "laUTStatus",
                               "laLRFStatus", "laPRFStatus", "laILStatus"};
  for (size_t i = 0; i < labels.size(); ++i) labels[i] = &window.get<forms::Label>(names[i]);
  return labels;
}

}  // namespace apptest
