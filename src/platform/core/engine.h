#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/core/audio.h"
#include "platform/core/camera.h"
#include "platform/core/contact_world.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_registry.h"
#include "platform/core/sequence.h"
#include "platform/core/template_registry.h"
#include "platform/core/time.h"
#include "platform/core/viewport.h"

namespace kb {

struct Services;

/// The engine core: objects, scenes, frame loop, time, sequences, contacts, camera, canvas input. It knows
/// no window; a front end calls `frame` and draws what the objects hold.
///
/// One frame: input and UI events; network pollers (finished HTTP requests); `start` of new objects;
/// `update` of every live behaviour in creation order; due sequences; bodies move and the contact step
/// (begin-contact to both sides); end-of-frame sequences and delayed removals; removal of destroyed
/// objects; a pending scene load. Drawing follows, by the front end.
class Engine {
  public:
    explicit Engine(std::uint64_t seed = 1);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // Frame loop ------------------------------------------------------------------------------------------
    /// Runs one frame with `real_delta` seconds of real time (the frame time is this times the time scale).
    void frame(float real_delta);
    /// Called once per frame after input, before `start`: the HTTP client and the ad network poll here.
    void add_poller(std::function<void()> poller) { pollers_.push_back(std::move(poller)); }

    // Objects ---------------------------------------------------------------------------------------------
    /// Creates an empty shown object, a root or under `parent`.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    /// Creates a copy of the template at `path` under `parent`; null (and a log line) when unknown.
    GameObject* instantiate(std::string_view path, GameObject* parent = nullptr);
    /// As above, then places it at the world position and rotation given.
    GameObject* instantiate(std::string_view path, Vec3 position, float rotation,
                            GameObject* parent = nullptr);
    /// Creates a copy of a scene object (its parts, children and the behaviours that can be copied) under
    /// `parent`, as a template copy is made; `awake` runs for the new behaviours.
    GameObject& clone(const GameObject& original, GameObject* parent = nullptr);
    /// Removes the object and its children at the end of this frame, or after `delay` scaled seconds.
    void destroy(GameObject& object, float delay = 0.0f);
    /// The object (a root) survives scene loads.
    void dont_destroy_on_load(GameObject& object);

    /// The first object shown in the hierarchy named `name`, or null.
    GameObject* find(std::string_view name) const;
    /// The first object named `name`, shown or not, or null.
    GameObject* find_any(std::string_view name) const;
    /// The first shown object with `tag`, or null.
    GameObject* find_with_tag(std::string_view tag) const;
    /// Every shown object with `tag`, in creation order.
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    /// The first live behaviour of type T on any object (shown or not), or null.
    template <class T>
    T* find_behaviour() const {
        for (GameObject* o : objects_) {
            if (o->is_destroyed())
                continue;
            if (T* t = o->get<T>())
                return t;
        }
        return nullptr;
    }
    /// The first live behaviour whose class name is `name`, or null.
    Behaviour* find_behaviour_named(std::string_view name) const;
    /// Every object in creation order (including those created this frame and not yet removed).
    const std::vector<GameObject*>& objects() const { return objects_; }
    /// Roots in creation order.
    std::vector<GameObject*> roots() const;

    // Scenes and templates --------------------------------------------------------------------------------
    SceneRegistry& scenes() { return scenes_; }
    TemplateRegistry& templates() { return templates_; }
    /// Asks for the scene `name` (as callers pass it); it is built after the current frame. An unknown
    /// name is logged and the current screen stays.
    void load_scene(std::string_view name);
    /// Builds the scene at once (start-up and tests); the same rules as a load at the end of a frame.
    void load_scene_now(std::string_view name);
    /// The name last asked for and the screen that is on display.
    const std::string& scene_name() const { return scene_name_; }
    const std::string& screen_name() const { return screen_name_; }
    bool scene_load_pending() const { return !pending_scene_.empty(); }
    /// True once a frame has run on the current scene since it was built: its objects have started, so
    /// what their starts build is there.
    bool scene_started() const { return scene_started_; }

    /// Runs just before a scene is built (after the old one is gone): the window sets the new screen size
    /// here, so a screen lays itself out for the size the window has when it opens.
    void set_before_scene_build(std::function<void()> hook) { before_scene_build_ = std::move(hook); }

