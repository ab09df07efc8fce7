/*
 * Runs a scene of game objects frame by frame: input, starts, updates, sequences, contacts,
 * removals and scene changes, in that fixed order. owned_ holds the objects' memory, while
 * objects_ lists them in creation order for the passes and look-ups. Destroying an object only
 * marks it, and remove_destroyed() later deletes what is marked, so the passes can keep raw
 * pointers while handlers run. Builds nest through build_depth_, and awake_pending() waits for the
 * outermost build to finish, so an awake sees its whole tree in place. Canvas layout and drawing
 * order also decide which button a touch or a key reaches.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kb {

namespace {

constexpr float kGravity = -9.81f;

// The object's own UI rectangle counts as well as an ancestor's. world_draw_order() uses this to
// leave canvas parts out of the world.
bool under_canvas(const GameObject& o) {
    for (const GameObject* p = &o; p != nullptr; p = p->parent()) {
        if (p->ui())
            return true;
    }
    return false;
}

}  // namespace

Engine::Engine(std::uint64_t seed) : random_(seed) {}

// Sequences are dropped while the objects still exist, and the raw list before the owners that
// delete what it points to. No on_destroy is called from here.
Engine::~Engine() {
    sequences_.clear();
    objects_.clear();
    owned_.clear();
}

// Frame loop
// -------------------------------------------------------------------------------------------------

void Engine::frame(float real_delta) {
    time_.unscaled_delta_time = real_delta;
    // With a time_scale of 0.5, a real 0.02 gives a delta of 0.01. At 0 the updates still run, but
    // bodies, animators and delayed destroys stand still.
    time_.delta_time = static_cast<float>(real_delta * time_.time_scale);
    time_.time += time_.delta_time;
    sequences_.begin_frame(time_.frame_count);

    // Comes before the input, so this frame's touches are tested against the new layout.
    apply_resize();
    Input::Applied applied = input_.begin_frame();
    dispatch_pointer_events(applied.pointer);
    dispatch_key_events(applied.keys);
    apply_focus_changes(applied.focus);
    for (auto& poll : pollers_)
        poll();

    run_starts();
    scene_started_ = true;
    run_updates();
    // Due sequences see the results of this frame's updates, and what they move is still checked
    // by the contacts below.
    sequences_.run_due(time_.frame_count, time_.delta_time);
    run_contacts();
    sequences_.run_end_of_frame(time_.frame_count);
    // Delays are counted down just before the removal, so an object whose time runs out goes in
    // the same frame. The scene load comes last, when no pass of this frame is still walking the
    // old objects.
    run_delayed_destroys();
    remove_destroyed();
    apply_scene_load();
    ++time_.frame_count;
}

void Engine::run_starts() {
    // Objects created by a start join this same pass (the index walks the growing list).
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i];
        if (o->is_destroyed() || !o->active_in_hierarchy())
            continue;
        // Set even for an object without behaviours, because run_contacts() only admits colliders
        // of started objects.
        o->started_ = true;
        // The size is read again on each turn, so a behaviour attached by a start here is started
        // in the same pass.
        for (std::size_t k = 0; k < o->behaviours_.size(); ++k) {
            Behaviour* b = o->behaviours_[k].get();
            if (b->started_ || !b->enabled)
                continue;
            // A behaviour that awake_pending() has not reached gets its awake here, so awake comes
            // before start. The flag is set before the call so that a nested awake_pending() skips
            // it.
            if (!b->awoken_) {
                b->awoken_ = true;
                b->awake();
            }
            b->started_ = true;
            b->start();
        }
    }
}

// Updates the started, enabled behaviours of objects active in the hierarchy. One disabled before
// its start is passed over here until run_starts() has started it.
void Engine::run_updates() {
    const float dt = time_.delta_time;
    const std::size_t count = objects_.size();  // objects created during updates start next frame
    for (std::size_t i = 0; i < count; ++i) {
        GameObject* o = objects_[i];
        if (!o->active_in_hierarchy())
            continue;
        for (std::size_t k = 0; k < o->behaviours_.size(); ++k) {
            Behaviour* b = o->behaviours_[k].get();
            if (b->started_ && b->enabled)
                b->update();
        }
        // Advanced after the object's own behaviours, so a speed or playing flag they change
        // counts at once. A dt of 0.02 at speed 2 adds 0.04.
        if (Animator* a = o->animator(); a && a->playing)
            a->time += dt * a->speed;
    }
}

// Moves the bodies first and looks for overlaps afterwards, so contacts are judged at this frame's
// final positions. Both objects of a new pair are told, the first one's behaviours before the
// second's.
void Engine::run_contacts() {
    const float dt = time_.delta_time;
    std::vector<GameObject*> with_colliders;
    with_colliders.reserve(objects_.size());
    for (GameObject* o : objects_) {
        if (o->is_destroyed())
            continue;
        if (Body* b = o->body(); b && b->type != BodyType::static_body && o->active_in_hierarchy()) {
            // Velocity changes before position, so the new speed already acts in this step: from
            // rest, with gravity_scale 1 and dt 0.1, velocity.y becomes -0.981 and y drops by
            // 0.0981. Other non-static bodies keep the velocity they were given.
            if (b->type == BodyType::dynamic)
                b->velocity.y += kGravity * b->gravity_scale * dt;
            Vec3 p = o->position();
            o->set_position(Vec3{p.x + b->velocity.x * dt, p.y + b->velocity.y * dt, p.z});
        }
        // An object takes part in contacts once it has started: its behaviours expect their start first.
        if (o->collider() && o->started_)
            with_colliders.push_back(o);
    }
    // Collected first, dispatched after, so handlers may create and destroy freely.
    const auto& began = contacts_.step(with_colliders);
    // A handler that calls destroy() only marks the object, so the later pairs still hold valid
    // pointers and are still reported.
    for (auto& [a, b] : began) {
        // Walked by index because a handler may attach behaviours, which would invalidate
        // iterators.
        for (std::size_t k = 0; k < a->behaviours_.size(); ++k)
            a->behaviours_[k]->on_contact_begin(*b);
        for (std::size_t k = 0; k < b->behaviours_.size(); ++k)
            b->behaviours_[k]->on_contact_begin(*a);
    }
}

// Counts in scaled time. An object destroyed with delay 0.05 during an update, at a dt of 0.02,
// goes to 0.03, 0.01 and then -0.01, and is marked in the third frame, counting the frame of the
// request.
void Engine::run_delayed_destroys() {
    const float dt = time_.delta_time;
    for (GameObject* o : objects_) {
        // A negative delay means no countdown is running.
        if (o->destroy_delay_ < 0.0f || o->destroy_pending_)
            continue;
        o->destroy_delay_ -= dt;
        if (o->destroy_delay_ <= 0.0f)
            destroy(*o);
    }
}

// Works in rounds: mark descendants, collect the newly marked, tell them, and repeat while an
// on_destroy has marked more. Memory is freed only after the last round, so each on_destroy can
// still reach the other doomed objects.
void Engine::remove_destroyed() {
    if (!any_destroy_pending_)
        return;
    // An on_destroy may destroy more objects; they go in this same removal, each told once.
    std::vector<GameObject*> doomed;
    std::size_t told = 0;
    while (any_destroy_pending_) {
        // Cleared before the round, so a destroy() made inside an on_destroy sets it again and
        // brings another round.
        any_destroy_pending_ = false;
        // Children of a removed parent go too, even if they were added after the request.
        for (GameObject* o : objects_) {
            if (o->destroy_pending_)
                continue;
            // Looks up the whole chain of parents, since the marked ancestor may be several levels
            // above.
            for (GameObject* p = o->parent_; p != nullptr; p = p->parent_) {
                if (p->destroy_pending_) {
                    o->destroy_pending_ = true;
                    break;
                }
            }
        }
        for (GameObject* o : objects_) {
            // The search keeps each object in the list once. Together with `told`, which is not
            // reset between rounds, this gives each one a single on_destroy.
            if (o->destroy_pending_ && std::find(doomed.begin(), doomed.end(), o) == doomed.end())
                doomed.push_back(o);
        }
        for (; told < doomed.size(); ++told) {
            GameObject* o = doomed[told];
            for (std::size_t k = 0; k < o->behaviours_.size(); ++k)
                o->behaviours_[k]->on_destroy();
        }
    }
    // Detaching reads the parent's mark, so it has to be done for the whole list before any object
    // is deleted.
    for (GameObject* o : doomed)
        remove_object(o);
    auto gone = [](const GameObject* o) { return o->destroy_pending_; };
    // The raw list is cleaned first, because its test reads the objects and the erase from owned_
    // deletes them.
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), gone), objects_.end());
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [&](const auto& u) { return gone(u.get()); }),
                 owned_.end());
}

// Expires the anchors while object and behaviours still exist, then takes the object out of a
// surviving parent's child list. A parent that is going too is skipped, as its list goes with it.
// Children need no care here: they were marked along with this object.
void Engine::remove_object(GameObject* o) {
    o->anchor_.expire();
    for (auto& b : o->behaviours_)
        b->anchor_.expire();
    if (o->parent_ && !o->parent_->destroy_pending_) {
        auto& s = o->parent_->children_;
        s.erase(std::remove(s.begin(), s.end(), o), s.end());
    }
}

// Objects
// ----------------------------------------------------------------------------------------------------

GameObject& Engine::create_object(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, next_id_++, std::move(name)));
    GameObject* o = owned.get();
    // owned_ alone keeps the object alive. Both lists grow at the end and removal keeps their
    // order, so walking objects_ visits objects by creation, with rising ids.
    owned_.push_back(std::move(owned));
    objects_.push_back(o);
    if (parent)
        o->set_parent(parent, false);
    return *o;
}

// Builds a registered template. An unknown path is logged and gives null, so callers must check
// the result.
GameObject* Engine::instantiate(std::string_view path, GameObject* parent) {
    const TemplateRegistry::Factory* factory = templates_.find(path);
    if (!factory) {
        log_.write("Missing template: " + std::string(path));
        return nullptr;
    }
    // A factory may instantiate other templates. The inner calls come back to a depth above 0 and
    // leave the awakes to the outermost call, which runs them once the root has its parent.
    ++build_depth_;
    GameObject& root = (*factory)(*this);
    if (parent)
        root.set_parent(parent, false);
    --build_depth_;
    if (build_depth_ == 0)
        awake_pending();
    return &root;
}

GameObject* Engine::instantiate(std::string_view path, Vec3 position, float rotation, GameObject* parent) {
    // Placed before awake runs, as a copy is placed when it is made.
    ++build_depth_;
    // The depth is 1 here, so the inner call goes to 2 and back to 1 without waking anything; the
    // awakes run below, after the placing.
    GameObject* root = instantiate(path, parent);
    if (root) {
        root->set_position(position);
        root->set_rotation(rotation);
    }
    --build_depth_;
    if (build_depth_ == 0)
        awake_pending();
    return root;
}

// Copies the whole tree before any awake runs, so a copied behaviour can look up its copied
// children in its awake.
GameObject& Engine::clone(const GameObject& original, GameObject* parent) {
    ++build_depth_;
    GameObject& copy = copy_tree(original, parent);
    --build_depth_;
    if (build_depth_ == 0)
        awake_pending();
    return copy;
}

// Copies an object and, by recursion, its children. A pending destroy, a running delay and
// survives_loads_ are not carried over.
GameObject& Engine::copy_tree(const GameObject& original, GameObject* parent) {
    // Taken before the copy exists: a copy made under its own original must not copy itself.
    std::vector<GameObject*> children = original.children_;
    GameObject& copy = create_object(original.name_, parent);
    copy.tag_ = original.tag_;
    copy.active_ = original.active_;
    // Local values are copied, so under another parent the copy keeps the same offset from that
    // parent, not the original's place in the world.
    copy.local_position = original.local_position;
    copy.local_rotation = original.local_rotation;
    copy.local_scale = original.local_scale;
    // Gives the copy a part of its own, so later changes to one do not show in the other. A part
    // the original lacks is left as it is.
    auto copy_part = [](const auto& from, auto& to) {
        if (from)
            to = std::make_unique<std::decay_t<decltype(*from)>>(*from);
    };
    copy_part(original.sprite_, copy.sprite_);
    copy_part(original.animator_, copy.animator_);
    copy_part(original.text_, copy.text_);
    copy_part(original.button_, copy.button_);
    copy_part(original.ui_, copy.ui_);
    copy_part(original.collider_, copy.collider_);
    copy_part(original.body_, copy.body_);
    copy_part(original.line_, copy.line_);
    // The fingers and keys holding the original are released on the original, so ids copied along
    // would leave the copy's button held.
    if (copy.button_)
        copy.button_->held_by.clear();
    for (const auto& b : original.behaviours_) {
        // A behaviour whose clone_behaviour() returns null is left out of the copy.
        if (auto dup = b->clone_behaviour())
            copy.attach(std::move(dup));
    }
    for (GameObject* c : children) {
        if (!c->destroy_pending_)
            copy_tree(*c, &copy);
    }
    return copy;
}

// An awake may create objects and so queue more behaviours. Each round therefore takes the queue
// away before walking it, and the loop runs until no round adds anything.
void Engine::awake_pending() {
    while (!pending_awake_.empty()) {
        auto batch = std::move(pending_awake_);
        // A vector that was moved from has no promised content, so it is emptied explicitly before
        // the awakes add to it.
        pending_awake_.clear();
        for (Behaviour* b : batch) {
            if (b->awoken_)
                continue;
            b->awoken_ = true;
            b->awake();
        }
    }
}

// Marks the object and its descendants for remove_destroyed(), which tells and deletes them later.
// With a positive delay only the countdown is set: the children stay unmarked until it ends, and a
// second delayed call replaces the first. A call on a marked object does nothing.
void Engine::destroy(GameObject& object, float delay) {
    if (object.destroy_pending_)
        return;
    if (delay > 0.0f) {
        object.destroy_delay_ = delay;
        return;
    }
    // Children go with their parent.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->destroy_pending_ = true;
        for (GameObject* c : g->children_)
            stack.push_back(c);
    }
    any_destroy_pending_ = true;
}

void Engine::dont_destroy_on_load(GameObject& object) {
    GameObject* root = &object;
    if (root->parent_) {
        log_.write("dont_destroy_on_load: " + object.name() + " is not a root; its root survives instead");
        while (root->parent_)
            root = root->parent_;
    }
    // The mark goes on the root because apply_scene_load() asks only the root whether a tree
    // survives.
    root->survives_loads_ = true;
}

// Returns the earliest created match that is active in the hierarchy, or null. find_any() also
// accepts inactive objects.
GameObject* Engine::find(std::string_view name) const {
    for (GameObject* o : objects_) {
        if (!o->destroy_pending_ && o->name_ == name && o->active_in_hierarchy())
            return o;
    }
    return nullptr;
}

GameObject* Engine::find_any(std::string_view name) const {
    for (GameObject* o : objects_) {
        if (!o->destroy_pending_ && o->name_ == name)
            return o;
    }
    return nullptr;
}

GameObject* Engine::find_with_tag(std::string_view tag) const {
    for (GameObject* o : objects_) {
        if (!o->destroy_pending_ && o->tag_ == tag && o->active_in_hierarchy())
            return o;
    }
    return nullptr;
}

std::vector<GameObject*> Engine::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_) {
        if (!o->destroy_pending_ && o->tag_ == tag && o->active_in_hierarchy())
            out.push_back(o);
    }
    return out;
}

// Looks at inactive objects and disabled behaviours too, in creation order, and returns the first
// match or null.
Behaviour* Engine::find_behaviour_named(std::string_view name) const {
    for (GameObject* o : objects_) {
        if (o->destroy_pending_)
            continue;
        for (const auto& b : o->behaviours_) {
            if (b->class_name() == name)
                return b.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> Engine::roots() const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_) {
        if (!o->parent_)
            out.push_back(o);
    }
    return out;
}

// Scenes
// -----------------------------------------------------------------------------------------------------

void Engine::load_scene(std::string_view name) {
    // Resolved at once, so an unknown name is logged and changes nothing. The load itself waits
    // for apply_scene_load(); until then a later valid request replaces this one.
    std::string screen = scenes_.resolve(std::string(name), screen_name_);
    if (screen.empty()) {
        log_.write("Unknown scene: " + std::string(name));
        return;
    }
    pending_scene_ = std::string(name);
    pending_screen_ = std::move(screen);
}

// Only notes the wish; apply_resize() or the next scene load carries it out. Asking for the
// current size cancels a waiting one: at 800x600, a request for 1024x768 followed by one for
// 800x600 changes nothing.
void Engine::resize_screen(const Screen& screen) {
    if (screen.width == screen_.width && screen.height == screen_.height && screen.dpi == screen_.dpi)
        asked_screen_.reset();
    else
        asked_screen_ = screen;
}

void Engine::apply_resize() {
    if (!asked_screen_)
        return;
    auto live = [](const GameObject* o) { return !o->is_destroyed(); };
    // While no live behaviour can lay itself out again, the request stays waiting and screen_
    // keeps the size the scene was built for.
    const bool can = std::any_of(objects_.begin(), objects_.end(), [&](const GameObject* o) {
        return live(o) && std::any_of(o->behaviours_.begin(), o->behaviours_.end(),
                                      [](const auto& b) { return b->relays_out(); });
    });
    if (!can)
        return;
    // The request is cleared before any relayout runs, so one made from inside a relayout is kept
    // for a later frame.
    screen_ = *std::exchange(asked_screen_, std::nullopt);
    // Objects a relayout creates are placed for the new size already. A behaviour not yet started is told
    // too: what its scene's builder placed must follow before the scene's first frame.
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) {
        GameObject* o = objects_[i];
        if (!live(o))
            continue;
        for (std::size_t k = 0; k < o->behaviours_.size(); ++k) {
            Behaviour* b = o->behaviours_[k].get();
            // A behaviour without its awake is passed over; when its awake comes, screen_ already
            // has the new size.
            if (b->awoken_)
                b->relayout();
        }
    }
}

// Loads before returning instead of at the end of the frame. Pointers to objects of the old scene
// are invalid afterwards, except those under a surviving root.
void Engine::load_scene_now(std::string_view name) {
    load_scene(name);
    apply_scene_load();
}

void Engine::apply_scene_load() {
    if (pending_scene_.empty())
        return;
    // Both names are taken out first, so a load_scene() made by an on_destroy or by the scene's
    // builder stays as a new request for the next time.
    std::string name = std::exchange(pending_scene_, {});
    std::string screen = std::exchange(pending_screen_, {});

    for (GameObject* o : objects_) {
        GameObject* root = o;
        while (root->parent_)
            root = root->parent_;
        if (!root->survives_loads_)
            o->destroy_pending_ = true;
    }
    any_destroy_pending_ = true;
    // The old objects go before the new scene is built, so the builder's look-ups by name do not
    // meet them.
    remove_destroyed();

    camera_ = Camera{};
    key_bindings_.clear();
    key_handler_ = {};
    pointer_targets_.clear();
    // Surviving objects that still overlap are therefore reported as a new contact in the new
    // scene.
    contacts_.reset();
    scene_name_ = std::move(name);
    screen_name_ = std::move(screen);
    scene_started_ = false;
    // The scene is about to be built, so its builder works with the new size from the start and no
    // relayout is called.
    if (asked_screen_)
        screen_ = *std::exchange(asked_screen_, std::nullopt);
    if (before_scene_build_)
        before_scene_build_();

    ++build_depth_;
    scenes_.build(screen_name_, *this);
    --build_depth_;
    if (build_depth_ == 0)
        awake_pending();
}

// Input
// ------------------------------------------------------------------------------------------------------

void Engine::bind_key(const std::string& key, const std::string& control_name) {
    key_bindings_.emplace(key, control_name);
}

// `order` is in drawing order, so walking it backwards meets the topmost object first. The first
// picture or button under the pixel decides, even when the result is null: a picture without a
// button, or a button that is not interactable, hides what lies below it. Objects with only text
// are passed through.
GameObject* Engine::button_at(Vec2 pixel, const std::vector<GameObject*>& order) const {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        if (!o->button() && !o->sprite())
            continue;
        if (!screen_rect(*o).contains(pixel))
            continue;
        // The topmost picture or button takes the pointer; a picture passes it to the button it belongs to.
        for (GameObject* p = o; p != nullptr; p = p->parent_) {
            if (Button* b = p->button())
                return b->interactable ? p : nullptr;
        }
        return nullptr;
    }
    return nullptr;
}

void Engine::dispatch_pointer_events(const std::vector<PointerEvent>& events) {
    for (const PointerEvent& e : events) {
        if (e.kind == PointerEventKind::down) {
            GameObject* target = button_at(e.position);
            if (!target)
                continue;
            // The pressed button is remembered by pointer id, so the release goes to it wherever
            // the finger is lifted.
            pointer_targets_[e.id] = Ref<GameObject>(target);
            target->button()->held_by.insert(e.id);
            if (target->button()->on_press)
                target->button()->on_press();
        } else if (e.kind == PointerEventKind::up) {
            auto it = pointer_targets_.find(e.id);
            if (it == pointer_targets_.end())
                continue;
            GameObject* target = it->second.get();
            // Forgotten before any handler runs, and also when the button has gone since the
            // press.
            pointer_targets_.erase(it);
            if (!target || !target->button())
                continue;
            Button* b = target->button();
            b->held_by.erase(e.id);
            if (b->on_release)
                b->on_release();
            // Asked again because on_release may have removed or hidden the button. A click also
            // needs the finger to lift over the same button: sliding off gives a release without a
            // click.
            if (target->button() && target->active_in_hierarchy() && button_at(e.position) == target &&
                target->button()->on_click) {
                click(*target->button());
            }
        }
    }
}

// Callers check on_click first, since calling an empty std::function throws.
void Engine::click(Button& button) {
    if (!click_sound_.empty())
        audio_.play_ui(click_sound_);
    // A copy: the handler may remove the button (a board that closes itself).
    std::function<void()> handler = button.on_click;
    handler();
}

// Tells whether a touch on the control's middle would land on it. The object found there may also
// be a button inside the control, so its parents are searched for the control.
bool Engine::reaches(const GameObject& control, const std::vector<GameObject*>& order) const {
    if (!control.active_in_hierarchy())
        return false;
    // Whatever would take a touch on the middle from the control and its own parts (a board drawn over
    // it, the control not taking touches) stands in the way.
    for (GameObject* p = button_at(screen_rect(control).centre, order); p != nullptr; p = p->parent_) {
        if (p == &control)
            return true;
    }
    return false;
}

// Plays a full press, release and click without asking whether something covers the control or
// whether it is interactable. Each handler may remove the control, so it is looked up again
// through `self` before the next, and each runs from a copy.
void Engine::tap(GameObject& control) {
    Button* b = control.button();
    if (b == nullptr)
        return;
    Ref<GameObject> self(&control);
    if (b->on_press)
        std::function<void()>(b->on_press)();
    if (self && self->button() && self->button()->on_release)
        std::function<void()>(self->button()->on_release)();
    if (self && self->button() && self->button()->on_click)
        click(*self->button());
}

void Engine::dispatch_key_events(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& e : events) {
        // The handler is copied because it may replace key_handler_ while it runs. A key it
        // accepts does not reach the bound controls.
        if (key_handler_ && std::function<bool(const KeyEvent&)>(key_handler_)(e)) {
            input_.take(e.key);
            continue;
        }
        auto [first, last] = key_bindings_.equal_range(e.key);
        // The names are copied out because a button's handler may change the bindings, which would
        // break the iterators.
        std::vector<std::string> controls;
        for (auto it = first; it != last; ++it)
            controls.push_back(it->second);
        for (const std::string& name : controls) {
            // A press needs a visible control, but a release also finds a hidden one, so a key
            // held while its control was hidden is still let go.
            GameObject* control = e.down ? find(name) : find_any(name);
            if (!control || !control->button())
                continue;
            // Keys act as a pointer of their own, so a held key and a held finger do not release each other.
            const int key_pointer = -1 - static_cast<int>(std::hash<std::string>{}(e.key) & 0xffff);
            Button* b = control->button();
            // A key is a finger on the middle of its control: what would block that touch blocks the key.
            if (e.down) {
                if (!reaches(*control))
                    continue;
                // The key's id lies between -65536 and -1 and is the same for its press and
                // release, which is how the release finds it again.
                b->held_by.insert(key_pointer);
                if (b->on_press)
                    b->on_press();
            } else {
                // A release without an accepted press is ignored, for example when the control was
                // covered as the key went down.
                if (b->held_by.erase(key_pointer) == 0)
                    continue;
                if (b->on_release)
                    b->on_release();
                if (control->button() && reaches(*control) && control->button()->on_click)
                    click(*control->button());
            }
        }
    }
}

void Engine::apply_focus_changes(const std::vector<FocusEvent>& changes) {
    for (const FocusEvent& e : changes) {
        audio_.set_focused(e.focused);
        // Losing focus is passed on as a full stroke of a special key, so key handlers and
        // bindings can react to it. Gaining focus only informs the audio.
        if (!e.focused)
            dispatch_key_events({{kFocusLostKey, true}, {kFocusLostKey, false}});
    }
}

// Canvas
// -----------------------------------------------------------------------------------------------------

namespace {

// `scale` is the product of the UI ancestors' scales and leaves out the object's own, which
// screen_rect() multiplies in.
struct RectInfo {
    Vec2 centre;  // screen pixels, y down
    Vec2 local_size;
    Vec2 scale;
};

// Works down from the nearest UI ancestor, or from the whole screen when there is none. On an
// 800x600 screen, a 100x50 rectangle with anchor (1, 1) and anchored_position (-50, -25) has
// offset (350, 275) and centre (750, 25), so it fills the top right corner.
RectInfo rect_info(const GameObject& o, const Screen& screen) {
    const GameObject* ui_parent = o.parent();
    // Parents without a UI rectangle are skipped, so their scale and position have no effect on
    // the layout.
    while (ui_parent && !ui_parent->ui())
        ui_parent = ui_parent->parent();
    RectInfo parent = ui_parent
                          ? rect_info(*ui_parent, screen)
                          : RectInfo{{screen.width / 2.0f, screen.height / 2.0f},
                                     {static_cast<float>(screen.width), static_cast<float>(screen.height)},
                                     {1.0f, 1.0f}};
    Vec2 child_scale{parent.scale.x, parent.scale.y};
    if (ui_parent)
        child_scale = {parent.scale.x * ui_parent->local_scale.x, parent.scale.y * ui_parent->local_scale.y};
    const UiRect* ui = o.ui();
    if (!ui)
        return {parent.centre, parent.local_size, child_scale};
    // A stretched rectangle adds its size to the parent's: a width of -40 in a parent 800 wide
    // gives 760.
    Vec2 local_size = ui->stretch ? parent.local_size + ui->size : ui->size;
    Vec2 offset{(ui->anchor.x - 0.5f) * parent.local_size.x + ui->anchored_position.x,
                (ui->anchor.y - 0.5f) * parent.local_size.y + ui->anchored_position.y};
    // Anchors count y upwards and screen pixels downwards, hence the minus for y.
    Vec2 centre{parent.centre.x + offset.x * child_scale.x, parent.centre.y - offset.y * child_scale.y};
    return {centre, local_size, child_scale};
}

}  // namespace

Viewport Engine::viewport() const {
    // Until a surface size is known, the screen is fitted to its own size.
    if (surface_width_ <= 0 || surface_height_ <= 0)
        return Viewport::fit(screen_.width, screen_.height, screen_.width, screen_.height);
    return Viewport::fit(screen_.width, screen_.height, surface_width_, surface_height_);
}

Engine::ScreenRect Engine::screen_rect(const GameObject& ui_object) const {
    RectInfo info = rect_info(ui_object, screen_);
    Vec2 size{info.local_size.x * info.scale.x * ui_object.local_scale.x,
              info.local_size.y * info.scale.y * ui_object.local_scale.y};
    // A negative scale mirrors the object; the absolute value keeps the size usable for hit tests.
    return {info.centre, {std::fabs(size.x), std::fabs(size.y)}};
}

namespace {

int canvas_layer(const GameObject* o) {
    return o->ui() ? o->ui()->layer : 0;
}

/// `objects` in drawing order: by layer, and in their own order within a layer.
std::vector<GameObject*> by_layer(const std::vector<GameObject*>& objects) {
    std::vector<GameObject*> sorted = objects;
    std::stable_sort(sorted.begin(), sorted.end(), [](const GameObject* a, const GameObject* b) {
        return canvas_layer(a) < canvas_layer(b);
    });
    return sorted;
}

}  // namespace

// A hidden or marked object hides its whole subtree. active_self() is enough, as the recursion
// only comes here through parents that passed. An object without a UI rectangle is not listed, but
// its children are.
void Engine::collect_canvas(GameObject* o, std::vector<GameObject*>& out) const {
    if (!o->active_self() || o->destroy_pending_)
        return;
    if (o->ui())
        out.push_back(o);
    for (GameObject* c : by_layer(o->children_))
        collect_canvas(c, out);
}

// Parents come before their children, which are drawn over them. Layers sort siblings only: a
// child on layer 9 under a root on layer 0 still lies below a root on layer 1.
std::vector<GameObject*> Engine::canvas_order() const {
    std::vector<GameObject*> roots;
    for (GameObject* o : objects_) {
        if (!o->parent_)
            roots.push_back(o);
    }
    std::vector<GameObject*> out;
    for (GameObject* o : by_layer(roots))
        collect_canvas(o, out);
    return out;
}

std::vector<GameObject*> Engine::world_draw_order() const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_) {
        if (o->destroy_pending_ || !(o->sprite() || o->text() || o->line()))
            continue;
        if (under_canvas(*o) || !o->active_in_hierarchy())
            continue;
        out.push_back(o);
    }
    // Larger z is farther away and drawn first, so z 5 comes before z 1. At equal z the lower
    // sprite order goes first, with 0 for objects without a sprite, and remaining ties keep
    // creation order.
    std::stable_sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) {
        float za = a->position().z;
        float zb = b->position().z;
        if (za != zb)
            return za > zb;
        int oa = a->sprite() ? a->sprite()->order : 0;
        int ob = b->sprite() ? b->sprite()->order : 0;
        return oa < ob;
    });
    return out;
}

// Contacts queries
// -------------------------------------------------------------------------------------------

std::vector<GameObject*> Engine::overlap_box(Vec2 centre, Vec2 size) const {
    // `size` is the full extent: centre (0, 0) with size (2, 2) covers -1 to 1. Colliders are
    // compared by their bounding boxes, so a circle is also found by a corner of its box, while
    // merely touching edges do not count.
    Aabb query{centre - size / 2.0f, centre + size / 2.0f};
    std::vector<GameObject*> out;
    for (GameObject* o : objects_) {
        const Collider* c = o->collider();
        if (!c || !c->enabled || o->destroy_pending_ || !o->active_in_hierarchy())
            continue;
        if (ContactWorld::bounds(*o).overlaps(query))
            out.push_back(o);
    }
    return out;
}

std::vector<GameObject*> Engine::overlap_point(Vec2 point) const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_) {
        const Collider* c = o->collider();
        if (!c || !c->enabled || o->destroy_pending_ || !o->active_in_hierarchy())
            continue;
        // Here a point exactly on the edge of the box counts as inside.
        if (ContactWorld::bounds(*o).contains(point))
            out.push_back(o);
    }
    return out;
}

// `why` may be null and is written only on failure.
bool Engine::capture_screenshot(const std::string& path, std::string* why) {
    std::string reason;
    if (!screenshot_writer_) {
        log_.write("Screenshot unavailable: no renderer");
        reason = "no renderer in this build";
    } else if (screenshot_writer_(path, reason)) {
        return true;
    }
    if (why)
        *why = std::move(reason);
    return false;
}

void Engine::set_drawn_sheet(const std::string& from, const std::string& to) {
    // Drawing a sheet as itself needs no entry, so either form ends the replacement.
    if (to.empty() || to == from)
        drawn_sheets_.erase(from);
    else
        drawn_sheets_[from] = to;
}

// Follows one replacement only: with a to b and b to c, a is drawn as b. The view points into the
// table or at the caller's own text, so it must not be kept after either changes.
std::string_view Engine::drawn_sheet(std::string_view sheet) const {
    auto it = drawn_sheets_.find(sheet);
    return it == drawn_sheets_.end() ? sheet : std::string_view(it->second);
}

}  // namespace kb
