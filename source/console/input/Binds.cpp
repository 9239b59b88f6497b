/*
 * Keeps a table of key binds as two layers, defaults and the changes made over them, and turns the
 * changes into text lines and back. Lookups ask the changes first, so an entry marked unbound
 * hides a default. Binds made while running also mark their key as touched, which loading does
 * not; mergeOnDisk() relies on that difference to decide whether memory or the file wins for a
 * key. Apart from this, a map of held keys stores the release commands from press() until
 * release() hands them back.
 */
#include "input/Binds.h"

#include "input/KeyNames.h"

namespace vorlik {

namespace {

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count as
// below 32. A tab counts as a control character.
bool holdsControl(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return true;
    return false;
}

// The quoted word at `i` (on its opening quote): its text, and the position
// after its closing quote; npos when it never closes.
std::size_t unquote(const std::string& s, std::size_t i, std::string* out) {
    for (++i; i < s.size(); ++i) {
        if (s[i] == '"')
            return i + 1;
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\'))
            ++i;
        *out += s[i];
    }
    return std::string::npos;
}

// One line of the file into key and change, or why it is damaged.
const char* parseLine(const std::string& line, std::string* key, bool* bound,
                      std::string* commands) {
    const bool isBind = line.compare(0, 5, "bind ") == 0;
    if (!isBind && line.compare(0, 7, "unbind ") != 0)
        return "not a bind or unbind";
    const std::size_t start = isBind ? 5 : 7;
    // For bind f1 "say hi", start is 5 and space is 7, so the key is the 2 characters at 5 and the
    // quote must stand at 8.
    const std::size_t space = line.find(' ', start);
    *key = canonicalKeyName(line.substr(start, space == std::string::npos ? space : space - start));
    if (key->empty() || *key == kToggleKeyName)
        return "no such key";
    *bound = isBind;
    if (!isBind)
        return space == std::string::npos ? nullptr : "text after the key";
    if (space == std::string::npos || space + 1 >= line.size() || line[space + 1] != '"')
        return "no quoted commands";
    const std::size_t end = unquote(line, space + 1, commands);
    if (end == std::string::npos)
        return "the quote never closes";
    if (end != line.size())
        return "text after the commands";
    return nullptr;
}

} // namespace

// The inverse of unquote(): say "hi" becomes "say \"hi\"", which reads back unchanged.
std::string quotedWord(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

void Binds::setDefault(const std::string& key, const std::string& commands) {
    defaults_[key] = commands;
}

void Binds::change(const std::string& key, Change c) {
    changes_[key] = std::move(c);
    touched_.insert(key);
    changed_ = true;
}

void Binds::bind(const std::string& key, const std::string& commands) {
    change(key, {true, commands});
}

void Binds::unbind(const std::string& key) {
    change(key, {false, std::string()});
}

void Binds::unbindAll() {
    changes_.clear();
    // Dropping the changes alone would bring the defaults back, so each default gets an unbound
    // entry to hide it.
    for (const auto& d : defaults_)
        changes_[d.first] = {false, std::string()};
    clearedAll_ = true;
    changed_ = true;
}

// The pointer is into the maps: use it before that key's entry is next changed or erased. Null
// means unbound.
const std::string* Binds::find(const std::string& key) const {
    auto c = changes_.find(key);
    if (c != changes_.end())
        return c->second.bound ? &c->second.commands : nullptr;
    auto d = defaults_.find(key);
    return d != defaults_.end() ? &d->second : nullptr;
}

std::vector<std::pair<std::string, std::string>> Binds::list() const {
    std::map<std::string, std::string> all;
    for (const auto& d : defaults_)
        all[d.first] = d.second;
    for (const auto& c : changes_)
        if (c.second.bound)
            all[c.first] = c.second.commands;
        else
            all.erase(c.first);
    return {all.begin(), all.end()};
}

// False when the key is already held; emplace then keeps the first press's release commands.
bool Binds::press(const std::string& key, std::vector<std::string> releases) {
    return held_.emplace(key, std::move(releases)).second;
}

bool Binds::held(const std::string& key) const {
    return held_.count(key) != 0;
}

std::vector<std::string> Binds::release(const std::string& key) {
    auto h = held_.find(key);
    if (h == held_.end())
        return {};
    std::vector<std::string> releases = std::move(h->second);
    held_.erase(h);
    return releases;
}

std::vector<std::string> Binds::heldKeys() const {
    std::vector<std::string> keys;
    for (const auto& h : held_)
        keys.push_back(h.first);
    return keys;
}

std::string Binds::fileText() const {
    std::string text;
    for (const auto& c : changes_) {
        auto d = defaults_.find(c.first);
        // With a default, only a bind to the same commands is left out; without one, an unbind is,
        // having nothing to hide. If f1 defaults to "help", unbinding it writes "unbind f1".
        const bool isDefault = d != defaults_.end()
                                   ? c.second.bound && c.second.commands == d->second
                                   : !c.second.bound;
        if (isDefault)
            continue;
        if (c.second.bound)
            text += "bind " + c.first + " " + quotedWord(c.second.commands) + "\n";
        else
            text += "unbind " + c.first + "\n";
    }
    return text;
}

std::map<std::string, Binds::Change> Binds::parse(const std::string& text,
                                                  std::vector<std::string>* skipped) const {
    std::map<std::string, Change> read;
    std::size_t start = 0;
    // Blank and skipped lines are counted too, so the number reported matches the file's own.
    for (long number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::string key, commands;
        bool bound = false;
        const char* why = parseLine(line, &key, &bound, &commands);
        if (!why && (holdsControl(commands) || commands.size() > kMaxBindBytes))
            why = "the commands hold a control character or are too long";
        if (why) {
            if (skipped)
                skipped->push_back("binds.cfg line " + std::to_string(number) + " skipped: " + why);
            continue;
        }
        // A later line for the same key replaces an earlier one.
        read[key] = {bound, commands};
    }
    return read;
}

void Binds::loadText(const std::string& text, std::vector<std::string>* skipped) {
    for (auto& r : parse(text, skipped))
        changes_[r.first] = std::move(r.second);
}

void Binds::mergeOnDisk(const std::string& text) {
    if (clearedAll_)
        return; // every key is this program's
    std::map<std::string, Change> disk = parse(text, nullptr);
    // Untouched entries came from an earlier load; erasing them first lets a line since deleted
    // from the file disappear here too.
    for (auto it = changes_.begin(); it != changes_.end();)
        it = touched_.count(it->first) ? std::next(it) : changes_.erase(it);
    // A touched key keeps this program's value, whatever the file says.
    for (auto& r : disk)
        if (!touched_.count(r.first))
            changes_[r.first] = std::move(r.second);
}

} // namespace vorlik
