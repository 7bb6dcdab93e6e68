/*
 * Fills a hidden result picture, draws it off screen and saves it as a PNG file in the background.
 * The create calls set the labels and trophy, then start a routine that gets a renderer from one
 * worker thread, draws through the camera a part per frame and passes the finished pixels to a
 * second worker for writing. Progress travels in a shared Job whose atomic state both threads use.
 * The camera's part calls must come in order: BeginParts or RestartParts, DrawPart until Done,
 * then TakePicture. Helpers at the end blend images and format texts.
 */
#include "match_screens/ImageShare.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/ModeEnums.h"
#include "core/PlayerData.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/storage/PngCodec.h"
#include "engine/text/RichText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "match_screens/TrophyGraphic.h"
#include "uikit/GamePalette.h"

namespace {

engine::Ref<ImageShare>& Slot() {
  thread_local engine::Ref<ImageShare> slot;
  return slot;
}

// A label without wrapping that shrinks to fit its rectangle, from the given size down to 40% of
// it: the score asks for 300 and may go down to 120.
engine::Text* PictureLabel(engine::GameObject& parent, const std::string& name, engine::RectF r,
                           float size, engine::Color color) {
  engine::Text* label = engine::ui::CreateText(parent, name, r, "", size, color);
  label->bestFit = true;
  label->maxSize = size;
  label->minSize = size * 0.4f;
  label->wrap = false;
  return label;
}

// The picture as laid out at 1920 x 1080: the titles on top, the score on a white card in the
// middle with the trophy on its corner, the game's name at the bottom.
engine::GameObject* BuildTemplate(engine::Engine& e, engine::GameObject* parent) {
  engine::Engine::BuildScope build(e);
  engine::GameObject* root = e.CreateObject(ImageShare::kTemplateName, parent);
  root->AddComponent<engine::RectTransform>()->SetTopLeft(0, 0, ImageShare::RES_WIDTH,
                                                          ImageShare::RES_HEIGHT);
  auto* share = root->AddComponent<ImageShare>();
  share->captureCamera = root->AddComponent<CaptureCamera>();

  engine::UiImage* background = engine::ui::CreateImage(*root, "Background", {0, 0, 1920, 1080});
  background->gameObject().GetComponent<engine::RectTransform>()->SetStretch();
  background->raycastTarget = false;
  share->background = background;

  share->mode = PictureLabel(*root, "Mode", {160, 70, 1600, 150}, 130, GamePalette::kOnDark);
  share->questionType =
      PictureLabel(*root, "QuestionType", {160, 215, 1600, 90}, 70, GamePalette::kTime);

  engine::UiImage* shadow =
      engine::ui::CreateImage(*root, "CardShadow", {376, 352, 1200, 470}, {0, 0, 0, 70});
  shadow->shape = engine::ImageShape::Rounded;
  shadow->cornerRadius = 90;
  engine::UiImage* card =
      engine::ui::CreateImage(*root, "Card", {360, 330, 1200, 470}, GamePalette::kCard);
  card->shape = engine::ImageShape::Rounded;
  card->cornerRadius = 90;
  card->gradientTo = GamePalette::kCardShade;
  share->score =
      PictureLabel(card->gameObject(), "Score", {60, 30, 1080, 410}, 300, GamePalette::kIdleDeep);
  // The card's outline is an image of its own, so that the picture drawn in parts makes its
  // two large shapes in two frames; the score keeps clear of the outline.
  engine::UiImage* outline =
      engine::ui::CreateImage(*root, "CardOutline", {360, 330, 1200, 470}, GamePalette::kCard);
  outline->shape = engine::ImageShape::Rounded;
  outline->cornerRadius = 90;
  outline->fillCenter = false;
  outline->outlineWidth = 12;
  outline->outlineColor = GamePalette::kIdle;
  outline->raycastTarget = false;

  share->trophy = TrophyGraphic::Build(*root, {1450, 190, 250, 230}, "Trophy");

  engine::Text* name =
      PictureLabel(*root, "GameName", {160, 880, 1600, 120}, 96, GamePalette::kOnDarkSoft);
  name->text = "Arena";
  name->style = engine::kStyleBold;
  return root;
}

float Unit(std::uint8_t v) {
  return static_cast<float>(v) / 255.0f;
}

// Clamps before scaling, since an additive blend can go past 1: 1.1 gives 255 instead of wrapping
// around. Rounding to nearest lets Byte undo Unit exactly, so an unchanged channel keeps its
// value.
std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

using Pixel = std::array<float, 4>;

// Mixes foreground pixel f over background pixel b, alpha last. In simple mode alphaBlended means
// that f's colour already carries its alpha: b 0.2, f 0.5 and a 0.5 give 0.5 + 0.2 * 0.5 = 0.6.
// Without it f is weighted here: 0.2 + (0.5 - 0.2) * 0.5 = 0.35.
Pixel Blend(const Pixel& b, const Pixel& f, ImageShare::Combination combination,
            bool alphaBlended) {
  using C = ImageShare::Combination;
  const float a = f[3];
  Pixel out{};
  switch (combination) {
    case C::simple:
      for (size_t i = 0; i < 4; ++i) {
        out[i] =
            alphaBlended ? f[i] + b[i] * (1 - a) : b[i] + (f[i] - b[i]) * std::clamp(a, 0.f, 1.f);
      }
      return out;
    case C::gameViewAndMockupScreen:
      // The background's alpha acts as a mask: where it is above 0 the foreground pixel replaces
      // it whole, its own alpha included, and elsewhere the background stays.
      return b[3] > 0 ? f : b;
    case C::shadow:
    case C::mockupAndMockupScreen:
      for (size_t i = 0; i < 3; ++i) out[i] = f[i] * a + b[i] * (1 - a);
      out[3] = b[3] * (1 - a) + a;
      return out;
  }
  return out;  // any other value: every channel 0
}

}  // namespace

