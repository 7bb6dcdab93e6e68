#pragma once

namespace engine {

// Something with an opacity that fades can drive (images, labels). Implemented by components.
class IAlpha {
 public:
  virtual ~IAlpha() = default;
  virtual float Alpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

}  // namespace engine
