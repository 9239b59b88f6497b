// The renderers' table of console states (ConsoleStates.h).
#include "ConsoleStates.h"

#include <cstdio>
#include <cstring>

namespace vorlik {
namespace test {

Setting::Setting(const char* name, const char* text) {
    // Declared with the type and default the console gives it.
    if (std::strcmp(name, "console.max_lines") == 0)
        var.bind(name, 200);
    else
        var.bind(name, 0.75f);
    old = cvarValueText(&var);
    cvarSetFromText(&var, text);
}

Setting::~Setting() {
    cvarSetFromText(&var, old);
}

std::vector<std::unique_ptr<Setting>>
settingsOf(const std::vector<std::pair<const char*, const char*>>& values) {
    std::remove("cvar.ini");
    std::vector<std::unique_ptr<Setting>> settings;
    for (const auto& v : values)
        settings.push_back(std::make_unique<Setting>(v.first, v.second));
    return settings;
}

std::string textOf(std::size_t length, int seed) {
    static const char kText[] = "Pack my box with five dozen liquor jugs! 0123456789 "
                                "%s {[(|)]} ~`^_ @#$&*+-=<>?/\\ \"quoted\" ";
    std::string s;
    for (std::size_t i = 0; i < length; ++i)
        s += kText[(i + seed * 11) % (sizeof kText - 1)];
    return s;
}

void mixedLines(Console* c) {
    const struct {
        std::string text;
        int flags;
    } lines[] = {
        {textOf(250, 1), LINE_TEXT},
        {"echo of a command", LINE_COMMAND | LINE_HIDDEN},
        {"error: bad", LINE_ERROR},
        {"both flags", LINE_FUNCTION | LINE_ERROR},
        {"", LINE_TEXT},
        {"tab\there, newline\nthere, del\x7f, high \x80\xff\xe9 bytes", LINE_TEXT},
        {textOf(110, 2), LINE_FUNCTION},
        {"hidden text", LINE_TEXT | LINE_HIDDEN},
        {textOf(2000, 3), LINE_TEXT},
        {"help", LINE_COMMAND},
        {textOf(60, 4), LINE_TEXT},
    };
    for (int round = 0; round < 4; ++round)
        for (const auto& line : lines)
            c->addLine(line.text.c_str(), line.flags);
}

std::vector<Case> cases() {
    const auto mixed = [](Console* c) {
        mixedLines(c);
        c->commandLine = "console.blend = 0.5";
    };
    return {
        {"demo figures, every colour", {0, 0, 800, 600}, 1.5, mixed, {}},
        {"scrolled back 34 pixels",
         {0, 0, 800, 600},
         1.5,
         [=](Console* c) {
             mixed(c);
             c->scrollOffset = 34;
         },
         {}},
        {"scrolled far",
         {0, 0, 800, 600},
         1.5,
         [=](Console* c) {
             mixed(c);
             c->scrollOffset = 700;
         },
         {}},
        {"sliding in", {0, 0, 800, 600}, 0.375, mixed, {}},
        {"sliding, band under 8 pixels", {0, 0, 800, 600}, 0.01, mixed, {}},
        {"cursor hidden", {0, 0, 800, 600}, 1.5 + 1.0, mixed, {}},
        {"cursor inside the line",
         {0, 0, 800, 600},
         1.5,
         [=](Console* c) {
             mixed(c);
             c->cursorFromEnd = 7;
         },
         {}},
        {"cursor at the line's start",
         {0, 0, 800, 600},
         1.5,
         [=](Console* c) {
             mixed(c);
             c->cursorFromEnd = c->commandLine.size();
         },
         {}},
        {"marker row, scrolled back",
         {0, 0, 800, 600},
         1.5,
         [=](Console* c) {
             mixed(c);
             c->enableExtendedMode();
             c->scrollOffset = 40;
         },
         {}},
        {"long prompt",
         {0, 0, 800, 600},
         1.5,
         [](Console* c) { c->commandLine = textOf(400, 5); },
         {}},
        {"empty console", {0, 0, 800, 600}, 1.5, [](Console*) {}, {}},
        {"viewport away from the corner", {30, 40, 700, 500}, 1.5, mixed, {}},
        {"viewport above the window's middle", {100, 250, 600, 340}, 1.5, mixed, {}},
        {"narrow viewport", {10, 20, 50, 300}, 1.5, mixed, {}},
        {"viewport too narrow for a character", {0, 0, 7, 600}, 1.5, mixed, {}},
        {"empty viewport", {0, 0, 0, 600}, 1.5, mixed, {}},
        {"blend 1, overlay 1, scrolled",
         {0, 0, 800, 600},
         1.5,
         [=](Console* c) {
             mixed(c);
             c->scrollOffset = 60;
         },
         {{"console.blend", "1"}, {"console.overlay", "1"}}},
        {"blend 0.3, max_lines 3",
         {0, 0, 800, 600},
         1.5,
         mixed,
         {{"console.blend", "0.3"}, {"console.max_lines", "3"}}},
    };
}

} // namespace test
} // namespace vorlik
