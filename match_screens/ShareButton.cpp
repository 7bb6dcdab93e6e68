/*
 * Builds the share button and runs a share from the tap to the closing toast. Interact checks the
 * storage permission and starts one of two routines by mode: one sends the picture already held by
 * PlayerData, the other has ImageShare render a score picture to a file, waits for it and sends
 * that. Both end in ReportShare or a failure toast. They share the sharing_ handle, so only one
 * share runs at a time, and they continue across frames, so services are looked up when they are
 * needed.
 */
#include "match_screens/ShareButton.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/AudioEnums.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/SoundManager.h"
#include "core/TextExtension.h"
#include "core/ToastUI.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/NativeAlert.h"
#include "engine/device/Permissions.h"
#include "engine/device/ShareService.h"
#include "engine/locale/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "match_screens/ImageShare.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"

namespace {

// U+FEEC (a medial heh) and U+FEEA (a final heh) in UTF-8.
constexpr std::string_view kMedialHeh = "\xEF\xBB\xAC";
// Both forms take three bytes, so swapping them keeps the text's length.
constexpr std::string_view kFinalHeh = "\xEF\xBB\xAA";

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, or the loop would keep matching
  // and inserting.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A question type read from text: the whole text a number naming a type, else nothing.
std::optional<QuestionEnums::Type> TypeFromNumber(std::int64_t value) {
  // The check is made on the wide integer before the cast, so a large value cannot wrap into a
  // valid type. Minigame2048 is the upper bound; a type numbered above it would be refused here
  // until the bound is moved.
  if (value < 0 || value > static_cast<int>(QuestionEnums::Type::Minigame2048)) return std::nullopt;
  return static_cast<QuestionEnums::Type>(value);
}

std::optional<QuestionEnums::Type> TypeFromText(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that is no digit, so "7x" is caught by the end check,
  // while an empty or overflowing text reports an error. "-3" parses and is refused by
  // TypeFromNumber.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return TypeFromNumber(value);
}

std::string ShareMessage(const std::string& url) {
  return GameText::Translate("Text_desc_share", false) + "\n" + url;
}

void Toast(const std::string& text) {
  if (ToastUI* toast = ToastUI::Instance()) toast->Show(text);
}

void ToastFailed() {
  Toast(GameText::Translate("Text_desc_share_failed", true));
}

// A folder as a player reads it: under the home folder, from "~".
std::string ShownFolder(const std::filesystem::path& folder) {
  const std::string text = folder.lexically_normal().string();
  const char* home = std::getenv("HOME");
  if (!home || !*home) return text;
  // Trailing slashes are cut so that the comparisons below work on a bare folder name. With HOME
  // set to "/home/player/", the folder "/home/player/Pictures" becomes "~/Pictures".
  std::string prefix = std::filesystem::path(home).lexically_normal().string();
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  if (text == prefix) return "~";
  // The added slash keeps a sibling such as "/home/player2" from passing as a folder inside
  // "/home/player".
  if (text.starts_with(prefix + "/")) return "~" + text.substr(prefix.size());
  return text;
}

// Tells the player where the picture went and whether the message is ready to paste.
void ReportShare(const engine::ShareResult& result) {
  // A share that reports success without a file counts as failed, since the message below needs
  // the file's folder and name.
  if (!result.ok || result.file.empty()) {
    engine::Log::Warning("[ShareButton] Sharing failed: " + result.message);
    ToastFailed();
    return;
  }
  const std::string term =
      result.textCopied ? "Text_desc_share_saved" : "Text_desc_share_saved_only";
  Toast(engine::Format(GameText::Translate(term, true), ShownFolder(result.file.parent_path()),
                       result.file.filename().string()));
}

}  // namespace

