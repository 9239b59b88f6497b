// The two ways of reading the console's text. Each is a stateless object, so
// the one chosen may be shared by every part and read from any thread.
#include "text/TextRules.h"

#include "text/Utf8.h"

#include <algorithm>

namespace vorlik {

namespace {

// readline's words in 8-bit text: runs of ASCII letters and digits.
bool isAsciiWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::size_t byteCursorIndex(const std::string& line, std::size_t cursorFromEnd) {
    return line.size() - std::min(cursorFromEnd, line.size());
}

class ByteText final : public TextRules {
public:
    bool utf8() const override { return false; }
    std::size_t nextCharacter(const std::string& text, std::size_t at) const override {
        return at + (at < text.size() ? 1 : 0);
    }
    std::size_t previousCharacter(const std::string&, std::size_t at) const override {
        return at - (at > 0 ? 1 : 0);
    }
    std::size_t nextStep(const std::string& text, std::size_t at) const override {
        return nextCharacter(text, at);
    }
    std::size_t previousStep(const std::string& text, std::size_t at) const override {
        return previousCharacter(text, at);
    }
    bool wordBefore(const std::string& text, std::size_t at) const override {
        return isAsciiWordByte(text[at - 1]);
    }
    bool wordAfter(const std::string& text, std::size_t at) const override {
        return isAsciiWordByte(text[at]);
    }
    std::size_t cursorIndex(const std::string& line, std::size_t cursorFromEnd) const override {
        return byteCursorIndex(line, cursorFromEnd);
    }
    std::size_t columns(const std::string&, std::size_t from, std::size_t to) const override {
        return to - from;
    }
    std::size_t cutLength(const char*, std::size_t length) const override { return length; }
    std::string repaired(const std::string& text) const override { return text; }
};

class Utf8Text final : public TextRules {
public:
    bool utf8() const override { return true; }
    std::size_t nextCharacter(const std::string& text, std::size_t at) const override {
        return vorlik::nextCharacter(text, at);
    }
    std::size_t previousCharacter(const std::string& text, std::size_t at) const override {
        return vorlik::previousCharacter(text, at);
    }
    std::size_t nextStep(const std::string& text, std::size_t at) const override {
        return nextCluster(text, at);
    }
    std::size_t previousStep(const std::string& text, std::size_t at) const override {
        return previousCluster(text, at);
    }
    bool wordBefore(const std::string& text, std::size_t at) const override {
        std::size_t size = 0;
        const std::size_t from = vorlik::previousCharacter(text, at);
        return isWordCharacter(decodeUtf8(text.data(), text.size(), from, &size));
    }
    bool wordAfter(const std::string& text, std::size_t at) const override {
        std::size_t size = 0;
        return isWordCharacter(decodeUtf8(text.data(), text.size(), at, &size));
    }
    std::size_t cursorIndex(const std::string& line, std::size_t cursorFromEnd) const override {
        return characterStart(line, byteCursorIndex(line, cursorFromEnd));
    }
    std::size_t columns(const std::string& text, std::size_t from, std::size_t to) const override {
        return cellCount(text, from, to);
    }
    std::size_t cutLength(const char* text, std::size_t length) const override {
        return utf8CutLength(text, length);
    }
    std::string repaired(const std::string& text) const override {
        return isValidUtf8(text) ? text : repairUtf8(text);
    }
};

} // namespace

const TextRules& byteText() {
    static const ByteText rules;
    return rules;
}

const TextRules& utf8Text() {
    static const Utf8Text rules;
    return rules;
}

const TextRules& textRules(bool utf8) {
    return utf8 ? utf8Text() : byteText();
}

} // namespace vorlik
