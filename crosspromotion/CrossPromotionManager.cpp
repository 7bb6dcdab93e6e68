/*
 * Runs the wall of promoted games. Once the remote settings are ready, it ranks the games that are
 * not installed and have a usable clip, builds the first one and the dots, and opens the panel.
 * While the wall is open a timer moves on to the next game; each swap stops the timer and starts
 * it again when the new game has arrived. Shows and clicks go to the weights and to analytics, and
 * clicks also to the stored log, from which a later fill notices installs. The list, the dots and
 * the animation on view share currentAnimIndex.
 */
#include "crosspromotion/CrossPromotionManager.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "core/GameServices.h"
#include "crosspromotion/CrossPromotionRemoteSettings.h"
#include "crosspromotion/CrossPromotionState.h"
#include "crosspromotion/CrossPromotionWeightManager.h"
#include "crosspromotion/PromotionAnimation.h"
#include "crosspromotion/PromotionClipCache.h"
#include "crosspromotion/Utils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "services/Analytics.h"

namespace {

constexpr const char* kStoreDetails = "https://store.tavlin.example/apps/details?id=";
constexpr const char* kDeveloperPage = "https://store.tavlin.example/apps/developer?id=Tavlin";
// The entry of this name leads to the maker's store page instead of a game's.
constexpr const char* kMakerEntry = "Icon";
// Applies when the list in use brings no configuration.
constexpr int kDefaultShownItems = 5;

// Two of the drawn animations sit a little off their frame's centre.
const std::map<std::string, engine::Vec3>& AnimOffsets() {
  static const std::map<std::string, engine::Vec3> offsets{{"Tumble", {15, 0, 0}},
                                                           {"Garden", {3, -11, 0}}};
  return offsets;
}

// Clips are asked for by lower-case name, whatever case the list uses. The lambda takes an
// unsigned char because tolower is undefined for negative values.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// An object without a RectTransform counts as sitting at the centre of the canvas frame.
engine::Vec3 CentreOf(const engine::GameObject& object) {
  if (auto* rect = object.GetComponent<engine::RectTransform>()) {
    const engine::RectF r = rect->ScreenRect();
    return {r.x + r.w / 2, r.y + r.h / 2, 0};
  }
  const engine::RectF r = engine::Canvas::FrameRect();
  return {r.x + r.w / 2, r.y + r.h / 2, 0};
}

}  // namespace

// --- start and the click log ------------------------------------------------------------

void CrossPromotionManager::Start() {
  const auto folder = CrossPromotionState::Of(engine()).DefaultsFolder();
  const auto text =
      Utils::LoadTextAssetFromFile(folder / "moregames.json", MoreGameJson::kMaxTextBytes);
  // If the text cannot be parsed, defaultMoregame keeps the value it had.
  if (auto parsed = MoreGameJson::Parse(text.value_or(""))) defaultMoregame = std::move(*parsed);
  engine::Log::Debug("Default Moregame version:" + std::to_string(defaultMoregame.version));
  // The open position must be taken here, before LoadWall moves the panel to the button.
  if (engine::GameObject* panel = CrossPromotionView.get())
    ViewPos = panel->transform().localPosition;
  engine().Scheduler().Start(WaitForSettings(), {}, this);
}

engine::Routine CrossPromotionManager::WaitForSettings() {
  co_await engine::WaitUntil([this] {
    // Looked up again on each check, because the settings object may not exist yet when the wait
    // begins.
    const auto* settings = CrossPromotionRemoteSettings::Instance(engine());
    return settings && settings->Initialized;
  });
  LoadWall();
}

void CrossPromotionManager::OnEnable() {
  const std::string text = GameServices::Prefs().GetString(ActivityLog::kKey);
  engine::Log::Debug("Activity Log: " + text);
  // An empty log is set first, so missing or unreadable text still leaves a log that clicks can be
  // added to.
  activityLog = ActivityLog{};
  if (text.empty()) return;
  if (auto log = ActivityLog::FromJson(text)) {
    activityLog = std::move(*log);
  } else {
    engine::Log::Warning("[CrossPromotion] the stored click log is unreadable; starting afresh");
  }
}

void CrossPromotionManager::OnDisable() {
  StoreActivityLog();
}

