/*
 * Shows the rating boards in two tabs, worldwide by month and friends for the current month, each
 * with the player's own row below the list. BuildScene creates the widgets, and choosing a tab or
 * month starts a coroutine that waits for the back-end data, then throws the old rows away and
 * builds new ones. Each row is a LeaderboardItem, which works out how its player relates to the
 * user and opens the detail popup on a click. Update watches the connection: losing it stops the
 * coroutines and empties the open list, and getting it back loads the open tab again.
 */
#include "friends/LeaderboardUI.h"

#include <algorithm>
#include <chrono>

#include "cloud/BackendController.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "friends/DetailFriendPopup.h"
#include "friends/FooterMenuButtons.h"
#include "friends/FriendController.h"
#include "friends/FriendIdentity.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"
#include "uikit/MirroredRow.h"
#include "uikit/UiKit.h"

namespace {

constexpr float kListX = 60;
constexpr float kListW = 600;
constexpr float kRowH = 44;
// The step is the row height of 44 plus a gap of 4. Between the list top at 316 and the own row at
// 1064 there is room for 15 steps (720 of 748), a limit to keep in mind when changing kMaxRows.
constexpr float kRowStep = 48;
constexpr float kListY = 316;
constexpr float kOwnRowY = 1064;
constexpr engine::Color kTabOff{74, 64, 168, 255};
constexpr engine::Color kOwnRow{255, 236, 190, 255};
// Ordered by rank, first place first. BuildRow makes one medal for each colour and SetIndex takes
// the number of medals as the last rank that gets one, so adding a colour here extends both.
constexpr engine::Color kMedals[] = {
    {255, 193, 69, 255}, {192, 198, 214, 255}, {214, 140, 84, 255}};

// Compares the whole identity, including the part after '#', so two players with the same nickname
// are not mixed up.
bool InList(const std::vector<std::string>& list, const std::string& identity) {
  return std::find(list.begin(), list.end(), identity) != list.end();
}

void SetPlain(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.get()) {
    t->richText = false;
    t->text = text;
  }
}