// ---- CaptureCamera --------------------------------------------------------------------------

std::optional<engine::Image> CaptureCamera::Render(int width, int height) {
  if (width <= 0 || height <= 0 || viewWidth <= 0 || viewHeight <= 0 ||
      !gameObject().activeInHierarchy()) {
    return std::nullopt;
  }
  auto renderer = engine::Renderer::CreateOffscreen(width, height);
  if (!renderer) {
    engine::Log::Error("[ImageShare] No renderer for the picture");
    return std::nullopt;
  }
  renderer->BeginFrame(clearColor);
  // Maps view units to picture pixels: 960 x 540 from a 1920 x 1080 view gives 0.5 both ways.
  // Another aspect ratio stretches the picture.
  const float sx = static_cast<float>(width) / viewWidth;
  const float sy = static_cast<float>(height) / viewHeight;
  const bool scaled = sx != 1 || sy != 1;
  if (scaled) renderer->PushTransform(engine::Transform2D::Scale(sx, sy));
  engine::UiSystem::Of(engine()).DrawSubtree(*renderer, gameObject(),
                                             {0, 0, viewWidth, viewHeight});
  if (scaled) renderer->PopTransform();
  renderer->EndFrame();
  return renderer->ReadFrame();
}

// Defined here, where Renderer is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
CaptureCamera::~CaptureCamera() = default;

// Resets the counters and opens a frame whose scale stays pushed until DrawPart() has recorded the
// last child. The arguments come by value, which lets RestartParts() pass the members themselves:
// they are moved out before being assigned back.
bool CaptureCamera::BeginParts(std::unique_ptr<engine::Renderer> renderer, engine::Image rows) {
  parts_ = std::move(renderer);
  rows_ = std::move(rows);
  nextChild_ = 0;
  partsDrawn_ = 0;
  recorded_ = false;
  rowsDrawn_ = 0;
  if (!parts_ || viewWidth <= 0 || viewHeight <= 0 || !gameObject().activeInHierarchy()) {
    parts_.reset();
    rows_ = {};
    return false;
  }
  parts_->BeginFrame(clearColor);
  const float sx = static_cast<float>(parts_->Width()) / viewWidth;
  const float sy = static_cast<float>(parts_->Height()) / viewHeight;
  scaled_ = sx != 1 || sy != 1;
  if (scaled_) parts_->PushTransform(engine::Transform2D::Scale(sx, sy));
  return true;
}

