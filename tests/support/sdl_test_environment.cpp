// Linked into the test programs that draw or play sound: SDL's offscreen video driver, dummy audio driver and
// software renderer, so no display, sound card or GL driver is needed. Set before `main`, so programs the
// tests start inherit them; a value already set by whoever runs the tests is kept.
#include <cstdlib>

namespace {

struct SdlTestEnvironment {
    SdlTestEnvironment() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("SDL_RENDER_DRIVER", "software", 0);
        // The driver's own framebuffer keeps the window tests from loading the system's GL drivers, whose
        // allocations the sanitizer build's leak checker reports.
        ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    }
};

const SdlTestEnvironment kEnvironment;

}  // namespace
