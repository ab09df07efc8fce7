#pragma once

#include <string>

#include "support/temp_dir.h"

namespace kb::test {

/// Puts the process under a German locale (decimal comma) for its lifetime, in both the C library
/// (`setlocale`) and the C++ global locale, and restores the "C" locale after. The locale is compiled
/// into a temporary folder with `localedef`, so no system locale needs to be installed (the Debian
/// package "locales" provides its sources).
///
///     kb::test::DecimalCommaLocale comma;
///     ASSERT_TRUE(comma.active()) << comma.error();
class DecimalCommaLocale {
  public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    /// True when the locale is in force and really writes 4.5 as "4,5".
    bool active() const { return active_; }
    const std::string& error() const { return error_; }

  private:
    TempDir dir_;
    bool active_ = false;
    std::string error_;
};

}  // namespace kb::test