bool CaptureCamera::RestartParts(int width, int height) {
  if (!parts_ || parts_->Width() != width || parts_->Height() != height) return false;
  return BeginParts(std::move(parts_), std::move(rows_));
}

// Walks the active subtree depth first from the view rectangle, deriving each child's rectangle
// from its parent's. The sizes must match those used in drawing, or the layouts made here would be
// of no use to DrawPart().
void CaptureCamera::LayOutTexts() {
  if (!gameObject().activeInHierarchy()) return;
  engine::UiSystem& ui = engine::UiSystem::Of(engine());
  // The rectangles as drawing the subtree into the view frame places them.
  const auto visit = [&](auto& self, const engine::GameObject& object,
                         const engine::UiGeometry& g) -> void {
    for (const engine::Text* text : object.GetComponents<engine::Text>()) {
      if (text->enabled() && !text->text.empty()) {
        text->Layout(ui.Text(), ui.Locale(), g.rect.w, g.rect.h);
      }
    }
    for (size_t i = 0; i < object.childCount(); ++i) {
      const engine::GameObject& child = *object.child(i);
      if (child.activeInHierarchy()) self(self, child, engine::ChildGeometry(child, g));
    }
  };
  visit(visit, gameObject(), engine::UiGeometry{{0, 0, viewWidth, viewHeight}, {}});
}

// Works in two phases, one step a call: first it records the root's children, then it draws and
// reads bands of rows. With 8 children and 1080 rows that makes 8 recording calls and 9 bands of
// 120, 17 in all. Recording the last child still returns Drawing, as no row has been read yet.
CaptureCamera::Progress CaptureCamera::DrawPart() {
  if (!parts_ || viewWidth <= 0 || viewHeight <= 0 || !gameObject().activeInHierarchy()) {
    parts_.reset();
    rows_ = {};
    return Progress::Failed;
  }
  engine::Renderer& r = *parts_;
  ++partsDrawn_;
  if (!recorded_) {
    // A child a part; the root's overlays come with the last (one part when it has none).
    const size_t children = gameObject().childCount();
    const size_t last = nextChild_ + 1 >= children ? SIZE_MAX : nextChild_ + 1;
    engine::UiSystem::Of(engine()).DrawSubtreeChildren(
        r, gameObject(), {0, 0, viewWidth, viewHeight}, nextChild_, last);
    ++nextChild_;
    if (last != SIZE_MAX) return Progress::Drawing;
    if (scaled_) r.PopTransform();
    r.EndRecording();
    recorded_ = true;
    return Progress::Drawing;
  }
  const int bottom = r.DrawRows(rowsDrawn_, rowsDrawn_ + kBandRows);
  if (!r.ReadRows(rowsDrawn_, bottom, rows_)) {
    parts_.reset();
    rows_ = {};
    return Progress::Failed;
  }
  // The next band starts at the row DrawRows() returned, not at the end asked for, which passes
  // the last row when the height is no multiple of 120.
  rowsDrawn_ = bottom;
  if (rowsDrawn_ < r.Height()) return Progress::Drawing;
  r.FinishRows();
  return Progress::Done;
}

engine::Image CaptureCamera::TakePicture() {
  parts_.reset();
  return std::exchange(rows_, {});
}

// ---- ImageShare -----------------------------------------------------------------------------

