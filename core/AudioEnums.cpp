/*
 * Turns sound and music ids into clip names by using the enum value as a table position.
 */
#include "core/AudioEnums.h"

#include <array>

#include "core/TableLookup.h"

namespace AudioEnums {
namespace {
// Order must follow SoundId's values: GoodAnswer is 4, so its name is the fifth entry.
const std::array<std::string, 10> kSoundNames = {
    "None",           "TapOnButton", "TapOnUnavailableButton",
    "TapOnStartMenu", "GoodAnswer",  "BadAnswer",
    "NewRecord",      "Win",         "Lose",
    "Coundown"};
const std::array<std::string, 4> kMusicNames = {"None", "Menu", "Game", "Results"};
}  // namespace

const std::string& GetSoundName(SoundId id) {
  return TableLookup::TextAt(kSoundNames, static_cast<int>(id), "Sound");
}
const std::string& GetMusicName(MusicId id) {
  return TableLookup::TextAt(kMusicNames, static_cast<int>(id), "Music");
}

}  // namespace AudioEnums
