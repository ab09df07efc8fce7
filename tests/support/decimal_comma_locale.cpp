/*
 * Compiles a German locale into a temporary folder, switches the C library and the C++ streams to
 * it, and undoes this on destruction. The steps depend on their order: the folder must be filled
 * and LOCPATH set before setlocale can find the locale. Failures are kept as text for the test to
 * report.
 */
#include "support/decimal_comma_locale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace kb::test {

DecimalCommaLocale::DecimalCommaLocale() {
    const std::string target = dir_.file("de_DE.UTF-8");
    // localedef exits with 1 for warnings about the source files while still writing the locale.
    std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    (void)status;
    ::setenv("LOCPATH", dir_.path().c_str(), 1);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        error_ = "the locale de_DE.UTF-8 could not be made (is the package \"locales\" installed?)";
        ::unsetenv("LOCPATH");
        return;
    }
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::exception& e) {
        error_ = std::string("no C++ locale: ") + e.what();
    }
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 4.5);
    std::ostringstream streamed;
    streamed.imbue(std::locale());
    streamed << 4.5;
    // Both printf and streams must give the comma, since either could still be under the old
    // locale.
    active_ = error_.empty() && std::string(printed) == "4,5" && streamed.str() == "4,5";
    if (!active_ && error_.empty())
        error_ = std::string("the locale prints 4.5 as ") + printed + " and " + streamed.str();
}

DecimalCommaLocale::~DecimalCommaLocale() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    ::unsetenv("LOCPATH");
}

}  // namespace kb::test
