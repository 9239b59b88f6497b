// Pasted text into pieces the line takes: runs of ordinary bytes go in
// whole, a tab as a space, each line break (CR, LF or CR LF) enters the line
// so far, and the other control bytes are dropped. With UTF-8 text each bad
// byte becomes U+FFFD first, so no piece ends inside a character. Internal
// to the library.
#pragma once

#include <functional>
#include <string>

namespace vorlik {

class PasteSplitter {
public:
    using Insert = std::function<void(const std::string& piece)>;
    using Enter = std::function<bool()>; // false: stop (the console is gone)

    PasteSplitter(Insert insert, Enter enter)
        : insert(std::move(insert)), enter(std::move(enter)) {}

    // False when an Enter stopped it: then nothing after that break went in.
    bool run(const std::string& text, bool utf8);
    bool entered() const { return breaks; } // a line break entered a line

private:
    Insert insert;
    Enter enter;
    bool breaks = false;
};

} // namespace vorlik
