#pragma once

#include "kit/kit_keys.h"

/// The keys of every value the program keeps in the preference store, with what each holds. A key never
/// written reads as 0, 0.0 or empty text.
namespace kb::session::keys {

inline constexpr const char* kLevel = "level";  ///< highest tank level reached
inline constexpr const char* kMaxLevelBomb =
    "max_level_bomb";  ///< highest single-player bomber level reached
inline constexpr const char* kMaxLevel =
    "max_level";                              ///< highest level passed in the maze, battle and egg map
inline constexpr const char* kLife = "life";  ///< tank lives carried into the next round
inline constexpr const char* kSoLuongSao = "so_luong_sao";  ///< tank stars, 0 to 3
inline constexpr const char* kSung = "sung";                ///< tank gun owned (1) or not (0)
inline constexpr const char* kThuyen = "thuyen";            ///< tank boat owned (1) or not (0)
inline constexpr const char* kSound = "sound";              ///< tank screen sound: 1 on, else off
inline constexpr const char* kSoundOff = "sound_off";  ///< the bomber, maze, battle and egg screens muted (1)
inline constexpr const char* kAmthanhOff = "amthanh_off";  ///< text "1": all audio paused on the home screens
inline constexpr const char* kXRoot = kit::keys::kXRoot;   ///< size and anchor of the direction pad, pixels
inline constexpr const char* kFullMode = "full_mode_1.6.5";  ///< 1 once the remote switch answered full mode
inline constexpr const char* kSpeed = "speed";               ///< bomber walking speed
inline constexpr const char* kBomMax = "bom_max";            ///< bombs the bomber may have out at once
inline constexpr const char* kBomDai = "bom_dai";            ///< blast length in cells
inline constexpr const char* kDiXuyen = "di_xuyen";          ///< walk-through power-up owned (1) or not (0)
inline constexpr const char* kLifeLeft = "life_left";        ///< count of extra-life bricks taken
inline constexpr const char* kPageNum = "page_num";          ///< page of the egg map menu
inline constexpr const char* kPlayTime = "play_time";        ///< set to 0 when an egg-map level is passed
inline constexpr const char* kHighscore = "highscore";       ///< best egg-shooter score
inline constexpr const char* kImage = "image";               ///< egg look: "eggs" or "balls"
inline constexpr const char* kEggSymbols = "egg_symbols";  ///< 1: a symbol on each egg colour (colour-blind)
inline constexpr const char* kBattleDeviceId =
    "battle_device_id";  ///< this device's battle identity: 32 hex digits made once at random

}  // namespace kb::session::keys
