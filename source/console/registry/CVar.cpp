#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

#include "registry/CVarInfo.h"
#include "registry/CellBits.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vorlik {

namespace {

// Registered variables live until the process ends, after the trie that points
// to them has been freed at exit. This list keeps them reachable to the end,
// so leak checkers see them as the live objects they are. Never freed.
std::vector<CVar*>& registeredVariables() {
    static std::vector<CVar*>* list = new std::vector<CVar*>();
    return *list;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An optional sign and one or more decimal digits, nothing else, within 32 bits.
bool readInt32(const std::string& text, std::int32_t* out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL)
            return false;
    }
    std::int64_t v = negative ? -magnitude : magnitude;
    if (v > INT32_MAX)
        return false;
    *out = static_cast<std::int32_t>(v);
    return true;
}

// The whole text as strtod reads it, finite and within the range of a float.
bool readFloat(const std::string& text, float* out) {
    if (text.empty() || isSpace(text[0]) || text.find('\0') != std::string::npos)
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(begin, &end);
    if (end != begin + text.size())
        return false;
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
        return false;
    *out = static_cast<float>(d); // a tiny number may narrow to zero; it is still a number
    return true;
}

std::string format(const char* fmt, double d) {
    // "%f" of FLT_MAX has 39 integer digits; 64 is ample, but size it anyway.
    int n = std::snprintf(nullptr, 0, fmt, d);
    std::string s(static_cast<std::size_t>(n), '\0');
    std::snprintf(&s[0], s.size() + 1, fmt, d);
    return s;
}

} // namespace

CVar::CVar() : type(CVAR_FLOAT), value(new CVarCell), bound(false) {
    value->i = 0;
}

namespace {

CVarCell intCell(int v) {
    CVarCell c;
    c.i = v;
    return c;
}

CVarCell floatCell(float v) {
    CVarCell c;
    c.f = v;
    return c;
}

CVarCell funcCell(ConsoleFunc f) {
    CVarCell c;
    c.func = f;
    return c;
}

} // namespace

CVar::CVar(const std::string& n, int def) : type(CVAR_INT), value(nullptr), bound(false) {
    bind(n, def);
}

CVar::CVar(const std::string& n, float def) : type(CVAR_FLOAT), value(nullptr), bound(false) {
    bind(n, def);
}

CVar::CVar(const std::string& n, double def) : CVar(n, static_cast<float>(def)) {}

CVar::CVar(const std::string& n, ConsoleFunc f)
    : type(CVAR_FUNCTION), value(nullptr), bound(false) {
    bind(n, f);
}

CVar::CVar(const std::string& n, const char* def) : CVar(n, std::string(def ? def : "")) {}

CVar::CVar(const std::string& n, const std::string& def)
    : type(CVAR_STRING), value(nullptr), bound(false) {
    bind(n, def);
}

CVar::CVar(const std::string& n, int def, const CVarOptions& options)
    : type(CVAR_INT), value(nullptr), bound(false) {
    declare(n, CVAR_INT, intCell(def), nullptr, &options);
}

CVar::CVar(const std::string& n, float def, const CVarOptions& options)
    : type(CVAR_FLOAT), value(nullptr), bound(false) {
    declare(n, CVAR_FLOAT, floatCell(def), nullptr, &options);
}

CVar::CVar(const std::string& n, double def, const CVarOptions& options)
    : CVar(n, static_cast<float>(def), options) {}

CVar::CVar(const std::string& n, ConsoleFunc f, const CVarOptions& options)
    : type(CVAR_FUNCTION), value(nullptr), bound(false) {
    declare(n, CVAR_FUNCTION, funcCell(f), nullptr, &options);
}

CVar::CVar(const std::string& n, const char* def, const CVarOptions& options)
    : CVar(n, std::string(def ? def : ""), options) {}

CVar::CVar(const std::string& n, const std::string& def, const CVarOptions& options)
    : type(CVAR_STRING), value(nullptr), bound(false) {
    declare(n, CVAR_STRING, CVarCell(), &def, &options);
}

CVar::CVar(const CVar& other)
    : name(other.name), type(other.type), value(new CVarCell(*other.value)), bound(false) {}

CVar::~CVar() {
    if (!bound)
        delete value;
}

namespace {

// A declaration of a registered name shares its cell at once: one walk of the
// trie, and no cell of the handle's own is made for the default.
bool bindRegistered(CVar* handle, const std::string& n) {
    TrieNode* leaf = gCVarTrie.findLeaf(n);
    if (!leaf)
        return false;
    handle->name = n;
    if (!handle->bound)
        delete handle->value; // a default-constructed handle's own cell (null for the others)
    handle->value = leaf->cvar->value;
    handle->type = leaf->cvar->type;
    handle->bound = true;
    return true;
}

// The cell that holds the default of a new name until it is registered.
CVarCell* ownCell(CVar* handle) {
    if (!handle->value)
        handle->value = new CVarCell;
    return handle->value;
}

} // namespace

void CVar::bind(const std::string& n, int def) {
    declare(n, CVAR_INT, intCell(def), nullptr, nullptr);
}

void CVar::bind(const std::string& n, float def) {
    declare(n, CVAR_FLOAT, floatCell(def), nullptr, nullptr);
}

void CVar::bind(const std::string& n, ConsoleFunc f) {
    declare(n, CVAR_FUNCTION, funcCell(f), nullptr, nullptr);
}

