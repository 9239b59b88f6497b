// "cvar.ini": one record a line, "<type> <name> <value>", in registry order.
#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

#include "platform/FileAccess.h"

namespace vorlik {

namespace {

const char* const kFileName = "cvar.ini";

// The loader's separators. A name holding one of these could not be read back
// as one token, so the saver leaves such names out.
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool savable(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (isSeparator(c))
            return false;
    return true;
}

// Reads white-space-separated tokens of any length from a buffer.
class TokenReader {
public:
    explicit TokenReader(const std::string& bytes) : bytes_(bytes) {}

    bool next(std::string* token) {
        while (pos_ < bytes_.size() && isSeparator(bytes_[pos_]))
            ++pos_;
        if (pos_ == bytes_.size())
            return false;
        std::size_t start = pos_;
        while (pos_ < bytes_.size() && !isSeparator(bytes_[pos_]))
            ++pos_;
        token->assign(bytes_, start, pos_ - start);
        return true;
    }

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

// A type token is an optional sign and decimal digits. Out-of-range integers
// are still integers: their records are skipped like any unknown type.
bool readTypeCode(const std::string& token, long long* code) {
    std::size_t i = (token[0] == '+' || token[0] == '-') ? 1 : 0;
    if (i == token.size())
        return false;
    long long v = 0;
    bool huge = false;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9')
            return false;
        if (v < 1000000000000LL)
            v = v * 10 + (token[i] - '0');
        else
            huge = true;
    }
    *code = huge ? -1 : (token[0] == '-' ? -v : v);
    return true;
}

// Sets the variable through its registered type, so a record can never write
// into a function's cell or reinterpret a cell as another kind.
void applyRecord(long long type, const std::string& name, const std::string& text) {
    if (TrieNode* leaf = gCVarTrie.findLeaf(name)) {
        if (leaf->cvar->type != CVAR_FUNCTION)
            cvarSetFromText(leaf->cvar, text);
        return;
    }
    if (type == CVAR_INT) {
        CVar handle(name, 0);
        cvarSetFromText(&handle, text);
    } else {
        CVar handle(name, 0.0f);
        cvarSetFromText(&handle, text);
    }
}

} // namespace

void saveCVars() {
    std::string text;
    for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode())) {
        CVar* variable = leaf->cvar;
        if (variable->type == CVAR_FUNCTION || !savable(leaf->name))
            continue;
        text += std::to_string(variable->type);
        text += ' ';
        text += leaf->name;
        text += ' ';
        text += cvarValueText(variable);
        text += '\n';
    }
    platform::replaceFile(kFileName, text); // on failure the old file stays as it was
}

void loadCVars() {
    std::string bytes;
    if (!platform::readFile(kFileName, &bytes))
        return;
    TokenReader reader(bytes);
    std::string typeToken, name, text;
    for (;;) {
        long long type;
        if (!reader.next(&typeToken) || !readTypeCode(typeToken, &type))
            return;
        if (!reader.next(&name) || !reader.next(&text))
            return;
        if (type == CVAR_INT || type == CVAR_FLOAT)
            applyRecord(type, name, text);
    }
}

} // namespace vorlik
