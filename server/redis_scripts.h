#pragma once

#include <string_view>

namespace kb::server::redis_scripts {

// The battle store's operations as Lua scripts, each run atomically by Redis. A battle is one hash
// "kabloom:battle:{PREFIX}": "at" (last touch, ms), "tI" (the text of file I), and per file I and device D
// the numbers "sI:D" (last reply's number), "kI:D" (kept reply), "bI:D" (last batch) and "uI:D" (last use). A
// slot is one hash "kabloom:slot:K": the waiting player ("w_dev", "w_prefix", "w_polled", "w_seen") and the
// last joined pair ("j_p1", "j_p2", "j_prefix", "j_at", and "j_s1", "j_s2" once that player has begun its
// match). Times come from Redis's own clock, so servers whose clocks disagree still agree on every battle's
// times (a test may give its own time instead); PEXPIRE removes
// what nobody touches any more. A script that changes the text of file I publishes I on the channel named
// after the battle's key, for the servers that hold reads of it.
//
// Every key a script touches comes in KEYS, and the keys of one call share a hash slot: a battle's keys
// carry its prefix as a hash tag ("{PREFIX}"), so on a Redis Cluster a battle, its roles and its channel
// live on one master.

/// Put before every script: now in ms, from Redis's clock unless the caller gives one (a test's, moved by
/// hand; "" in service). Redis replicates a script's effects, so reading TIME before writing is allowed.
inline constexpr std::string_view kClock = R"lua(
local function clock(given)
  if given ~= '' then return tonumber(given) end
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
)lua";

/// Shared by the battle scripts. ARGV[1] is now ("" for Redis's clock), ARGV[2] the forgetting time, in ms.
inline constexpr std::string_view kBattlePrelude = R"lua(
local now = clock(ARGV[1])
local forget = tonumber(ARGV[2])
local function fresh(key)
  local at = tonumber(redis.call('HGET', key, 'at'))
  if at and now - at >= forget then redis.call('DEL', key) end
end
local function changed(key, i)
  redis.call('PUBLISH', key, i)
end
local function touch(key)
  redis.call('HSET', key, 'at', now)
  redis.call('PEXPIRE', key, forget)
end
local function restart(key, i)
  local pattern = '^[skbu]' .. i .. ':'
  for _, f in ipairs(redis.call('HKEYS', key)) do
    if string.match(f, pattern) then redis.call('HDEL', key, f) end
  end
end
local function session(key, i, dev)
  local used = 'u' .. i .. ':' .. dev
  if redis.call('HEXISTS', key, used) == 0 then
    local count, oldest, oldest_at = 0, nil, nil
    for _, f in ipairs(redis.call('HKEYS', key)) do
      local d = string.match(f, '^u' .. i .. ':(.*)$')
      if d then
        count = count + 1
        local t = tonumber(redis.call('HGET', key, f))
        if not oldest_at or t < oldest_at then oldest, oldest_at = d, t end
      end
    end
    if count >= 8 then
      for _, k in ipairs({'s', 'k', 'b', 'u'}) do redis.call('HDEL', key, k .. i .. ':' .. oldest) end
    end
  end
  redis.call('HSET', key, used, now)
end
local function kept_size(key, i)
  local size = 0
  local pattern = '^k' .. i .. ':'
  for _, f in ipairs(redis.call('HKEYS', key)) do
    if string.match(f, pattern) then size = size + redis.call('HSTRLEN', key, f) end
  end
  return size
end
)lua";

/// KEYS[1] battle; ARGV: now, forget, file, content.
inline constexpr std::string_view kWriteOver = R"lua(
local key, i = KEYS[1], ARGV[3]
fresh(key)
-- The text first: at maxmemory Redis refuses only a script's first write that may grow it.
redis.call('HSET', key, 't' .. i, ARGV[4])
restart(key, i)
touch(key)
changed(key, i)
return 1
)lua";

/// KEYS[1] battle; ARGV: now, forget, file, content, limit, device, batch ("" for none). 1 done, 0 too large.
inline constexpr std::string_view kAppend = R"lua(
local key, i, content, dev, batch = KEYS[1], ARGV[3], ARGV[4], ARGV[6], ARGV[7]
fresh(key)
touch(key)
local numbered = batch ~= ''
if numbered then
  session(key, i, dev)
  local last = tonumber(redis.call('HGET', key, 'b' .. i .. ':' .. dev))
  if last and tonumber(batch) <= last then return 1 end
