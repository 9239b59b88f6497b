// The history file: one entry a line, escaped so that any line reads back.
#include "prompt/CommandHistory.h"
#include "registry/HexDigits.h"

#include "platform/FileAccess.h"

#include <algorithm>

namespace vorlik {

const char* const CommandHistory::kFileName = "console_history.txt";

void CommandHistory::add(const std::string& line, std::uint64_t echo) {
    if (!entries_.empty() && entries_.back().line == line) {
        entries_.back().echo = echo;
        return;
    }
    if (entries_.size() >= kMaxEntries)
        entries_.pop_front();
    entries_.push_back(Entry{line, echo});
}

const std::string& CommandHistory::newest(std::size_t i) const {
    return entries_[entries_.size() - 1 - i].line;
}

std::size_t CommandHistory::countUpTo(std::uint64_t echo) const {
    // Echo serials never decrease from the oldest entry to the newest.
    auto it = std::upper_bound(entries_.begin(), entries_.end(), echo,
                               [](std::uint64_t e, const Entry& entry) { return e < entry.echo; });
    return static_cast<std::size_t>(it - entries_.begin());
}

std::string CommandHistory::text() const {
    std::string out;
    for (const Entry& entry : entries_) {
        for (char c : entry.line) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (c == '\\') {
                out += "\\\\";
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (byte < 32 && c != '\t') {
                // Control bytes as \xHH: Windows ends a text-mode read at Ctrl-Z (26).
                out += "\\x";
                appendHexByte(out, byte);
            } else {
                out += c;
            }
        }
        out += '\n';
    }
    return out;
}

namespace {

// One line of the file back to its entry; an escape it does not know stays as written.
std::string unescape(const std::string& bytes, std::size_t from, std::size_t to) {
    std::string line;
    for (std::size_t i = from; i < to; ++i) {
        char c = bytes[i];
        if (c == '\\' && i + 1 < to) {
            char next = bytes[i + 1];
            if (next == '\\' || next == 'n' || next == 'r') {
                line += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
                ++i;
                continue;
            }
            if (next == 'x' && i + 3 < to && hexDigit(bytes[i + 2]) >= 0 &&
                hexDigit(bytes[i + 3]) >= 0) {
                line += static_cast<char>(hexDigit(bytes[i + 2]) * 16 + hexDigit(bytes[i + 3]));
                i += 3;
                continue;
            }
        }
        line += c;
    }
    return line;
}

} // namespace

void CommandHistory::parse(const std::string& bytes) {
    entries_.clear();
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool complete = end != std::string::npos;
        if (!complete)
            end = bytes.size();
        std::size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r') // a file edited with CR LF line ends
            --stop;
        add(unescape(bytes, start, stop), 0);
        start = end + 1;
    }
}

bool CommandHistory::load(const char* path) {
    std::string bytes;
    if (!platform::readFile(path, &bytes))
        return false;
    parse(bytes);
    return true;
}

bool CommandHistory::save(const char* path) const {
    return platform::replaceFile(path, text());
}

} // namespace vorlik
