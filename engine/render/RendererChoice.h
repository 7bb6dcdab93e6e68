#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What a window draws with: the GPU through the accelerated renderer, or SDL's software
// renderer writing straight into the window's pixels.
enum class RenderBackend { Gpu, Software };

// What is known about the machine's accelerated drawing when the choice is made.
struct GpuFacts {
  bool deviceNode = false;  // a GPU device is there to draw with
  // Known only once an accelerated renderer was tried: its backend name ("opengl", "software"
  // when that is all the library offers; empty when none could be made) and, for OpenGL, what
  // the driver calls itself ("llvmpipe (LLVM 15.0.6, 256 bits)", "AMD Radeon ...").
  std::optional<std::string> acceleratedName;
  std::string glRenderer;
};

// The environment variable that forces a backend: "software" or "gpu" ("auto" or unset lets
// the machine decide).
inline constexpr const char* kRendererVariable = "ARENA_RENDERER";

// "software" / "gpu" (any case); nothing for "auto", an empty or an unknown value.
std::optional<RenderBackend> ForcedBackend(std::string_view setting);
// Whether an OpenGL driver's name is that of a rasteriser running on the CPU.
bool IsSoftwareRasterizer(std::string_view glRenderer);
// Whether the decision needs an accelerated renderer tried first (it costs a driver load, so
// it is only tried when a GPU is there or the setting asks for one).
bool NeedsAcceleratedProbe(const GpuFacts& facts, std::string_view setting);
// The backend: a forced one when the setting names one (the GPU only when an accelerated
// renderer could be made), else the GPU when the accelerated renderer draws on a GPU, else
// software.
RenderBackend ChooseBackend(const GpuFacts& facts, std::string_view setting);

// Whether this machine has a GPU device node (a DRM render node or a vendor device).
bool HasGpuDeviceNode();

}  // namespace engine
