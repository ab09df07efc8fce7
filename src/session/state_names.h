#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/core/life_token.h"

namespace kb::session {

/// For `state` dumps: the name of a referenced object, or null once it is gone.
inline nlohmann::json name_or_null(const Ref<GameObject>& object) {
    if (const GameObject* o = object.get())
        return o->name();
    return nullptr;
}

/// The name of a referenced object, or empty text once it is gone.
inline std::string object_name(const Ref<GameObject>& object) {
    return object ? object->name() : std::string{};
}

}  // namespace kb::session