end
local text = redis.call('HGET', key, 't' .. i) or ''
if #text + kept_size(key, i) + #content > tonumber(ARGV[5]) then return 0 end
redis.call('HSET', key, 't' .. i, text .. content)
if numbered then redis.call('HSET', key, 'b' .. i .. ':' .. dev, batch) end
changed(key, i)
return 1
)lua";

/// KEYS[1] battle; ARGV: now, forget, file, device, ack ("" for none). {text, seq}.
inline constexpr std::string_view kReadThenEmpty = R"lua(
local key, i, dev, ack = KEYS[1], ARGV[3], ARGV[4], ARGV[5]
fresh(key)
touch(key)
local text = redis.call('HGET', key, 't' .. i) or ''
redis.call('HDEL', key, 't' .. i)
if text ~= '' then changed(key, i) end
if ack == '' then return {text, 0} end
session(key, i, dev)
local seq = tonumber(redis.call('HGET', key, 's' .. i .. ':' .. dev)) or 0
local kept = redis.call('HGET', key, 'k' .. i .. ':' .. dev) or ''
local acked = tonumber(ack)
if acked >= seq then
  kept = ''
  seq = acked
end
kept = kept .. text
seq = seq + 1
redis.call('HSET', key, 'k' .. i .. ':' .. dev, kept, 's' .. i .. ':' .. dev, string.format('%d', seq))
return {kept, seq}
)lua";

/// KEYS[1] battle; ARGV: now, forget, file. The text, without making the battle.
inline constexpr std::string_view kRead = R"lua(
local key = KEYS[1]
fresh(key)
if redis.call('EXISTS', key) == 0 then return '' end
touch(key)
return redis.call('HGET', key, 't' .. ARGV[3]) or ''
)lua";

/// KEYS: the battle's key once per file (one battle a call); ARGV: now, forget, then the file of each key.
inline constexpr std::string_view kEmpty = R"lua(
for j, key in ipairs(KEYS) do
  local i = ARGV[2 + j]
  fresh(key)
  restart(key, i)
  redis.call('HDEL', key, 't' .. i)
  touch(key)
  changed(key, i)
end
return 1
)lua";

/// Shared by the slot scripts. ARGV: now, forget, wait timeout, join memory, device, new prefix.
inline constexpr std::string_view kSlotPrelude = R"lua(
local key = KEYS[1]
local now, forget, wait, memory = clock(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3]), tonumber(ARGV[4])
local dev = ARGV[5]
local function get(f) return redis.call('HGET', key, f) end
local seen = tonumber(get('w_seen'))
if seen and now - seen >= wait then redis.call('HDEL', key, 'w_dev', 'w_prefix', 'w_polled', 'w_seen') end
local at = tonumber(get('j_at'))
if at and now - at >= forget then redis.call('HDEL', key, 'j_p1', 'j_p2', 'j_prefix', 'j_at', 'j_s1', 'j_s2') end
redis.call('PEXPIRE', key, forget)
local waiting = redis.call('HEXISTS', key, 'w_seen') == 1
local joined = redis.call('HEXISTS', key, 'j_at') == 1
)lua";

/// A press on the slot: {the joining script's reply, player 1, player 2}. The players are named ("" else)
/// when the reply joins a pair that both gave an id, a repeat included: the caller then keeps them with
/// `kSetRoles` on the battle's own roles key, which lives elsewhere in a cluster. The reply is "full" where
/// the press would start a battle without a new prefix (the budget has no room).
inline constexpr std::string_view kSlotFirst = R"lua(
local known = dev ~= ''
if waiting and known and get('w_dev') == dev then
  if get('w_polled') ~= '1' then
    redis.call('HSET', key, 'w_seen', now)
    return {'wait+' .. get('w_prefix'), '', ''}
  end
  redis.call('HDEL', key, 'w_dev', 'w_prefix', 'w_polled', 'w_seen')
  return {'cancel', '', ''}
end
if joined and known and now - tonumber(get('j_at')) < memory then
  if get('j_p2') == dev and get('j_s2') ~= '1' then return {'join+' .. get('j_prefix'), get('j_p1'), dev} end
  if get('j_p1') == dev and get('j_s1') ~= '1' then return {'wait+' .. get('j_prefix'), '', ''} end