    /// While a template or scene builder runs, new behaviours wait for it to finish before `awake`.
    bool building() const { return build_depth_ > 0; }

    // Key bindings ----------------------------------------------------------------------------------------
    /// Binds a key (SDL name) to a named control of this scene: key down presses it, key up releases and
    /// clicks it, as a finger on the control's middle would, so whatever blocks that touch (a board drawn
    /// over the control, the control not taking touches) blocks the key. Cleared on every scene load.
    void bind_key(const std::string& key, const std::string& control_name);
    const std::multimap<std::string, std::string>& key_bindings() const { return key_bindings_; }
    /// The key name a focus loss presses and releases at once: a control bound to it is worked as by a key
    /// (blocked where a key would be). The name is no key's, so no key works it.
    static constexpr const char* kFocusLostKey = "(focus lost)";
    /// Sees every key change (repeats dropped) before the bindings do; returning true takes the key: no
    /// binding hears it and `Input` hides it from this frame's key tests. Cleared on every scene load.
    void set_key_handler(std::function<bool(const KeyEvent&)> handler) { key_handler_ = std::move(handler); }
    /// True when a touch on the middle of `control` would reach it (it is shown and nothing lies over it).
    bool reaches(const GameObject& control) const { return reaches(control, canvas_order()); }
    /// The same against `order`, this frame's `canvas_order()`, for a caller that tests many controls.
    bool reaches(const GameObject& control, const std::vector<GameObject*>& order) const;
    /// Works `control`'s button as a finger tapping its middle would: press, release and click (with the
    /// click sound). Nothing for an object without a button.
    void tap(GameObject& control);

    /// Asks the front end to end the program after this frame, as closing the window does.
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    /// The interface clip played whenever a button's click handler runs (by pointer or key), empty for
    /// none. Controls worked by press and release alone (a direction pad, a fire button) stay silent.
    void set_click_sound(std::string name) { click_sound_ = std::move(name); }

    // Drawing ---------------------------------------------------------------------------------------------
    /// Draws every picture of sheet `from` from sheet `to` instead (the same index), on every screen until
    /// it is changed; an empty `to` draws `from` itself again. Sprites keep their own sheet name, so the
    /// game's state does not change with the look (the egg shooter's colour-blind symbols use it).
    void set_drawn_sheet(const std::string& from, const std::string& to);
    /// The sheet a sprite of sheet `sheet` is drawn from.
    std::string_view drawn_sheet(std::string_view sheet) const;

    // Canvas helpers --------------------------------------------------------------------------------------
    /// The screen rectangle (pixels, origin top left, y down) of a canvas element: centre and size.
    struct ScreenRect {
        Vec2 centre;
        Vec2 size;
        bool contains(Vec2 p) const {
            return p.x >= centre.x - size.x / 2 && p.x <= centre.x + size.x / 2 &&
                   p.y >= centre.y - size.y / 2 && p.y <= centre.y + size.y / 2;
        }
    };
    ScreenRect screen_rect(const GameObject& ui_object) const;
    /// Canvas objects in drawing order (hierarchy order, later on top).
    std::vector<GameObject*> canvas_order() const;
    /// World objects with a sprite, text or line, in drawing order (larger z first, ties by order then
    /// creation).
    std::vector<GameObject*> world_draw_order() const;
    /// Screen pixels to world coordinates through the camera.
    Vec2 screen_to_world(Vec2 pixel) const { return camera_.screen_to_world(pixel, screen_); }
    Vec2 world_to_screen(Vec2 world) const { return camera_.world_to_screen(world, screen_); }

    // Contacts --------------------------------------------------------------------------------------------
    /// Shown objects whose collider overlaps the box (world centre and size), in creation order.
    std::vector<GameObject*> overlap_box(Vec2 centre, Vec2 size) const;
    /// Shown objects whose collider contains the point.
    std::vector<GameObject*> overlap_point(Vec2 point) const;

