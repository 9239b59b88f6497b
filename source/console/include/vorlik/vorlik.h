/* vorlik: the drop-down console's C interface (C99, and C++ alike).
 *
 * Index
 *   - vorlik_console           create and destroy, extended mode
 *   - events                   keys, text, paste, the pointer, the wheel, open and closed
 *   - drawing                  render, and the software layer for hosts with no GL
 *   - output                   printing with a severity, the lines shown
 *   - variables                declare and read integers, floats, booleans and texts
 *   - functions                console functions with a callback and user data
 *   - typed commands           functions whose words the console converts and checks
 *
 * How a C host embeds it (the C++ interface in <vorlik/Console.h> works alike):
 *   1. Create the window (and make a GL context current for a GL renderer).
 *   2. vorlik_create(NULL, NULL, 12, 0.75f, VORLIK_RENDERER_AUTOMATIC): loads
 *      "cvar.ini" from the working directory; the console starts open.
 *   3. Pass each key press to vorlik_key, then its text to vorlik_text; what
 *      they return 0 for is the host's.
 *   4. vorlik_render at the end of every frame, after the scene.
 *   5. vorlik_destroy before exit: that is what writes "cvar.ini".
 *
 * Ownership and lifetimes: the library owns every vorlik_console and
 * vorlik_var; a console lives from vorlik_create to vorlik_destroy, a
 * variable until the process ends. Strings passed in are copied before the
 * call returns; strings handed out stay valid as each function says. Integers
 * used as truth values: 0 is false, anything else true.
 *
 * Threads: one console in the process, used from the thread that created it,
 * but for vorlik_print (any thread while the console exists) and the reads
 * of variables (any thread, at any time). */
#ifndef VORLIK_VORLIK_H
#define VORLIK_VORLIK_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VORLIK_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define VORLIK_PRINTF_FORMAT(f, a)
#endif

/*---------------------------------------------------------------------------
 * The console
 *---------------------------------------------------------------------------*/

typedef struct vorlik_console vorlik_console; /* opaque */

typedef enum vorlik_renderer {
    VORLIK_RENDERER_AUTOMATIC = 0,      /* fixed function or shaders, from the current context */
    VORLIK_RENDERER_FIXED_FUNCTION = 1, /* OpenGL 1.1 on a compatibility context */
    VORLIK_RENDERER_SHADER = 2,         /* GL 3.3 core, OpenGL ES 3.0, WebGL 2 */
    VORLIK_RENDERER_HEADLESS = 3        /* draws nothing and makes no GL call (a server) */
} vorlik_renderer;

/* The console, drawn by `renderer`. width, height: cells the host keeps the
 * window size in, or NULL for the console's own (filled from the viewport at
 * every frame); they must outlive the console. font_size in pixels, overlay
 * the fraction of the window the open console covers (0.75). Loads
 * "cvar.ini". NULL when a console exists already (one per process). */
vorlik_console* vorlik_create(int* width, int* height, int font_size, float overlay,
                              vorlik_renderer renderer);
/* Writes "cvar.ini", then frees the console; NULL does nothing. */
void vorlik_destroy(vorlik_console* console);
/* Extended mode (typed case, history across runs, colours, more commands):
 * call once, right after vorlik_create. Off by default: classic mode. */
void vorlik_enable_extended_mode(vorlik_console* console);

/*---------------------------------------------------------------------------
 * Events: each returns nonzero when the console took the event.
 *---------------------------------------------------------------------------*/

/* Keys that type no character. Keys 32 to 126 are the keys that type that
 * character (a letter in lower case, as the layout prints it). */
enum {
    VORLIK_KEY_BACKSPACE = 8,
    VORLIK_KEY_TAB = 9,
    VORLIK_KEY_ENTER = 13,
    VORLIK_KEY_ESCAPE = 27, /* never taken: the host's */
    VORLIK_KEY_LEFT = 256,
    VORLIK_KEY_RIGHT,
    VORLIK_KEY_UP,
    VORLIK_KEY_DOWN,
    VORLIK_KEY_HOME,
    VORLIK_KEY_END,
    VORLIK_KEY_PAGE_UP,
    VORLIK_KEY_PAGE_DOWN,
    VORLIK_KEY_INSERT,
    VORLIK_KEY_DELETE,
    VORLIK_KEY_WHEEL_UP,
    VORLIK_KEY_WHEEL_DOWN,
    VORLIK_KEY_TOGGLE, /* the key left of 1, by its position: opens and closes */
    VORLIK_KEY_OTHER   /* any other key (F1, a media key) */
};
enum { /* modifier bits */
       VORLIK_MOD_SHIFT = 1,
       VORLIK_MOD_CTRL = 2,
       VORLIK_MOD_ALT = 4,
       VORLIK_MOD_REPEAT = 8 /* the key is held and repeating */
};

