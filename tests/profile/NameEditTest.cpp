/*
 * Checks how a nickname is judged, shown and stored. Plain tests cover the letter rules and the
 * header's colouring, while the fixture's tests type into the real screens: the settings field,
 * which saves when editing ends, and the profile panel, which saves a suffixed name on confirm.
 * Stored names are set up before the screen opens, because the placeholder is filled from them.
 * The last test posts events directly to see the header follow.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/EventDispatcher.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "engine/locale/Localization.h"
#include "engine/popup/Popups.h"
#include "engine/text/RichText.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "menus/UIController.h"
#include "profile/ProfileEditing.h"
#include "tests/profile/ProfileFixture.h"

namespace {

using NameRules::Verdict;

// Runs the same names through one check with two minimum lengths, so a row whose verdicts differ
// shows the effect of the length alone.
TEST(NameRulesTest, TheFieldWantsFourLettersThePanelThree) {
  struct Case {
    const char* name;
    Verdict field;  // minimum 4
    Verdict panel;  // minimum 3
  };
  // The rows fix the order of the rules: empty first, then length, then letters. "Zoë" shows it:
  // its three characters are too few for the field's four, though it takes four bytes, while the
  // panel's minimum of three is met and the check goes on to refuse the ë.
  const Case cases[] = {
      {"", Verdict::Empty, Verdict::Empty},
      {"Bob", Verdict::TooShort, Verdict::Valid},
      {"Anna", Verdict::Valid, Verdict::Valid},
      {"Ann4", Verdict::NotLetters, Verdict::NotLetters},
      {"Jo Jo", Verdict::NotLetters, Verdict::NotLetters},
      {"Ana#12", Verdict::NotLetters, Verdict::NotLetters},
      {"Zoë", Verdict::TooShort, Verdict::NotLetters},  // three characters, four bytes
      {"Émile", Verdict::NotLetters, Verdict::NotLetters},
      {"<b>Al</b>", Verdict::NotLetters, Verdict::NotLetters},
      {"Bartholomewandrewmaximilianjohnson", Verdict::Valid, Verdict::Valid},  // no maximum
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameRules::Check(c.name, NameEdit::minLength), c.field) << c.name;
    EXPECT_EQ(NameRules::Check(c.name, ProfileEditor::minLength), c.panel) << c.name;
  }
  EXPECT_EQ(NameRules::MessageTerm(Verdict::TooShort), "Text_desc_invalid_letters");
  EXPECT_EQ(NameRules::MessageTerm(Verdict::NotLetters), "Text_desc_invalid_lettersalphabet");
  EXPECT_EQ(NameRules::MessageTerm(Verdict::Empty), "");
}

TEST(HeaderTest, TheHashPartIsColouredAndTheNameIsNeverMarkup) {
  EXPECT_EQ(Header::Decorated("Robin#4821"), "Robin<color=#CDD0D466>#4821</color>");
  EXPECT_EQ(Header::Decorated("Robin"), "Robin");
  // The name holds tags of its own. After stripping, "<" must still be the first character, and no
  // parsed span may be bold, so the tags were kept as visible text and not applied.
  const std::string hostile = Header::Decorated("<b>Al</b>#7");
  EXPECT_EQ(engine::StripRichText(hostile).find("<"), 0u) << "the typed tag stays text";
  const auto spans = engine::ParseRichText(hostile);
  for (const auto& span : spans) EXPECT_EQ(span.style, engine::kStyleNormal) << span.text;
}

class NameEditTest : public profiletest::ProfileTest {
 protected:
  static constexpr const char* kField = "Settings/IdentityCard/NameField";
  static constexpr const char* kMessage = "Settings/IdentityCard/ValidCheck";
  NameEdit* Edit() { return Engine().FindObjectOfType<NameEdit>(); }
  // The click gives the field the focus that typing needs, and the frames let the validation
  // message and marks catch up. It does not end the edit; tests press a key for that.
  void TypeName(const std::string& text) {
    Click(kField);
    Driver().Type(text);
    Frames(2);
  }
};

TEST_F(NameEditTest, AValidNameIsSavedWhenEditingEndsAndTheFieldClears) {
  GameServices::Prefs();
  PlayerData::SaveNickName("Evelyn");
  OpenProfile();
  NameEdit* edit = Edit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->placeHolder->text,
            "Evelyn<color=silver>#" + std::to_string(PlayerData::UniqueId()) + "</color>");
  EXPECT_TRUE(edit->copyButton->activeSelf());
  EXPECT_FALSE(edit->validMark->activeSelf());

  // Three letters are one short of the field's minimum. "in" is then typed without another click,
  // so it continues the same edit and makes "Robin".
  TypeName("Rob");
  EXPECT_EQ(Read(kMessage), "The name is too short.");
  EXPECT_FALSE(edit->validMark->activeSelf());
  EXPECT_FALSE(edit->copyButton->activeSelf()) << "hidden while typing";
  Driver().Type("in");
  Frames(1);
  EXPECT_EQ(Read(kMessage), "");
  EXPECT_TRUE(edit->validMark->activeSelf());
  EXPECT_TRUE(edit->TempValid);

  engine::LogCapture log;
  Driver().PressKey("Return");
  Frames(2);
  EXPECT_EQ(PlayerData::LoadNickName(), "Robin");
  EXPECT_TRUE(log.Contains("Save Username"));
  EXPECT_EQ(edit->playerNameField->text(), "");
  // After saving, the placeholder is the bare name with rich text off, unlike the name and silver
  // id shown when the screen opened.
  EXPECT_EQ(edit->placeHolder->text, "Robin");
  EXPECT_FALSE(edit->placeHolder->richText);
  EXPECT_TRUE(edit->copyButton->activeSelf());
  EXPECT_FALSE(edit->validMark->activeSelf());
  // The header follows the stored name the next time the screen shows; the start menu's
  // identity follows once the screen closes.
  EXPECT_EQ(Read("Settings/IdentityCard/Nickname"), "Evelyn");
  Click("Settings/CloseButton");
  Frames(20);
  EXPECT_EQ(Read("StartMenu/Header/Identity"), "Robin#" + std::to_string(PlayerData::UniqueId()));
}

TEST_F(NameEditTest, AnInvalidOrEmptyEditSavesNothingAndKeepsTheMessage) {
  GameServices::Prefs();
  PlayerData::SaveNickName("Evelyn");
  OpenProfile();
  // Covers both kinds of refusal: "Ann4" and "Jo Jo" break the letter rule, "Zoë" and "Bob" are
  // too short. Nothing is saved in any pass, so each starts from the same stored name.
  for (const char* typed : {"Ann4", "Jo Jo", "Zoë", "Bob"}) {
    SCOPED_TRACE(typed);
    TypeName(typed);
    Driver().PressKey("Return");
    Frames(2);
    EXPECT_EQ(PlayerData::LoadNickName(), "Evelyn");
    EXPECT_EQ(Edit()->playerNameField->text(), "") << "the field is cleared anyway";
    EXPECT_NE(Read(kMessage), "") << "the rule message stays until the next change";
  }
  // Focus and leave without typing: still nothing saved.
  Click(kField);
  Driver().PressKey("Escape");
  Frames(2);
  EXPECT_EQ(PlayerData::LoadNickName(), "Evelyn");
}

TEST_F(NameEditTest, ANicknameWithMarkupOrFormatItemsStaysPlainInThePlaceholder) {
  GameServices::Prefs();
  PlayerData::SaveNickName("<b>Al</b>{0}");
  OpenProfile();
  const std::string shown = Edit()->placeHolder->text;
  const auto spans = engine::ParseRichText(shown);
  ASSERT_FALSE(spans.empty());
  // The first span holds the start of the nickname and must not be bold. The "{0}" must also
  // survive, so the name was not treated as a format pattern when the text was put together.
  EXPECT_EQ(spans.front().style, engine::kStyleNormal);
  EXPECT_NE(engine::StripRichText(shown).find("{0}"), std::string::npos);
  // The last span is the id part, whose colour silver is 192, 192, 192; the typed markup must not
  // have disturbed it.
  EXPECT_EQ(spans.back().color, engine::Color(192, 192, 192, 255));
}

// The identity string in the field, nickname, "#" and the id, is shown whole on one line,
// however long the nickname the field lets the player type.
TEST_F(NameEditTest, TheIdentityStringShowsWholeInTheField) {
  Boot();
  for (const char* name : {"Ann", "Maximilian", "Bartholomewandrewmaximil"}) {
    SCOPED_TRACE(name);
    PlayerData::SaveNickName(name);
    Click("StartMenu/SettingsButton");
    Frames(20);
    const engine::Text& hint = *Edit()->placeHolder;
    // The search is done on the stripped text because a colour tag stands between the name and its
    // "#" in the raw string.
    EXPECT_NE(engine::StripRichText(hint.text).find(std::string(name) + "#"), std::string::npos);
    engine::UiSystem::Of(Engine()).UpdateLayout();
    const engine::RectF r = hint.GetComponent<engine::RectTransform>()->ScreenRect();
    // Lays the text out again with the field's real size, so the checks concern the drawn line and
    // not just the string. The screen is then hidden so that the next pass opens it with the next
    // name.
    const auto layout =
        hint.Layout(engine::UiSystem::Of(Engine()).Text(), &GameServices::Localization(), r.w, r.h);
    EXPECT_EQ(layout->lines.size(), 1u);
    EXPECT_TRUE(layout->fits);
    EXPECT_LE(layout->width, r.w);
    engine::Popups::Of(Engine()).Hide("Settings", true);
    Frames(2);
  }
}

TEST_F(NameEditTest, TheProfilePanelStoresTheNameWithASuffixThatTheNextStartCuts) {
  GameServices::Prefs();
  PlayerData::SaveNickName("Evelyn");
  Boot();
  Click("StartMenu/Header/Avatar");
  UIController* host = UIController::Held();
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(host->CurrentPopUp, UIEnums::Popup::EditProfile);
  auto* editor = Engine().FindObjectOfType<ProfileEditor>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->playerNameField->placeholder->text, "Evelyn");
  EXPECT_EQ(editor->randId.size(), 6u);
  Click("UIController/Main/PopUpParent/PictureAndNameEdit/NameField");
  Driver().Type("Bob");  // three letters: enough here
  Frames(2);
  EXPECT_TRUE(editor->TempValid);
  // The panel appends its own six-character id: with an id of 123456, "Bob" becomes "Bob#123456".
  EXPECT_EQ(editor->TempName, "Bob#" + editor->randId);
  // Copied before the confirm click, so the comparison does not depend on the editor keeping its
  // value afterwards.
  const std::string stored = editor->TempName;
  Click("UIController/Main/ListButton/ConfirmButton");
  EXPECT_EQ(PlayerData::LoadNickName(), stored);
  EXPECT_EQ(Read("StartMenu/Header/Identity").substr(0, 4), "Bob#");
  // The next start cuts the stored nickname at its "#".
  PlayerController::Instance().CheckOutDatedNickName();
  EXPECT_EQ(PlayerData::LoadNickName(), "Bob");

  // A name the panel refuses is not posted.
  Click("StartMenu/Header/Avatar");
  Click("UIController/Main/PopUpParent/PictureAndNameEdit/NameField");
  // Three characters satisfy the panel's minimum, so the digit is the one reason for refusal.
  // Confirming must then leave the stored "Bob" alone.
  Driver().Type("B0b");
  Frames(2);
  EXPECT_EQ(Read("UIController/Main/PopUpParent/PictureAndNameEdit/ValidCheck"),
            "Use only the letters A to Z.");
  Click("UIController/Main/ListButton/ConfirmButton");
  EXPECT_EQ(PlayerData::LoadNickName(), "Bob");
}

TEST_F(NameEditTest, TheHeaderFollowsNameChangesOnTheBus) {
  GameServices::Prefs();
  PlayerData::SaveNickName("Evelyn");
  OpenProfile();
  auto* header = Engine().FindObjectOfType<Header>();
  ASSERT_NE(header, nullptr);
  // The payload is wrapped as a std::string on purpose: std::any keeps the exact type, and a bare
  // literal would be held as a const char pointer.
  EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnNameChanged, nullptr,
                                        std::any(std::string("Kim#123456")));
  EXPECT_EQ(header->label->text, "Kim<color=#CDD0D466>#123456</color>");
  // The player controller stored the posted name; a band change shows the stored one.
  PlayerData::SaveNickName("Lou");
  EventDispatcher::Instance().PostEvent(EventEnums::EventID::OnChangedAgeCategory, nullptr,
                                        std::any(int32_t{1}));
  EXPECT_EQ(header->label->text, "Lou");
}

}  // namespace