void CrossPromotionManager::StoreActivityLog() {
  // Before OnEnable has made a log there is nothing to write, and the stored text stays as it is.
  if (activityLog) GameServices::Prefs().SetString(ActivityLog::kKey, activityLog->ToJson());
}

// --- the list ---------------------------------------------------------------------------

std::string CrossPromotionManager::StoreLink(const ItemPromotionalWall& entry) {
  // Decided by name ahead of the id check, so this entry gets its link whatever its package id is.
  if (entry.name == kMakerEntry) return kDeveloperPage;
  // Package ids are checked when the list is read; refuse anything else all the same.
  if (!MoreGameJson::IsPackageId(entry.downloadAndroid)) return {};
  return kStoreDetails + entry.downloadAndroid;
}

// Compares animation names, not game names: an entry from the remote list may use a default clip
// that belongs to a differently named game.
bool CrossPromotionManager::DefaultHasAnim(const ItemPromotionalWall& entry) const {
  return std::any_of(defaultMoregame.English.items.begin(), defaultMoregame.English.items.end(),
                     [&](const ItemPromotionalWall& item) { return item.anim == entry.anim; });
}

std::filesystem::path CrossPromotionManager::DownloadedFolder(const ItemPromotionalWall& entry) {
  // substr(1) drops the first character of the folder constant. If the right side began with a
  // slash, the path join would replace the data path instead of extending it.
  return GameServices::PersistentDataPath() / (std::string(moreGamesFolderPath).substr(1)) /
         entry.anim;
}

std::filesystem::path CrossPromotionManager::ClipFolder(const ItemPromotionalWall& entry) const {
  // Usable has three answers, and "not known yet" compares unequal to true. The defaults folder is
  // then chosen, so the answer is final only once the clip has been read.
  if (PromotionClipCache::Of(engine()).Usable(DownloadedFolder(entry), Lower(entry.anim)) == true)
    return DownloadedFolder(entry);
  return CrossPromotionState::Of(engine()).DefaultsFolder();
}

// Gives true or false once settled, and no value while a clip is still being read. The downloaded
// clip is asked about first; the default one counts only if the default list names the same
// animation. The name is checked before anything else because it becomes part of a folder path.
std::optional<bool> CrossPromotionManager::AnimResourceKnown(
    const ItemPromotionalWall& entry) const {
  if (!MoreGameJson::IsPlainName(entry.anim)) return false;
  const std::string lower = Lower(entry.anim);
  PromotionClipCache& clips = PromotionClipCache::Of(engine());
  const std::optional<bool> downloaded = clips.Usable(DownloadedFolder(entry), lower);
  // An open answer is passed on as well. Falling through would settle on the default clip while
  // the downloaded one might still prove usable.
  if (!downloaded || *downloaded) return downloaded;
  if (!DefaultHasAnim(entry)) return false;
  return clips.Usable(CrossPromotionState::Of(engine()).DefaultsFolder(), lower);
}

// Not known yet counts as absent here, so a caller that needs the full list must first wait for
// AnimationsKnown.
bool CrossPromotionManager::AnimResourceExist(const ItemPromotionalWall& entry) const {
  return AnimResourceKnown(entry).value_or(false);
}

// Picks its list and skips installed games just as GetMoreGameDetails does. The two must stay
// alike, or the wall could be filled while a clip is unread and lose that game.
bool CrossPromotionManager::AnimationsKnown() const {
  const auto* settings = CrossPromotionRemoteSettings::Instance(engine());
  const MoreGame moreGame = settings ? settings->GetMoregameConfig() : defaultMoregame;
  const auto& apps = GameServices::Device().installedApps;
  bool known = true;
  for (const ItemPromotionalWall& entry : moreGame.English.items) {
    if (apps && apps->IsInstalled(entry.downloadAndroid)) continue;
    // Every entry is asked, so that the reads of all of them are under way together.
    if (!AnimResourceKnown(entry)) known = false;
  }
  return known;
}

void CrossPromotionManager::ReadAhead(const ItemPromotionalWall& entry) {
  if (!MoreGameJson::IsPlainName(entry.anim)) return;
  PromotionClipCache::Of(engine()).ReadAhead(ClipFolder(entry), Lower(entry.anim));
}

