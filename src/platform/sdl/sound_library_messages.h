#pragma once

namespace kb::sdl {

/// Stops the system sound library (ALSA on Linux) from printing its own errors while SDL looks for a
/// sound device: on a machine without one it prints a screenful, where the program says it once.
/// Does nothing where there is no such library.
void quiet_sound_library_messages();

}  // namespace kb::sdl