ImageShare& ImageShare::Instance() {
  if (ImageShare* held = Slot().get()) return *held;
  engine::Engine& e = GameServices::Engine();
  if (ImageShare* found = e.FindObjectOfType<ImageShare>()) {
    Slot() = found;
    return *found;
  }
  if (!e.Templates().Has(kTemplateName)) RegisterTemplate(e);
  engine::GameObject* root = e.Templates().Instantiate(kTemplateName);
  ImageShare* made = root ? root->GetComponent<ImageShare>() : nullptr;
  if (!made) made = e.CreateObject(kTemplateName)->AddComponent<ImageShare>();
  Slot() = made;
  return *made;
}

void ImageShare::RegisterTemplate(engine::Engine& engine) {
  engine.Templates().Register(kTemplateName, BuildTemplate);
}

void ImageShare::Awake() {
  if (!Slot()) Slot() = this;
  gameObject().root().SetPersistent(true);
}

// A std::thread destroyed while joinable ends the program, so both workers are waited for here as
// well, in case OnDestroy() did not run. After it has, the joins do nothing.
ImageShare::~ImageShare() {
  JoinPreparer();
  JoinEncoder();
}

// Stops the routine first, since it works on this object's members. An encoding under way is
// finished, not cut short, so this can block for the time of a PNG write.
void ImageShare::OnDestroy() {
  engine().Scheduler().Kill(kRenderTag);
  JoinPreparer();
  JoinEncoder();
}

ImageShare::PictureState ImageShare::pictureState() const {
  return job_ ? job_->state.load() : PictureState::None;
}

bool ImageShare::IsPictureBusy() const {
  const PictureState state = pictureState();
  return state == PictureState::Rendering || state == PictureState::Encoding;
}

// Puts a new Job in place instead of marking the current one: the encoder may still hold that one,
// and its late Written would hide the failure. Killing the routine drops a picture asked for
// earlier but not yet drawn.
void ImageShare::Fail(const char* why) {
  engine::Log::Error(std::string("[ImageShare] ") + why);
  engine().Scheduler().Kill(kRenderTag);
  job_ = std::make_shared<Job>();
  job_->state = PictureState::Failed;
}

void ImageShare::JoinEncoder() {
  if (encoder_.joinable()) encoder_.join();
}

void ImageShare::JoinPreparer() {
  if (preparer_.joinable()) preparer_.join();
}

// A preparation left by a routine killed while the worker ran is kept for the next routine,
// whatever size is asked for now. When preparation_ is empty the thread can be assigned, because
// RenderRoutine() joins it before clearing that pointer.
void ImageShare::Prepare(int width, int height) {
  if (preparation_) return;
  preparation_ = std::make_shared<Preparation>();
  preparer_ = std::thread([preparation = preparation_, width, height] {
    // The background is drawn once in the process, with a renderer of its own.
    preparation->background = PlayerData::ShareImageBg();
    preparation->renderer = engine::Renderer::CreateOffscreen(width, height);
    if (preparation->renderer && preparation->background && preparation->background->Valid()) {
      // Kept by the renderer, found there when the background image is first drawn.
      preparation->renderer->TextureFor(preparation->background);
    }
    // 1920 x 1080 at 4 bytes a pixel is 8,294,400 bytes, allocated and zeroed here so that the
    // main thread does not spend a frame on it.
    preparation->rows = engine::Image{
        width, height,
        std::vector<std::uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4)};
    engine::Renderer::ReleaseThreadState();
    // Pairs with the acquire load in RenderRoutine(): once that reads true, all the fields written
    // above are visible to the main thread. It must stay the last statement.
    preparation->done.store(true, std::memory_order_release);
  });
}

void ImageShare::PutBackground(bool wait) {
  if (wait && !madeBackground_) madeBackground_ = PlayerData::ShareImageBg();
  engine::UiImage* back = background.get();
  if (back && !back->HasPicture() && madeBackground_) back->SetPixels(madeBackground_);
}