// The widget is made with an empty caption, which RefreshUI fills in the current language. The
// height has to exceed 48, or the sign's side comes out zero or negative.
ShareButton* ShareButton::Create(engine::GameObject& parent, engine::RectF r, Mode mode,
                                 const char* shortcut) {
  engine::Button* button =
      MenuWidgets::Button(parent, "ShareButton", r, "", GamePalette::kIdle, 40, shortcut);
  engine::GameObject& object = button->gameObject();
  // The share sign: three dots joined by two strokes, left of the caption.
  const float side = std::min(r.h - 48, 54.0f);
  engine::GameObject* sign =
      engine::ui::CreatePanel(object, "Sign", {26, (r.h - side) / 2, side, side});
  const engine::PointF dots[] = {{0.78f, 0.2f}, {0.22f, 0.5f}, {0.78f, 0.8f}};
  // Both strokes start at the middle dot, index 1, and run to dots 0 and 2. With a side of 54, the
  // first goes from (11.88, 27) to (42.12, 10.8): about 34.3 long and turned by about -28.2
  // degrees.
  for (const int stroke : {0, 2}) {
    const engine::PointF a{dots[1].x * side, dots[1].y * side};
    const engine::PointF b{dots[stroke].x * side, dots[stroke].y * side};
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    engine::UiImage* bar =
        engine::ui::CreateImage(*sign, "Stroke", {0, 0, length, 6}, GamePalette::kOnDark);
    bar->raycastTarget = false;
    // Placed by its centre, which it turns about.
    bar->GetComponent<engine::RectTransform>()->SetAnchored({0, 0}, length, 6, (a.x + b.x) / 2,
                                                            (a.y + b.y) / 2);
    bar->gameObject().transform().localRotation =
        std::atan2(b.y - a.y, b.x - a.x) * 180.0f / 3.14159265f;
  }
  for (const engine::PointF& d : dots) {
    engine::UiImage* dot = engine::ui::CreateImage(
        *sign, "Dot",
        {d.x * side - side * 0.16f, d.y * side - side * 0.16f, side * 0.32f, side * 0.32f},
        GamePalette::kOnDark);
    dot->shape = engine::ImageShape::Circle;
    dot->raycastTarget = false;
  }
  auto* share = object.AddComponent<ShareButton>();
  share->mode = mode;
  if (engine::GameObject* caption = object.Find("Text")) {
    // The sign begins at 26 and is side wide, so side + 40 leaves a gap of 14 before the caption.
    caption->GetComponent<engine::RectTransform>()->SetStretch({side + 40, 6, 18, 6});
    auto* label = caption->GetComponent<engine::Text>();
    label->wrap = false;
    label->bestFit = true;
    label->maxSize = label->fontSize;
    // Long captions ("Compartilhar", "Поделиться") set smaller rather than spill.
    label->minSize = label->fontSize * 0.4f;
    share->text = label;
  }
  return share;
}

void ShareButton::RefreshUI() {
  engine::Text* caption = text.get();
  if (!caption) return;
  std::string value = GameText::Translate("Text_desc_button_share", true);
  // Only the presentation form U+FEEC is matched, so this acts on text that is already shaped; a
  // plain heh passes unchanged.
  if (GameText::CurrentLanguageCode() == "fa") value = ReplaceAll(value, kMedialHeh, kFinalHeh);
  TextExtension::SetText(caption, std::move(value), caption->style, caption->fontSize, nullptr,
                         true);
}

void ShareButton::Interact() {
  SoundManager::Instance().PlaySound(SoundName::sx_button_tap);
  engine::DeviceServices& device = GameServices::Device();
  // A device without a permission service counts as granted, so sharing goes ahead there.
  if (!device.permissions || device.permissions->IsGranted(kStoragePermission)) {
    if (mode == Mode::Screenshot) {
      OneStepSharing();
    } else {
      FixedImageSharing();
    }
    return;
  }
  if (!device.alert) {
    engine::Log::Warning("[ShareButton] No alert to ask for the storage permission");
    return;
  }
  alert = true;
  // The alert is answered later, when the button may be gone; the handler goes through the Ref and
  // then does nothing.
  engine::Ref<ShareButton> self(this);
  device.alert->Show(GameText::Translate("Text_tab_title_picture", false),
                     GameText::Translate("Text_desc_ask_photos", false),
                     {GameText::Translate("Text_desc_button_confirm", false),
                      GameText::Translate("Text_desc_button_cancel", false)},
                     [self](int index) {
                       if (ShareButton* button = self.get()) button->OnAlertComplete(index);
                     });
}

void ShareButton::OnAlertComplete(int buttonIndex) {
  // Only the first button asks; the tap itself shares nothing, the player taps again.
  if (buttonIndex != 0) return;
  if (auto& permissions = GameServices::Device().permissions) {
    permissions->Request(kStoragePermission, [](bool granted) {
      engine::Log::Debugf("[ShareButton] Storage permission {}", granted ? "granted" : "refused");
    });
  }
  alert = false;
}

bool ShareButton::IsSharing() const {
  return engine().Scheduler().IsRunning(sharing_);
}

void ShareButton::OneStepSharing() {
  // A second tap during a running share is dropped, not queued.
  if (IsSharing()) return;
  sharing_ = engine().Scheduler().Start(StoredPictureRoutine(), kShareTag, this);
}

