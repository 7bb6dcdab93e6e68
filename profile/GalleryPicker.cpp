/*
 * Shows the gallery's pictures in a full-screen list and answers its caller once, with the picked
 * path or with nothing. Open builds the screen and gives the list its callbacks, which make rows
 * and fill them through BindRow. A click on a row leads to Pick and the top bar's button to
 * Cancel; both end in Finish, which closes the screen and gives the answer. OnDestroy answers when
 * the screen goes away without Finish.
 */
#include "profile/GalleryPicker.h"

#include "core/GameServices.h"
#include "core/GameText.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OvalCrop.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/VirtualList.h"
#include "profile/ProfileWidgets.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/UiKit.h"

namespace {

// Used for the row panel and for the list's item size, which must agree. The card takes 120 - 16 =
// 104 of it, starting at 8, which leaves 16 between neighbouring cards.
constexpr float kRowHeight = 120;
// The picker now open on this thread. It is cleared only by the picker it names, so an old one
// destroyed late cannot wipe out its successor.
thread_local engine::Ref<GalleryPicker> open_;

// BindRow finds these parts by the paths "Face", "Face/Name" and "Face/Thumbnail", so a rename
// here must be made there too.
engine::GameObject* CreateRow(engine::GameObject& content) {
  engine::GameObject* row = engine::ui::CreatePanel(content, "Picture", {0, 0, 640, kRowHeight});
  engine::UiImage* card =
      MenuWidgets::Card(*row, "Face", {0, 8, 640, kRowHeight - 16}, GamePalette::kCard, 28);
  card->gameObject().AddComponent<engine::Button>();
  engine::UiImage* thumb = engine::ui::CreateImage(card->gameObject(), "Thumbnail", {14, 4, 96, 96},
                                                   engine::colors::kWhite);
  // The thumbnail and the name let the pointer through, so a press on them reaches the card's
  // button.
  thumb->raycastTarget = false;
  engine::Text* name =
      UiKit::Label(card->gameObject(), "Name", {130, 0, 490, 104}, 30, GamePalette::kInk,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  // A file name is shown as it is, even if it holds characters that look like markup.
  name->richText = false;
  name->raycastTarget = false;
  return row;
}

}  // namespace

GalleryPicker* GalleryPicker::Open(engine::Engine& e, const std::string& title, Done done) {
  // The earlier caller gets its empty answer before the new picker is built, so no caller is left
  // waiting.
  if (GalleryPicker* old = open_.get()) old->Cancel();
  engine::Engine::BuildScope build(e);
  engine::GameObject* root = engine::ui::CreateCanvas(e, kObjectName, 30000);
  engine::UiImage* field = engine::ui::CreateImage(*root, "Background", engine::Canvas::FrameRect(),
                                                   engine::colors::kWhite);
  field->SetColor(GamePalette::kBackgroundTop);
  field->gradientTo = GamePalette::kBackgroundBottom;
  auto* picker = root->AddComponent<GalleryPicker>();
  picker->done_ = std::move(done);
  open_ = picker;
  engine::Ref<GalleryPicker> self(picker);
  engine::Text* heading = ProfileWidgets::TopBar(*root, "CancelButton", [self] {
    if (GalleryPicker* p = self.get()) p->Cancel();
  });
  // The pick's own heading when the caller gives none.
  if (title.empty()) {
    ProfileWidgets::SetTerm(heading, "select_profile_picture", engine::kStyleBold);
  } else {
    heading->richText = false;
    heading->text = title;
  }

  const auto& gallery = GameServices::Device().gallery;
  // Without a gallery the list stays empty, which leads to the message below.
  if (gallery) picker->pictures = gallery->ListPictures();
  engine::GameObject* view = engine::ui::CreatePanel(*root, "Pictures", {40, 180, 640, 1060});
  view->AddComponent<engine::RectMask>();
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  engine::GameObject* content = engine::ui::CreatePanel(*view, "Content", {0, 0, 640, 1060});
  scroll->content = content->GetComponent<engine::RectTransform>();
  auto* list = view->AddComponent<engine::VirtualList>();
  list->itemSize = kRowHeight;
  list->createRow = [](engine::GameObject& c) { return CreateRow(c); };
  list->bindRow = [self](engine::GameObject& row, int index) {
    if (GalleryPicker* p = self.get()) p->BindRow(row, index);
  };
  // Set after the row height and both callbacks, since the list needs them to make and fill rows.
  list->ResetItems(static_cast<int>(picker->pictures.size()));
  picker->list = list;
  // A missing or empty folder says so, and where pictures are looked for.
  if (picker->pictures.empty()) {
    engine::UiImage* card =
        MenuWidgets::Card(*root, "EmptyMessage", {60, 220, 600, 300}, GamePalette::kCard, 36);
    engine::Text* message = UiKit::Label(card->gameObject(), "Message", {30, 24, 540, 170}, 32,
                                         GamePalette::kInk, UiKit::kMenuText);
    message->wrap = true;
    ProfileWidgets::SetTerm(message, "Text_desc_gallery_empty");
    // With no gallery the path is empty and the folder line stays blank.
    const std::filesystem::path folder = gallery ? gallery->Folder() : std::filesystem::path();
    engine::Text* where = UiKit::Label(card->gameObject(), "Folder", {30, 200, 540, 70}, 30,
                                       GamePalette::kIdleDeep, UiKit::kMenuText);
    where->richText = false;
    where->wrap = false;
    where->bestFit = true;
    where->maxSize = 30;
    where->minSize = 12;
    where->style = engine::kStyleBold;
    where->text = folder.string();
  }
  return picker;
}

// A row can be bound again to another picture, so its name, thumbnail and click are all replaced.
void GalleryPicker::BindRow(engine::GameObject& row, int index) {
  if (index < 0 || index >= static_cast<int>(pictures.size())) return;
  if (engine::GameObject* name = row.Find("Face/Name"))
    name->GetComponent<engine::Text>()->text =
        pictures[static_cast<size_t>(index)].filename().string();
  if (engine::GameObject* thumb = row.Find("Face/Thumbnail"))
    thumb->GetComponent<engine::UiImage>()->SetPixels(Thumbnail(index));
  if (engine::GameObject* face = row.Find("Face")) {
    auto* button = face->GetComponent<engine::Button>();
    // Without this, a row bound to picture 3 and later to 12 would keep the click for 3 beside the
    // new one.
    button->onClick.DisconnectAll();
    engine::Ref<GalleryPicker> self(this);
    button->onClick.Connect([self, index] {
      if (GalleryPicker* p = self.get()) p->Pick(index);
    });
  }
}

// Loads a picture when its row is first bound and keeps the small copy by index, so the order of
// pictures must not change while the picker is open. The index is not checked here; BindRow has
// done so.
std::shared_ptr<const engine::Image> GalleryPicker::Thumbnail(int index) {
  if (auto it = thumbnails_.find(index); it != thumbnails_.end()) return it->second;
  std::shared_ptr<const engine::Image> thumb;
  const auto& gallery = GameServices::Device().gallery;
  if (gallery) {
    if (auto picture = gallery->Load(pictures[static_cast<size_t>(index)])) {
      engine::Image small =
          engine::CropOval(*picture, engine::CenteredSelection(picture->width, picture->height),
                           kThumbnail, kThumbnail);
      if (small.Valid()) thumb = std::make_shared<const engine::Image>(std::move(small));
    }
  }
  // A failed load is stored as null too, so an unreadable file is not loaded again each time its
  // row comes back.
  thumbnails_[index] = thumb;
  return thumb;
}

void GalleryPicker::Pick(int index) {
  if (index < 0 || index >= static_cast<int>(pictures.size())) return;
  Finish(pictures[static_cast<size_t>(index)]);
}

void GalleryPicker::Cancel() {
  Finish(std::nullopt);
}

void GalleryPicker::Finish(std::optional<std::filesystem::path> picked) {
  // The callback is taken out first and called last, when this picker is no longer the open one.
  // The callback can then open another picker without cancelling this one again.
  Done done = std::move(done_);
  // A moved-from std::function is not sure to be empty. Clearing it keeps OnDestroy, or a second
  // Finish, from answering again.
  done_ = nullptr;
  if (open_.get() == this) open_.reset();
  if (!IsBeingDestroyed()) engine::Destroy(&gameObject());
  if (done) done(std::move(picked));
}

void GalleryPicker::OnDestroy() {
  // After Finish the callback is already empty, so this path then gives no second answer.
  if (open_.get() == this) open_.reset();
  // Closed some other way (a screen load): nothing was picked.
  if (Done done = std::move(done_)) done(std::nullopt);
}
