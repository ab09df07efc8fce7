#pragma once

namespace kb {

class Engine;
class Preferences;

/// The engine's preference store, or null (a test without one) with one log line per engine, so callers
/// read defaults and skip writes.
Preferences* preferences_of(Engine& engine);

}  // namespace kb