// Builds the ranked list in one pass over the entries and a sort. It also has lasting effects: it
// reports installs, resets their click counts, keeps the list's configuration and sets up the
// weights.
std::vector<ItemPromotionalWall> CrossPromotionManager::GetMoreGameDetails() {
  const auto* settings = CrossPromotionRemoteSettings::Instance(engine());
  const MoreGame moreGame = settings ? settings->GetMoregameConfig() : defaultMoregame;
  const auto& apps = GameServices::Device().installedApps;
  std::vector<ItemPromotionalWall> kept;
  for (ItemPromotionalWall entry : moreGame.English.items) {
    entry.downloadLink = StoreLink(entry);
    const bool installed = apps && apps->IsInstalled(entry.downloadAndroid);
    engine::Log::Debug("App " + entry.downloadAndroid +
                       " has status: " + (installed ? "Installed" : "Not Installed") + " ");
    if (installed) {
      // An installed game with clicks on record is reported once. With 3 clicks the install event
      // carries 3, then the count is stored as 0, so the next fill finds nothing to report.
      if (AppLog* log = activityLog ? activityLog->Find(entry.name) : nullptr;
          log && log->clickCount > 0) {
        HandleInstallAfterClick(entry.name, log->clickCount);
        log->clickCount = 0;
        StoreActivityLog();
      }
      continue;
    }
    if (AnimResourceExist(entry)) kept.push_back(std::move(entry));
  }
  auto* weights = CrossPromotionWeightManager::Instance(engine());
  listConfig_ = moreGame.config;
  // The kept entries are copied here, not moved, because the ranking below still needs them.
  MoreGame filtered{moreGame.version, LanguageConfig{kept}, moreGame.config};
  if (weights) weights->Init(filtered);

  auto weightOf = [weights](const ItemPromotionalWall& item) {
    std::int32_t weight =
        weights ? weights->GetWeight(item.name) : CrossPromotionWeightManager::intNull;
    // intNull marks a game without a weight, which then ranks by the start weight from the list.
    if (weight == CrossPromotionWeightManager::intNull) weight = item.startWeight;
    engine::Log::Debugf("[CrossPromotion] itemName: {} , weight: {}", item.name, weight);
    return weight;
  };
  std::vector<std::pair<std::int32_t, ItemPromotionalWall>> ranked;
  // std::move is only a cast here; the item is moved inside emplace_back, after weightOf has read
  // its name.
  for (auto& item : kept) ranked.emplace_back(weightOf(item), std::move(item));
  // Heaviest first, with equal weights left in list order: weights 5, 9, 5 become 9, the first 5,
  // then the second 5.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<ItemPromotionalWall> ordered;
  for (auto& [weight, item] : ranked) ordered.push_back(std::move(item));
  return ordered;
}

// --- building ---------------------------------------------------------------------------

engine::Vec3 CrossPromotionManager::AnimOffset(const ItemPromotionalWall& entry) const {
  // Looked up by the name exactly as the list spells it, unlike the clips; an animation not in the
  // table sits at the centre.
  const auto it = AnimOffsets().find(entry.anim);
  return it == AnimOffsets().end() ? engine::Vec3{} : it->second;
}

engine::GameObject* CrossPromotionManager::InstantiateAnim(const ItemPromotionalWall& entry) {
  engine::GameObject* parent = AnimView.get();
  // Without a place to put it no animation is made, and callers must accept null.
  if (!parent) return nullptr;
  engine::GameObject* object = engine().CreateObject(entry.name, parent);
  const engine::Vec3 offset = AnimOffset(entry);
  object->AddComponent<engine::RectTransform>()->SetAnchored({0.5f, 0.5f}, animSize, animSize,
                                                             offset.x, offset.y);
  auto* image = object->AddComponent<engine::UiImage>();
  image->preserveAspect = true;
  auto* view = object->AddComponent<PromotionAnimationView>();
  // A clip not read yet comes in a later frame; until then the game's place stays empty.
  if (MoreGameJson::IsPlainName(entry.anim))
    view->SetClip(PromotionClipCache::Of(engine()).Get(ClipFolder(entry), Lower(entry.anim)));
  // The game idles while it or the panel is still moving; OpenView and InitAnim switch it to
  // "action" on arrival.
  view->SetAnimation(0, "idle", true);
  return object;
}

