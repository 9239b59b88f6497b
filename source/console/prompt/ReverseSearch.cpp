// Reverse incremental search: each change of TEXT looks for the newest entry
// holding it, from the current match on towards the older ones.
#include "prompt/ReverseSearch.h"

namespace vorlik {

void ReverseSearch::start(const std::string& line, std::size_t cursorFromEnd) {
    active_ = true;
    text_.clear();
    original_ = line;
    originalCursor_ = cursorFromEnd;
    match_.clear();
    found_ = failed_ = false;
    index_ = 0;
}

// The first entry from `from` on that holds TEXT and differs from the match
// shown (readline steps over repeats); false, with the match kept, when none does.
bool ReverseSearch::find(std::size_t from, const Entries& entries) {
    if (text_.empty())
        return false;
    for (std::size_t i = from; i < entries.size(); ++i) {
        const std::string& entry = *entries[i];
        if (entry.find(text_) == std::string::npos || (found_ && i != index_ && entry == match_))
            continue;
        match_ = entry;
        index_ = i;
        found_ = true;
        return true;
    }
    return false;
}

void ReverseSearch::narrow(char c, const Entries& entries) {
    text_ += c;
    failed_ = !find(found_ ? index_ : 0, entries);
}

void ReverseSearch::narrow(const std::string& text, const Entries& entries) {
    if (text.empty())
        return;
    text_ += text;
    failed_ = !find(found_ ? index_ : 0, entries);
}

void ReverseSearch::widen(const Entries& entries) {
    if (text_.empty())
        return;
    text_.resize(rules_->previousCharacter(text_, text_.size()));
    // The shorter text starts again from the newest entry.
    found_ = false;
    match_.clear();
    index_ = 0;
    failed_ = !text_.empty() && !find(0, entries);
}

void ReverseSearch::older(const Entries& entries) {
    if (text_.empty())
        return; // nothing to look for yet
    if (found_)
        failed_ = !find(index_ + 1, entries);
    else
        failed_ = !find(0, entries);
}

std::string ReverseSearch::prompt() const {
    return promptHead() + promptMatch();
}

std::string ReverseSearch::promptHead() const {
    return std::string(failed_ ? "(failed reverse-i-search)`" : "(reverse-i-search)`") + text_ +
           "': ";
}

const std::string& ReverseSearch::promptMatch() const {
    static const std::string none;
    return found_ ? match_ : none;
}

std::size_t ReverseSearch::promptCursor() const {
    const std::size_t head = (failed_ ? 26 : 19) + text_.size() + 3;
    if (!found_)
        return head;
    const std::size_t at = match_.find(text_);
    return head + (at == std::string::npos ? match_.size() : at);
}

} // namespace vorlik
