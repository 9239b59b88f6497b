// The key bindings: the host's defaults, what the user changed on top of
// them, the presses still held with the release commands each started, and
// "binds.cfg", which holds only what differs from the defaults. Pure data:
// the console runs the commands. Internal to the library.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorlik {

class Binds {
public:
    // Keys are canonical position names (input/KeyNames.h).
    void setDefault(const std::string& key, const std::string& commands);
    void bind(const std::string& key, const std::string& commands);
    void unbind(const std::string& key);
    void unbindAll();
    const std::string* find(const std::string& key) const; // null: not bound
    // Every bind, sorted by key.
    std::vector<std::pair<std::string, std::string>> list() const;

    // A press that started these release commands; false when the key is
    // already held (a second press before its release starts nothing).
    bool press(const std::string& key, std::vector<std::string> releases);
    bool held(const std::string& key) const;
    // The release commands of a held key, which is held no more; none when it
    // was not held, so each press is released once.
    std::vector<std::string> release(const std::string& key);
    std::vector<std::string> heldKeys() const;

    // The file's text: one line per key that differs from the defaults,
    // `bind KEY "COMMANDS"` or `unbind KEY`, sorted by key.
    std::string fileText() const;
    // Reads the file's lines over the defaults; each damaged line is skipped
    // and named in `skipped` ("binds.cfg line 3 skipped: ...").
    void loadText(const std::string& text, std::vector<std::string>* skipped);
    // What another program saved, merged under this one's changes: keys this
    // program changed keep its state, the others take the file's.
    void mergeOnDisk(const std::string& text);
    bool changed() const { return changed_; } // anything to save since the load
    void markSaved() { changed_ = false; }

private:
    struct Change {
        bool bound;
        std::string commands;
    };
    std::map<std::string, std::string> defaults_;
    std::map<std::string, Change> changes_; // over the defaults
    std::set<std::string> touched_;         // keys changed by this program since the load
    bool clearedAll_ = false;               // unbindall ran: every key is this program's
    bool changed_ = false;
    std::map<std::string, std::vector<std::string>> held_;

    void change(const std::string& key, Change c);
    std::map<std::string, Change> parse(const std::string& text,
                                        std::vector<std::string>* skipped) const;
};

// Commands bound to a key hold no control character (the file is one bind a
// line) and at most this many bytes.
constexpr std::size_t kMaxBindBytes = 65536;

// A text as one quoted word: '"' and '\' escaped with '\'.
std::string quotedWord(const std::string& text);

} // namespace vorlik
