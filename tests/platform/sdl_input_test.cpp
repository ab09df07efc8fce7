// Real input: keys press and release the controls a scene binds them to, fingers are pointers of their own,
// and game controllers act as the arrow keys, Space and Escape.
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/sdl/input_mapper.h"

namespace kb::sdl {
namespace {

// Builds SDL events by hand, or draws them from a virtual joystick, and checks what the engine
// makes of them. InputMapper::handle turns each event into key or pointer state in engine.input(),
// and the tests look at that state or at button counters after engine.frame. The order is
// therefore events first, then a frame, then the checks. The InputScene tests follow input through
// to button handlers, while the last two stop at key_held and concentrate on which source holds a
// key.
SDL_Event key_event(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL gives finger positions as fractions of the window, so x and y run from 0 to 1 here, unlike
// the mouse events below, which carry window coordinates.
SDL_Event finger_event(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

/// A screen with two on-screen buttons, "press_Left" on the left half and "putBomb" on the right, each
/// counting its presses, releases and clicks.
class InputScene : public ::testing::Test {
  protected:
    struct Counts {
        int press = 0, release = 0, click = 0;
    };

    InputScene() {
        // Button positions are offsets from the middle of this screen: -100 is pixel 100 across
        // and +100 is pixel 300. At 150 wide, the buttons cover 25 to 175 and 225 to 375, which
        // leaves a gap between them.
        engine.screen() = {400, 200, 160.0f};
        make_button("press_Left", {-100, 0}, left);
        make_button("putBomb", {100, 0}, bomb);
    }

    // The handlers capture the counter by reference, so the argument must outlive the button's
    // use. The fixture passes its own members, which are already built when the constructor body
    // runs.
    void make_button(const std::string& name, Vec2 at, Counts& counts) {
        GameObject& o = engine.create_object(name);
        o.add_ui(at, {150, 150});
        Button& b = o.add_button();
        b.on_press = [&counts] { ++counts.press; };
        b.on_release = [&counts] { ++counts.release; };
        b.on_click = [&counts] { ++counts.click; };
    }

    // The size given here equals the screen's, so a finger at 0.25, 0.5 lands on pixel 100, 100
    // with no scaling or bars.
    void send(const SDL_Event& e) { mapper.handle(e, engine.input(), 400, 200); }

    Engine engine;
    InputMapper mapper;
    Counts left, bomb;
};

TEST_F(InputScene, AKeyPressesAndReleasesTheControlItIsBoundTo) {
    engine.bind_key("Left", "press_Left");
    engine.bind_key("Space", "putBomb");
    send(key_event(SDLK_LEFT, true));
    engine.frame(1.0f / 60);
    EXPECT_EQ(left.press, 1);
    EXPECT_EQ(left.release, 0);
    EXPECT_EQ(bomb.press, 0);

    // Auto-repeat while held presses nothing more.
    send(key_event(SDLK_LEFT, true, true));
    engine.frame(1.0f / 60);
    EXPECT_EQ(left.press, 1);

    send(key_event(SDLK_LEFT, false));
    engine.frame(1.0f / 60);
    EXPECT_EQ(left.release, 1);
    // Letting go of a key also counts as a click, just as a pointer released on the button would.
    EXPECT_EQ(left.click, 1);

    // Both edges arrive before one frame, so a tap shorter than a frame must still give a press
    // and a release. Looking only at the key's final state would lose it.
    send(key_event(SDLK_SPACE, true));
    send(key_event(SDLK_SPACE, false));
    engine.frame(1.0f / 60);
    EXPECT_EQ(bomb.press, 1);
    EXPECT_EQ(bomb.release, 1);
    // An unbound key reaches the input state but no control.
    send(key_event(SDLK_x, true));
    engine.frame(1.0f / 60);
    EXPECT_TRUE(engine.input().key_held("X"));
    // The total of two is one earlier press on each button, so X has added none.
    EXPECT_EQ(left.press + bomb.press, 2);
}

TEST_F(InputScene, EachFingerIsItsOwnPointerSoTwoButtonsAreHeldAtOnce) {
    // SDL's finger ids are arbitrary numbers. The mapper gives them small pointer numbers in order
    // of arrival, 1001 becoming 1 and 2002 becoming 2, with 0 left to the mouse.
    send(finger_event(SDL_FINGERDOWN, 1001, 0.25f, 0.5f));
    send(finger_event(SDL_FINGERDOWN, 2002, 0.75f, 0.5f));
    engine.frame(1.0f / 60);
    EXPECT_EQ(left.press, 1);
    EXPECT_EQ(bomb.press, 1);
    EXPECT_TRUE(engine.input().pointer(1).down);
    EXPECT_TRUE(engine.input().pointer(2).down);
    EXPECT_FLOAT_EQ(engine.input().pointer(2).position.x, 300.0f);
    EXPECT_FLOAT_EQ(engine.input().pointer(2).position.y, 100.0f);

    send(finger_event(SDL_FINGERUP, 1001, 0.25f, 0.5f));
    engine.frame(1.0f / 60);
    EXPECT_EQ(left.release, 1);
    EXPECT_EQ(bomb.release, 0);
    // The button keeps the set of what holds it, so lifting the other finger must leave this one's
    // hold in place.
    EXPECT_FALSE(engine.find("putBomb")->button()->held_by.empty());

    // A new finger takes the freed pointer number.
    send(finger_event(SDL_FINGERDOWN, 3003, 0.25f, 0.5f));
    engine.frame(1.0f / 60);
    EXPECT_TRUE(engine.input().pointer(1).down);
    EXPECT_EQ(left.press, 2);
}

TEST_F(InputScene, TheMouseIsPointerZeroAndItsTouchCopiesAreIgnored) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 300;
    down.button.y = 100;
    SDL_Event copy = down;
    // SDL marks the mouse events it makes from touches with this id. The copy is moved to x 100,
    // over the other button, so that accepting it would show as a press on the left.
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.x = 100;
    send(copy);
    send(down);
    engine.frame(1.0f / 60);
    EXPECT_TRUE(engine.input().pointer(0).down);
    EXPECT_EQ(bomb.press, 1);
    EXPECT_EQ(left.press, 0);
}

TEST_F(InputScene, OnALetterboxedWindowTouchesAndTheMouseAreMappedIntoTheScreen) {
    // The 400 x 200 screen in the middle of a 400 x 600 window (bars 200 pixels high), drawn at twice the
    // window's coordinates (a high-density display: the mouse reports 200 x 300).
    const Viewport view = Viewport::fit(400, 200, 400, 600);
    // The finger is a fraction of the whole window, bars included: 0.75 * 400 is 300 across, and
    // 0.5 * 600 is 300 down, which less the 200 pixel bar is 100 on the screen.
    SDL_Event finger = finger_event(SDL_FINGERDOWN, 7, 0.75f, 0.5f);  // over "putBomb"
    mapper.handle(finger, engine.input(), view);
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 50;   // 100 drawable pixels: over "press_Left"
    mouse.button.y = 150;  // 300: the middle of the band
    mapper.handle(mouse, engine.input(), view, 2.0f);
    // 0.1 * 600 is 60, above the band that starts at 200.
    SDL_Event in_bar = finger_event(SDL_FINGERDOWN, 8, 0.25f, 0.1f);  // the bar above: nothing
    mapper.handle(in_bar, engine.input(), view);
    engine.frame(1.0f / 60);
    EXPECT_EQ(bomb.press, 1);
    EXPECT_EQ(left.press, 1);
    EXPECT_NEAR(engine.input().pointer(0).position.y, 100.0f, 1e-3);
}

TEST(InputMapper, AKeyHeldFromTwoSourcesIsReleasedByTheLast) {
    Engine engine;
    InputMapper mapper;
    SDL_Event stick{};
    stick.type = SDL_CONTROLLERAXISMOTION;
    stick.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // Axis values run from -32768 to 32767, and negative is left on this axis, so this is almost a
    // full push.
    stick.caxis.value = -30000;
    mapper.handle(key_event(SDLK_LEFT, true), engine.input(), 100, 100);
    mapper.handle(stick, engine.input(), 100, 100);
    engine.frame(0.0f);
    EXPECT_TRUE(engine.input().key_held("Left"));
    mapper.handle(key_event(SDLK_LEFT, false), engine.input(), 100, 100);
    engine.frame(0.0f);
    // The keyboard has let go but the stick has not: a key is held until its last source releases
    // it.
    EXPECT_TRUE(engine.input().key_held("Left"));
    // The stick stays pushed until it is well back towards the middle.
    stick.caxis.value = -12000;
    mapper.handle(stick, engine.input(), 100, 100);
    engine.frame(0.0f);
    EXPECT_TRUE(engine.input().key_held("Left"));
    // One event carries the stick across the middle, so it has to release Left and press Right
    // together.
    stick.caxis.value = 20000;
    mapper.handle(stick, engine.input(), 100, 100);
    engine.frame(0.0f);
    EXPECT_FALSE(engine.input().key_held("Left"));
    EXPECT_TRUE(engine.input().key_held("Right"));
    // Right is let go without any stick event to say so.
    mapper.release_all(engine.input());
    engine.frame(0.0f);
    EXPECT_FALSE(engine.input().key_held("Right"));
}

TEST(InputMapper, AVirtualGameControllerActsAsTheKeys) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With the full controller counts, the virtual pad's axes and buttons can be set below by
    // their SDL_CONTROLLER numbers.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    {
        // The inner block ends the mapper's life before the controller subsystem is shut down.
        Engine engine;
        InputMapper mapper;
        mapper.open_controllers();
        ASSERT_EQ(mapper.controller_count(), 1u);
        // Attaching returns a device index, while this lookup wants an instance id and finds only
        // opened joysticks, so it must follow open_controllers.
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_NE(joystick, nullptr);

        // Values set on the virtual pad become events only at the update, so the update comes
        // before the polling and the frame last.
        auto pump = [&] {
            SDL_GameControllerUpdate();
            SDL_Event e;
            while (SDL_PollEvent(&e))
                mapper.handle(e, engine.input(), 100, 100);
            engine.frame(0.0f);
        };
        struct Case {
            int button;
            const char* key;
        };
        const Case cases[] = {
            {SDL_CONTROLLER_BUTTON_A, "Space"},        {SDL_CONTROLLER_BUTTON_START, pad_keys::kStart},
            {SDL_CONTROLLER_BUTTON_B, pad_keys::kB},   {SDL_CONTROLLER_BUTTON_BACK, pad_keys::kBack},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Left"}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Right"},
            {SDL_CONTROLLER_BUTTON_DPAD_UP, "Up"},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Down"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            SDL_JoystickSetVirtualButton(joystick, c.button, 1);
            pump();
            EXPECT_TRUE(engine.input().key_held(c.key));
            SDL_JoystickSetVirtualButton(joystick, c.button, 0);
            pump();
            EXPECT_FALSE(engine.input().key_held(c.key));
        }
        // Positive is down on SDL's vertical axes.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 32000);
        pump();
        EXPECT_TRUE(engine.input().key_held("Down"));

        // Unplugged while it holds the stick and A, the pad lets go of both; a key held on the keyboard
        // stays held.
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
        mapper.handle(key_event(SDLK_SPACE, true), engine.input(), 100, 100);
        mapper.handle(key_event(SDLK_z, true), engine.input(), 100, 100);
        pump();
        ASSERT_TRUE(engine.input().key_held("Space"));
        SDL_JoystickDetachVirtual(device);
        // This pump delivers the removal event, from which the mapper drops the pad and its holds.
        pump();
        EXPECT_EQ(mapper.controller_count(), 0u);
        EXPECT_FALSE(engine.input().key_held("Down"));
        EXPECT_TRUE(engine.input().key_held("Space")) << "the keyboard's Space is still down";
        mapper.handle(key_event(SDLK_SPACE, false), engine.input(), 100, 100);
        pump();
        EXPECT_FALSE(engine.input().key_held("Space"));
        EXPECT_TRUE(engine.input().key_held("Z"));
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace kb::sdl
