#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Small pointer ids for touches, kept from finger down to finger up.
std::map<SDL_FingerID, int>& FingerIds() {
  static std::map<SDL_FingerID, int> ids;
  return ids;
}

int PointerIdFor(SDL_FingerID finger, bool assign) {
  auto& ids = FingerIds();
  if (const auto it = ids.find(finger); it != ids.end()) return it->second;
  if (!assign) return 1;
  int id = 1;
  while (std::any_of(ids.begin(), ids.end(), [id](const auto& e) { return e.second == id; })) {
    ++id;
  }
  ids[finger] = id;
  return id;
}

void Modifiers(InputEvent& e, Uint16 mod) {
  e.shift = (mod & KMOD_SHIFT) != 0;
  e.control = (mod & KMOD_CTRL) != 0;
  e.alt = (mod & KMOD_ALT) != 0;
}

}  // namespace

std::string NormalizeKeyName(std::string_view platformName) {
  constexpr std::string_view kKeypad = "Keypad ";
  if (platformName.substr(0, kKeypad.size()) == kKeypad) {
    const std::string_view rest = platformName.substr(kKeypad.size());
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') return std::string(rest);
    if (rest == "Enter") return "Return";
  }
  return std::string(platformName);
}

Letterbox Letterbox::Fit(float windowWidth, float windowHeight, float designWidth,
                         float designHeight) {
  Letterbox box;
  if (windowWidth <= 0 || windowHeight <= 0 || designWidth <= 0 || designHeight <= 0) {
    box.area = {0, 0, designWidth, designHeight};
    return box;
  }
  box.scale = std::min(windowWidth / designWidth, windowHeight / designHeight);
  const float w = designWidth * box.scale, h = designHeight * box.scale;
  box.area = {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
  return box;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
  std::unique_ptr<Window> window(new Window());  // private constructor: factory only
  window->headless_ = options.headless;
  if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (options.headless) {
      Log::Errorf("[Window] Cannot start video: {}", SDL_GetError());
      return nullptr;
    }
    Log::Warningf("[Window] No display ({}); running headless", SDL_GetError());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::Errorf("[Window] Cannot start video: {}", SDL_GetError());
      return nullptr;
    }
    window->headless_ = true;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    window->headless_ = true;
  }
  const Uint32 flags =
      window->headless_ ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!window->window_) {
    Log::Errorf("[Window] Cannot open a window: {}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  // Headless frames are drawn in memory; nothing would ever show them on screen.
  window->renderer_ = window->headless_
                          ? Renderer::CreateOffscreen()
                          : Renderer::CreateForWindow(window->window_, options.forceSoftware);
  if (!window->renderer_) return nullptr;  // the destructor closes the window
  Log::Debugf("[Window] {} x {} ({}, {} renderer)", options.width, options.height,
              driver ? driver : "?", window->renderer_->BackendName());
  return window;
}

Window::~Window() {
  renderer_.reset();
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

int Window::Width() const {
  int w = 0;
  SDL_GetWindowSize(window_, &w, nullptr);
  return w;
}

int Window::Height() const {
  int h = 0;
  SDL_GetWindowSize(window_, nullptr, &h);
  return h;
}

Letterbox Window::CurrentLetterbox() const {
  return Letterbox::Fit(static_cast<float>(Width()), static_cast<float>(Height()),
                        static_cast<float>(renderer_->Width()),
                        static_cast<float>(renderer_->Height()));
}

void Window::Present() {
  if (headless_) return;
  SDL_Renderer* sdl = renderer_->Native();
  SDL_SetRenderTarget(sdl, nullptr);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(sdl, &outW, &outH);
  const Letterbox box = Letterbox::Fit(static_cast<float>(outW), static_cast<float>(outH),
                                       static_cast<float>(renderer_->Width()),
                                       static_cast<float>(renderer_->Height()));
  SDL_RenderSetClipRect(sdl, nullptr);
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
  SDL_RenderClear(sdl);
  const SDL_FRect dst{box.area.x, box.area.y, box.area.w, box.area.h};
  SDL_RenderCopyF(sdl, renderer_->FrameTexture(), nullptr, &dst);
  SDL_RenderPresent(sdl);
  SDL_SetRenderTarget(sdl, renderer_->FrameTexture());
}

std::vector<InputEvent> Window::PollEvents() {
  std::vector<InputEvent> events;
  const Letterbox box = CurrentLetterbox();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    InputEvent e;
    switch (ev.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID) continue;  // touches come as fingers
        e.type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown
                                                : InputEventType::PointerUp;
        e.button = ev.button.button;
        e.pressed = ev.type == SDL_MOUSEBUTTONDOWN;
        e.position =
            box.WindowToDesign({static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)});
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) continue;
        e.type = InputEventType::PointerMove;
        e.pressed = (ev.motion.state & SDL_BUTTON_LMASK) != 0;
        e.position =
            box.WindowToDesign({static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)});
        break;
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) continue;
        e.type = InputEventType::Wheel;
        const float sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        e.wheel = {ev.wheel.preciseX * sign, ev.wheel.preciseY * sign};
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        e.position = box.WindowToDesign({static_cast<float>(x), static_cast<float>(y)});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        e.type = ev.type == SDL_FINGERDOWN ? InputEventType::PointerDown
                 : ev.type == SDL_FINGERUP ? InputEventType::PointerUp
                                           : InputEventType::PointerMove;
        e.pointerId = PointerIdFor(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
        if (ev.type == SDL_FINGERUP) FingerIds().erase(ev.tfinger.fingerId);
        e.button = 1;
        e.pressed = ev.type != SDL_FINGERUP;
        e.position = box.WindowToDesign({ev.tfinger.x * static_cast<float>(Width()),
                                         ev.tfinger.y * static_cast<float>(Height())});
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        e.type = ev.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
        e.key = NormalizeKeyName(SDL_GetKeyName(ev.key.keysym.sym));
        if (e.key.empty()) continue;
        e.repeat = ev.key.repeat != 0;
        Modifiers(e, ev.key.keysym.mod);
        break;
      case SDL_TEXTINPUT:
        e.type = InputEventType::TextInput;
        e.text = ev.text.text;
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED:
            e.type = InputEventType::WindowHidden;
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            e.type = InputEventType::WindowShown;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            e.type = InputEventType::FocusLost;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            e.type = InputEventType::FocusGained;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            e.type = InputEventType::Resized;
            break;
          default:
            continue;
        }
        break;
      case SDL_QUIT:
        e.type = InputEventType::Quit;
        break;
      default:
        continue;
    }
    events.push_back(std::move(e));
  }
  return events;
}

void Window::StartTextInput() {
  SDL_StartTextInput();
}
void Window::StopTextInput() {
  SDL_StopTextInput();
}

}  // namespace engine