// A draw hides the trophy, as the local score must be strictly higher. Scores 7.5 and 6 read 7.5 -
// 6. True means that the picture was started, not that the file exists.
bool ImageShare::CreateOnlineScreen(float scoreLocal, float scoreOpponent,
                                    const std::string& questionTypeText) {
  // Cleared first, so a failure below does not leave the score of an earlier picture on the label.
  TextExtension::SetRichText(score.get(), "", &GameConfig::NumberShareRichFont(),
                             engine::kStyleBold, 300, false);
  CreateBasic(ModeEnums::GetModeString(ModeEnums::Type::Online), questionTypeText);
  if (engine::GameObject* cup = trophy.get()) cup->SetActive(scoreLocal > scoreOpponent);
  const std::string local = ShortestFloat(scoreLocal);
  const std::string opponent = ShortestFloat(scoreOpponent);
  if (local.empty() || opponent.empty()) {
    Fail("Score can not empty");
    return false;
  }
  TextExtension::SetRichText(score.get(), local + " - " + opponent,
                             &GameConfig::NumberShareRichFont(), engine::kStyleBold, 300, false);
  TakeScreenshot();
  return true;
}

bool ImageShare::CreateOfflineScreen(float scoreValue, const std::string& questionTypeText,
                                     bool isTrophy) {
  if (engine::GameObject* cup = trophy.get()) cup->SetActive(isTrophy);
  TextExtension::SetRichText(score.get(), "", &GameConfig::NumberShareRichFont(),
                             engine::kStyleBold, 300, false);
  CreateBasic(ModeEnums::GetModeString(ModeEnums::Type::Training), questionTypeText);
  const std::string text = WholeNumber(scoreValue);
  if (text.empty()) {
    Fail("Score can not empty");
    return false;
  }
  TextExtension::SetRichText(score.get(), text, &GameConfig::NumberShareRichFont(),
                             engine::kStyleBold, 300, false);
  TakeScreenshot();
  return true;
}

void ImageShare::CreateBasic(const std::string& modeText, const std::string& questionTypeText) {
  PutBackground(false);
  const GameFont& font = GameConfig::NumberShareRichFont();
  TextExtension::SetRichText(mode.get(), "", &font, engine::kStyleNormal, 0, true);
  TextExtension::SetRichText(questionType.get(), "", &font, engine::kStyleNormal, 0, true);
  if (!modeText.empty()) {
    TextExtension::SetRichText(mode.get(), SmallCaps(modeText), &font, engine::kStyleNormal, 0,
                               true);
  }
  if (!questionTypeText.empty()) {
    std::string upper = questionTypeText;
    bool inTag = false;
    // Upper-cases only ASCII letters outside rich text tags, so tag names keep their case and
    // accented letters in UTF-8 pass unchanged. A tag left open keeps the rest as it is.
    for (char& c : upper) {
      if (c == '<') inTag = true;
      if (!inTag && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c == '>') inTag = false;
    }
    TextExtension::SetRichText(questionType.get(), upper, &font, engine::kStyleNormal, 0, true);
  }
}

void ImageShare::TakeScreenshot() {
  // A picture asked for again replaces one not yet drawn.
  engine().Scheduler().Kill(kRenderTag);
  job_ = std::make_shared<Job>();
  engine().Scheduler().Start(RenderRoutine(job_, RES_WIDTH, RES_HEIGHT), kRenderTag, this,
                             engine::Segment::LateUpdate);
}

