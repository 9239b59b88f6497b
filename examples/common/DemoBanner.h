// What every example shows first: the banner, on standard output and in the
// console, then the help and the tips in the console alone. Each host names
// its toolkit and says how it saves; the rest is the same everywhere.
#pragma once

namespace vorlik {
namespace demo {

const float kVersion = 0.5f; // in the banner's first line

// How a host leaves and saves, the banner's last text.
extern const char* const kSavesOnEscapeOnly;    // GLUT ends the process when its window closes
extern const char* const kSavesOnEscapeOrClose; // a host that sees its window close

// What brings a saved value back, after the transparency tip.
extern const char* const kRestoredOnRestart;

struct StartUpText {
    const char* toolkit; // "GLUT": "Vorlik GLUT Example App version 0.500000"
    const char* leaving = kSavesOnEscapeOrClose;
    const char* restored = kRestoredOnRestart;
    bool extended = true;   // the console is in extended mode
    bool colourTip = false; // its renderer draws colour escapes
};

// The banner, the help and the tips, in this order. In extended mode the help
// is start-up text, kept out of the history, so the first Up of a run recalls
// what the user typed last time, and "player.name" is declared for its tip.
// In classic mode "help" is typed as a user would: it runs, and becomes the
// newest history entry. Needs gConsole.
void showStartUpText(const StartUpText& text);

} // namespace demo
} // namespace vorlik
