/*
 * Settles whether a window is drawn by the GPU or in software. The caller asks
 * NeedsAcceleratedProbe() first, tries an accelerated renderer if told to and records its name in
 * the facts, then gets the answer from ChooseBackend(). A forcing setting goes before the
 * machine's facts in both, but the GPU is still refused when no accelerated renderer was made.
 */
#include "engine/render/RendererChoice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::optional<RenderBackend> ForcedBackend(std::string_view setting) {
  const std::string s = Lower(setting);
  if (s == "software") return RenderBackend::Software;
  if (s == "gpu") return RenderBackend::Gpu;
  return std::nullopt;
}

bool IsSoftwareRasterizer(std::string_view glRenderer) {
  const std::string name = Lower(glRenderer);
  constexpr std::array<std::string_view, 6> kSoftware = {
      "llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "basic render"};
  // Matches anywhere in the lowercased name, so "llvmpipe (LLVM 15.0.6, 256 bits)" counts as
  // software; an empty name matches nothing.
  return std::any_of(kSoftware.begin(), kSoftware.end(),
                     [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

bool NeedsAcceleratedProbe(const GpuFacts& facts, std::string_view setting) {
  // A recorded name, even an empty one, means the probe was already made.
  if (facts.acceleratedName) return false;
  const auto forced = ForcedBackend(setting);
  if (forced) return *forced == RenderBackend::Gpu;
  return facts.deviceNode;
}

RenderBackend ChooseBackend(const GpuFacts& facts, std::string_view setting) {
  const bool accelerated = facts.acceleratedName && !facts.acceleratedName->empty() &&
                           *facts.acceleratedName != "software";
  if (const auto forced = ForcedBackend(setting)) {
    return *forced == RenderBackend::Gpu && accelerated ? RenderBackend::Gpu
                                                        : RenderBackend::Software;
  }
  if (!facts.deviceNode || !accelerated) return RenderBackend::Software;
  return IsSoftwareRasterizer(facts.glRenderer) ? RenderBackend::Software : RenderBackend::Gpu;
}

bool HasGpuDeviceNode() {
  std::error_code ec;
  // With `ec`, a missing directory gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
}

}  // namespace engine
