// The history file: one entry a line, escaped so that any line reads back.
#include "prompt/CommandHistory.h"
#include "registry/HexDigits.h"

#include "platform/FileAccess.h"

#include <algorithm>
#include <utility>

namespace vorlik {

const char* const CommandHistory::kFileName = "console_history.txt";

void CommandHistory::add(const std::string& line, std::uint64_t echo) {
    if (!entries_.empty() && entries_.back().line == line) {
        entries_.back().echo = echo;
        return;
    }
    addEntry(line, echo);
}

void CommandHistory::addEntry(std::string line, std::uint64_t echo) {
    if (line.size() > kMaxEntryBytes)
        return;
    bytes_ += line.size();
    entries_.push_back(Entry{std::move(line), echo});
    while (entries_.size() > kMaxEntries || bytes_ > kMaxBytes) {
        bytes_ -= entries_.front().line.size();
        entries_.pop_front();
        if (saved_ > 0)
            --saved_;
        inFile_ = kUnknown; // the file starts with an entry no longer here
    }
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
    return text(0);
}

std::string CommandHistory::text(std::size_t from) const {
    std::string out;
    for (std::size_t i = from; i < entries_.size(); ++i) {
        for (char c : entries_[i].line) {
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

// One line of the file, without its line feed, as the newest entry.
void addFileLine(CommandHistory* history, const std::string& bytes, std::size_t from,
                 std::size_t to) {
    if (to > from && bytes[to - 1] == '\r') // a file edited with CR LF line ends
        --to;
    history->add(unescape(bytes, from, to), 0);
}

} // namespace

void CommandHistory::parse(const std::string& bytes) {
    entries_.clear();
    bytes_ = 0;
    inFile_ = kUnknown;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        addFileLine(this, bytes, start, end);
        start = end + 1;
    }
}

bool CommandHistory::load(const char* path, platform::OpenFailure* why) {
    platform::InputFile file;
    const platform::OpenFailure failure = file.open(path);
    if (why)
        *why = failure;
    if (failure == platform::OpenFailure::CannotOpen && platform::replaceable(path) &&
        platform::fileStamp(path).size < 0) {
        shared_ = true; // no file yet: the first save makes it
        saved_ = 0;
        fileLines_ = fileEnd_ = 0;
        fileId_ = 0;
        compactAt_ = 2 * static_cast<long long>(kMaxBytes);
        return false;
    }
    if (failure != platform::OpenFailure::None)
        return false;
    CommandHistory loaded;
    // An entry escapes to at most four bytes a byte, and a CR may end its line.
    const std::size_t longest = 4 * kMaxEntryBytes + 1;
    std::string line;
    long long lines = 0;
    for (platform::InputFile::Line got;
         (got = file.readLine(&line, longest)) != platform::InputFile::Line::End;) {
        lines += file.lineEnded();
        const bool cut = !file.lineEnded() && !line.empty() && line.back() == '\0';
        if (got == platform::InputFile::Line::Kept && !cut)
            addFileLine(&loaded, line, 0, line.size());
    }
    if (file.failed())
        return false;
    const platform::FileStamp stamp = platform::fileStamp(path);
    entries_ = std::move(loaded.entries_);
    bytes_ = loaded.bytes_;
    inFile_ = kUnknown;
    shared_ = true;
    saved_ = entries_.size();
    fileLines_ = lines;
    fileEnd_ = stamp.size;
    fileId_ = stamp.id;
    compactAt_ = 2 * static_cast<long long>(std::max(text().size(), kMaxBytes));
    return true;
}

// The file now holds twice what a history keeps: replaced by its newest
// entries, read from the file itself so that other programs' entries stay.
// The lock is still held, so no append falls between the read and the rename.
void CommandHistory::compact(const char* path, const platform::LockedFile& file) const {
    CommandHistory newest;
    if (!newest.load(path))
        return;
    const std::string bytes = newest.text();
    if (!platform::replaceFile(path, bytes)) {
        fileEnd_ = file.size(); // left as it was; tried again at the next save
        return;
    }
    const platform::FileStamp stamp = platform::fileStamp(path);
    fileLines_ = static_cast<long long>(newest.size());
    fileEnd_ = stamp.size;
    fileId_ = stamp.id;
    compactAt_ = 2 * static_cast<long long>(std::max(bytes.size(), kMaxBytes));
}

bool CommandHistory::appendShared(const char* path) const {
    if (saved_ == entries_.size())
        return true;
    platform::LockedFile file;
    if (!file.lock(path))
        return false;
    // The lines other programs appended since this one last looked, or all of
    // them when the file was replaced meanwhile: counted, not read.
    const platform::FileStamp stamp = file.stamp();
    if (stamp.id != fileId_ || stamp.size < fileEnd_)
        fileLines_ = file.lineFeedsFrom(0);
    else
        fileLines_ += file.lineFeedsFrom(fileEnd_);
    if (!file.appendLines(text(saved_)))
        return false;
    fileLines_ += static_cast<long long>(entries_.size() - saved_);
    saved_ = entries_.size();
    fileEnd_ = file.size();
    fileId_ = stamp.id;
    if (fileLines_ >= 2 * static_cast<long long>(kMaxEntries) || fileEnd_ >= compactAt_)
        compact(path, file);
    return true;
}

bool CommandHistory::save(const char* path) const {
    if (shared_)
        return appendShared(path);
    if (inFile_ != kUnknown && platform::fileStamp(path) == stamp_) {
        if (inFile_ == entries_.size())
            return true;
        if (platform::appendFile(path, text(inFile_), stamp_)) {
            inFile_ = entries_.size();
            stamp_ = platform::fileStamp(path);
            return true;
        }
    }
    inFile_ = kUnknown;
    if (!platform::replaceFile(path, text()))
        return false;
    inFile_ = entries_.size();
    stamp_ = platform::fileStamp(path);
    return true;
}

} // namespace vorlik