void ShareButton::FixedImageSharing() {
  if (IsSharing()) return;
  sharing_ = engine().Scheduler().Start(RenderedPictureRoutine(), kShareTag, this);
}

std::string ShareButton::QuestionTypeTitle() {
  const QuestionEnums::Type current = ModeController::Instance().CurrentQuestionType();
  std::string title = QuestionEnums::GetTypeString(current);
  auto& realtime = GameServices::Realtime();
  // Outside a connected online match there is no room or invitation to consult, so the current
  // type's title stands.
  if (ModeController::Instance().CurrentMode != ModeEnums::Type::Online ||
      !realtime.IsConnected() || realtime.OfflineMode()) {
    return title;
  }
  // The room's and the invitation's values come from another player: anything that is not a
  // question type keeps the current type's title.
  std::optional<QuestionEnums::Type> named;
  // Inside a room only its property counts, stored either as a number or as text; the invitation's
  // type is read only when there is no room. A property that is absent or out of range leaves
  // named empty, and the current title is used.
  if (const hosted::realtime::Room* room = realtime.CurrentRoom()) {
    if (const std::int32_t* number = room->GetInt("QuestionType")) {
      named = TypeFromNumber(*number);
    } else if (const std::string* raw = room->GetText("QuestionType")) {
      named = TypeFromText(*raw);
    }
    if (!named) engine::Log::Warning("[ShareButton] The room names no question type");
  } else {
    named = TypeFromText(PlayerData::_TempQuestionType);
  }
  return named ? QuestionEnums::GetTypeString(*named) : title;
}

engine::Routine ShareButton::StoredPictureRoutine() {
  const std::string url = GameConfig::REMOTE_ANDROID_URL();
  co_await engine::NextFrame();
  const auto picture = PlayerData::ShareImage();
  auto& share = GameServices::Device().share;
  // The picture may never have been stored, so both the service and the picture are checked before
  // either is used.
  if (!share || !picture || !picture->Valid()) {
    engine::Log::Warning("[ShareButton] Nothing to share the picture with");
    ToastFailed();
    co_return;
  }
  ReportShare(
      share->ShareImage(*picture, std::string(kProductName) + ".png", ShareMessage(url), ""));
}

engine::Routine ShareButton::RenderedPictureRoutine() {
  const std::string url = GameConfig::REMOTE_ANDROID_URL();
  const std::filesystem::path path = PlayerData::SHARE_PATH();
  std::error_code error;
  std::filesystem::remove(path, error);
  // Removing a file that does not exist sets no error, so a first share passes this check.
  if (error || std::filesystem::exists(path, error)) {
    // The wait below would take the earlier picture for the new one.
    engine::Log::Error("[ShareButton] The earlier picture cannot be removed: " + path.string());
    ToastFailed();
    co_return;
  }
  co_await engine::NextFrame();
  const std::string type = QuestionTypeTitle();
  ImageShare& picture = ImageShare::Instance();
  // The online picture takes both players' scores, the offline one only the local score. A false
  // return means that no picture was started, so there is nothing to wait for.
  const bool asked =
      ModeController::Instance().CurrentMode == ModeEnums::Type::Online
          ? picture.CreateOnlineScreen(PlayerData::_TempScoreLocalPlayer,
                                       PlayerData::_TempScorePlayer2, type)
          : picture.CreateOfflineScreen(PlayerData::_TempScoreLocalPlayer, type, true);
  if (!asked) {
    ToastFailed();
    co_return;
  }
  // The picture is drawn at the end of a frame and written by a worker; it reports written or
  // failed, and a wait that outlasts the bound gives up rather than keep the share open.
  const double deadline = engine().Time().unscaledTime() + kPictureWaitSeconds;
  while (picture.IsPictureBusy() && engine().Time().unscaledTime() < deadline) {
    co_await engine::NextFrame();
  }
  // The end of the loop shows only that the wait is over, perhaps by the deadline. The reported
  // state and the file itself must both confirm the picture before it is sent.
  if (picture.pictureState() != ImageShare::PictureState::Written ||
      !std::filesystem::exists(path, error)) {
    engine::Log::Warning("[ShareButton] No picture to share");
    ToastFailed();
    co_return;
  }
  auto& share = GameServices::Device().share;
  if (!share) {
    engine::Log::Warning("[ShareButton] Nothing to share the picture with");
    ToastFailed();
    co_return;
  }
  ReportShare(share->ShareFile(path, ShareMessage(url), ""));
}
