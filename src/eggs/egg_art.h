#pragma once

/// The egg shooter's art: the egg and ball sheets, the picture-toggle icons, the pop and its sounds.
namespace kb::eggs::art {

/// Registers the egg shooter's sheets, animations and sounds with the asset registry (again is harmless).
void register_art();

}  // namespace kb::eggs::art