// Gives the button's centre relative to the centre of the panel's parent, the point the wall grows
// out of and shrinks into. A button at (650, 100) under a parent centred at (360, 640) gives (290,
// -540).
engine::Vec3 CrossPromotionManager::ButtonPos() const {
  engine::GameObject* panel = CrossPromotionView.get();
  engine::Button* button = BtnGame.get();
  // With either part missing the wall opens and closes in place, by scale alone.
  if (!panel || !button) return ViewPos;
  const engine::Vec3 parentCentre =
      panel->parent() ? CentreOf(*panel->parent()) : CentreOf(button->gameObject());
  return CentreOf(button->gameObject()) - parentCentre;
}

// These are locked while the wall opens or swaps games, so a tap cannot start a second swap on top
// of the first. BtnLink is not among them.
std::vector<engine::Ref<engine::Button>> CrossPromotionManager::LockedButtons() const {
  return {BtnNext, BtnPrev, BtnClose};
}

// Leaves the panel inactive, at zero scale and on the button, which is the state OpenView grows it
// from.
void CrossPromotionManager::LoadWall() {
  engine::GameObject* panel = CrossPromotionView.get();
  if (!panel) return;
  panel->SetActive(false);
  panel->transform().localScale = {0, 0, 0};
  panel->transform().localPosition = ButtonPos();

  // Which games have a usable animation is known once their clips have been read (off the
  // main thread); the wall is filled in the frame that knows them all.
  if (fill_.IsRunning()) fill_.Cancel();
  if (AnimationsKnown()) {
    FillWall();
  } else {
    fill_ = engine().Scheduler().Start(FillWhenKnown(), {}, this);
  }
}

engine::Routine CrossPromotionManager::FillWhenKnown() {
  co_await engine::WaitUntil([this] { return AnimationsKnown(); });
  FillWall();
}

void CrossPromotionManager::FillWall() {
  itemPromotionalWalls = GetMoreGameDetails();
  const int shown = listConfig_ ? listConfig_->numberOfShownItems : kDefaultShownItems;
  // The list is already ranked, so cutting 8 games to 5 keeps the heaviest. A negative number is
  // raised to 0 before the cast, which would turn it into a huge size.
  if (static_cast<int>(itemPromotionalWalls.size()) > shown)
    itemPromotionalWalls.resize(static_cast<std::size_t>(std::max(shown, 0)));
  if (itemPromotionalWalls.empty()) {
    engine::Log::Debug("[CrossPromotion] no game to promote; the wall stays hidden");
    return;
  }

  engine::Ref<CrossPromotionManager> self(this);
  // The handlers hold a Ref, so a button that outlives this manager does nothing when tapped.
  auto wire = [self](const engine::Ref<engine::Button>& button,
                     void (CrossPromotionManager::*fn)()) {
    if (engine::Button* b = button.get()) {
      b->onClick.Connect([self, fn] {
        if (CrossPromotionManager* m = self.get()) (m->*fn)();
      });
    }
  };
  wire(BtnClose, &CrossPromotionManager::CloseView);
  wire(BtnGame, &CrossPromotionManager::OpenView);
  wire(BtnNext, &CrossPromotionManager::NextGame);
  wire(BtnPrev, &CrossPromotionManager::PrevGame);

  currentAnimIndex = 0;
  // The dots are counted from the list, so it must have its final length by now.
  BuildDots();
  const ItemPromotionalWall& first = itemPromotionalWalls.front();
  engine::GameObject* anim = InstantiateAnim(first);
  HandleShowGame(first.name);
  UpdateButtonLitener(first.name, first.downloadLink);
  currSkeletonGraphic = anim ? anim->GetComponent<PromotionAnimationView>() : nullptr;
  built_ = true;
  OpenView();
}

