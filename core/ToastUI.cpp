/*
 * Shows one short message at a time above the screens, and flies small texts from one point to
 * another. The toast is copied from its template on first use and then held. Showing a text sets
 * the label, sizes the box from the laid-out lines, stops the running fades and starts new ones,
 * so the sizing must come after the text is set.
 */
#include "core/ToastUI.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

// When no copy can be made the reference stays unset, so callers must accept null and the next
// call tries again. The reference is thread-local: a call from another thread would make a toast
// of its own.
ToastUI* ToastUI::Instance() {
  if (ToastUI* held = m_instance.get()) return held;
  engine::Engine& e = GameServices::Engine();
  engine::GameObject* copy = e.Templates().Instantiate(kTemplateName);
  if (!copy) return nullptr;
  copy->root().SetPersistent(true);
  m_instance = copy->GetComponentInChildren<ToastUI>(true);
  return m_instance.get();
}

void ToastUI::Awake() {
  if (!background) background = GetComponentInChildren<engine::UiImage>(true);
  if (!content) content = GetComponentInChildren<engine::Text>(true);
  // Hidden until the first toast.
  if (background) background->SetAlpha(0);
  if (content) content->SetAlpha(0);
}

void ToastUI::Show(const std::string& text) {
  if (!background || !content) {
    engine::Log::Warning("[ToastUI] The toast has no background or label");
    return;
  }
  TextExtension::SetText(content.get(), text, engine::kStyleNormal, 0, nullptr, true);
  ++shown_;
  FitBox();
  // The fades of an earlier toast stop where they are (not completed, so their fade-out never
  // starts and cannot cut this toast short).
  engine().Tweens().Kill(*background, false);
  engine().Tweens().Kill(*content, false);
  // Both start again from clear, since the stopped fades may have left them half visible.
  background->SetAlpha(0);
  content->SetAlpha(0);
  FadeInThenOut(*background, kBackgroundAlpha);
  FadeInThenOut(*content, 1.0f);
}

void ToastUI::FitBox() {
  engine::Text* label = content.get();
  auto* box = background->GetComponent<engine::RectTransform>();
  if (!label || !box) return;
  // A tall text before this one may have left best fit on, so the size is put back before
  // measuring.
  label->fontSize = kFontSize;
  label->bestFit = false;
  label->wrap = true;
  engine::UiSystem& ui = engine::UiSystem::Of(engine());
  const float inner = kBoxWidth - 2 * kPadX;
  const auto layout = label->Layout(ui.Text(), ui.Locale(), inner, 0);
  // Without a layout one line of 34 is assumed: 34 + 32 = 66, which becomes the least height of
  // 110.
  const float lines = layout ? layout->height : kFontSize;
  const float height = std::clamp(lines + 2 * kPadY, kMinHeight, kMaxHeight);
  if (lines + 2 * kPadY > kMaxHeight) {
    // Still too tall: the largest size that fits the tallest box.
    label->bestFit = true;
    label->maxSize = kFontSize;
    label->minSize = kMinFontSize;
  }
  box->SetTopLeft(kBoxX, kBoxBottom - height, kBoxWidth, height);
}

// The callback holds a Ref and does nothing if the target is gone by the time the fade-in ends.
void ToastUI::FadeInThenOut(engine::Component& target, float to) {
  engine::Ref<engine::Component> ref(&target);
  engine().Tweens().Fade(target, to, 1.0f).OnComplete([ref] {
    if (engine::Component* c = ref.get()) c->engine().Tweens().Fade(*c, 0.0f, 1.0f).SetDelay(2.0f);
  });
}

engine::GameObject* ToastUI::BuildTemplate(engine::Engine& e, engine::GameObject* parent) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* root = e.CreateObject(kTemplateName, parent);
  // Above the popups, so a toast raised from a popup is seen.
  root->AddComponent<engine::Canvas>()->sortOrder = 28000;
  root->AddComponent<engine::RectTransform>()->SetStretch();
  engine::GameObject* panel = e.CreateObject("Background", root);
  panel->AddComponent<engine::RectTransform>()->SetTopLeft(kBoxX, kBoxBottom - kMinHeight,
                                                           kBoxWidth, kMinHeight);
  auto* image = panel->AddComponent<engine::UiImage>();
  image->SetColor({20, 24, 36, 255});
  image->shape = engine::ImageShape::Rounded;
  image->cornerRadius = 30;
  image->raycastTarget = false;
  engine::GameObject* label = e.CreateObject("Content", panel);
  // Stretched inside the box with the paddings as margins, so the label follows when FitBox
  // resizes the box.
  label->AddComponent<engine::RectTransform>()->SetStretch({kPadX, kPadY, kPadX, kPadY});
  auto* text = label->AddComponent<engine::Text>();
  text->fontSize = kFontSize;
  text->alignment = engine::TextAlign::MiddleCenter;
  text->richText = false;
  auto* toast = root->AddComponent<ToastUI>();
  toast->background = image;
  toast->content = text;
  return root;
}

// Zero scale keeps the text unseen until Play sets it to full size.
void FXMove::OnEnable() {
  gameObject().transform().localScale = {0, 0, 0};
}

// The parent is set before the start point, because both points are local to it. The move ends
// after 0.1 + 0.2 = 0.3 s, and the shrinking at 0.3 + 0.5 + 0.3 = 1.1 s.
void FXMove::Play(const std::string& value, engine::Vec3 start, engine::Vec3 end,
                  engine::GameObject* parent, std::function<void()> done) {
  engine::GameObject& object = gameObject();
  object.transform().localScale = {1, 1, 1};
  if (text) text->text = value;
  if (parent) object.SetParent(parent);
  object.transform().localPosition = start;
  engine::Ref<engine::GameObject> self(&object);
  engine()
      .Tweens()
      .Move(object, end, 0.2f)
      .SetDelay(0.1f)
      .SetEase(engine::Ease::InFlash)
      .OnComplete([self, done = std::move(done)] {
        // The caller's function runs before the shrinking and may destroy this object, so self is
        // asked only afterwards.
        if (done) done();
        if (engine::GameObject* o = self.get()) {
          o->engine()
              .Tweens()
              .Scale(*o, {0, 0, 0}, 0.3f)
              .SetDelay(0.5f)
              .SetEase(engine::Ease::Flash);
        }
      });
}