int vorlik_key(vorlik_console* console, int key, int modifiers);  /* a press or a repeat */
int vorlik_text(vorlik_console* console, unsigned int codepoint); /* typed text, after its key */
int vorlik_paste(vorlik_console* console, const char* utf8);      /* each line break enters */
/* The pointer in window pixels from the top left; button 0 is the left one. */
int vorlik_pointer_button(vorlik_console* console, int button, int down, int x, int y,
                          int modifiers);
int vorlik_pointer_move(vorlik_console* console, int x, int y);
int vorlik_wheel(vorlik_console* console, double notches); /* positive: older text */
int vorlik_is_open(const vorlik_console* console);
void vorlik_set_open(vorlik_console* console, int open); /* slides in or out when it changes */
/* HiDPI: framebuffer pixels per window pixel (starts at 1). */
void vorlik_set_display_scale(vorlik_console* console, float scale);
/* The system clipboard, for the paste keys (Ctrl-V, Shift-Insert) and the
 * copy keys (Ctrl-Shift-C, Ctrl-Insert). get returns the clipboard's UTF-8
 * text (NULL for none), which the console copies at once; set gets text valid
 * for the call only. Either may be NULL; user is passed to both, not owned. */
typedef const char* (*vorlik_clipboard_get)(void* user);
typedef void (*vorlik_clipboard_set)(const char* text, void* user);
void vorlik_set_clipboard(vorlik_console* console, vorlik_clipboard_get get,
                          vorlik_clipboard_set set, void* user);
/* Runs a line as if typed, without its echo or a history entry ("help" at start). */
void vorlik_execute(vorlik_console* console, const char* line);

/*---------------------------------------------------------------------------
 * Drawing
 *---------------------------------------------------------------------------*/
/* These come with the console library (vorlik::console, pkg-config vorlik);
 * a program that links the core alone draws nothing and has none of them. */

/* Once per frame, after the scene, with the context current (a GL renderer). */
void vorlik_render(vorlik_console* console);

/* A console with no GL that draws into the host's RGBA pixels (bytes R, G, B,
 * A; the first row the window's top), `stride` bytes apart: at every
 * vorlik_render the pixels become the console alone, transparent where it
 * is not, for the host to upload into a texture and draw over the scene with
 * straight-alpha blending (SDL_BLENDMODE_BLEND). The pixels are not owned and
 * must stay valid while frames are drawn. Otherwise as vorlik_create. */
vorlik_console* vorlik_create_software(unsigned char* pixels, int width, int height, int stride,
                                       int font_size, float overlay);
/* New pixels for a software console (the window was resized); 0 for any other console. */
int vorlik_set_software_target(vorlik_console* console, unsigned char* pixels, int width,
                               int height, int stride);

/*---------------------------------------------------------------------------
 * Output
 *---------------------------------------------------------------------------*/

typedef enum vorlik_severity {
    VORLIK_INFO = 0,
    VORLIK_WARNING = 1, /* extended mode draws it amber */
    VORLIK_ERROR = 2    /* extended mode draws it orange */
} vorlik_severity;

/* One line, at most 1023 bytes, from any thread while the console exists.
 * The format comes from code: print a user's text with "%s". */
void vorlik_print(vorlik_console* console, vorlik_severity severity, const char* format, ...)
    VORLIK_PRINTF_FORMAT(3, 4);
/* The n-th newest line of the scrollback (0 the newest) and its flags, or
 * NULL past the oldest; valid until the console next takes a line or event. */
const char* vorlik_line(const vorlik_console* console, int n, int* flags);
/* Called with every line as it goes into the scrollback (the text valid for
 * the call only), on the console's thread; NULL removes it. The listener must
 * not call the console. */
