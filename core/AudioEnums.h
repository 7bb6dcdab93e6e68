#pragma once

#include <cstdint>
#include <string>

namespace AudioEnums {

// The names double as clip names ("Coundown" is spelled so in the clip data).
enum class SoundId : int32_t {
  None = 0,
  TapOnButton = 1,
  TapOnUnavailableButton = 2,
  TapOnStartMenu = 3,
  GoodAnswer = 4,
  BadAnswer = 5,
  NewRecord = 6,
  Win = 7,
  Lose = 8,
  Coundown = 9,
};

enum class MusicId : int32_t { None = 0, Menu = 1, Game = 2, Results = 3 };

// The clip name of an id ("TapOnButton"); empty with a log line when out of range.
const std::string& GetSoundName(SoundId id);
const std::string& GetMusicName(MusicId id);

}  // namespace AudioEnums

namespace SoundName {
inline constexpr const char* TapOnButton = "TapOnButton";
inline constexpr const char* TapOnUnavailableButton = "TapOnUnavailableButton";
inline constexpr const char* TapOnStartMenu = "TapOnStartMenu";
inline constexpr const char* GoodAnswer = "GoodAnswer";
inline constexpr const char* BadAnswer = "BadAnswer";
inline constexpr const char* NewRecord = "NewRecord";
inline constexpr const char* Win = "Win";
inline constexpr const char* Lose = "Lose";
inline constexpr const char* Coundown = "Coundown";
inline constexpr const char* sx_button_tap = "sx_button_tap";
inline constexpr const char* sx_popup_open = "sx_popup_open";
inline constexpr const char* sx_popup_close = "sx_popup_close";
inline constexpr const char* sx_game_countdown_1s = "sx_game_countdown_1s";
inline constexpr const char* sx_game_countdown_2s = "sx_game_countdown_2s";
inline constexpr const char* sx_game_countdown_3s = "sx_game_countdown_3s";
}  // namespace SoundName

namespace MusicName {
inline constexpr const char* Menu = "Menu";
inline constexpr const char* Game = "Game";
inline constexpr const char* Results = "Results";
}  // namespace MusicName

namespace SoundDatabaseName {
inline constexpr const char* Sound = "Sound";
inline constexpr const char* Music = "Music";
}  // namespace SoundDatabaseName

// Exposed parameters of the audio mixer.
namespace SoundParameter {
inline constexpr const char* SFX = "SFXVolume";
inline constexpr const char* Music = "MusicVolume";
}  // namespace SoundParameter