void Show(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// A row: its face is the detail button; medals, rank, name, id and rating on top.
engine::GameObject* BuildRow(engine::GameObject& parent, const std::string& name, float x, float y,
                             engine::Color face) {
  engine::Button* button = MenuWidgets::Button(parent, name, {x, y, kListW, kRowH}, "", face, 24);
  if (auto* image = button->GetComponent<engine::UiImage>()) {
    // The shared button style may bring a gradient; dropping it leaves the plain face colour,
    // which is what sets the own row apart from the others.
    image->gradientTo.reset();
    image->cornerRadius = 16;
  }
  engine::GameObject& row = button->gameObject();
  auto* item = row.AddComponent<LeaderboardItem>();
  item->detailButton = button;
  // The medal panel and the rank label share the left end of the row; SetIndex shows one and hides
  // the other.
  engine::GameObject* rankImage = engine::ui::CreatePanel(row, "RankImage", {8, 2, 40, 40});
  item->rankImage = rankImage;
  int rank = 1;
  for (engine::Color color : kMedals) {
    engine::UiImage* medal =
        engine::ui::CreateImage(*rankImage, "Medal" + std::to_string(rank), {0, 0, 40, 40}, color);
    medal->shape = engine::ImageShape::Circle;
    UiKit::Label(medal->gameObject(), "Text", {0, 0, 40, 40}, 22, GamePalette::kInk,
                 UiKit::kMenuText, std::to_string(rank))
        ->style = engine::kStyleBold;
    // The position in this list stands for the rank: medals[0] belongs to rank 1.
    item->medals.emplace_back(&medal->gameObject());
    ++rank;
  }
  item->rankLabel = UiKit::Label(row, "RankLabel", {0, 0, 56, kRowH}, 24, GamePalette::kInkSoft,
                                 UiKit::kMenuText);
  item->nameLabel =
      UiKit::Label(row, "NameLabel", {64, 0, 290, kRowH}, 26, GamePalette::kInk,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  item->idLabel =
      UiKit::Label(row, "IdLabel", {330, 0, 150, kRowH}, 20, GamePalette::kInkSoft,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  item->eloLabel =
      UiKit::Label(row, "EloLabel", {470, 0, 116, kRowH}, 26, GamePalette::kIdleDeep,
                   {.align = engine::TextAlign::MiddleRight, .shrinkTo = 0, .wrap = false});
  item->eloLabel->style = engine::kStyleBold;
  // In a right-to-left language the rank leads from the right and the rating closes at the left.
  auto* mirrored = row.AddComponent<MirroredRow>();
  mirrored->Set({rankImage, &item->rankLabel->gameObject(), &item->nameLabel->gameObject(),
                 &item->idLabel->gameObject(), &item->eloLabel->gameObject()},
                kListW);
  return &row;
}

engine::Text* Caption(engine::Button* button) {
  engine::GameObject* text = button ? button->gameObject().Find("Text") : nullptr;
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

// ---- LeaderboardItem ---------------------------------------------------------------------------

void LeaderboardItem::OnEnable() {
  if (engine::Button* b = detailButton.get()) {
    // The component may be enabled more than once; dropping the earlier connection keeps one click
    // from opening the detail twice.
    detailListener_.Disconnect();
    engine::Ref<LeaderboardItem> self(this);
    detailListener_ = b->onClick.Connect([self] {
      if (LeaderboardItem* me = self.get()) me->ShowDetail();
    });
  }
}

void LeaderboardItem::SetInformation(const std::string& identity) {
  // Created once and then updated in place. ShowDetail hands out this same shared object, so a
  // popup that keeps the pointer sees later changes too.
  if (!_thisDetail) _thisDetail = std::make_shared<PlayerDetail>();
  nameID = identity;
  // A player found in none of the lists below stays a stranger.
  ItemTypePlayerEnum type = ItemTypePlayerEnum::Stranger;
  PlayerStateEnum state = PlayerStateEnum::Stranger;
  const FriendController& friends = FriendController::Instance();
  // The first match wins, so the order matters: the player's own name comes before all lists, and
  // a friend who is in both the offline and the online list counts as offline. A player who was
  // sent a request keeps the type Stranger and only the state changes.
  if (identity == BackendController::myDisplayName()) {
    type = ItemTypePlayerEnum::Me;
    state = PlayerStateEnum::Invitation;
  } else if (InList(friends._tempFriendOffline, identity)) {
    type = ItemTypePlayerEnum::Friend;
    state = PlayerStateEnum::Offline;
  } else if (InList(friends._tempFriendOnline, identity)) {
    type = ItemTypePlayerEnum::Friend;
    state = PlayerStateEnum::Online;
  } else if (InList(friends._tempInvitations, identity)) {
    type = ItemTypePlayerEnum::Invitation;
    state = PlayerStateEnum::Invitation;
  } else if (InList(friends._tempSentAddFriend, identity)) {
    state = PlayerStateEnum::SentAddFriend;
  }
  // Other players' names are their own texts: shown plain, never as markup.
  SetPlain(nameLabel, "");
  SetPlain(idLabel, "");
  // The id is what follows the last '#': for "Ann#b#0042" the id label reads "#0042". The labels
  // were emptied first, so an identity without '#' leaves both blank instead of keeping the texts
  // of the previous player.
  if (identity.find('#') != std::string::npos) {
    SetPlain(nameLabel, std::string(FriendIdentity::NickName(identity)));
    SetPlain(idLabel, "#" + identity.substr(identity.rfind('#') + 1));
  }
  _thisDetail->SetName(identity);
  _thisDetail->SetType(type);
  _thisDetail->SetState(state);
}

void LeaderboardItem::SetElo(std::int32_t rating) {
  Elo = rating;
  SetPlain(eloLabel, std::to_string(rating));
}

void LeaderboardItem::SetIndex(int rank) {
  // Ranks count from 1; zero or less leaves the row as it was.
  if (rank <= 0) return;
  index = rank;
  // With three medals, rank 2 shows the panel with only medals[1] lit, while rank 4 hides the
  // panel and shows the number.
  const bool medal = rank <= static_cast<int>(medals.size());
  Show(rankImage.get(), medal);
  Show(rankLabel.get() ? &rankLabel->gameObject() : nullptr, !medal);
  if (medal) {
    for (size_t i = 0; i < medals.size(); ++i)
      Show(medals[i].get(), static_cast<int>(i) + 1 == rank);
  } else {
    // The own row is passed kUnrankedRank when the player is not on the board. That constant has
    // to stay above kLastShownRank for "..." to appear.
    SetPlain(rankLabel, rank <= kLastShownRank ? std::to_string(rank) : "...");
  }
}

void LeaderboardItem::ShowDetail() {
  DetailFriendPopup* popup = DetailFriendPopup::Instance();
  if (popup && _thisDetail) popup->ShowPopup(_thisDetail);
}

// ---- LeaderboardUI -----------------------------------------------------------------------------

std::string LeaderboardUI::MonthLabel(int month, int year, int page) {
  // Months are counted from zero here and each page goes one month back. For February 2024 and
  // page 3, d is 2 - 1 - 3 = -2.
  const int d = month - 1 - page;
  // The remainder of a negative number is negative in C++, so 12 is added before the second
  // remainder: -2 becomes 10, which is month 11.
  const int shownMonth = ((d % 12) + 12) % 12 + 1;
  // Integer division cuts towards zero, so the negative side adds 11 to round away from it: for d
  // = -2, 13 / 12 gives one year back and the label "11 - 2023". At d = -12 it is 23 / 12, still
  // one year, which is January of the year before.
  const int yearShift = d >= 0 ? d / 12 : -((-d + 11) / 12);
  return std::to_string(shownMonth) + " - " + std::to_string(year + yearShift);
}

void LeaderboardUI::BuildScene(engine::Engine& e) {
  engine::GameObject* canvas = MenuWidgets::Screen(e, "Leaderboard");
  auto* ui = canvas->AddComponent<LeaderboardUI>();
  ui->titleLabel = UiKit::Label(*canvas, "Title", {120, 40, 480, 80}, 52, GamePalette::kOnDark,
                                UiKit::kMenuText);
  ui->titleLabel->style = engine::kStyleBold;
  ui->worldWideButton = MenuWidgets::Button(*canvas, "WorldWideButton", {60, 140, 290, 78}, "",
                                            GamePalette::kIdle, 30, "1");
  ui->friendButton =
      MenuWidgets::Button(*canvas, "FriendButton", {370, 140, 290, 78}, "", kTabOff, 30, "2");
  // Paint changes only the base colour of a tab, so a gradient left on the image would keep its
  // old end colour.
  for (engine::Button* tab : {ui->worldWideButton.get(), ui->friendButton.get()}) {
    if (auto* image = tab->GetComponent<engine::UiImage>()) image->gradientTo.reset();
  }
  ui->worldWideTitle = Caption(ui->worldWideButton.get());
  ui->friendTitle = Caption(ui->friendButton.get());

  // Both tabs get the same list and own row; the lambda fills in the two references it is given,
  // which the coroutines use later.
  auto panel = [&](const char* name, engine::Ref<engine::GameObject>& holder,
                   engine::Ref<LeaderboardItem>& own) {
    engine::GameObject* p = engine::ui::CreatePanel(*canvas, name, engine::Canvas::FrameRect());
    holder = MenuWidgets::ScrollList(*p, "List", "Holder",
                                     {kListX, kListY, kListW, kMaxRows * kRowStep});
    engine::GameObject* ownRow = BuildRow(*p, "OwnRow", kListX, kOwnRowY, kOwnRow);
    own = ownRow->GetComponent<LeaderboardItem>();
    return p;
  };
  engine::GameObject* world = panel("WorldWidePanel", ui->worldWideHolder, ui->worldWideOwnRow);
  ui->worldWidePanel = world;
  ui->prevMonthButton = MenuWidgets::Button(*world, "PrevMonthButton", {60, 238, 68, 64}, "<",
                                            GamePalette::kIdle, 32, "Left");
  ui->nextMonthButton = MenuWidgets::Button(*world, "NextMonthButton", {592, 238, 68, 64}, ">",
                                            GamePalette::kIdle, 32, "Right");
  ui->monthLabel = UiKit::Label(*world, "MonthLabel", {140, 238, 440, 64}, 36, GamePalette::kOnDark,
                                UiKit::kMenuText);
  ui->friendPanel = panel("FriendPanel", ui->friendHolder, ui->friendOwnRow);
  ui->errorText = UiKit::Label(*canvas, "ErrorText", {60, 600, 600, 80}, 32, GamePalette::kFalse,
                               UiKit::kMenuText);
  engine::UiImage* spinner =
      engine::ui::CreateImage(*canvas, "Loading", {320, 600, 80, 80}, GamePalette::kTime);
  spinner->shape = engine::ImageShape::Rounded;
  spinner->cornerRadius = 18;
  ui->loading = &spinner->gameObject();
  // Hidden until SetLoading turns it on.
  spinner->gameObject().SetActive(false);
  FooterMenuButtons::Build(*canvas);
  DetailFriendPopup::Build(*canvas);
}

void LeaderboardUI::Awake() {
  // One instance at a time: a second one destroys its own object and leaves instance_ pointing at
  // the first.
  if (instance_.get() && instance_.get() != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = engine::Ref<LeaderboardUI>(this);
}

void LeaderboardUI::OnDestroy() {
  // The check matters for a duplicate removed in Awake, whose end must not clear the reference to
  // the instance still in use.
  if (instance_.get() == this) instance_ = {};
}

void LeaderboardUI::OnEnable() {
  BackendController::Instance().Init();
  FriendController::Instance().Init();
  worldWideRows.clear();
  friendRows.clear();
  engine::Ref<LeaderboardUI> self(this);
  // Old listeners are removed before connecting, so enabling the screen again does not make one
  // click turn two pages. This drops every listener on the button, including one connected
  // elsewhere.
  auto wire = [&](const engine::Ref<engine::Button>& button, void (LeaderboardUI::*action)()) {
    if (engine::Button* b = button.get()) {
      b->onClick.DisconnectAll();
      b->onClick.Connect([self, action] {
        if (LeaderboardUI* me = self.get()) (me->*action)();
      });
    }
  };
  if (engine::Button* b = worldWideButton.get()) {
    b->onClick.DisconnectAll();
    b->onClick.Connect([self] {
      if (LeaderboardUI* me = self.get()) me->GotoLeaderboardScene(LeaderBoardScene::WorldWide);
    });
  }
  if (engine::Button* b = friendButton.get()) {
    b->onClick.DisconnectAll();
    b->onClick.Connect([self] {
      if (LeaderboardUI* me = self.get()) me->GotoLeaderboardScene(LeaderBoardScene::Friend);
    });
  }
  wire(nextMonthButton, &LeaderboardUI::GetLeaderboardNextMonth);
  wire(prevMonthButton, &LeaderboardUI::GetLeaderboardPrevMonth);
  if (auto* image =
          worldWideButton.get() ? worldWideButton->GetComponent<engine::UiImage>() : nullptr)
    activeColor = image->color();
  if (auto* image = friendButton.get() ? friendButton->GetComponent<engine::UiImage>() : nullptr)
    inactiveColor = image->color();
  // Opens the tab that was selected last and starts its first load.
  GotoLeaderboardScene(currentScene);
  MenuWidgets::SetLabel(titleLabel.get(), GameText::Translate("leaderboard", true));
  MenuWidgets::SetLabel(worldWideTitle.get(), GameText::Translate("worldwide", true));
  MenuWidgets::SetLabel(friendTitle.get(), GameText::Translate("friends", true));
  // Actions in the detail popup can change who is a friend, so the friend list is rebuilt
  // whichever tab is open. The signal belongs to the popup class and not to this screen, which is
  // why OnDisable has to disconnect it.
  clickHandle_ = DetailFriendPopup::HandleWhenAnyButtonClick.Connect([self] {
    if (LeaderboardUI* me = self.get()) me->GetLeaderboardFriend();
  });
}

void LeaderboardUI::OnDisable() {
  clickHandle_.Disconnect();
}

void LeaderboardUI::Update() {
  BackendController* backend = BackendController::Held();
  if (backend && backend->isConnected) {
    if (engine::Text* error = errorText.get()) {
      error->gameObject().SetActive(false);
      error->text.clear();
    }
    // Runs once for each return of the connection, not on every frame, and loads the open tab
    // again because the rows were cleared while offline.
    if (!wasConnected_) {
      wasConnected_ = true;
      GotoLeaderboardScene(currentScene);
    }
  } else {
    if (engine::Text* error = errorText.get()) {
      error->gameObject().SetActive(true);
      SetPlain(errorText, GameText::Translate(kDisconnectedTerm, true));
    }
    // A rebuild still waiting for data must not go on after the loss. Once stopped it can no
    // longer hide the spinner, so that is done here.
    engine().Scheduler().KillOwner(this);
    SetLoading(false);
    // Clearing the open tab is enough, since GotoLeaderboardScene rebuilds the other one when it
    // is chosen.
    ClearRows(currentScene == LeaderBoardScene::Friend ? friendRows : worldWideRows);
    wasConnected_ = false;
  }
  // Scaling by the frame time keeps the speed the same at any frame rate: 110 / 0.6 is about 183 a
  // second, or about 3 in a frame of 1/60 second.
  if (loadingOn_) {
    if (engine::GameObject* spinner = loading.get())
      spinner->transform().localRotation -=
          static_cast<float>(110.0 / 0.6 * engine().Time().deltaTime());
  }
}

void LeaderboardUI::Paint(engine::Button* button, engine::Color color) {
  if (auto* image = button ? button->GetComponent<engine::UiImage>() : nullptr)
    image->SetColor(color);
}

// Switching tabs reloads the chosen one each time, and the worldwide tab comes back at the month
// last viewed.
void LeaderboardUI::GotoLeaderboardScene(LeaderBoardScene tab) {
  currentScene = tab;
  const bool friends = tab == LeaderBoardScene::Friend;
  Show(worldWidePanel.get(), !friends);
  Show(friendPanel.get(), friends);
  Paint(worldWideButton.get(), friends ? inactiveColor : activeColor);
  Paint(friendButton.get(), friends ? activeColor : inactiveColor);
  if (friends)
    GetLeaderboardFriend();
  else
    GetLeaderboardWorldWide(currentMonthIndex);
}

int LeaderboardUI::ClampedPage(int page) const {
  const int pages = PageCount();
  // With 3 pages, page 5 becomes 2. With none, the inner min gives -1 and the outer max lifts it
  // to 0; std::clamp would not do here, as its upper bound must not be below the lower one.
  return std::max(0, std::min(page, pages - 1));
}

int LeaderboardUI::PageCount() const {
  const BackendController* backend = BackendController::Held();
  return backend ? static_cast<int>(backend->_tempEloLeaderboard.size()) : 0;
}

void LeaderboardUI::GetLeaderboardWorldWide(int page) {
  // The months loaded may have shrunk since the page was chosen (a reload brought fewer): the
  // page shown is one that is loaded. With none loaded yet the current month waits for them.
  page = ClampedPage(page);
  currentMonthIndex = page;
  // Passing this as owner is what lets Update stop the coroutine through KillOwner.
  engine().Scheduler().Start(RebuildWorldWide(page), {}, this);
  // The local time is cut to whole days and wrapped as sys_days only to use the calendar
  // conversion. No time zone shift is applied, so the month changes at local midnight.
  const auto local = engine().Time().clock().LocalNow();
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::floor<std::chrono::days>(local.time_since_epoch())}};
  SetPlain(monthLabel, MonthLabel(static_cast<int>(static_cast<unsigned>(date.month())),
                                  static_cast<int>(date.year()), page));
  // Page 0 is the current month, so there is nothing newer to go to. With 3 pages the older-month
  // button shows on pages 0 and 1 and is hidden on page 2.
  Show(nextMonthButton.get() ? &nextMonthButton->gameObject() : nullptr, currentMonthIndex != 0);
  // With no pages loaded yet there is no older month either.
  Show(prevMonthButton.get() ? &prevMonthButton->gameObject() : nullptr,
       PageCount() > currentMonthIndex + 1);
}

void LeaderboardUI::GetLeaderboardNextMonth() {
  // Pages count backwards in time, so the next month is one page less.
  currentMonthIndex = std::max(0, currentMonthIndex - 1);
  GetLeaderboardWorldWide(currentMonthIndex);
}

void LeaderboardUI::GetLeaderboardPrevMonth() {
  // With no pages loaded the inner min gives -1, and the outer max keeps the index at 0.
  currentMonthIndex = std::max(0, std::min(currentMonthIndex + 1, PageCount() - 1));
  GetLeaderboardWorldWide(currentMonthIndex);
}

void LeaderboardUI::GetLeaderboardFriend() {
  engine().Scheduler().Start(RebuildFriend(), {}, this);
}

void LeaderboardUI::SetLoading(bool on) {
  // The flag is kept beside the visible state because Update turns the spinner only while it is
  // set.
  loadingOn_ = on;
  Show(loading.get(), on);
}

void LeaderboardUI::ClearRows(std::vector<engine::Ref<engine::GameObject>>& rows) {
  for (auto& row : rows) {
    // A row may already have been destroyed along with its parent; then only the empty reference
    // is dropped.
    if (engine::GameObject* r = row.get()) engine::Destroy(r);
  }
  rows.clear();
}

LeaderboardItem* LeaderboardUI::AddRow(engine::GameObject& holder,
                                       std::vector<engine::Ref<engine::GameObject>>& rows) {
  // The place follows from the number of rows before this one is added: with two rows present the
  // new one is "Row3" at y = 96, and the list height below becomes 144. A rebuild therefore has to
  // call ClearRows before adding rows.
  engine::GameObject* row =
      BuildRow(holder, "Row" + std::to_string(rows.size() + 1), 0,
               static_cast<float>(rows.size()) * kRowStep, GamePalette::kCard);
  rows.emplace_back(row);
  MenuWidgets::SetListHeight(holder, static_cast<float>(rows.size()) * kRowStep);
  return row->GetComponent<LeaderboardItem>();
}

engine::Routine LeaderboardUI::RebuildWorldWide(int page) {
  BackendController* backend = BackendController::Held();
  // Offline there is nothing to wait for; Update starts the load again once the connection is
  // back.
  if (!backend || !backend->isConnected) co_return;
  SetLoading(true);
  // The ratings fill the rows, and the search data must be ready too before anything is drawn. The
  // controllers are looked up again on each pass, so no pointer is relied on across a wait.
  while (!BackendController::Instance().IsBackendDataReady(BackendDataReadyEnum::Elo) ||
         !FriendController::Instance().IsBackendDataReady(BackendDataReadyEnum::Search))
    co_await engine::Wait(kPollSeconds);
  // The wait can last while the data is reloaded, so the page checked at the start is checked
  // again. The new run starts with a page already in range and gets past this test unless the data
  // shrinks again. It also takes over the spinner, which is still on.
  if (page != ClampedPage(page)) {
    // Fewer months arrived than the page asked for: show the oldest one loaded instead.
    GetLeaderboardWorldWide(page);
    co_return;
  }
  SetLoading(false);
  ClearRows(worldWideRows);
  BackendController& b = BackendController::Instance();
  const std::string own = BackendController::myDisplayName();
  // Page 0 is also the fallback when no month is loaded, so the index still needs this test. The
  // list then stays empty, but the own row is filled in all the same.
  const bool known = page >= 0 && page < static_cast<int>(b._tempEloLeaderboard.size());
  int ownRank = kUnrankedRank;
  if (known) {
    const auto& entries = b._tempEloLeaderboard[static_cast<size_t>(page)];
    for (size_t i = 0; i < entries.size(); ++i) {
      // Keeps the first match, should the name appear twice.
      if (entries[i].first == own && ownRank == kUnrankedRank) ownRank = static_cast<int>(i) + 1;
      // Skips instead of leaving the loop: the player may stand below the last row shown, and the
      // rest of the board has to be searched for the own rank.
      if (i >= static_cast<size_t>(kMaxRows) || !worldWideHolder.get()) continue;
      LeaderboardItem* item = AddRow(*worldWideHolder, worldWideRows);
      item->SetInformation(entries[i].first);
      item->SetElo(entries[i].second);
      item->SetIndex(static_cast<int>(i) + 1);
    }
  }
  if (LeaderboardItem* item = worldWideOwnRow.get()) {
    item->SetInformation(own);
    // The stored rating is the fallback; a rating recorded for the player in the month shown
    // replaces it.
    std::int32_t rating = PlayerData::LoadElo();
    // ListPlayersElo is a separate list from the leaderboard pages, so the page is checked against
    // its own size.
    if (page >= 0 && page < static_cast<int>(b.ListPlayersElo.size())) {
      const auto& month = b.ListPlayersElo[static_cast<size_t>(page)];
      if (auto it = month.find(own); it != month.end()) rating = it->second;
    }
    item->SetElo(rating);
    item->SetIndex(ownRank);
  }
}

engine::Routine LeaderboardUI::RebuildFriend() {
  BackendController* backend = BackendController::Held();
  if (!backend || !backend->isConnected) co_return;
  SetLoading(true);
  // Needs the friend lists as well, since they decide which entries are kept.
  while (!BackendController::Instance().IsBackendDataReady(BackendDataReadyEnum::Elo) ||
         !FriendController::Instance().IsBackendDataReady(BackendDataReadyEnum::Friend) ||
         !FriendController::Instance().IsBackendDataReady(BackendDataReadyEnum::Search))
    co_await engine::Wait(kPollSeconds);
  SetLoading(false);
  ClearRows(friendRows);
  BackendController& b = BackendController::Instance();
  const FriendController& friends = FriendController::Instance();
  const std::string own = BackendController::myDisplayName();
  // Filters the current month's board down to the player and the friends, online or offline, in
  // board order. A friend without an entry on that board gets no row.
  std::vector<BackendController::EloEntry> kept;
  if (!b._tempEloLeaderboard.empty()) {
    for (const auto& entry : b._tempEloLeaderboard.front()) {
      if (entry.first == own || InList(friends._tempFriendOnline, entry.first) ||
          InList(friends._tempFriendOffline, entry.first))
        kept.push_back(entry);
    }
  }
  int ownRank = kUnrankedRank;
  // Ranks count among the kept entries, not worldwide: friends at places 5 and 9 of the board
  // appear here as 1 and 2 if nobody else is kept.
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].first == own && ownRank == kUnrankedRank) ownRank = static_cast<int>(i) + 1;
    // As on the worldwide tab, the loop goes on past the last visible row to find the own rank.
    if (i >= static_cast<size_t>(kMaxRows) || !friendHolder.get()) continue;
    LeaderboardItem* item = AddRow(*friendHolder, friendRows);
    item->SetInformation(kept[i].first);
    item->SetElo(kept[i].second);
    item->SetIndex(static_cast<int>(i) + 1);
  }
  if (LeaderboardItem* item = friendOwnRow.get()) {
    item->SetInformation(own);
    // Not on this month's board: the stored rating and "...", as on the worldwide tab.
    std::int32_t rating = PlayerData::LoadElo();
    // This tab has no paging, so the rating comes from the front entry, the same month as the
    // board used above.
    if (!b.ListPlayersElo.empty()) {
      const auto& month = b.ListPlayersElo.front();
      if (auto it = month.find(own); it != month.end()) rating = it->second;
    }
    item->SetElo(rating);
    item->SetIndex(ownRank);
  }
}
