/*
 * Shared test tools: a component that turns each engine callback it gets into a line of text, the
 * journal that collects these lines in order, and the common frame length.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace enginetest {

// A journal shared by the components of one test.
struct Journal {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  void Clear() { lines.clear(); }
};

// Writes "<label>.<Step>" to the journal for every lifecycle step.
class Recorder : public engine::Component {
 public:
  // The per-frame and fixed steps are logged only on request, so tests of one-time steps can
  // compare short, exact lists.
  Recorder(Journal& journal, std::string label, bool perFrame = false, bool fixed = false)
      : journal_(journal), label_(std::move(label)), perFrame_(perFrame), fixed_(fixed) {}

  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void Update() override {
    if (perFrame_) Add("Update");
  }
  void LateUpdate() override {
    if (perFrame_) Add("LateUpdate");
  }
  void FixedUpdate() override {
    if (fixed_) Add("FixedUpdate");
  }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }
  void OnApplicationPause(bool p) override { Add(p ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationFocus(bool f) override { Add(f ? "Focus(true)" : "Focus(false)"); }
  void OnApplicationQuit() override { Add("Quit"); }

 private:
  void Add(const char* step) { journal_.Add(label_ + "." + step); }
  // Held by reference, so the journal must outlive the engine, whose destructor still triggers
  // OnDisable and OnDestroy.
  Journal& journal_;
  std::string label_;
  bool perFrame_;
  bool fixed_;
};

// Sixty such steps make one second.
inline constexpr double kFrame = 1.0 / 60.0;

}  // namespace enginetest
