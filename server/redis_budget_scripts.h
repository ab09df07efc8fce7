#pragma once

#include <string_view>

namespace kb::server::redis_scripts {

/// The key of the battle budget shared by every server of one Redis: a sorted set of battle prefixes scored
/// by their last use (ms). Its hash tag is its own, so the scripts on it stand apart from the battles'.
inline constexpr std::string_view kBudgetKey = "kabloom:{budget}:battles";

/// The budget's one script (after `kClock`). KEYS[1] the budget; ARGV: now ("" for Redis's clock), the window
/// in ms (a prefix unused this long no longer counts), the most battles, a prefix and what to do with it:
///   "new"   a slot press would start this battle: counted if there is room (1), else 0;
///   "use"   its files are used: counted again, or anew if there is room (1), else 0;
///   "keep"  its files are read: counted again if counted (1), never added (0);
///   "drop"  it was not started after all: no longer counted (1);
///   "count" the battles counted now.
/// Entries past the window are dropped first, so the count is always of battles in use.
inline constexpr std::string_view kBudget = R"lua(
local key = KEYS[1]
local now, window, most, prefix, what = clock(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3]), ARGV[4], ARGV[5]
redis.call('ZREMRANGEBYSCORE', key, '-inf', now - window)
if what == 'count' then return redis.call('ZCARD', key) end
if what == 'drop' then
  redis.call('ZREM', key, prefix)
  return 1
end
local counted = redis.call('ZSCORE', key, prefix)
if not counted then
  if what == 'keep' then return 0 end
  if redis.call('ZCARD', key) >= most then return 0 end
end
redis.call('ZADD', key, now, prefix)
redis.call('PEXPIRE', key, window)
return 1
)lua";

}  // namespace kb::server::redis_scripts
