#include <cstdio>

int main() {
    std::puts("kabloom");
    return 0;
}
