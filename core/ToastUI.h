#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

// The toast: a short message that fades in over 1 s, stays 2 s and fades out over 1 s. Made
// from the stored template "ToastUI" on first use and kept across screens.
class ToastUI : public engine::Component {
 public:
  static constexpr const char* kTemplateName = "ToastUI";
  static constexpr float kBackgroundAlpha = 0.8f;

  // The held toast, else a new copy of the template (null when the template is missing).
  static ToastUI* Instance();

  void Awake() override;
  // The box: 560 wide, its bottom edge fixed clear of the buttons and bars along the bottom of
  // the screens, at least 110 high and growing upward with the lines of a longer text, to at
  // most 420; a text taller than that is set smaller to fit.
  static constexpr float kBoxX = 80, kBoxWidth = 560, kBoxBottom = 1090;
  static constexpr float kMinHeight = 110, kMaxHeight = 420;
  static constexpr float kPadX = 24, kPadY = 16;
  static constexpr float kFontSize = 34, kMinFontSize = 18;

  // Shows the text; a toast still showing is replaced, its fades stopped where they are.
  void Show(const std::string& text);
  engine::Text* GetText() const { return content.get(); }
  // How many toasts have been shown (tests count them).
  int ShownCount() const { return shown_; }

  engine::Ref<engine::UiImage> background;
  engine::Ref<engine::Text> content;

  // Builds the toast's template object (a canvas above the screens).
  static engine::GameObject* BuildTemplate(engine::Engine& engine, engine::GameObject* parent);

 private:
  void FadeInThenOut(engine::Component& target, float to);
  // Sizes the box to the text's lines.
  void FitBox();

  int shown_ = 0;
  static inline thread_local engine::Ref<ToastUI> m_instance;
};

// A floating text that moves from one point to another, then shrinks away.
class FXMove : public engine::Component {
 public:
  void OnEnable() override;
  void Play(const std::string& text, engine::Vec3 start, engine::Vec3 end,
            engine::GameObject* parent, std::function<void()> done);

  engine::Ref<engine::Text> text;
};
