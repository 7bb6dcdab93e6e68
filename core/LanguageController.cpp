/*
 * Applies a language code to the localisation package, then stores the same code as the default.
 */
#include "core/LanguageController.h"

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/locale/Localization.h"

void LanguageController::ChangeLanguage(const std::string& code) {
  GameServices::Localization().SetCurrentLanguage(code);
  PlayerData::SaveDefaultLanguage(code);
}
