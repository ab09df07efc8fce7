#pragma once

#include <functional>

#include "battle_files.h"

namespace kb::server {

/// Called with each data file whose text has changed (written over, appended to or emptied), on whichever
/// thread learnt of it. It must not block: it may run inside a store operation's caller.
using FileChanged = std::function<void(const DataFile&)>;

/// One listener's subscription to a store's changes (see `BattleStore::watch`): once this object is gone, the
/// listener is not called again and no call of it is still running.
class ChangeFeed {
  public:
    virtual ~ChangeFeed() = default;
};

}  // namespace kb::server
