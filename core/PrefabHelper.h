#pragma once

#include <string>

namespace engine {
class GameObject;
}

// Template helpers: instantiate under a parent, destroy a parent's children.
class PrefabHelper {
 public:
  // Instantiates the stored template and re-parents the copy. With no parent and
  // `forceUseCanvas` false the result is null and the copy is destroyed again, so nothing is
  // left behind; with `forceUseCanvas` the first canvas of the loaded screens is the parent.
  // `isDefaultValue` resets the copy's local position and scale.
  static engine::GameObject* Instantiate(const std::string& templateName,
                                         engine::GameObject* parent, bool isDefaultValue,
                                         bool forceUseCanvas);
  static void DestroyAllChilds(engine::GameObject* parent);
};
