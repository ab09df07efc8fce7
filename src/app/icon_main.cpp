// kabloom-icon: writes the program's icon as a PNG, for the build to place into the icon theme.
//
//   kabloom-icon SIZE FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kabloom-icon SIZE FILE\n");
        return 2;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || size < 16 || size > 1024) {
        std::fprintf(stderr, "kabloom-icon: SIZE is a number of pixels from 16 to 1024\n");
        return 2;
    }
    if (!kb::app::save_app_icon(static_cast<int>(size), argv[2])) {
        std::fprintf(stderr, "kabloom-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
