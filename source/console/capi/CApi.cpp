// The C interface, but for its drawing (CApiDrawing.cpp, in the console
// library): every call hands the work to the C++ console or registry, and no
// exception crosses into C.
#include "capi/CApiHandle.h"

#include <vorlik/CVar.h>
#include <vorlik/Command.h>
#include <vorlik/CVarTrie.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The C names of the C++ types the typed commands hand out.
struct vorlik_args {
    // Borrowed, not copied: vorlik_command wraps the arguments of the call in progress on its own
    // stack, so a callback must not keep the pointer after it returns.
    const vorlik::CommandArgs& args;
};
struct vorlik_values {
    // Owns copies of what vorlik_values_add is given, so the host may free or reuse its buffer
    // straight after each add.
    std::vector<std::string> list;
};

// Built in place: a copied CVar would get a cell of its own.
struct vorlik_var {
    vorlik::CVar handle;
    template <class... Declaration>
    explicit vorlik_var(const char* name, const Declaration&... declaration)
        : handle(name, declaration...) {}
};

namespace vorlik {
namespace {

// vorlik_key casts the host's number straight to ConsoleKey without a table, so the C and C++
// enums must keep the same values; a mismatch in those pinned here stops the build.
static_assert(VORLIK_KEY_LEFT == static_cast<int>(ConsoleKey::Left), "key values");
static_assert(VORLIK_KEY_OTHER == static_cast<int>(ConsoleKey::Other), "key values");
static_assert(int(VORLIK_MOD_REPEAT) == int(KEYMOD_REPEAT) &&
                  int(VORLIK_MOD_ALT) == int(KEYMOD_ALT),
              "modifiers");
// vorlik_create relies on the same match when it casts the renderer after its range check.
static_assert(VORLIK_RENDERER_HEADLESS == static_cast<int>(ConsoleRenderer::Headless), "renderers");

// The pointers are compared before anything is read through the console, so a handle whose console
// is no longer the current one turns most calls into no-ops that return 0 or null.
bool usable(const vorlik_console* c) {
    return c && c->console && c->console == gConsole;
}

//-----------------------------------------------------------------------------
// Variables: handles that live until the process ends, like the variables
//-----------------------------------------------------------------------------

std::deque<std::unique_ptr<vorlik_var>>& variables() {
    // Allocated once and never deleted, so no destructor runs at process exit and a handle held by
    // C code stays valid until the end. Each element is a separate allocation, so its address does
    // not move as the list grows.
    static auto* list = new std::deque<std::unique_ptr<vorlik_var>>();
    return *list;
}

// A name a declaration may take: not empty, not a console function's.
bool declarable(const char* name) {
    if (!name || !*name)
        return false;
    // A name already registered as a variable passes: declaring it again gives the caller another
    // handle under that name. A function's name is refused, because the typed getters and setters
    // would have no value to work on.
    TrieNode* leaf = gCVarTrie.findLeaf(name);
    return !leaf || leaf->cvar->type != CVAR_FUNCTION;
}

template <class... Declaration>
vorlik_var* declare(const char* name, const Declaration&... declaration) {
    if (!declarable(name))
        return nullptr;
    // The entry is constructed where it will stay, then owned by the list; the caller gets a plain
    // pointer that it must not free.
    variables().push_back(std::unique_ptr<vorlik_var>(new vorlik_var(name, declaration...)));
    return variables().back().get();
}

//-----------------------------------------------------------------------------
// Functions: a fixed set of trampolines, since a console function is a plain
// pointer with no user data of its own
//-----------------------------------------------------------------------------

const std::size_t kFunctionSlots = 256;

// One registered C callback. The slot's index is what ties it to its trampoline, so a slot keeps
// its place for the whole process; nothing here frees one, which makes kFunctionSlots the limit on
// distinct names.
struct FunctionSlot {
    std::string name; // "" while free
    vorlik_function function = nullptr;
    void* user = nullptr;
    std::string error; // the callback's error text, copied
};

std::array<FunctionSlot, kFunctionSlots>& slots() {
    static auto* all = new std::array<FunctionSlot, kFunctionSlots>();
    return *all;
}

// Rebuilds the words in the shape of main's argv: for the two words "a" and "b" the callback gets
// a count of 2 and the array "a", "b", null. The pointers borrow from args and hold only during
// the call.
const char* callSlot(std::size_t index, std::vector<std::string>* args) {
    FunctionSlot& slot = slots()[index];
    std::vector<const char*> argv;
    argv.reserve(args->size() + 1);
    for (const std::string& word : *args)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);
    const char* result = slot.function(static_cast<int>(args->size()), argv.data(), slot.user);
    // The copy lets the callback return text from a buffer it soon reuses. The pointer handed back
    // stays good until this slot is called again; a null result becomes "".
    slot.error = result ? result : "";
    return slot.error.c_str();
}

// The index is part of the function's type, which gives a plain pointer the knowledge of its slot
// that user data would otherwise carry.
template <std::size_t I> const char* trampoline(std::vector<std::string>* args) {
    return callSlot(I, args);
}

// Expands the sequence 0, 1, 2, ... into one pointer per index, so entry 5 is trampoline<5>, which
// calls slots()[5].
template <std::size_t... I>
constexpr std::array<ConsoleFunc, sizeof...(I)> makeTrampolines(std::index_sequence<I...>) {
    return {{&trampoline<I>...}};
}

const std::array<ConsoleFunc, kFunctionSlots> kTrampolines =
    makeTrampolines(std::make_index_sequence<kFunctionSlots>());

// The slot already holding the name, else a free one; null when all are taken.
FunctionSlot* slotFor(const std::string& name, std::size_t* index) {
    // The first free slot is only remembered, since the name may sit further on. With slots "a",
    // "", "b" and the name "b", index is set to 1 in passing, then to 2 at the match. The name
    // must not be empty, or it would match a free slot.
    FunctionSlot* free = nullptr;
    for (std::size_t i = 0; i < kFunctionSlots; ++i) {
        FunctionSlot& slot = slots()[i];
        if (slot.name == name) {
            *index = i;
            return &slot;
        }
        if (slot.name.empty() && !free) {
            free = &slot;
            *index = i;
        }
    }
    return free;
}

} // namespace
} // namespace vorlik

