/*
 * Opens the SDL window, picks what draws it, shows finished frames in it and turns SDL's events
 * into InputEvents in design coordinates. The frame is kept at the letterboxed size of the window,
 * so it is copied out pixel for pixel with black bars around it, and the same letterbox maps
 * pointer positions back. A resize event refits the frame during PollEvents(). `presentAll_`
 * carries the need for a full repaint from there to the next Present(). Without a display
 * everything runs headless: frames are drawn in memory and Present() does nothing.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// Gives a new finger the lowest id not in use: with 1 and 2 down, lifting 1 makes the next finger
// 1 again. A finger never seen going down gets 1 and is not stored.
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
  // substr() stops at the end of a shorter name, so this comparison needs no length check. "Keypad
  // 7" becomes "7", while "Keypad +" is returned unchanged.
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
  // Avoids dividing by zero and leaves the scale at its initial value.
  if (windowWidth <= 0 || windowHeight <= 0 || designWidth <= 0 || designHeight <= 0) {
    box.area = {0, 0, designWidth, designHeight};
    return box;
  }
  // The smaller ratio lets the whole design fit. A 720 x 1280 design in a 1440 x 1280 window gets
  // min(2, 1) = 1 and the area {360, 0, 720, 1280}.
  box.scale = std::min(windowWidth / designWidth, windowHeight / designHeight);
  const float w = designWidth * box.scale, h = designHeight * box.scale;
  box.area = {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
  return box;
}

// Snaps the fitted area to whole pixels but keeps the exact scale. For a 720 x 1280 design in a
// 1000 x 1001 window, the width 563.06 becomes 563 and the left bar floor(218.5) = 218.
Letterbox Letterbox::FitPixels(int windowWidth, int windowHeight) {
  const Letterbox exact = Fit(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
  Letterbox box;
  box.scale = exact.scale;
  // At least one pixel each way, so a very narrow window still gets a frame that can be made.
  const float w = std::max(1.0f, std::round(exact.area.w));
  const float h = std::max(1.0f, std::round(exact.area.h));
  box.area = {std::floor((static_cast<float>(windowWidth) - w) / 2),
              std::floor((static_cast<float>(windowHeight) - h) / 2), w, h};
  if (windowWidth <= 0 || windowHeight <= 0) box.area = exact.area;
  return box;
}

namespace {

// What the OpenGL driver behind an accelerated renderer calls itself ("" when not OpenGL).
std::string GlRendererName(const std::string& backend) {
  // A prefix test, so "opengles2" passes as well as "opengl".
  if (backend.rfind("opengl", 0) != 0) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  // Looked up at run time, so the engine need not link to OpenGL. The call reads the current
  // context, hence it comes right after the accelerated renderer is created.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
  std::unique_ptr<Window> window(new Window());  // private constructor: factory only
  window->headless_ = options.headless;
  // SDL picks its video driver while the subsystem starts, so the hint has to come first.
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
  // These drivers show nothing, and SDL may have picked one without the options asking for it, for
  // instance through its own environment variable.
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    window->headless_ = true;
  }
  // The option goes before the environment variable, which is read only when the option is empty.
  std::string setting = options.renderer;
  if (setting.empty()) {
    if (const char* env = std::getenv(kRendererVariable)) setting = env;
  }
  GpuFacts facts;
  facts.deviceNode = !window->headless_ && HasGpuDeviceNode();
  // Decided before the window exists because its creation flags depend on it.
  const bool probe = !window->headless_ && NeedsAcceleratedProbe(facts, setting);
  // A window made for OpenGL up front is not made a second time by the accelerated renderer.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!window->headless_) {
    flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    if (probe) flags |= SDL_WINDOW_OPENGL;
  }
  window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!window->window_) {
    Log::Errorf("[Window] Cannot open a window: {}", SDL_GetError());
    // The destructor shuts video down only when there is a window, so this path has to do it
    // itself.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  if (window->headless_) {
    // Headless frames are drawn in memory at the design size; nothing shows them on screen.
    window->renderer_ = Renderer::CreateOffscreen();
    if (!window->renderer_) return nullptr;  // the destructor closes the window
    window->presentAll_ = false;
    Log::Debugf("[Window] headless ({} renderer)", window->renderer_->BackendName());
    return window;
  }
  std::unique_ptr<Renderer> accelerated;
  if (probe) {
    accelerated = Renderer::CreateAccelerated(window->window_);
    // An empty name records that the probe failed, which is different from no probe at all.
    facts.acceleratedName = accelerated ? accelerated->BackendName() : std::string();
    if (accelerated) facts.glRenderer = GlRendererName(accelerated->BackendName());
  }
  window->backend_ = ChooseBackend(facts, setting);
  if (window->backend_ == RenderBackend::Gpu) {
    // Not null here: the GPU is chosen only with a non-empty backend name, and only a created
    // accelerated renderer supplies one.
    window->renderer_ = std::move(accelerated);
  } else {
    // SDL does not allow a window's surface to be used together with a renderer on that window, so
    // the tried one goes before Present() asks for the surface.
    accelerated.reset();
    // The window's own pixels, not a texture of an accelerated renderer standing in for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window->renderer_ = Renderer::CreateOffscreen(options.width, options.height);
  }
  if (!window->renderer_) return nullptr;
  // The software frame was made at the requested size with scale 1; this gives it the letterboxed
  // size and scale of the actual window.
  window->FitFrame();
  Log::Debugf("[Window] {} x {} ({}, {} renderer{}{})", options.width, options.height,
              driver ? driver : "?", window->renderer_->BackendName(),
              facts.glRenderer.empty() ? "" : " on ", facts.glRenderer);
  return window;
}

Window::~Window() {
  // The renderer goes before the window because an accelerated one is tied to it.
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
  if (headless_) return Letterbox::Fit(static_cast<float>(Width()), static_cast<float>(Height()));
  return Letterbox::FitPixels(Width(), Height());
}

// Returns true only when the frame was really resized. Headless frames keep the size they were
// made with.
bool Window::FitFrame() {
  if (headless_) return false;
  int w = 0, h = 0;
  if (backend_ == RenderBackend::Gpu) {
    SDL_GetRendererOutputSize(renderer_->Native(), &w, &h);
  } else {
    SDL_GetWindowSize(window_, &w, &h);
  }
  const Letterbox box = Letterbox::FitPixels(w, h);
  const int fw = static_cast<int>(box.area.w), fh = static_cast<int>(box.area.h);
  // Comparing the float scale exactly works because the same window size gives the same result
  // each time.
  if (fw == renderer_->Width() && fh == renderer_->Height() &&
      box.scale == renderer_->ViewScale()) {
    return false;
  }
  presentAll_ = true;
  return renderer_->Resize(fw, fh, box.scale);
}

void Window::Present() {
  Damage all;
  all.SetAll({0, 0, renderer_->Width(), renderer_->Height()});
  presentAll_ = true;
  Present(all);
}

void Window::Present(const Damage& changed) {
  // An empty change still goes through while a full repaint is pending.
  if (headless_ || (changed.Empty() && !presentAll_)) return;
  SDL_Renderer* sdl = renderer_->Native();
  if (backend_ == RenderBackend::Gpu) {
    // What a GPU shows after a swap is undefined: the whole frame goes out every time.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(sdl, &outW, &outH);
    const Letterbox box = Letterbox::FitPixels(outW, outH);
    // The frame texture is normally the render target; null selects the window itself until the
    // copy is shown.
    SDL_SetRenderTarget(sdl, nullptr);
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    // Uses the frame's own size, so the copy is not scaled even if the output size has just
    // changed.
    const SDL_Rect dst{static_cast<int>(box.area.x), static_cast<int>(box.area.y),
                       renderer_->Width(), renderer_->Height()};
    SDL_RenderCopy(sdl, renderer_->FrameTexture(), nullptr, &dst);
    SDL_RenderPresent(sdl);
    // Later drawing and reading expect the frame texture to be the target again.
    SDL_SetRenderTarget(sdl, renderer_->FrameTexture());
    presentAll_ = false;
    return;
  }
  // Fetched on every call, since SDL invalidates the surface when the window is resized.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) {
    Log::Warningf("[Window] No window surface: {}", SDL_GetError());
    return;
  }
  const Letterbox box = Letterbox::FitPixels(surface->w, surface->h);
  const int ox = static_cast<int>(box.area.x), oy = static_cast<int>(box.area.y);
  const PixelRect window{0, 0, surface->w, surface->h};
  std::vector<PixelRect> parts;
  if (presentAll_) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    parts.push_back({0, 0, renderer_->Width(), renderer_->Height()});
  } else {
    parts = changed.Rects();
  }
  std::vector<SDL_Rect> shown;
  for (const PixelRect& part : parts) {
    const PixelRect frame = part.Intersect({0, 0, renderer_->Width(), renderer_->Height()});
    // Moves the part from frame to window pixels and cuts it to the surface, because the pixels
    // are written straight into its memory. With a left bar of 218, frame column 10 lands on 228,
    // and `from` turns it back into 10.
    const PixelRect target =
        PixelRect{frame.x + ox, frame.y + oy, frame.w, frame.h}.Intersect(window);
    if (target.Empty()) continue;
    const SDL_Rect from{target.x - ox, target.y - oy, target.w, target.h};
    // Rows are stepped by pitch, which may include padding. At 4 bytes per pixel and a pitch of
    // 4000, target (218, 10) starts at byte 40000 + 872 = 40872.
    auto* pixels = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<ptrdiff_t>(target.y) * surface->pitch +
                   static_cast<ptrdiff_t>(target.x) * surface->format->BytesPerPixel;
    if (SDL_RenderReadPixels(sdl, &from, surface->format->format, pixels, surface->pitch) != 0) {
      Log::Warningf("[Window] Cannot show the frame: {}", SDL_GetError());
      return;
    }
    shown.push_back({target.x, target.y, target.w, target.h});
  }
  // A full repaint also painted the bars, which lie outside the rectangles in `shown`.
  if (presentAll_) {
    SDL_UpdateWindowSurface(window_);
  } else if (!shown.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size()));
  }
  presentAll_ = false;
}

bool Window::WaitForEvent(double seconds) {
  // Only looks at the queue: the event stays there for PollEvents().
  if (seconds <= 0)
    return SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  // Rounds up so that a wait of 0.0004 s becomes 1 ms and not 0, and caps at an hour so that the
  // conversion to int cannot overflow.
  const int ms = static_cast<int>(std::ceil(std::min(seconds, 3600.0) * 1000.0));
  return SDL_WaitEventTimeout(nullptr, ms) == 1;
}

// Ends a WaitForEvent() early, also from another thread. PollEvents() drops this event as an
// unknown type.
void Window::Wake() {
  SDL_Event ev{};
  ev.type = SDL_USEREVENT;
  SDL_PushEvent(&ev);
}

std::vector<InputEvent> Window::PollEvents() {
  std::vector<InputEvent> events;
  const Letterbox box = CurrentLetterbox();
  SDL_Event ev;
  // Inside the switch, `break` leads to the push at the bottom, while `continue` drops the event
  // and takes the next one.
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
        // SDL reports reversed values for flipped ("natural") scrolling; the sign turns them back.
        const float sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        e.wheel = {ev.wheel.preciseX * sign, ev.wheel.preciseY * sign};
        int x = 0, y = 0;
        // The pointer's current position stands for the place of the wheel turn.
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
        // The id is looked up before the finger is forgotten, so the up event carries the same id
        // as its down event.
        e.pointerId = PointerIdFor(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
        if (ev.type == SDL_FINGERUP) FingerIds().erase(ev.tfinger.fingerId);
        e.button = 1;
        e.pressed = ev.type != SDL_FINGERUP;
        // SDL gives finger positions as fractions of the window: 0.5 in a 1000 pixel wide window
        // is 500.
        e.position = box.WindowToDesign({ev.tfinger.x * static_cast<float>(Width()),
                                         ev.tfinger.y * static_cast<float>(Height())});
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        e.type = ev.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
        e.key = NormalizeKeyName(SDL_GetKeyName(ev.key.keysym.sym));
        // Keys SDL has no name for are not reported.
        if (e.key.empty()) continue;
        e.repeat = ev.key.repeat != 0;
        Modifiers(e, ev.key.keysym.mod);
        break;
      case SDL_TEXTINPUT:
        e.type = InputEventType::TextInput;
        // SDL sends UTF-8, so one character may take several bytes.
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
            FitFrame();
            // Set here as well because FitFrame() leaves it alone when the frame's size and scale
            // stay the same, though the bars may have changed.
            presentAll_ = true;
            e.type = InputEventType::Resized;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            presentAll_ = true;  // shown again after being covered: repaint it whole
            continue;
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

// Asks SDL for the text events that PollEvents() reports as TextInput, until StopTextInput() ends
// them.
void Window::StartTextInput() {
  SDL_StartTextInput();
}
void Window::StopTextInput() {
  SDL_StopTextInput();
}

}  // namespace engine
