// Options, string texts, bounds and change callbacks of registered variables.
#include "registry/CVarInfo.h"
#include "registry/CellBits.h"
#include "registry/HexDigits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace vorlik {

namespace {

// A function's static, so handles declared during static initialisation can use it.
const std::string& noText() {
    static const std::string empty;
    return empty;
}

// Infos live as long as their variables: for the rest of the process. This
// list keeps them reachable for leak checkers, as the variables are.
std::vector<CVarInfo*>& infos() {
    static std::vector<CVarInfo*>* list = new std::vector<CVarInfo*>();
    return *list;
}

const CVarInfo* infoOf(const CVar* v) {
    return v->value ? v->value->info : nullptr;
}

void clampToBounds(CVar* v) {
    const CVarInfo* info = infoOf(v);
    if (!info || !info->bounded)
        return;
    if (v->type == CVAR_FLOAT) {
        double d = std::max(info->minimum, std::min(info->maximum, double(v->value->f)));
        cvarStoreFloat(v->value, static_cast<float>(d));
    } else if (v->type == CVAR_INT) {
        double lo = std::max(-2147483648.0, std::ceil(info->minimum));
        double hi = std::min(2147483647.0, std::floor(info->maximum));
        if (lo <= hi) // a range holding no integer leaves integers alone
            cvarStoreBits(v->value, static_cast<std::int32_t>(
                                        std::max(lo, std::min(hi, double(v->value->i)))));
    }
}

// What a change needs to know of the value before it.
struct Before {
    std::int32_t bits;
    std::string text; // only when there are callbacks to hear it
};

Before before(CVar* v) {
    Before b;
    std::memcpy(&b.bits, v->value, sizeof b.bits);
    const CVarInfo* info = infoOf(v);
    if (info && !info->callbacks.empty())
        b.text = cvarValueText(v);
    return b;
}

// After a number was stored: bounds, then the mark and the callbacks if the
// value is not what it was.
void finishNumber(CVar* v, const Before& b, bool modifies) {
    clampToBounds(v);
    std::int32_t now;
    std::memcpy(&now, v->value, sizeof now);
    if (now == b.bits)
        return;
    if (modifies)
        v->value->state |= CELL_MODIFIED;
    if (CVarInfo* info = v->value->info) {
        std::string after = cvarValueText(v);
        // A callback may add callbacks: call those there were at the change.
        std::size_t n = info->callbacks.size();
        for (std::size_t i = 0; i < n; ++i)
            info->callbacks[i](*v, b.text, after);
    }
}

bool assignText(CVar* v, const std::string& text, bool modifies) {
    CVarInfo& info = cvarInfo(v);
    if (info.text == text)
        return true;
    std::string old = text;
    {
        std::lock_guard<std::mutex> lock(cvarTextLock());
        old.swap(info.text); // info.text now holds the new text
    }
    if (modifies)
        v->value->state |= CELL_MODIFIED;
    std::size_t n = info.callbacks.size();
    for (std::size_t i = 0; i < n; ++i)
        info.callbacks[i](*v, old, info.text);
    return true;
}

} // namespace

CVarOptions& CVarOptions::describe(std::string text) {
    description = std::move(text);
    return *this;
}

CVarOptions& CVarOptions::range(double lo, double hi) {
    bounded = true;
    minimum = lo;
    maximum = hi;
    return *this;
}

CVarOptions& CVarOptions::readOnly() {
    flags |= CVAR_READONLY;
    return *this;
}

CVarOptions& CVarOptions::noSave() {
    flags |= CVAR_NOSAVE;
    return *this;
}

CVarOptions& CVarOptions::remote() {
    flags |= CVAR_REMOTE;
    return *this;
}

CVarOptions& CVarOptions::localOnly() {
    flags |= CVAR_LOCAL;
    return *this;
}

CVarOptions& CVarOptions::changed(CVarChangeFunc f) {
    onChange = std::move(f);
    return *this;
}

CVarOptions& CVarOptions::completion(CVarCompleteFunc f) {
    complete = std::move(f);
    return *this;
}

std::mutex& cvarTextLock() {
    static std::mutex* lock = new std::mutex; // never destroyed: threads may read during exit
    return *lock;
}

CVarInfo& cvarInfo(CVar* v) {
    if (!v->value->info) {
        v->value->info = new CVarInfo;
        infos().push_back(v->value->info);
    }
    return *v->value->info;
}

bool cvarAssign(CVar* v, const std::string& text, bool modifies) {
    switch (v->type) {
    case CVAR_STRING:
        return assignText(v, text, modifies);
    case CVAR_INT:
    case CVAR_FLOAT: {
        Before b = before(v);
        if (!(v->type == CVAR_INT ? v->parseInt(text) : v->parseFloat(text)))
            return false; // the cell is as it was: no change, no callback
        finishNumber(v, b, modifies);
        return true;
    }
    default:
        return false;
    }
}

void cvarClamp(CVar* v) {
    if (v->type == CVAR_INT || v->type == CVAR_FLOAT)
        finishNumber(v, before(v), false);
}

bool cvarReset(CVar* v) {
    if (!(v->value->state & CELL_DEFAULT))
        return false;
    if (v->type == CVAR_STRING)
        return assignText(v, cvarInfo(v).initialText, true);
    Before b = before(v);
    // The four bytes of the default, of the registered type.
    cvarStoreBits(v->value, v->value->initial.i);
    finishNumber(v, b, true);
    return true;
}

bool cvarReadOnly(const CVar* v) {
    const CVarInfo* info = infoOf(v);
    return info && (info->flags & CVAR_READONLY);
}

bool cvarSaved(const CVar* v) {
    const CVarInfo* info = infoOf(v);
    return !info || !(info->flags & (CVAR_READONLY | CVAR_NOSAVE));
}

const std::string& CVar::getString() const {
    const CVarInfo* info = infoOf(this);
    return type == CVAR_STRING && info ? info->text : noText();
}

std::string CVar::getStringCopy() const {
    if (type != CVAR_STRING)
        return std::string();
    std::lock_guard<std::mutex> lock(cvarTextLock());
    const CVarInfo* info = infoOf(this);
    return info ? info->text : std::string();
}

const std::string& CVar::description() const {
    const CVarInfo* info = infoOf(this);
    return info ? info->description : noText();
}

unsigned CVar::flags() const {
    const CVarInfo* info = infoOf(this);
    unsigned f = info ? info->flags : 0;
    if (value && (value->state & CELL_MODIFIED))
        f |= CVAR_MODIFIED;
    return f;
}

void CVar::onChange(CVarChangeFunc f) {
    if (f)
        cvarInfo(this).callbacks.push_back(std::move(f));
}

std::string cvarEscape(const std::string& text) {
    if (text.empty())
        return "\\";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 33 && c <= 126 && c != '\\') {
            out += ch;
        } else {
            out += '\\';
            appendHexByte(out, c);
        }
    }
    return out;
}

bool cvarUnescape(const std::string& token, std::string* text) {
    text->clear();
    if (token == "\\")
        return true;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '\\') {
            *text += token[i];
            continue;
        }
        if (i + 2 >= token.size())
            return false;
        int hi = hexDigit(token[i + 1]), lo = hexDigit(token[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        *text += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

} // namespace vorlik
