// A program run on a real pseudo-terminal, and the screen it draws there, as a
// terminal of that size would show it: the rows, the cursor, the rows that
// scrolled off the top. The screen knows what the terminal backend sends (text,
// CR, LF, erase to the end of the row, cursor right, up and down, colours) and
// ignores the rest. It reads UTF-8 as a UTF-8 terminal does, a character's
// cells as the C library's wcwidth gives them (a wide one two, a mark none).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

namespace vorlik {
namespace test {

class Screen {
public:
    Screen(int columns, int rows);
    void feed(const std::string& bytes);
    void resize(int columns); // rows cut or padded, as a terminal narrowed without reflow
    std::string row(int r) const; // without trailing spaces
    std::string cursorRow() const { return row(cursorY); }
    int cursorColumn() const { return cursorX; }
    int cursorRowIndex() const { return cursorY; }
    std::string all() const; // the rows scrolled off, then the screen, one line each

private:
    void put(char c);
    void putCharacter(const std::string& bytes);
    void lineFeed();
    void control(char final, const std::string& params);

    int width, height;
    std::vector<std::vector<std::string>> rows; // a cell's text; "" right of a wide character
    std::vector<std::string> scrolled;
    std::string partial; // a UTF-8 sequence's bytes so far
    int cursorX = 0, cursorY = 0;
    enum class State { Text, Escape, Csi } state = State::Text;
    std::string params;
};

class PtyProgram {
public:
    // Starts the program in the working directory on a new terminal of this
    // size, as the leader of its session with the terminal its controlling one.
    // With job control, a small shell leads the session instead and runs the
    // program as its foreground job, so Ctrl-Z stops it as in a real shell;
    // pid() is then the shell's, which ends with the program's status.
    PtyProgram(const std::string& path, int columns = 80, int rows = 24,
               const std::vector<std::string>& environment = {}, bool jobControl = false);
    ~PtyProgram(); // kills the program if it still runs

    void send(const std::string& bytes);
    // Reads the program's output into the screen until `done` holds or ten
    // seconds pass; false then.
    bool waitFor(const std::function<bool(const Screen&)>& done);
    bool waitForCursorRow(const std::string& text, int column = -1); // the cursor's row reads `text`, up to trailing spaces
    bool waitForText(const std::string& text);                        // anywhere on screen
    int wait();                   // the exit status as waitpid gives it, reading output meanwhile
    const struct rusage& usage() const { return usage_; } // the program's, once wait() saw it end
    struct termios modes() const; // the terminal's modes now
    void setModes(const struct termios& modes); // as a shell sets them
    void resize(int columns, int rows);          // as a terminal window resized (SIGWINCH)
    const Screen& screen() const { return screen_; }
    const std::string& output() const { return output_; } // every byte the program wrote
    pid_t pid() const { return pid_; }
    pid_t job() const;                // the terminal's foreground process group: the program's
    const struct termios& initialModes() const { return initial; } // before the program started

private:
    void readSome(int timeoutMs);

    int master = -1, slave = -1;
    pid_t pid_ = -1;
    bool exited = false;
    int status = 0;
    struct rusage usage_ {};
    struct termios initial;
    Screen screen_;
    std::string output_;
};

} // namespace test
} // namespace vorlik
