/*
 * Keeps the program's art and sound descriptions in one list per kind, searched by name. Every add
 * goes through `add_once` and every lookup through `find`, both under the one mutex. Entries are
 * only appended, never changed or removed, which is what lets lookups return bare pointers. A copy
 * sheet is derived from an existing entry, so its source has to be registered before it.
 */
#include "platform/render/asset_registry.h"

#include <algorithm>
#include <cmath>

namespace kb::render {

int AnimationInfo::frame_at(float seconds) const {
    if (frames.empty())
        return 0;
    const int n = static_cast<int>(frames.size());
    // Negative times count as 0. At 8 frames a second, 0.3 seconds is 2.4, so step 2.
    long step = static_cast<long>(std::floor(std::max(0.0f, seconds) * frames_per_second));
    if (loop)
        return frames[static_cast<std::size_t>(step % n)];
    // With 3 frames, step 4 shows the last one here, while a loop would show the second.
    return frames[static_cast<std::size_t>(std::min<long>(step, n - 1))];
}

namespace {

template <class Entry>
const Entry* find(const std::deque<Entry>& entries, std::string_view name) {
    // A linear search in the order registered; names are unique because of `add_once`.
    for (const Entry& e : entries) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

template <class Entry>
void add_once(std::deque<Entry>& entries, Entry entry) {
    // Appending to a deque leaves its existing elements in place, so pointers handed out earlier
    // stay valid. A vector would break this.
    if (!find(entries, entry.name))
        entries.push_back(std::move(entry));
}

}  // namespace

AssetRegistry& AssetRegistry::get() {
    // Built on the first call; the language makes that safe across threads.
    static AssetRegistry registry;
    return registry;
}

void AssetRegistry::add_sheet(SheetInfo sheet) {
    std::lock_guard lock(mutex_);
    add_once(sheets_, std::move(sheet));
}

void AssetRegistry::add_copy(std::string name, std::string_view of, std::vector<int> pictures,
                             std::vector<std::string> labels) {
    std::lock_guard lock(mutex_);
    const SheetInfo* from = find(sheets_, of);
    if (!from)
        return;
    // Starts from the whole source entry, so cell size and scale carry over and the cells of both
    // sheets match pixel for pixel.
    SheetInfo s = *from;
    s.name = std::move(name);
    // Cleared so that the pixels come from `copy_of` and not from the source's painter with the
    // wrong indices.
    s.painter = nullptr;
    s.copy_of = std::string(of);
    s.count = static_cast<int>(pictures.size());
    s.columns = std::min(8, s.count);
    s.copied = std::move(pictures);
    s.labels = std::move(labels);
    add_once(sheets_, std::move(s));
}

void AssetRegistry::add_animation(AnimationInfo animation) {
    std::lock_guard lock(mutex_);
    add_once(animations_, std::move(animation));
}

void AssetRegistry::add_sound(SoundInfo sound) {
    std::lock_guard lock(mutex_);
    add_once(sounds_, std::move(sound));
}

void AssetRegistry::add_music(MusicInfo music) {
    std::lock_guard lock(mutex_);
    add_once(musics_, std::move(music));
}

int AssetRegistry::picture_count(std::string_view name) const {
    // Takes no lock itself: `sheet` does, and the mutex is not recursive.
    const SheetInfo* s = sheet(name);
    return s ? s->count : 0;
}

const SheetInfo* AssetRegistry::sheet(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // The lock covers only the search; the pointer is used after it is released.
    return find(sheets_, name);
}

const AnimationInfo* AssetRegistry::animation(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return find(animations_, name);
}

const SoundInfo* AssetRegistry::sound(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return find(sounds_, name);
}

const MusicInfo* AssetRegistry::music(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return find(musics_, name);
}

std::vector<SheetInfo> AssetRegistry::sheets() const {
    std::lock_guard lock(mutex_);
    // Copied under the lock, so callers can walk the list while others register.
    return {sheets_.begin(), sheets_.end()};
}

std::vector<AnimationInfo> AssetRegistry::animations() const {
    std::lock_guard lock(mutex_);
    return {animations_.begin(), animations_.end()};
}

std::vector<SoundInfo> AssetRegistry::sounds() const {
    std::lock_guard lock(mutex_);
    return {sounds_.begin(), sounds_.end()};
}

std::vector<MusicInfo> AssetRegistry::musics() const {
    std::lock_guard lock(mutex_);
    return {musics_.begin(), musics_.end()};
}

}  // namespace kb::render