void CVar::bind(const std::string& n, const std::string& def) {
    declare(n, CVAR_STRING, CVarCell(), &def, nullptr);
}

namespace {

// A declared default in the registered type: numbers convert, texts and
// numbers do not mix (then reset has no default to go back to).
bool defaultFor(CVarType registered, CVarType kind, const CVarCell& def, CVarCell* out) {
    if (registered == kind) {
        *out = def;
        return true;
    }
    if (registered == CVAR_FLOAT && kind == CVAR_INT) {
        out->f = static_cast<float>(def.i);
        return true;
    }
    if (registered == CVAR_INT && kind == CVAR_FLOAT) {
        double d = std::isfinite(def.f) ? def.f : 0.0;
        out->i = static_cast<std::int32_t>(std::max(-2147483648.0, std::min(2147483647.0, d)));
        return true;
    }
    return false;
}

// The first declaration of a name in code: its default for reset, its options.
// A variable that is never saved takes its value from code, whatever
// "cvar.ini" said when it registered the name first.
void firstDeclaration(CVar* v, CVarType kind, const CVarCell& def, const std::string* text,
                      const CVarOptions* options) {
    CVarCell* cell = v->value;
    cell->state |= CELL_DECLARED;
    if (v->type == CVAR_STRING && kind == CVAR_STRING) {
        cvarInfo(v).initialText = *text;
        cell->state |= CELL_DEFAULT;
    } else if (v->type != CVAR_FUNCTION && v->type != CVAR_STRING) {
        CVarCell initial;
        if (defaultFor(v->type, kind, def, &initial)) {
            cell->initial.i = initial.i;
            cell->state |= CELL_DEFAULT;
        }
    }
    if (!options)
        return;
    CVarInfo& info = cvarInfo(v);
    info.description = options->description;
    if (options->bounded && (v->type == CVAR_INT || v->type == CVAR_FLOAT)) {
        info.bounded = true;
        info.minimum = std::min(options->minimum, options->maximum);
        info.maximum = std::max(options->minimum, options->maximum);
    }
    info.flags = options->flags & (CVAR_READONLY | CVAR_NOSAVE | CVAR_REMOTE | CVAR_LOCAL);
    info.complete = options->complete;
    // Where a remote client may reach a name changes nothing of its value.
    const bool unsaved = (info.flags & (CVAR_READONLY | CVAR_NOSAVE)) != 0;
    if (unsaved || info.bounded) {
        std::uint8_t state = cell->state;
        if (unsaved)
            cvarReset(v); // from code, not from the file
        else
            cvarClamp(v);    // the file's value, within the bounds
        cell->state = state; // neither is a change since start
    }
    if (options->onChange) // after the above: a declaration is no change
        info.callbacks.push_back(options->onChange);
}

} // namespace

void CVar::declare(const std::string& n, CVarType kind, const CVarCell& def,
                   const std::string* text, const CVarOptions* options) {
    if (!bindRegistered(this, n)) {
        CVarCell* own = ownCell(this);
        own->i = 0;
        if (kind == CVAR_FUNCTION)
            own->func = def.func;
        else if (kind != CVAR_STRING)
            own->i = def.i; // the four bytes of an integer or a float
        // A new name registers as the kind declared: a default-constructed
        // handle (a float until bound) bound to an integer or a text would
        // otherwise read the default's bytes as a float, or lose the text.
        type = kind;
        bindCell(n);
        if (kind == CVAR_STRING) {
            std::lock_guard<std::mutex> lock(cvarTextLock());
            cvarInfo(this).text = *text;
        }
    }
    if (!(value->state & CELL_DECLARED))
        firstDeclaration(this, kind, def, text, options);
}

// A new name: the handle's own cell already holds the default. Register a copy
// of this handle, which keeps a cell of its own for good, and share that cell.
void CVar::bindCell(const std::string& n) {
    name = n;
    CVarCell* own = value;
    CVar* registered = new CVar(*this);
    registered->bound = true; // it owns its cell for good; nothing ever frees it
    registeredVariables().push_back(registered);
    value = registered->value;
    gCVarTrie.insert(n, registered);
    bound = true;
    delete own;
}

bool CVar::parseInt(const std::string& text) {
    std::int32_t v;
    if (!readInt32(text, &v))
        return false;
    cvarStoreBits(value, v);
    return true;
}

bool CVar::parseFloat(const std::string& text) {
    float v;
    if (!readFloat(text, &v))
        return false;
    cvarStoreFloat(value, v);
    return true;
}

std::int32_t CVar::getInt() const {
    return cvarLoadBits(value);
}

float CVar::getFloat() const {
    return cvarLoadFloat(value);
}

bool CVar::getBool() const {
    return type == CVAR_FLOAT ? cvarLoadFloat(value) != 0.0f : cvarLoadBits(value) != 0;
}

std::string CVar::intText() const {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value->i));
    return buffer;
}

std::string CVar::floatText() const {
    return format("%f", static_cast<double>(value->f));
}

bool cvarExists(const std::string& name) {
    return gCVarTrie.findLeaf(name) != nullptr;
}

bool cvarSetFromText(CVar* variable, const std::string& text) {
    return cvarAssign(variable, text, true);
}

std::string cvarValueText(CVar* variable) {
    switch (variable->type) {
    case CVAR_INT:
        return variable->intText();
    case CVAR_FLOAT:
        return variable->floatText();
    case CVAR_STRING:
        return variable->getString();
    default:
        return std::string();
    }
}

} // namespace vorlik