void CrossPromotionManager::BuildDots() {
  engine::GameObject* row = Dots.get();
  if (!row) return;
  // Dots marked for destruction can still be among the children for a while, which is why
  // RefreshDots skips them.
  for (engine::GameObject* dot : row->children()) engine().Destroy(dot);
  constexpr float kDot = 16, kGap = 28;
  const auto count = static_cast<float>(itemPromotionalWalls.size());
  const float width = row->GetComponent<engine::RectTransform>()
                          ? row->GetComponent<engine::RectTransform>()->sizeDelta.x
                          : count * kGap;
  // Centres the row. Five dots take 5 * 28 - 12 = 128, as the last one has no gap after it; in a
  // row 200 wide the first starts at 36 and has its centre at 44.
  float x = (width - (count * kGap - (kGap - kDot))) / 2;
  for (std::size_t i = 0; i < itemPromotionalWalls.size(); ++i, x += kGap) {
    engine::GameObject* dot = engine().CreateObject("Dot" + std::to_string(i), row);
    dot->AddComponent<engine::RectTransform>()->SetAnchored({0, 0.5f}, kDot, kDot, x + kDot / 2, 0);
    auto* image = dot->AddComponent<engine::UiImage>();
    image->shape = engine::ImageShape::Circle;
    image->raycastTarget = false;
  }
  RefreshDots();
}

void CrossPromotionManager::RefreshDots() {
  engine::GameObject* row = Dots.get();
  if (!row) return;
  // Counts living dots only, so the number matches the game's index in the list.
  int i = 0;
  for (engine::GameObject* dot : row->children()) {
    if (dot->IsBeingDestroyed()) continue;
    if (auto* image = dot->GetComponent<engine::UiImage>())
      image->SetColor(i == currentAnimIndex ? engine::Color{92, 108, 255, 255}
                                            : engine::Color{206, 210, 242, 255});
    ++i;
  }
}

// --- opening, closing and the carousel ---------------------------------------------------

bool CrossPromotionManager::IsOpen() const {
  const engine::GameObject* panel = CrossPromotionView.get();
  return panel && panel->activeSelf();
}

bool CrossPromotionManager::IsAutoAdvancing() const {
  return autoAdvance_.IsRunning();
}

void CrossPromotionManager::OpenView() {
  engine::GameObject* panel = CrossPromotionView.get();
  if (!panel || panel->activeSelf()) return;
  StopAutoAdvance();
  Utils::DisableButtons(LockedButtons());
  panel->SetActive(true);
  // Tweens left on the panel would pull against the new scale and position.
  engine().Tweens().Kill(*panel);
  engine().Tweens().Scale(*panel, {1, 1, 1}, kOpenSeconds);
  engine::Ref<CrossPromotionManager> self(this);
  // Both tweens last equally long, so the end of the move stands for the end of the opening. The
  // show time of the first game starts there, not at the tap.
  engine().Tweens().Move(*panel, ViewPos, kOpenSeconds).OnComplete([self] {
    CrossPromotionManager* m = self.get();
    if (!m) return;
    Utils::EnableButtons(m->LockedButtons());
    if (PromotionAnimationView* view = m->currSkeletonGraphic.get())
      view->SetAnimation(1, "action", true);
    m->StartAutoAdvance();
  });
}

// The panel stays active while it shrinks and is switched off on arrival; until then OpenView
// returns at its own check.
void CrossPromotionManager::CloseView() {
  engine::GameObject* panel = CrossPromotionView.get();
  if (!panel || !panel->activeSelf()) return;
  // Nobody sees the games of a closed wall: no shows are counted until it opens again.
  StopAutoAdvance();
  engine().Tweens().Kill(*panel);
  engine().Tweens().Scale(*panel, {0, 0, 0}, kOpenSeconds);
  engine::Ref<CrossPromotionManager> self(this);
  // The button's place is worked out anew, in case the layout has changed since the wall was
  // loaded.
  engine().Tweens().Move(*panel, ButtonPos(), kOpenSeconds).OnComplete([self] {
    CrossPromotionManager* m = self.get();
    if (!m) return;
    if (engine::GameObject* p = m->CrossPromotionView.get()) p->SetActive(false);
    // Back to idle, so that the next opening does not begin in the middle of "action".
    if (PromotionAnimationView* view = m->currSkeletonGraphic.get())
      view->SetAnimation(0, "idle", true);
  });
}