end
if waiting then
  local prefix = get('w_prefix')
  redis.call('HSET', key, 'j_p1', get('w_dev'), 'j_p2', dev, 'j_prefix', prefix, 'j_at', now, 'j_s1', '0', 'j_s2', '0')
  local p1 = get('j_p1')
  redis.call('HDEL', key, 'w_dev', 'w_prefix', 'w_polled', 'w_seen')
  if known and p1 ~= '' then return {'join+' .. prefix, p1, dev} end
  return {'join+' .. prefix, '', ''}
end
if ARGV[6] == '' then return {'full', '', ''} end
redis.call('HSET', key, 'w_dev', dev, 'w_prefix', ARGV[6], 'w_polled', '0', 'w_seen', now)
return {'wait+' .. ARGV[6], '', ''}
)lua";

/// A waiting player's poll: "wait", "join" or "".
inline constexpr std::string_view kSlotConti = R"lua(
if waiting and get('w_dev') == dev then
  redis.call('HSET', key, 'w_polled', '1', 'w_seen', now)
  return 'wait'
end
if waiting and dev == '' then return 'wait' end
if joined and (dev == '' or get('j_p1') == dev) then return 'join' end
return ''
)lua";

/// KEYS[1] the roles of one battle; ARGV: now, forget, player 1, player 2. Keeps them as long as a battle.
inline constexpr std::string_view kSetRoles = R"lua(
redis.call('HSET', KEYS[1], 'p1', ARGV[3], 'p2', ARGV[4])
redis.call('PEXPIRE', KEYS[1], ARGV[2])
return 1
)lua";

/// KEYS[1] the roles of one battle; ARGV: now, forget. {player 1, player 2}, each nil when unknown. Each look
/// keeps them as long as a battle is kept.
inline constexpr std::string_view kRoles = R"lua(
local roles = redis.call('HMGET', KEYS[1], 'p1', 'p2')
if roles[1] then redis.call('PEXPIRE', KEYS[1], ARGV[2]) end
return roles
)lua";

/// A player has begun its match in the battle ARGV[6]: "j_s1" or "j_s2".
inline constexpr std::string_view kSlotSettle = R"lua(
if joined and dev ~= '' and get('j_prefix') == ARGV[6] then
  if get('j_p1') == dev then redis.call('HSET', key, 'j_s1', '1') end
  if get('j_p2') == dev then redis.call('HSET', key, 'j_s2', '1') end
end
return ''
)lua";

/// The slot file's text.
inline constexpr std::string_view kSlotRead = R"lua(
if waiting then return 'waiting' end
return ''
)lua";

/// Put before the census scripts: the battles among this Redis's own keys touched within `live` ms of `now`.
/// Walks every battle key with SCAN, so its cost grows with the battles held; it runs once per scrape.
inline constexpr std::string_view kBattleCount = R"lua(
local function live_battles(now, live)
  local battles, cursor = 0, '0'
  repeat
    local page = redis.call('SCAN', cursor, 'MATCH', 'kabloom:battle:*', 'COUNT', 1000)
    cursor = page[1]
    for _, key in ipairs(page[2]) do
      local at = tonumber(redis.call('HGET', key, 'at'))
      if at and now - at < live then battles = battles + 1 end
    end
  until cursor == '0'
  return battles
end
)lua";

/// The operators' census. ARGV: now, the live window, the wait timeout. Returns {battles live, players
/// waiting}. It reads keys it does not name, which one Redis allows and a Redis Cluster would not.
inline constexpr std::string_view kCensus = R"lua(
local now, live, wait = clock(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3])
local waiting = 0
for slot = 1, 9 do
  local seen = tonumber(redis.call('HGET', 'kabloom:slot:' .. slot, 'w_seen'))
  if seen and now - seen < wait then waiting = waiting + 1 end
end
return {live_battles(now, live), waiting}
)lua";

/// A cluster's census, run on each master: the battles live among that master's own keys. ARGV: now, the
/// live window. The waiting players are counted apart, one slot key at a time.
inline constexpr std::string_view kCensusBattles = R"lua(
return live_battles(clock(ARGV[1]), tonumber(ARGV[2]))
)lua";

}  // namespace kb::server::redis_scripts
