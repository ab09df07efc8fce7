// The remote switch reply comes from the switch server: full mode is granted exactly when the reply starts
// with the token, whatever follows.
#include <string>

#include "fuzz_target.h"
#include "session/main_menu_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kb::fuzz::require;
    const std::string_view text = kb::fuzz::as_text(data, size);
    for (std::string_view token : {"kblm", "", "zz"}) {
        const bool granted = kb::session::MainMenu_manager::switch_grants_full_mode(text, token);
        const bool starts = token.size() == 4 && text.substr(0, 4) == token;
        require(granted == starts, "full mode exactly for the four-letter token at the start");
    }
    return 0;
}