// Ends either in failed() or in EncodeOnWorker(). The routine holds its own Job by value, so it
// keeps reporting to the right one across suspensions. The camera is looked up anew after a wait,
// since the object may be destroyed between frames.
engine::Routine ImageShare::RenderRoutine(std::shared_ptr<Job> job, int width, int height) {
  // Started during a frame, the routine first runs at the end of the next one, after every
  // label set meanwhile; the picture is then drawn a part a frame.
  const auto failed = [&job](const char* why) {
    // Marks the Job directly instead of calling Fail(), which would kill this very routine by its
    // tag and put another Job in place.
    engine::Log::Error(std::string("[ImageShare] ") + why);
    job->state = PictureState::Failed;
  };
  CaptureCamera* camera = captureCamera.get();
  if (!camera) {
    failed("The picture has no camera");
    co_return;
  }
  // A picture asked for again before the last was drawn takes over its renderer; else a
  // worker makes one. The texts are laid out meanwhile, in a frame of their own.
  const bool restarted = camera->RestartParts(width, height);
  if (!restarted) Prepare(width, height);
  camera->LayOutTexts();
  co_await engine::NextFrame();
  if (!restarted) {
    // Polls once a frame, so the main thread does not block on the worker. The join that follows
    // is short, as done is set in the worker's last statement.
    while (!preparation_->done.load(std::memory_order_acquire)) {
      co_await engine::NextFrame();
    }
    JoinPreparer();
    const std::shared_ptr<Preparation> prepared = std::exchange(preparation_, nullptr);
    if (prepared->background && prepared->background->Valid()) {
      madeBackground_ = prepared->background;
    }
    // On the first picture CreateBasic() may have had no background to put up yet. It has to be in
    // place before the first DrawPart(), which records the root's first child, the background.
    PutBackground(false);
    camera = captureCamera.get();
    if (!camera || !camera->BeginParts(std::move(prepared->renderer), std::move(prepared->rows))) {
      failed("The picture could not be drawn");
      co_return;
    }
  }
  camera = captureCamera.get();
  if (!camera) {
    failed("The picture has no camera");
    co_return;
  }
  for (;;) {
    const CaptureCamera::Progress progress = camera->DrawPart();
    if (progress == CaptureCamera::Progress::Failed) {
      failed("The picture could not be drawn");
      co_return;
    }
    if (progress == CaptureCamera::Progress::Done) break;
    co_await engine::NextFrame();
    camera = captureCamera.get();
    if (!camera) {
      failed("The picture has no camera");
      co_return;
    }
  }
  textureToBeEncoded = camera->TakePicture();
  engine::Image drawn = std::move(*textureToBeEncoded);
  textureToBeEncoded.reset();
  // An earlier picture still being written finishes first (both go to the same file): the
  // frames wait for it rather than the thread.
  while (encoding_ && encoding_->state.load() == PictureState::Encoding) {
    co_await engine::NextFrame();
  }
  EncodeOnWorker(std::move(job), std::move(drawn));
}

void ImageShare::EncodeOnWorker(std::shared_ptr<Job> job, engine::Image picture) {
  // Assigning to a joinable std::thread would end the program, so the last encoder is joined
  // first. The routine has already waited until it left the Encoding state, which leaves little to
  // wait for.
  JoinEncoder();
  // Set before the thread starts; set afterwards, it could overwrite the worker's final Written or
  // Failed and leave the picture busy for good.
  job->state = PictureState::Encoding;
  encoding_ = job;
  // The pixels are moved in, not copied. The worker shares ownership of the Job, so its last store
  // is valid even when job_ has moved on to another picture.
  encoder_ = std::thread([job, path = PlayerData::SHARE_PATH(), picture = std::move(picture)] {
    // The file replaces the old one in one step, so whoever waits for it never reads half.
    const bool written = engine::WritePngFile(path, picture);
    if (!written) engine::Log::Error("[ImageShare] The picture could not be written");
    job->state = written ? PictureState::Written : PictureState::Failed;
  });
}

// Draws the whole picture in one go on the calling thread, making the background too if need be.
// It leaves job_ alone, so pictureState() does not change.
std::optional<engine::Image> ImageShare::TakeTexture() {
  CaptureCamera* camera = captureCamera.get();
  if (!camera) return std::nullopt;
  PutBackground(true);
  return GameView(*camera, RES_WIDTH, RES_HEIGHT);
}