void CrossPromotionManager::StartAutoAdvance() {
  StopAutoAdvance();
  // A swap can finish after the wall was closed and still get here; the timer then stays off.
  if (!IsOpen() || itemPromotionalWalls.empty()) return;
  autoAdvance_ = engine().Scheduler().Start(AutoAdvance(), {}, this);
}

void CrossPromotionManager::StopAutoAdvance() {
  if (autoAdvance_.IsRunning()) autoAdvance_.Cancel();
  autoAdvance_ = {};
}

// Waits out one game's show time in two parts, with the read-ahead in between. If the show time
// were 8 s and the read-ahead 2 s, it would wait 6 s, ask for the clip and wait 2 s more. A show
// time shorter than the read-ahead asks for the clip at once.
engine::Routine CrossPromotionManager::AutoAdvance() {
  const auto* settings = CrossPromotionRemoteSettings::Instance(engine());
  const double show =
      settings ? settings->GetAnimShowTime() : CrossPromotionRemoteSettings::kDefaultShowTime;
  // The next game's clip is read shortly before it is needed, not held all along.
  const double ahead = std::clamp(show, 0.0, kReadAheadSeconds);
  co_await engine::Wait(show - ahead);
  if (!itemPromotionalWalls.empty()) {
    // Must wrap the way NextGame does: with five games, index 4 leads to 5 % 5 = 0.
    const auto next = static_cast<std::size_t>(currentAnimIndex + 1) % itemPromotionalWalls.size();
    ReadAhead(itemPromotionalWalls[next]);
  }
  co_await engine::Wait(ahead);
  // Keep this last. NextGame reaches StopAutoAdvance through InitAnim while this routine has not
  // yet returned.
  NextGame();
}

void CrossPromotionManager::NextGame() {
  if (itemPromotionalWalls.empty()) return;
  // After the last game comes the first. The index changes before InitAnim runs, because
  // RefreshDots reads it there.
  currentAnimIndex = currentAnimIndex + 1 >= static_cast<int>(itemPromotionalWalls.size())
                         ? 0
                         : currentAnimIndex + 1;
  InitAnim(currentAnimIndex, false);
}

void CrossPromotionManager::PrevGame() {
  if (itemPromotionalWalls.empty()) return;
  // Before the first game comes the last: with five games, 0 becomes 4.
  currentAnimIndex = currentAnimIndex - 1 < 0 ? static_cast<int>(itemPromotionalWalls.size()) - 1
                                              : currentAnimIndex - 1;
  InitAnim(currentAnimIndex, true);
}

// Swaps the game on view. The buttons are locked, the new game grows in from one side, and when it
// has arrived the old one is destroyed, the buttons are unlocked and the timer starts again.
void CrossPromotionManager::InitAnim(int index, bool reverse) {
  engine::GameObject* view = AnimView.get();
  if (!view || index < 0 || index >= static_cast<int>(itemPromotionalWalls.size())) return;
  Utils::DisableButtons(LockedButtons());

  // Gathered before the new animation is made, or that one would be counted among the old.
  std::vector<engine::GameObject*> anims;
  for (engine::GameObject* child : view->children()) {
    if (!child->IsBeingDestroyed() && child->GetComponent<PromotionAnimationView>())
      anims.push_back(child);
  }
  engine::Ref<engine::GameObject> outgoing;
  // More than one means an earlier swap has not finished, so they go at once. A single one stays
  // on view until its successor has arrived.
  if (anims.size() > 1) {
    for (engine::GameObject* anim : anims) engine().Destroy(anim);
  } else if (!anims.empty()) {
    outgoing = anims.front();
  }

  const ItemPromotionalWall entry = itemPromotionalWalls[static_cast<std::size_t>(index)];
  RefreshDots();
  engine::GameObject* incoming = InstantiateAnim(entry);
  if (!incoming) return;
  // The resting place includes the animation's own offset, so it is read before the object is
  // moved to the side.
  const engine::Vec3 p = incoming->transform().localPosition;
  HandleShowGame(entry.name);
  UpdateButtonLitener(entry.name, entry.downloadLink);

  // Going back brings the game in from NextPos, going forward from PrevPos; without that object it
  // grows in place.
  const engine::GameObject* from = reverse ? NextPos.get() : PrevPos.get();
  if (from) incoming->transform().localPosition = from->transform().localPosition;
  incoming->transform().localScale = {0, 0, 0};
  // After a tap on a button the old timer would otherwise run on and cut the new game's time
  // short.
  StopAutoAdvance();

  engine::Ref<CrossPromotionManager> self(this);
  engine::Ref<engine::GameObject> arriving(incoming);
  engine().Tweens().Move(*incoming, p, kMoveSeconds).SetDelay(kMoveDelaySeconds);
  // The scale tween has the same delay and length as the move, so its end serves for both.
  engine()
      .Tweens()
      .Scale(*incoming, {1, 1, 1}, kMoveSeconds)
      .SetDelay(kMoveDelaySeconds)
      .OnComplete([self, outgoing, arriving] {
        CrossPromotionManager* m = self.get();
        if (!m) return;
        if (engine::GameObject* old = outgoing.get()) m->engine().Destroy(old);
        Utils::EnableButtons(m->LockedButtons());
        if (engine::GameObject* now = arriving.get()) {
          auto* graphic = now->GetComponent<PromotionAnimationView>();
          if (graphic) graphic->SetAnimation(1, "action", true);
          m->currSkeletonGraphic = graphic;
        }
        m->StartAutoAdvance();
      });
}

