// The program around the game: the player's comforts. It pauses, sets the
// master level, keeps the settings, and says a word where a player is lost
// (a first card of the controls, a line while the craft is destroyed). It
// takes its keys before the game's key handler, as the kit takes Esc, and
// draws over the game's frame; the game's rules and draw record never see it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/ofApp.h"
#include "kit/font.h"
#include "kit/kit.h"
#include "shell/settings.h"

// What wore the craft down last, as far as the shell can tell.
enum class CraftHit { Unknown, Creature, Explosion };

struct ShellState {
    Settings settings;         // as they stand, and as kept when a store is given
    SettingsStore store;       // where they are kept; no read function: kept nowhere
    bool storeFailed = false;  // a write failed (said once in the log)
    bool muted = false;        // silent now (--mute silences one run without the setting)
    bool overlay = true;       // draws its notes over the frame (the runner: none)
    // The words for the player's way of playing: the first start's card of
    // the controls, the restart's word where the craft is destroyed, and
    // how to go on from a pause.
    std::vector<std::string> cardLines = {
        "move the mouse or hold the arrow keys: your craft heads for the pointer",
        "touch stars to enter them, suns to leave, companions to gather",
        "creatures and their shots wear your craft down; planets and companions make it grow",
        "p pause    m mute    - = volume    f g full screen    Esc quit",
    };
    std::string restartWord = "release space to begin again, or wait: the game begins again by itself";
    std::string goOnWord = "release p or click to go on";
    uint64_t levelShownAt = 0;  // wall clock when the level was last changed
    float levelMargin = 20;     // the level note's gap from the right edge (a page's control may stand there)
    bool levelShowing = false;
    uint64_t levelShownFor = 0;  // ms the level note stays, its fade included
    kit::OutputLevel heard;      // the level as the last frame left it: a replay's changes show too
    bool cardShowing = false;    // the first start's card of the controls
    uint64_t cardShownAt = 0;    // wall clock when it appeared
    uint64_t cardFadeAt = 0;     // wall clock when it began to fade; 0 not yet
    bool wasFullscreen = false;  // the window's state as last kept
    bool hadFocus = false;       // the window has had the focus since it opened
    bool pressTaken = false;     // the button press that went on from a pause: its release is ours too
    int pointerX = 0, pointerY = 0;
    bool pointerMovedWhilePaused = false;
    bool craftBack = false;  // a new game began in the last frame: the craft heads for the pointer next
    int32_t craftSize = 0;   // the craft's size as the last frame left it
    CraftHit hitBy = CraftHit::Unknown;
    // Steering by keys: the point the keys hold, from the window's centre (px).
    bool keysSteer = false;     // the keys moved the pointer last (a mouse move takes it back)
    uint8_t keysHeld = 0;       // a bit per direction held
    float keyX = 0, keyY = 0;   // px right and down of the centre
    uint64_t keysMovedAt = 0;   // wall clock of the point's last step
};

// The keys' point: how far out they hold it, and how fast it travels (out,
// and back when they are let go). The craft flies at full speed 100 px from
// the pointer and slows in proportion nearer.
constexpr float kKeyReach = 120;   // px from the centre
constexpr float kKeySpeed = 600;   // px a second

// A note's lines, each with its left edge and width, for a window of a width.
struct LaidNote {
    std::string text;
    int windowWidth = 0;
    std::vector<std::string> lines;
    std::vector<float> lefts;
    std::vector<float> widths;
};

// Notes placed in the window: their lines, and the panel that holds them.
struct NoteLine {
    std::string text;
    float x = 0, baseline = 0;
};
struct NoteBlock {
    std::vector<NoteLine> lines;
    float left = 0, top = 0, right = 0, bottom = 0;  // the panel
};
// Where each note's panel begins, top down, clear of the meter's bar and of each other.
struct NoteLayout {
    float levelTop = 0;
    float cardTop = 0;
    float pausedTop = 0;
    float restartTop = 0;
};

constexpr int kNoteFontPixels = 18;

class Shell final : public ofBaseApp {
public:
    // game: the one ofApp; front: what stands for it in the kit's loop (the
    // recording's front, or the game itself).
    Shell(ofApp& game, ofBaseApp& front);

    ShellState state;
    ofTrueTypeFont font;  // the notes' own font

    // Settings from the store take effect (level, mute), and changes are
    // written back to it. Without a call, nothing is read or written.
    void keepSettings(SettingsStore store, const Settings& loaded);
    // Silences this run without changing the kept setting.
    void muteThisRun();

    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;
    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void windowResized(int w, int h) override;
    void dragEvent(const std::vector<std::string>& files) override;
    void windowFocused(bool focused) override;
    void windowMinimised(bool minimised) override;

    // ---- what the shell's keys do (shell/shell_keys.cpp) ----
    void togglePause();
    void pause();
    void goOn();
    void toggleMute();
    void stepVolume(int steps);  // 10 % a step, 0 to 100 %
    // The craft heads where the player points: the game is handed a move to
    // the pointer as it is now, when the kit knows it (held for the end of a
    // pause). Not in a replay, whose moves are all recorded.
    void pointAtPlayer();
    bool craftDestroyed() const;

    // ---- steering by the arrow keys (shell/key_steering.cpp) ----
    void steeringKeyPressed(uint8_t bit);
    void steeringKeyReleased(uint8_t bit);
    // Moves the keys' point by the time since the last frame and hands it to the game.
    void steerByKeys();

    // ---- drawing over the frame (shell/shell_overlay.cpp) ----
    void drawOverlay();
    NoteLayout layOutNotes() const;
    // The texts one under another from the top given, centred, broken to fit.
    NoteBlock placeNote(const std::vector<std::string>& texts, float top);
    // What the player reads while the craft is destroyed, before how to begin again.
    std::string destroyedWord() const;

private:
    // The notes are few and stay for seconds: each is laid out once for the
    // window's width, not at every frame.
    const LaidNote& laidOut(const std::string& text);
    void drawNote(const NoteBlock& block, int alpha);
    std::vector<LaidNote> laidNotes_;
    void applyLevel();
    void showLevel();
    void keep();
    void keepFullscreen();
    void handPointer(int x, int y);
    void noteWhatHitTheCraft();
    void handKeyPoint();
    float windowCentreX() const;
    float windowCentreY() const;

    ofApp& game_;
    ofBaseApp& front_;
};

// The shell's keys, taken before the game's handler. Keys act on release;
// their presses are taken too, so the game sees neither.
struct ShellKey {
    int code;                  // the kit's key code
    void (*released)(Shell&);  // what releasing it does
};
// The shell's key for a code, or null: the key belongs to the game.
const ShellKey* findShellKey(int code);
// The direction bit of a key that steers (an arrow, the keypad's), or 0.
uint8_t steeringKeyBit(int code);
