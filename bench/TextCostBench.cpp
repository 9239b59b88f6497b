// What text that shows little costs to hold: frames of a line or a command
// line of n combining marks (drawn as "a" and eight of them), frames of a
// line of n colour escapes after its first, and Ctrl-W n times in a row.
// Each on the shared console with extended mode's switches on, no GL call;
// the counter glyphs is the frame's, the same for every n.
#include "Bench.h"

#include "ConsoleParts.h"
#include "prompt/LineEditor.h"

#include <deque>
#include <string>

namespace vorlik {
namespace bench {

namespace {

const int kViewport[4] = {0, 0, 800, 600};

std::string repeat(const std::string& unit, std::int64_t n) {
    std::string s;
    s.reserve(unit.size() * static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        s += unit;
    return s;
}

// The shared console with every switch of extended mode on and nothing in
// it; its lines, command line and switches are put back after.
struct ExtendedConsole {
    Console& c = *console();
    const ConsoleFeatures before = c.features();
    std::deque<ConsoleLine> lines = c.scrollback;
    std::string line = c.commandLine;
    std::size_t cursor = c.cursorFromEnd;
    ExtendedConsole() {
        ConsoleTesting::setFeatures(c, ConsoleFeatures::extendedMode());
        c.scrollback.clear();
        c.commandLine.clear();
        c.cursorFromEnd = 0;
        c.scrollOffset = 0;
    }
    ~ExtendedConsole() {
        ConsoleTesting::setFeatures(c, before);
        c.scrollback = lines;
        c.commandLine = line;
        c.cursorFromEnd = cursor;
    }
};

void frames(benchmark::State& state, Console& c) {
    ConsoleFrame f;
    c.buildFrame(kViewport, &f); // the first frame reads the line
    for (auto _ : state) {
        c.buildFrame(kViewport, &f);
        benchmark::DoNotOptimize(f.glyphs.data());
    }
    state.counters["glyphs"] = static_cast<double>(f.glyphs.size());
}

void lineOfMarks(benchmark::State& state) {
    ExtendedConsole e;
    e.c.addLine(("a" + repeat("\xCC\x81", state.range(0))).c_str(), LINE_TEXT);
    frames(state, e.c);
}

void promptOfMarks(benchmark::State& state) {
    ExtendedConsole e;
    e.c.commandLine = "a" + repeat("\xCC\x81", state.range(0));
    e.c.cursorFromEnd = e.c.commandLine.size(); // at Home
    frames(state, e.c);
}

void lineOfEscapes(benchmark::State& state) {
    ExtendedConsole e;
    e.c.addLine(("a" + repeat("\x1b[31m\x1b[32m", state.range(0))).c_str(), LINE_TEXT);
    frames(state, e.c);
}

void killWords(benchmark::State& state) {
    const std::string words = repeat("word ", state.range(0));
    for (auto _ : state) {
        LineEditor editor;
        std::string line = words;
        std::size_t fromEnd = 0;
        for (std::int64_t i = 0; i < state.range(0); ++i)
            editor.apply(LineEdit::KillWordBack, line, fromEnd);
        benchmark::DoNotOptimize(editor.killBuffer().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

void registerTextCostBenchmarks() {
    benchmark::RegisterBenchmark("text/frame_line_of_marks", lineOfMarks)->Arg(1000)->Arg(1000000);
    benchmark::RegisterBenchmark("text/frame_prompt_of_marks_cursor_home", promptOfMarks)
        ->Arg(1000)
        ->Arg(4000000);
    benchmark::RegisterBenchmark("text/frame_line_of_colour_escapes", lineOfEscapes)
        ->Arg(1000)
        ->Arg(1000000);
    benchmark::RegisterBenchmark("text/ctrl_w_in_a_row", killWords)->Arg(10000)->Arg(100000);
}

} // namespace bench
} // namespace vorlik
