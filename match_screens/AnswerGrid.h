#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

// Lays the answer buttons out in rows of `columns` cells that share the container's rectangle
// evenly, with `spacing` between cells: two side by side for true/false, two by two for four
// answers.
class AnswerGrid : public engine::Component, public engine::ILayoutController {
 public:
  int columns = 2;
  float spacing = 28;
  int rows = 1;

  void ApplyLayout() override;
};
