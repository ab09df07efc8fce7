#pragma once

#include <string>

#include "platform/render/asset_registry.h"

/// The sounds several games play, the menus' music, and the games' icon sheets.
namespace kb::session::art {

/// The loop the home screen and the menus play.
inline constexpr const char* kMenuMusic = "Music/menu";
/// The sheets of the games' icons are 128 px pictures like "ui"'s, 1.28 world units at scale 1.
inline constexpr int kIconPixels = 128;
inline constexpr float kIconPixelsPerUnit = 100.0f;

/// Registers `sheet`: one game icon (`kIconPixels` square) painted by `painter`, labelled `label`.
void register_game_icon(std::string sheet, render::PicturePainter painter, std::string label);

/// Registers the kit's sheets, the sounds several games play and the menus' music with the asset registry
/// (again is harmless).
void register_art();

}  // namespace kb::session::art
