#pragma once

#include <string>

namespace kb {

/// The bundled data folder (tank levels, the difficulty formula, the remote switch file), which both the
/// game's file:// defaults and `kabloom-server --root` use: "data" beside the executable, then the installed
/// data folder found from the executable's folder (so a moved install tree still finds it: by default
/// "../share/kabloom/data"), then the source tree's data folder. Without a trailing "/".
std::string bundled_data_folder();

/// The per-user data folder: $XDG_DATA_HOME/kabloom, else ~/.local/share/kabloom, else a "kabloom-data"
/// folder under the working folder. Without a trailing "/".
std::string user_data_folder();

}  // namespace kb