std::optional<engine::Image> ImageShare::GameView(CaptureCamera& camera, int width, int height) {
  return camera.Render(width, height);
}

bool ImageShare::SetRenderTexture(CaptureCamera& camera, engine::Image& target) {
  if (!target.Valid()) return false;
  std::optional<engine::Image> picture = camera.Render(target.width, target.height);
  if (!picture) return false;
  target = std::move(*picture);
  return true;
}

// Finds the foreground pixel by subtracting the offset: with offset (10, 20), background pixel
// (15, 25) takes foreground pixel (5, 5). Negative offsets crop the foreground's left or top. An
// invalid background leaves the result untouched; an invalid foreground gives a copy of the
// background.
void ImageShare::Combine(const engine::Image& background, const engine::Image& foreground,
                         engine::Image& result, Offset offset, Combination combination,
                         bool alphaBlended) {
  if (!background.Valid()) {
    engine::Log::Warning("[ImageShare] Nothing to combine onto");
    return;
  }
  // The result takes the background's size, so every pixel written has its place.
  if (result.width != background.width || result.height != background.height || !result.Valid()) {
    result = engine::Image{background.width, background.height,
                           std::vector<std::uint8_t>(background.rgba.size())};
  }
  const bool hasForeground = foreground.Valid();
  for (int y = 0; y < background.height; ++y) {
    for (int x = 0; x < background.width; ++x) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(background.width) +
                        static_cast<size_t>(x)) *
                       4;
      const int fx = x - offset.x;
      const int fy = y - offset.y;
      if (!hasForeground || fx < 0 || fy < 0 || fx >= foreground.width || fy >= foreground.height) {
        std::copy_n(background.rgba.begin() + static_cast<std::ptrdiff_t>(i), 4,
                    result.rgba.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      const size_t j = (static_cast<size_t>(fy) * static_cast<size_t>(foreground.width) +
                        static_cast<size_t>(fx)) *
                       4;
      Pixel b{}, f{};
      for (size_t k = 0; k < 4; ++k) {
        b[k] = Unit(background.rgba[i + k]);
        f[k] = Unit(foreground.rgba[j + k]);
      }
      const Pixel out = Blend(b, f, combination, alphaBlended);
      for (size_t k = 0; k < 4; ++k) result.rgba[i + k] = Byte(out[k]);
    }
  }
}

engine::Image ImageShare::Simple(const engine::Image& background, const engine::Image& foreground,
                                 bool alphaBlended) {
  engine::Image result;
  // A 40 wide foreground on a 100 wide background starts at 30; a 140 wide one starts at -20 and
  // loses 20 columns on both sides.
  const Offset centre{(background.width - foreground.width) / 2,
                      (background.height - foreground.height) / 2};
  Combine(background, foreground, result, centre, Combination::simple, alphaBlended);
  return result;
}

// std::to_chars gives the shortest text that reads back as the same float, whatever the locale: 7
// stays 7, while 1e10 becomes 1e+10. An error gives an empty string, which CreateOnlineScreen()
// takes as a failure.
std::string ImageShare::ShortestFloat(float value) {
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return {};
  return std::string(buffer.data(), end);
}

std::string ImageShare::WholeNumber(float value) {
  return fmt::format("{:.0f}", value);
}

// Wraps neighbouring lower-case letters in a single size tag: Online keeps its O at full size and
// gets NLINE as one run at 80%. Any other character, such as a space or the start of a tag, closes
// the run, and tags themselves pass unchanged.
std::string ImageShare::SmallCaps(const std::string& text) {
  std::string out;
  bool inTag = false;
  bool inRun = false;
  for (const char c : text) {
    const bool lower = !inTag && c >= 'a' && c <= 'z';
    if (lower && !inRun) out += "<size=80%>";
    if (!lower && inRun) out += "</size>";
    inRun = lower;
    if (c == '<') inTag = true;
    if (c == '>') inTag = false;
    out += lower ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (inRun) out += "</size>";
  return out;
}
