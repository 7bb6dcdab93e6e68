#pragma once

#include <memory>
#include <string>

namespace engine {

// The system clipboard (text only).
class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual std::string GetText() = 0;
  virtual bool SetText(const std::string& text) = 0;
};

// A clipboard that lives in memory: headless runs and tests.
class MemoryClipboard final : public IClipboard {
 public:
  std::string GetText() override { return text_; }
  bool SetText(const std::string& text) override {
    text_ = text;
    return true;
  }

 private:
  std::string text_;
};

// The desktop clipboard through SDL when a real video driver runs; otherwise an in-memory one.
std::shared_ptr<IClipboard> CreateSystemClipboard(bool headless);

}  // namespace engine
