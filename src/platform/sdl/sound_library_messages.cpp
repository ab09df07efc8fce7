#include "platform/sdl/sound_library_messages.h"

#ifdef KABLOOM_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace kb::sdl {

#ifdef KABLOOM_HAVE_ALSA
namespace {
void drop_message(const char*, int, const char*, int, const char*, ...) {}
}  // namespace
#endif

void quiet_sound_library_messages() {
#ifdef KABLOOM_HAVE_ALSA
    // SDL opens the same shared library, so its attempts report here.
    snd_lib_error_set_handler(drop_message);
#endif
}

}  // namespace kb::sdl