typedef void (*vorlik_line_listener)(const char* text, int flags, void* user);
void vorlik_set_line_listener(vorlik_console* console, vorlik_line_listener listener, void* user);

/*---------------------------------------------------------------------------
 * Variables: declared once, kept in "cvar.ini"
 *---------------------------------------------------------------------------*/

/* A handle to a registered variable, in the C interface's own storage. The
 * first declaration of a name registers it with the default (or the value
 * "cvar.ini" gave it); a later declaration of the name, from C or C++,
 * shares it. Declare on the console's thread, with or without a console;
 * NULL for a name held by a console function or a name that is no name. */
typedef struct vorlik_var vorlik_var;
vorlik_var* vorlik_var_int(const char* name, int initial);
vorlik_var* vorlik_var_float(const char* name, float initial);
vorlik_var* vorlik_var_bool(const char* name, int initial); /* an integer kept at 0 or 1 */
vorlik_var* vorlik_var_string(const char* name, const char* initial);

/* Reads, from any thread at any time; a NULL handle reads 0 or "". */
int vorlik_var_get_int(const vorlik_var* var);
float vorlik_var_get_float(const vorlik_var* var);
int vorlik_var_get_bool(const vorlik_var* var);
/* Copies a string variable's text ("" for the other kinds) with its
 * terminating zero into buffer (at most size bytes, cut short if need be) and
 * returns the text's whole length, as snprintf does. */
size_t vorlik_var_get_string(const vorlik_var* var, char* buffer, size_t size);
/* Sets it from text as the prompt would (bounds, callbacks); 0 for text that is no value of its
 * type. */
int vorlik_var_set(vorlik_var* var, const char* text);

/*---------------------------------------------------------------------------
 * Functions
 *---------------------------------------------------------------------------*/

/* Called on the console's thread with the words after the function's name as
 * argc/argv (UTF-8, each zero-terminated, valid for the call only; argv[argc]
 * is NULL) and the registration's user data. Returns NULL or "" on success,
 * else an error text the console shows, copied at once (a literal, or memory
 * the host keeps). */
typedef const char* (*vorlik_function)(int argc, const char* const* argv, void* user);
/* Registers a console function; registering the same name from C again
 * replaces its callback and user data (not owned: it must live while the
 * function can be called). 0 when the name is taken by a variable or a
 * function of C++ code, is no name, or when 256 functions are registered. */
int vorlik_register_function(const char* name, vorlik_function function, void* user);

/*---------------------------------------------------------------------------
 * Typed commands (the C++ form: <vorlik/Command.h>, which gives the signature's
 * grammar: "item:enum(items) count:int=1[1..99]")
 *---------------------------------------------------------------------------*/

/* The converted values of one call, by parameter name; valid for the call
 * only. A name that is no parameter reads 0 and "". */
typedef struct vorlik_args vorlik_args; /* opaque */
int vorlik_args_int(const vorlik_args* args, const char* name);
float vorlik_args_float(const vorlik_args* args, const char* name);
int vorlik_args_bool(const vorlik_args* args, const char* name);
const char* vorlik_args_string(const vorlik_args* args, const char* name); /* any kind's text */
int vorlik_args_given(const vorlik_args* args, const char* name); /* typed, not defaulted */

/* Called only once every word passed its parameter's check. Returns NULL or
 * "" on success, else an error text the console shows, copied at once. */
typedef const char* (*vorlik_command_function)(const vorlik_args* args, void* user);
enum { VORLIK_COMMAND_REMOTE = 1 }; /* a remote client may call it */
/* Declares a typed command with its description (NULL for none) and flags;
 * user is not owned. 0, with nothing registered, for a signature that does
 * not parse, or a name that is taken or no name; a typed command declared
 * again keeps its first declaration. */
int vorlik_command(const char* name, const char* signature, const char* description,
                   unsigned flags, vorlik_command_function function, void* user);

/* A source of values for enum and string parameters: the callback adds the
 * values it has now, one vorlik_values_add each; asked each time they are
 * needed. Replaces an earlier source of the same name. */
typedef struct vorlik_values vorlik_values; /* opaque, valid for the callback only */
void vorlik_values_add(vorlik_values* values, const char* value);
typedef void (*vorlik_values_function)(vorlik_values* values, void* user);
void vorlik_command_values(const char* source, vorlik_values_function function, void* user);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VORLIK_VORLIK_H */
