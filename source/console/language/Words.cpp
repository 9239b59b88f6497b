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

} // namespace

std::size_t findOutsideQuotes(const std::string& line, char c) {
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == c)
            return i;
        i = line[i] == '"' ? skipQuoted(line, i, nullptr) : i + 1;
    }
    return std::string::npos;
}

std::vector<std::string> splitCommands(const std::string& line) {
    std::vector<std::string> commands;
    std::size_t start = 0;
    for (;;) {
        std::size_t rest = line.size() - start;
        std::size_t cut = findOutsideQuotes(line.substr(start), ';');
        std::string command = trimSpaces(line.substr(start, cut == std::string::npos ? rest : cut));
        if (!command.empty())
            commands.push_back(command);
        if (cut == std::string::npos)
            return commands;
        start += cut + 1;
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
