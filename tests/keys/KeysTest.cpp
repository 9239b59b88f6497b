// Whose key is it, for each backend: a host of the backend's (KeyHost_*.cpp)
// records every key event its own callbacks get, and xdotool presses the
// same keys at each, open and closed. The fixture and its rules of waiting
// are in tests/support/XProgram.h.
#include "XProgram.h"

#include <ostream>
#include <string>

using namespace vorlik::test;

namespace {

struct Backend {
    const char* name;
    const char* path; // null: not built
    const char* title;
    bool textEvents; // the toolkit sends typed text apart from its key
};

const Backend kBackends[] = {
#ifdef VORLIK_KEYS_GLFW
    {"glfw", VORLIK_KEYS_GLFW, "Vorlik Keys GLFW", true},
#else
    {"glfw", nullptr, "", true},
#endif
#ifdef VORLIK_KEYS_SDL2
    {"sdl2", VORLIK_KEYS_SDL2, "Vorlik Keys SDL2", true},
#else
    {"sdl2", nullptr, "", true},
#endif
#ifdef VORLIK_KEYS_GLUT
    {"glut", VORLIK_KEYS_GLUT, "Vorlik Keys GLUT", false},
#else
    {"glut", nullptr, "", false},
#endif
#ifdef VORLIK_KEYS_X11
    {"x11", VORLIK_KEYS_X11, "Vorlik Keys X11", true},
#else
    {"x11", nullptr, "", true},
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

INSTANTIATE_TEST_SUITE_P(, Keys, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
