#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Engine;
class GameObject;

// Stored templates: factories registered under a name or path that build an object tree.
// Instantiate builds it (under `parent` when given) and runs Awake/OnEnable once the whole
// tree exists; it returns the new root, or null (with an error line) for an unknown name.
class TemplateRegistry {
 public:
  using Factory = std::function<GameObject*(Engine&, GameObject* parent)>;

  explicit TemplateRegistry(Engine& engine) : engine_(engine) {}

  void Register(std::string name, Factory factory);
  bool Has(std::string_view name) const;
  GameObject* Instantiate(std::string_view name, GameObject* parent = nullptr);

 private:
  Engine& engine_;
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine
