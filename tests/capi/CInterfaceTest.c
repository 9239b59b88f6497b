/* The C interface from a C program: a console made, typed at, printed to,
 * its variables and functions, its software layer and what it saves. Runs
 * in a fresh temporary directory of its own, where it reads and writes
 * "cvar.ini". No GL call: the test set makes any abort the program. */
#define _POSIX_C_SOURCE 200809L
#include <vorlik/vorlik.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int failures = 0;

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition);                \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

static void writeText(const char* path, const char* text) {
    FILE* f = fopen(path, "wb");
    fputs(text, f);
    fclose(f);
}

static char* readText(const char* path) {
    static char text[4096];
    FILE* f = fopen(path, "rb");
    size_t n = f ? fread(text, 1, sizeof text - 1, f) : 0;
    if (f)
        fclose(f);
    text[n] = '\0';
    return text;
}

/* Types a line and Enter as a window system sends them: each key, then its text. */
static void typeLine(vorlik_console* c, const char* line) {
    for (const char* p = line; *p; ++p) {
        int key = *p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p;
        vorlik_key(c, key, 0);
        vorlik_text(c, (unsigned char)*p);
    }
    vorlik_key(c, VORLIK_KEY_ENTER, 0);
}

/* True when some line among the newest `depth` holds the text. */
static int shown(vorlik_console* c, const char* text, int depth) {
    for (int n = 0; n < depth; ++n) {
        const char* line = vorlik_line(c, n, NULL);
        if (line && strstr(line, text))
            return 1;
    }
    return 0;
}

struct Sum {
    int calls;
    int argc;
    int total;
};

static const char* sumFunction(int argc, const char* const* argv, void* user) {
    struct Sum* sum = (struct Sum*)user;
    sum->calls++;
    sum->argc = argc;
    for (int i = 0; i < argc; ++i)
        sum->total += atoi(argv[i]);
    return argv[argc] == NULL ? NULL : "argv is not terminated";
}

static const char* failingFunction(int argc, const char* const* argv, void* user) {
    (void)argc;
    (void)argv;
    (void)user;
    return "c.fail refuses";
}

static int heard = 0;
static void listener(const char* text, int flags, void* user) {
    (void)flags;
    if (strcmp(text, "from the listener's side") == 0)
        *(int*)user += 1;
}

static char clipboard[64];
static const char* clipboardGet(void* user) {
    return (const char*)user;
}
static void clipboardSet(const char* text, void* user) {
    strncpy((char*)user, text, sizeof clipboard - 1);
}

static void variablesAndTyping(void) {
    writeText("cvar.ini", "1 c.lives 7\n2 c.speed 2.500000\n");
    /* Declared before the console exists, as C++ declares at namespace scope. */
    vorlik_var* lives = vorlik_var_int("c.lives", 3);
    vorlik_var* speed = vorlik_var_float("c.speed", 1.0f);
    vorlik_var* fog = vorlik_var_bool("c.fog", 1);
    vorlik_var* name = vorlik_var_string("c.name", "anna");
    CHECK(lives && speed && fog && name);
    CHECK(vorlik_var_get_int(lives) == 3); /* "cvar.ini" is read when the console is made */

    vorlik_console* c = vorlik_create(NULL, NULL, 12, 0.75f, VORLIK_RENDERER_HEADLESS);
    CHECK(c != NULL);
    CHECK(vorlik_create(NULL, NULL, 12, 0.75f, VORLIK_RENDERER_HEADLESS) == NULL); /* one only */
    CHECK(vorlik_var_get_int(lives) == 7);
    CHECK(vorlik_var_get_float(speed) == 2.5f);
    CHECK(vorlik_var_get_int(speed) == 2); /* a number read as the kind asked for */
    CHECK(vorlik_var_get_bool(fog) == 1);

    /* A second declaration shares the first's value. */
    vorlik_var* again = vorlik_var_int("c.lives", 100);
    CHECK(vorlik_var_get_int(again) == 7);

    /* Typed at the prompt, key by key. */
    typeLine(c, "c.lives = 9");
    typeLine(c, "c.fog = 0");
    typeLine(c, "c.name = bert");
    CHECK(vorlik_var_get_int(lives) == 9 && vorlik_var_get_int(again) == 9);
    CHECK(vorlik_var_get_bool(fog) == 0);
    char text[8];
    CHECK(vorlik_var_get_string(name, text, sizeof text) == 4 && strcmp(text, "bert") == 0);
    char small[3];
    CHECK(vorlik_var_get_string(name, small, sizeof small) == 4 && strcmp(small, "be") == 0);
    CHECK(vorlik_var_set(fog, "5") && vorlik_var_get_int(fog) == 1); /* kept at 0 or 1 */
    CHECK(!vorlik_var_set(lives, "many") && vorlik_var_get_int(lives) == 9);

    /* Functions get their words and their user data; an error text shows. */
    struct Sum sum = {0, 0, 0};
    CHECK(vorlik_register_function("c.sum", sumFunction, &sum));
    CHECK(vorlik_register_function("c.fail", failingFunction, NULL));
    CHECK(!vorlik_register_function("c.lives", sumFunction, &sum)); /* a variable's name */
    CHECK(vorlik_var_int("c.sum", 1) == NULL);                      /* a function's name */
    typeLine(c, "c.sum 1 2 30");
    CHECK(sum.calls == 1 && sum.argc == 3 && sum.total == 33);
    CHECK(!shown(c, "argv is not terminated", 4));
    typeLine(c, "c.fail");
    CHECK(shown(c, "c.fail refuses", 4));
    /* Registering a name again replaces the callback's user data. */
    struct Sum other = {0, 0, 0};
    CHECK(vorlik_register_function("c.sum", sumFunction, &other));
    typeLine(c, "c.sum 4");
    CHECK(sum.calls == 1 && other.calls == 1 && other.total == 4);

    /* Printing with a severity, and the lines as they go in. */
    vorlik_set_line_listener(c, listener, &heard);
    vorlik_print(c, VORLIK_ERROR, "%d textures %s", 3, "missing");
    int flags = 0;
    const char* newest = vorlik_line(c, 0, &flags);
    CHECK(newest && strcmp(newest, "3 textures missing") == 0);
    CHECK((flags & 16) != 0); /* an error line */
    vorlik_print(c, VORLIK_INFO, "%s", "from the listener's side");
    CHECK(heard == 1);
    vorlik_set_line_listener(c, NULL, NULL);
    vorlik_print(c, VORLIK_INFO, "%s", "from the listener's side");
    CHECK(heard == 1);
    CHECK(vorlik_line(c, 100000, NULL) == NULL);

    /* The clipboard: Ctrl-V pastes the host's text (its line break enters
     * it), Ctrl-Insert copies the command line. */
    vorlik_set_clipboard(c, clipboardGet, clipboardSet, clipboard);
    strcpy(clipboard, "c.lives = 4\n");
    CHECK(vorlik_key(c, 'v', VORLIK_MOD_CTRL));
    CHECK(vorlik_var_get_int(lives) == 4);
    vorlik_paste(c, "c.lives");
    CHECK(vorlik_key(c, VORLIK_KEY_INSERT, VORLIK_MOD_CTRL));
    CHECK(strcmp(clipboard, "c.lives") == 0);
    vorlik_key(c, VORLIK_KEY_ENTER, 0);

    /* Open and closed: it starts open; the toggle key closes and opens it. */
    CHECK(vorlik_is_open(c));
    CHECK(vorlik_key(c, VORLIK_KEY_TOGGLE, 0));
    CHECK(!vorlik_is_open(c));
    CHECK(!vorlik_key(c, VORLIK_KEY_ESCAPE, 0)); /* the host's */
    vorlik_set_open(c, 1);
    CHECK(vorlik_is_open(c));
    vorlik_set_open(c, 0);
    CHECK(!vorlik_is_open(c));

    vorlik_destroy(c);
    const char* saved = readText("cvar.ini");
    CHECK(strstr(saved, "1 c.lives 4\n") != NULL);
    CHECK(strstr(saved, "1 c.fog 1\n") != NULL);
    CHECK(strstr(saved, "4 c.name bert\n") != NULL);
    CHECK(vorlik_var_get_int(lives) == 4); /* variables outlive the console */
}

/* The software layer: the band drawn into the host's pixels from the top,
 * transparent below it. The band slides in on the real clock, so frames are
 * drawn until its first row shows (a bound, not a measure). */
static void softwareLayer(void) {
    enum { W = 320, H = 200 };
    static unsigned char pixels[W * H * 4];
    vorlik_console* c = vorlik_create_software(pixels, W, H, W * 4, 12, 0.5f);
    CHECK(c != NULL);
    CHECK(vorlik_create_software(pixels, 0, H, W * 4, 12, 0.5f) == NULL);
    struct timespec nap = {0, 10 * 1000 * 1000};
    const size_t top = (2 * W + W / 2) * 4 + 3; /* alpha of a pixel in the window's third row */
    for (int frame = 0; frame < 1000 && pixels[top] == 0; ++frame) {
        vorlik_render(c);
        nanosleep(&nap, NULL);
    }
    CHECK(pixels[top] != 0);                           /* the band, from the top */
    CHECK(pixels[((H - 1) * W + W / 2) * 4 + 3] == 0); /* the bottom row: transparent */
    static unsigned char larger[400 * 300 * 4];
    CHECK(vorlik_set_software_target(c, larger, 400, 300, 400 * 4));
    vorlik_render(c);
    CHECK(larger[(2 * 400 + 200) * 4 + 3] != 0);
    vorlik_destroy(c);

    vorlik_console* headless = vorlik_create(NULL, NULL, 12, 0.75f, VORLIK_RENDERER_HEADLESS);
    CHECK(!vorlik_set_software_target(headless, larger, 400, 300, 400 * 4));
    vorlik_render(headless); /* draws nothing, makes no GL call */
    vorlik_destroy(headless);
}

/* A typed command: the values converted, the defaults filled in, a word
 * refused before the call, and the values of a host's source. */
struct Give {
    int calls;
    char item[16];
    int count;
    int countGiven;
};

static const char* giveCommand(const vorlik_args* args, void* user) {
    struct Give* give = (struct Give*)user;
    ++give->calls;
    snprintf(give->item, sizeof give->item, "%s", vorlik_args_string(args, "item"));
    give->count = vorlik_args_int(args, "count");
    give->countGiven = vorlik_args_given(args, "count");
    return vorlik_args_bool(args, "loud") ? "too loud" : NULL;
}

static void itemValues(vorlik_values* values, void* user) {
    (void)user;
    vorlik_values_add(values, "sword");
    vorlik_values_add(values, "shield");
}

static void typedCommands(void) {
    vorlik_console* c = vorlik_create(NULL, NULL, 12, 0.75f, VORLIK_RENDERER_HEADLESS);
    CHECK(c != NULL);
    vorlik_enable_extended_mode(c);
    struct Give give = {0, "", 0, 0};
    vorlik_command_values("c.items", itemValues, NULL);
    CHECK(vorlik_command("c.give", "item:enum(c.items) count:int=1[1..99] loud:bool=0",
                         "gives an item", 0, giveCommand, &give));
    CHECK(!vorlik_command("c.bad", "count:int=x", NULL, 0, giveCommand, &give));
    CHECK(!vorlik_command("c.give2", "count:int", NULL, 0, NULL, &give));

    typeLine(c, "c.give Shield");
    CHECK(give.calls == 1 && strcmp(give.item, "shield") == 0 && give.count == 1 &&
          !give.countGiven);
    typeLine(c, "c.give sword 42");
    CHECK(give.calls == 2 && give.count == 42 && give.countGiven);
    typeLine(c, "c.give sword x");
    CHECK(give.calls == 2);
    CHECK(shown(c, "c.give sword x: count: 'x' is not an integer (1..99)", 1));
    typeLine(c, "c.give sword 2 on");
    CHECK(give.calls == 3 && shown(c, "Function 'c.give' Error: too loud", 1));
    typeLine(c, "help c.give");
    CHECK(shown(c, "c.give <item:enum> [count:int=1] [loud:bool=0]", 2));
    vorlik_destroy(c);
}

int main(void) {
    char dir[] = "/tmp/vorlik-c-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        perror("temporary directory");
        return 2;
    }
    variablesAndTyping();
    softwareLayer();
    typedCommands();
    remove("cvar.ini");
    if (chdir("/") == 0)
        rmdir(dir);
    if (failures)
        fprintf(stderr, "%d checks failed\n", failures);
    return failures ? 1 : 0;
}