using namespace vorlik;

extern "C" {

//-----------------------------------------------------------------------------
// The console
//-----------------------------------------------------------------------------

vorlik_console* vorlik_create(int* width, int* height, int font_size, float overlay,
                              vorlik_renderer renderer) {
    int kind = static_cast<int>(renderer);
    // One console at a time, and the number is checked as an int before it is cast, because C lets
    // a caller pass a value outside the enum.
    if (gConsole || kind < VORLIK_RENDERER_AUTOMATIC || kind > VORLIK_RENDERER_HEADLESS)
        return nullptr;
    auto* handle = new vorlik_console;
    handle->console =
        new Console(width, height, font_size, overlay, static_cast<ConsoleRenderer>(renderer));
    return handle;
}

void vorlik_destroy(vorlik_console* c) {
    if (!c)
        return;
    // When another console is current, or none is, only the handle is freed and the console
    // pointer is not touched.
    if (usable(c))
        delete c->console; // writes "cvar.ini"; the renderer goes after it
    delete c;
}

void vorlik_enable_extended_mode(vorlik_console* c) {
    if (usable(c))
        c->console->enableExtendedMode();
}

//-----------------------------------------------------------------------------
// Events
//-----------------------------------------------------------------------------

int vorlik_key(vorlik_console* c, int key, int modifiers) {
    // The && turns the result into 1 when the console took the key and 0 when it did not or the
    // handle is not usable; the other event calls answer the same way.
    return usable(c) && c->console->keyEvent(static_cast<ConsoleKey>(key), modifiers);
}

int vorlik_text(vorlik_console* c, unsigned int codepoint) {
    return usable(c) && c->console->textEvent(codepoint);
}

int vorlik_paste(vorlik_console* c, const char* utf8) {
    return usable(c) && utf8 && c->console->pasteEvent(utf8);
}

int vorlik_pointer_button(vorlik_console* c, int button, int down, int x, int y, int modifiers) {
    return usable(c) && c->console->pointerButton(button, down != 0, x, y, modifiers);
}

int vorlik_pointer_move(vorlik_console* c, int x, int y) {
    return usable(c) && c->console->pointerMove(x, y);
}

int vorlik_wheel(vorlik_console* c, double notches) {
    return usable(c) && c->console->wheelEvent(notches);
}

int vorlik_is_open(const vorlik_console* c) {
    return usable(c) && c->console->open;
}

void vorlik_set_open(vorlik_console* c, int open) {
    // Toggles only when the state differs, so asking twice for the same state changes nothing. Any
    // nonzero value means open: 5 becomes true before the comparison.
    if (usable(c) && c->console->open != (open != 0))
        c->console->toggle();
}

void vorlik_set_display_scale(vorlik_console* c, float scale) {
    if (usable(c))
        c->console->setDisplayScale(scale);
}

void vorlik_set_clipboard(vorlik_console* c, vorlik_clipboard_get get, vorlik_clipboard_set set,
                          void* user) {
    if (!usable(c))
        return;
    // A callback the host leaves null leaves its member empty, so a host may offer reading or
    // writing alone. The lambdas hold user by value, and what it points to must outlive the
    // console's use of them.
    ConsoleClipboard clipboard;
    if (get)
        clipboard.get = [get, user] {
            const char* text = get(user);
            return std::string(text ? text : "");
        };
    if (set)
        clipboard.set = [set, user](const std::string& text) { set(text.c_str(), user); };
    c->console->setClipboard(clipboard);
}

void vorlik_execute(vorlik_console* c, const char* line) {
    if (usable(c) && line)
        c->console->executeQuietly(line);
}

//-----------------------------------------------------------------------------
// Output
//-----------------------------------------------------------------------------

void vorlik_print(vorlik_console* c, vorlik_severity severity, const char* format, ...) {
    if (!c || !c->console || !format)
        return;
    char text[1024]; // print's own bound: one line of at most 1023 bytes
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    int level = static_cast<int>(severity);
    // A severity outside the enum is printed as plain information instead of being dropped.
    if (level < VORLIK_INFO || level > VORLIK_ERROR)
        level = VORLIK_INFO;
    // The text is already formatted, so it goes through "%s": a line such as "100%" would
    // otherwise be read as a format a second time.
    c->console->print(static_cast<Severity>(level), "%s", text);
}

const char* vorlik_line(const vorlik_console* c, int n, int* flags) {
    // The negative test comes before the cast, which would turn -1 into a huge index. The returned
    // text belongs to the scrollback line and is good only while that line stays there unchanged.
    if (!usable(c) || n < 0 || static_cast<std::size_t>(n) >= c->console->scrollback.size())
        return nullptr;
    const ConsoleLine& line = c->console->scrollback[static_cast<std::size_t>(n)];
    if (flags)
        *flags = line.flags;
    return line.text.c_str();
}

void vorlik_set_line_listener(vorlik_console* c, vorlik_line_listener listener, void* user) {
    if (!usable(c))
        return;
    c->listener = listener;
    c->listenerUser = user;
    // Clearing removes the console's own hook as well, since the lambda below calls the listener
    // without testing it for null.
    if (!listener) {
        c->console->setLineListener(nullptr);
        return;
    }
    // The lambda captures the handle and reads the listener from it at each line, so the handle
    // must outlive the hook; vorlik_destroy deletes the console first for this reason too.
    c->console->setLineListener([c](const ConsoleLine& line) {
        c->listener(line.text.c_str(), line.flags, c->listenerUser);
    });
}

//-----------------------------------------------------------------------------
// Variables
//-----------------------------------------------------------------------------

vorlik_var* vorlik_var_int(const char* name, int initial) {
    return declare(name, initial);
}

vorlik_var* vorlik_var_float(const char* name, float initial) {
    return declare(name, initial);
}

vorlik_var* vorlik_var_bool(const char* name, int initial) {
    // Any nonzero start counts as 1, and the variable is declared as an integer with the range 0
    // to 1.
    return declare(name, initial != 0 ? 1 : 0, CVarOptions().range(0, 1));
}

vorlik_var* vorlik_var_string(const char* name, const char* initial) {
    // A null start becomes the empty string, as a std::string may not be built from null.
    return declare(name, std::string(initial ? initial : ""));
}

// A number read as the kind asked for, whatever kind the name was registered as.
int vorlik_var_get_int(const vorlik_var* v) {
    if (!v)
        return 0;
    // The cast drops the fraction toward zero: 2.9 reads as 2 and -2.9 as -2.
    return v->handle.type == CVAR_FLOAT ? static_cast<int>(v->handle.getFloat())
                                        : v->handle.getInt();
}

float vorlik_var_get_float(const vorlik_var* v) {
    if (!v)
        return 0.0f;
    // A float holds whole numbers exactly only up to 16777216, so a larger integer may come back
    // rounded: 16777217 reads as 16777216.
    return v->handle.type == CVAR_INT ? static_cast<float>(v->handle.getInt())
                                      : v->handle.getFloat();
}

int vorlik_var_get_bool(const vorlik_var* v) {
    return v && v->handle.getBool();
}

// Works like snprintf: the result is the full length, whatever was copied. "hello" with a size of
// 4 stores "hel" and a terminator and returns 5, so a result of size or more means the text was
// cut. A null buffer or a size of 0 only measures.
size_t vorlik_var_get_string(const vorlik_var* v, char* buffer, size_t size) {
    std::string text = v ? v->handle.getStringCopy() : std::string();
    if (buffer && size > 0) {
        std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return text.size();
}

int vorlik_var_set(vorlik_var* v, const char* text) {
    return v && text && cvarSetFromText(&v->handle, text);
}

//-----------------------------------------------------------------------------
// Functions
//-----------------------------------------------------------------------------

int vorlik_register_function(const char* name, vorlik_function function, void* user) {
    if (!name || !*name || !function)
        return 0;
    std::size_t index = 0;
    FunctionSlot* slot = slotFor(name, &index);
    if (!slot)
        return 0;
    // An empty name means slotFor found no earlier registration. A name already held skips this
    // block and just has its callback and user replaced, with the same trampoline still in the
    // registry.
    if (slot->name.empty()) { // a new registration: the name must be free
        // Tested before the slot is named, so a refusal leaves the slot free for the next
        // registration.
        if (gCVarTrie.findLeaf(name))
            return 0;
        slot->name = name;
        CVar declared(name, kTrampolines[index]); // the registry keeps a handle of its own
    }
    slot->function = function;
    slot->user = user;
    return 1;
}

//-----------------------------------------------------------------------------
// Typed commands
//-----------------------------------------------------------------------------

int vorlik_args_int(const vorlik_args* args, const char* name) {
    return args && name ? args->args.getInt(name) : 0;
}

float vorlik_args_float(const vorlik_args* args, const char* name) {
    return args && name ? args->args.getFloat(name) : 0.0f;
}

int vorlik_args_bool(const vorlik_args* args, const char* name) {
    return args && name && args->args.getBool(name) ? 1 : 0;
}

const char* vorlik_args_string(const vorlik_args* args, const char* name) {
    return args && name ? args->args.getString(name).c_str() : "";
}

int vorlik_args_given(const vorlik_args* args, const char* name) {
    return args && name && args->args.given(name) ? 1 : 0;
}

int vorlik_command(const char* name, const char* signature, const char* description,
                   unsigned flags, vorlik_command_function function, void* user) {
    if (!name || !signature || !function)
        return 0;
    CVarOptions options;
    if (description)
        options.describe(description);
    // Only this bit is looked at; other bits in flags have no effect.
    if (flags & VORLIK_COMMAND_REMOTE)
        options.remote();
    // The host's text is copied at once, as a C function's error is.
    const CommandFunc run = [function, user](const CommandArgs& args) {
        // Lives on the stack for this one call, while function and user are held by value in the
        // command for as long as it is registered.
        const vorlik_args handle{args};
        const char* error = function(&handle, user);
        return std::string(error ? error : "");
    };
    return command(name, signature, run, options) ? 1 : 0;
}

void vorlik_values_add(vorlik_values* values, const char* value) {
    if (values && value)
        values->list.push_back(value);
}

void vorlik_command_values(const char* source, vorlik_values_function function, void* user) {
    if (!source)
        return;
    // Null is passed on as null; wrapped in the lambda below it would look like a real source and
    // be called.
    if (!function) {
        commandValues(source, nullptr);
        return;
    }
    // Each request starts with an empty list that the host fills through vorlik_values_add; the
    // pointer it is given dies when the request ends.
    commandValues(source, [function, user] {
        vorlik_values values;
        function(&values, user);
        return values.list;
    });
}

} // extern "C"