    // Services and subsystems -----------------------------------------------------------------------------
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Camera& camera() { return camera_; }
    const Camera& camera() const { return camera_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    /// Asks for the screen to become `screen` (a window resize, full screen): at the start of the next
    /// frame the scene on display is laid out again for it when its behaviours can (`Behaviour::relays_out`),
    /// else the next scene is built for it. The same size as now cancels an earlier ask.
    void resize_screen(const Screen& screen);
    /// The screen asked for by `resize_screen` and not yet applied, else the screen itself.
    const Screen& asked_screen() const { return asked_screen_ ? *asked_screen_ : screen_; }
    /// The size in pixels of the surface the screen is drawn on (the window's drawable, a screenshot);
    /// 0 by 0, the default, means the screen's own size.
    void set_surface_size(int width, int height) {
        surface_width_ = width;
        surface_height_ = height;
    }
    /// Where the screen sits on that surface (letterboxed when their shapes differ).
    Viewport viewport() const;
    Random& random() { return random_; }
    Log& log() { return log_; }
    Audio& audio() { return audio_; }
    SequenceRunner& sequences() { return sequences_; }
    /// Platform services (preferences, HTTP, files, adverts, settings); null until the program sets them.
    Services* services() const { return services_; }
    void set_services(Services* services) { services_ = services; }

    /// Writes a screenshot of the current frame to `path`; the front end supplies the writer. False (and a
    /// log line) without one, or when the writer fails; then `why`, when given, says why.
    bool capture_screenshot(const std::string& path, std::string* why = nullptr);
    /// A screenshot writer: writes the current frame to the path; on failure false, with the reason.
    using ScreenshotWriter = std::function<bool(const std::string& path, std::string& why)>;
    void set_screenshot_writer(ScreenshotWriter writer) { screenshot_writer_ = std::move(writer); }

    /// The one object of type `T` that a layer above keeps with this engine (made with `T()` on first use,
    /// destroyed with the engine), so that what it registers lives and dies with the engine it joined.
    template <class T>
    T& attached() {
        std::shared_ptr<void>& slot = attached_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    /// The object of type `T` kept with this engine, or null when nobody has made one.
    template <class T>
    const T* attached_if_any() const {
        auto found = attached_.find(std::type_index(typeid(T)));
        return found == attached_.end() ? nullptr : static_cast<const T*>(found->second.get());
    }

  private:
    friend class GameObject;
    void awake_pending();
    void dispatch_pointer_events(const std::vector<PointerEvent>& events);
    void dispatch_key_events(const std::vector<KeyEvent>& events);
    void apply_focus_changes(const std::vector<FocusEvent>& changes);
    void run_starts();
    void run_updates();
    void run_contacts();
    void run_delayed_destroys();
    void remove_destroyed();
    void apply_scene_load();
    /// Applies the screen `resize_screen` asked for when the scene on display can be laid out again.
    void apply_resize();
    void remove_object(GameObject* object);
    GameObject* button_at(Vec2 pixel) const { return button_at(pixel, canvas_order()); }
    GameObject* button_at(Vec2 pixel, const std::vector<GameObject*>& order) const;
    /// Plays the click sound, then runs the button's click handler.
    void click(Button& button);
    void collect_canvas(GameObject* o, std::vector<GameObject*>& out) const;
    GameObject& copy_tree(const GameObject& original, GameObject* parent);

    Time time_;
    Input input_;
    Camera camera_;
    Screen screen_;
    std::optional<Screen> asked_screen_;
    int surface_width_ = 0, surface_height_ = 0;
    Random random_;
    Log log_;
    Audio audio_;
    SequenceRunner sequences_;
    ContactWorld contacts_;
    SceneRegistry scenes_;
    TemplateRegistry templates_;
    Services* services_ = nullptr;
    ScreenshotWriter screenshot_writer_;
    std::function<void()> before_scene_build_;
    std::string click_sound_;
    std::map<std::string, std::string, std::less<>> drawn_sheets_;
    std::vector<std::function<void()>> pollers_;
    std::map<std::type_index, std::shared_ptr<void>> attached_;

    std::vector<std::unique_ptr<GameObject>> owned_;
    std::vector<GameObject*> objects_;
    std::vector<Behaviour*> pending_awake_;
    std::uint64_t next_id_ = 1;
    int build_depth_ = 0;
    bool any_destroy_pending_ = false;
    std::string pending_scene_;
    std::string pending_screen_;
    std::string scene_name_;
    std::string screen_name_;
    bool scene_started_ = false;
    std::multimap<std::string, std::string> key_bindings_;
    std::function<bool(const KeyEvent&)> key_handler_;
    bool quit_requested_ = false;
    /// Which button each pointer pressed, for its release and click.
    std::map<int, Ref<GameObject>> pointer_targets_;
};

}  // namespace kb
