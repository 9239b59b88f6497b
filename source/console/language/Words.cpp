// Quotes and ';' in command lines.
#include "language/Words.h"

#include <vorlik/Console.h>

namespace vorlik {

namespace {

// Steps over a quoted text starting at the quote at `i`; returns the position
// after its closing quote (the end of the line when there is none). `out`, if
// given, receives the text between the quotes.
std::size_t skipQuoted(const std::string& s, std::size_t i, std::string* out) {
    for (++i; i < s.size(); ++i) {
        if (s[i] == '"')
            return i + 1;
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\'))
            ++i;
        if (out)
            *out += s[i];
    }
    return s.size();
}

std::string trimSpaces(const std::string& s) {
    std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// From `from` on; quotes open only after it. One pass over the line.
std::size_t findOutsideQuotesFrom(const std::string& line, char c, std::size_t from) {
    for (std::size_t i = from; i < line.size();) {
        if (line[i] == c)
            return i;
        i = line[i] == '"' ? skipQuoted(line, i, nullptr) : i + 1;
    }
    return std::string::npos;
}

// The text of line[from, to) trimmed of spaces, copied once.
std::string trimmedPart(const std::string& line, std::size_t from, std::size_t to) {
    while (from < to && line[from] == ' ')
        ++from;
    while (to > from && line[to - 1] == ' ')
        --to;
    return line.substr(from, to - from);
}

} // namespace

std::size_t findOutsideQuotes(const std::string& line, char c) {
    return findOutsideQuotesFrom(line, c, 0);
}

// Each command's search starts where the last one ended, so the line is read
// once however many ';' it holds.
std::vector<std::string> splitCommands(const std::string& line) {
    std::vector<std::string> commands;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = findOutsideQuotesFrom(line, ';', start);
        const std::size_t end = cut == std::string::npos ? line.size() : cut;
        std::string command = trimmedPart(line, start, end);
        if (!command.empty())
            commands.push_back(std::move(command));
        if (cut == std::string::npos)
            return commands;
        start = cut + 1;
    }
}

std::vector<std::string> quotedWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        while (i < text.size() && text[i] != ' ') {
            if (text[i] == '"')
                i = skipQuoted(text, i, &word);
            else
                word += text[i++];
        }
        words.push_back(word);
    }
    return words;
}

std::string stringValue(const std::string& text) {
    std::string value = trimSpaces(text);
    if (value.empty() || value[0] != '"')
        return value;
    std::string quoted;
    skipQuoted(value, 0, &quoted);
    return quoted;
}

} // namespace vorlik
