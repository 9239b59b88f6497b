// Whose key is it, for each backend: a host of the backend's (KeyHost_*.cpp)
// records every key event its own callbacks get, and xdotool presses the
// same keys at each, open and closed. The fixture and its rules of waiting
// are in tests/support/XProgram.h.
#include "XProgram.h"

#include <cstdlib>
#include <ostream>
#include <string>

using namespace vorlik::test;

namespace {

struct Backend {
    const char* name;
    const char* path; // null: not built
    const char* title;
    bool textEvents; // the toolkit sends typed text apart from its key
    bool places;     // the toolkit tells a key's place (GLUT tells only what it types)
};

const Backend kBackends[] = {
#ifdef VORLIK_KEYS_GLFW
    {"glfw", VORLIK_KEYS_GLFW, "Vorlik Keys GLFW", true, true},
#else
    {"glfw", nullptr, "", true, true},
#endif
#ifdef VORLIK_KEYS_SDL2
    {"sdl2", VORLIK_KEYS_SDL2, "Vorlik Keys SDL2", true, true},
#else
    {"sdl2", nullptr, "", true, true},
#endif
#ifdef VORLIK_KEYS_GLUT
    {"glut", VORLIK_KEYS_GLUT, "Vorlik Keys GLUT", false, false},
#else
    {"glut", nullptr, "", false, false},
#endif
#ifdef VORLIK_KEYS_X11
    {"x11", VORLIK_KEYS_X11, "Vorlik Keys X11", true, true},
#else
    {"x11", nullptr, "", true, true},
#endif
};

void PrintTo(const Backend& backend, std::ostream* os) {
    *os << backend.name;
}

// One key as xdotool presses it, and what the host's callbacks must record
// of it (each line prefixed with the console's state, "open" or "closed").
struct Press {
    const char* keys;
    const char* recorded;
    const char* recordedText; // the text a toolkit with text events adds, or null
};

// The console starts open (xdotool lets a chord's modifier go first). Open, the host gets every
// release and Escape alone: bare modifiers, a chord, a letter and Up are the console's. The toggle
// closes it (its release is the host's); closed, the host gets every key. F1, the host's, ends the
// program.
const Press kPresses[] = {
    {"ctrl", "open release Control_L\n", nullptr},
    {"shift", "open release Shift_L\n", nullptr},
    {"alt", "open release Alt_L\n", nullptr},
    {"super", "open release Super_L\n", nullptr},
    {"ctrl+w", "open release Control_L\nopen release w\n", nullptr},
    {"a", "open release a\n", nullptr},
    {"Up", "open release Up\n", nullptr},
    {"Escape", "open press Escape\nopen release Escape\n", nullptr},
    {"grave", "closed release grave\n", nullptr},
    {"ctrl", "closed press Control_L\nclosed release Control_L\n", nullptr},
    {"shift", "closed press Shift_L\nclosed release Shift_L\n", nullptr},
    {"a", "closed press a\n", "closed text a\n"},
    {"Up", "closed press Up\nclosed release Up\n", nullptr},
    {"Down", "closed press Down\nclosed release Down\n", nullptr},
    {"ctrl+w",
     "closed press Control_L\nclosed press w\nclosed release Control_L\nclosed release w\n",
     nullptr},
    {"Escape", "closed press Escape\nclosed release Escape\n", nullptr},
    {"grave", "open release grave\n", nullptr},
    {"grave", "closed release grave\n", nullptr},
    {"F1", "closed press F1\n", nullptr},
};

// The letter's release comes after its text.
std::string expected(const Backend& backend) {
    std::string all;
    for (const Press& p : kPresses) {
        all += p.recorded;
        if (p.recordedText && backend.textEvents)
            all += p.recordedText;
        if (std::string(p.keys) == "a" && std::string(p.recorded).compare(0, 6, "closed") == 0)
            all += "closed release a\n";
    }
    return all;
}

class Keys : public XProgramTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        if (!GetParam().path)
            GTEST_SKIP() << "the " << GetParam().name
                         << " backend was not built: its toolkit was not found";
        XProgramTest::SetUp();
    }
    void TearDown() override {
        if (GetParam().path)
            XProgramTest::TearDown();
    }
};

TEST_P(Keys, ClosedTheHostsButTheToggleOpenTheConsolesButEscapeReleasesAlwaysTheHosts) {
    startProgram(GetParam().path, GetParam().title);
    std::string keys;
    for (const Press& p : kPresses)
        keys += std::string(" ") + p.keys;
    key(keys);
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(readFile("demo.out"), expected(GetParam()));
}

// The lines of the host's bind functions, in order.
std::string bindLines(const std::string& out) {
    std::string lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.substr(start, end - start + 1);
        if (line.find(" bind ") != std::string::npos)
            lines += line;
    }
    return lines;
}

// The host binds w to "+rec", f2, kp_enter, slash and y to "rec KEY"
// (KeyRecord.h). Closed they fire, open they do not; a pair's release comes
// though the console opened meanwhile; on a German layout the key that types
// z is the place of y.
TEST_P(Keys, BindsFireClosedByPlaceAndPairsEndOnTheirRelease) {
    startProgram(GetParam().path, GetParam().title, {"binds"});
    key("grave w F2 KP_Enter slash");
    xdo("keydown w key grave keyup w");  // pressed closed, released open
    key("F2");                           // open: no bind
    xdo("keydown w key grave keyup w");  // pressed open, released closed: nothing
    ASSERT_EQ(std::system(("setxkbmap -display " + display + " de").c_str()), 0);
    key("z F2 y");
    ASSERT_EQ(std::system(("setxkbmap -display " + display + " us").c_str()), 0);
    key("F1");
    EXPECT_EQ(exitStatus(), 0);
    std::string expected = "closed bind +rec w\nclosed bind -rec w\nclosed bind rec f2\n";
    if (GetParam().places) // GLUT's keypad Enter types Enter
        expected += "closed bind rec kp_enter\n";
    expected += "closed bind rec slash\nclosed bind +rec w\nopen bind -rec w\n";
    expected += GetParam().places ? "closed bind rec y\nclosed bind rec f2\n"
                                  : "closed bind rec f2\nclosed bind rec y\n";
    EXPECT_EQ(bindLines(readFile("demo.out")), expected);
}

INSTANTIATE_TEST_SUITE_P(, Keys, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
