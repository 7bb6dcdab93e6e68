/*
 * Gives the game text copy and paste through SDL, or through memory where no real display runs.
 * The choice is made once, when CreateSystemClipboard is called, so SDL video must be up before
 * that call for the desktop clipboard to be picked.
 */
#include "engine/device/Clipboard.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

class SdlClipboard final : public IClipboard {
 public:
  std::string GetText() override {
    char* text = SDL_GetClipboardText();
    // The text is copied before SDL_free because SDL hands over a buffer the caller must release.
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
  }
  bool SetText(const std::string& text) override {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
      Log::Warningf("[Clipboard] Cannot set the clipboard: {}", SDL_GetError());
      return false;
    }
    return true;
  }
};

}  // namespace

std::shared_ptr<IClipboard> CreateSystemClipboard(bool headless) {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  // The null test must come before strcmp, which may not receive a null driver name.
  if (headless || driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "offscreen") == 0) {
    return std::make_shared<MemoryClipboard>();
  }
  return std::make_shared<SdlClipboard>();
}

}  // namespace engine