// --- shows, clicks and installs ------------------------------------------------------------

void CrossPromotionManager::UpdateButtonLitener(const std::string& name, const std::string& link) {
  engine::Button* button = BtnLink.get();
  if (!button) return;
  // The previous game's handler must go first, or one tap would count and open both games.
  button->onClick.DisconnectAll();
  engine::Ref<CrossPromotionManager> self(this);
  // Name and link are captured by value, as the tap comes long after the caller's strings may be
  // gone.
  button->onClick.Connect([self, name, link] {
    CrossPromotionManager* m = self.get();
    if (!m) return;
    // The click is counted before the connection is checked, so a tap made offline counts as well.
    m->HandleClickGame(name);
    if (!Utils::CheckIfInternet()) {
      engine::Log::Debug("No internet connection.");
      return;
    }
    // The link opener refuses anything but an http or https link.
    if (const auto& links = GameServices::Device().links) links->Open(link);
  });
}

// Called when a game is put on the wall: by FillWall for the first one and by InitAnim for those
// after it.
void CrossPromotionManager::HandleShowGame(const std::string& name) {
  engine::Log::Debug("[Analytic] Handle show game: " + name);
  if (auto* weights = CrossPromotionWeightManager::Instance(engine())) weights->ShowGame(name);
  Analytics::LogEvent(name + "_MG_SHOW");
}

void CrossPromotionManager::HandleClickGame(const std::string& name) {
  engine::Log::Debug("[Analytic] Handle click game: " + name);
  // Without a weight manager the click still reaches the log and analytics.
  if (auto* weights = CrossPromotionWeightManager::Instance(engine())) weights->ClickGame(name);
  AddClickedApp(name);
  Analytics::LogEvent(name + "_MG_CLICK");
}

void CrossPromotionManager::AddClickedApp(const std::string& name) {
  if (!activityLog) return;
  if (AppLog* log = activityLog->Find(name)) {
    // The count stops at the 32-bit maximum. One more would overflow, and ActivityLog::FromJson
    // refuses negative counts together with the whole log.
    if (log->clickCount < std::numeric_limits<std::int32_t>::max()) ++log->clickCount;
  } else {
    activityLog->appLogs.push_back({name, 1, false});
  }
  // Stored with each click instead of waiting for OnDisable.
  StoreActivityLog();
}

void CrossPromotionManager::HandleInstallAfterClick(const std::string& name, int count) {
  engine::Log::Debugf(
      "[Analytic] Handle game installed after clicked:{}, click count:{}, source app: {}", name,
      count, CrossPromotionState::Of(engine()).deployment.applicationIdentifier);
  // The click count is part of the event's name: a game called Tiles with 3 clicks logs
  // Tiles_MG_INSTALL3.
  Analytics::LogEvent(name + "_MG_INSTALL" + std::to_string(count));
}
