// Loaded into another SDL program (LD_PRELOAD) to time it the way startup_bench times the game: after the
// program's Nth presented frame (KABLOOM_PROBE_FRAMES, default 1) it writes its peak resident size in KiB
// to the descriptor KABLOOM_PROBE_FD and exits at once.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct SDL_Renderer;

namespace {

long peak_rss_kib() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(f);
    return kib;
}

int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Present = void (*)(SDL_Renderer*);
    static Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static int presented = 0;
    if (real)
        real(renderer);
    if (++presented < env_int("KABLOOM_PROBE_FRAMES", 1))
        return;
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%ld\n", peak_rss_kib());
    const int fd = env_int("KABLOOM_PROBE_FD", 3);
    if (n > 0 && write(fd, text, static_cast<std::size_t>(n)) < 0)
        _exit(1);
    _exit(0);
}
