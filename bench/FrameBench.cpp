// Console::render at 800x600 on the offscreen context, open, slide-in over:
//   (a) empty scrollback,
//   (b) scrollback full of 110-character lines: 36 visible rows (a line of
//       exactly one row's 110 characters ends in an empty row of its own, so
//       half of them hold text), and full of 109-character lines: 36 rows that
//       all hold text,
//   (c) the floor: the renderer's band and scissor set-up and its background
//       quad, no text.
// Each of (a) and (b) is drawn through the fast text path and through the
// font's per-glyph lists.
//   (d) extended mode's wrapped rows over a long scrollback: 10,000 lines of
//       40 to 160 characters (words, so some wrap), scrolled to the newest,
//       the middle and the oldest line; the frame laid out alone (no GL) and
//       rendered. Counters: x_100_lines = this frame / the same frame over
//       100 lines; heap_bytes_per_line = the heap the lines and the rows'
//       counts take, per line. Every timed frame ends with glFinish, so the GL's
// work is counted. Counters: x_floor = this frame / the floor, and on the fast
// path x_faster_than_lists = the same frame through the lists / this one.
#include "Bench.h"

#include <vorlik/CVar.h>

#include "ConsoleParts.h"
#include "renderers/gl1/FastText.h"
#include "platform/GL.h"

#include <chrono>
#include <map>
#include <string>

namespace vorlik {
namespace bench {

namespace {

std::map<std::string, double> gSeconds; // per frame, by benchmark, from its last run

std::string lineOf(int length, int seed) {
    static const char kText[] = "The quick brown fox jumps over the lazy dog; "
                                "render.shadow.bias = 0.002500 (42 %) [ok] {#7} ";
    std::string s;
    for (int i = 0; i < length; ++i)
        s += kText[(i + seed * 7) % (sizeof kText - 1)];
    return s;
}

void fill(Console* c, int lineLength) {
    c->scrollback.clear();
    c->scrollOffset = 0;
    c->commandLine = "render.shadow.bias = 0.0025";
    for (int i = 0; i < 100 && lineLength > 0; ++i)
        c->addLine(lineOf(lineLength, i).c_str(), LINE_TEXT);
}

// The renderer's set-up and background without its text.
void drawFloor(Console* c) {
    glPushAttrib(GL_SCISSOR_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    *c->windowWidth = viewport[2];
    *c->windowHeight = viewport[3];
    const int w = viewport[2], h = viewport[3];
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glScissor(1, static_cast<GLint>(h - c->height()), w, h);
    glEnable(GL_SCISSOR_TEST);
    CVar blend("console.blend", 0.75f);
    glEnable(GL_BLEND);
    glBegin(GL_QUADS);
    glColor4f(0.8f, 0.2f, 0.3f, blend.getFloat());
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(0.0f, static_cast<float>(h - 1));
    glVertex2f(static_cast<float>(w - 1), static_cast<float>(h - 1));
    glVertex2f(static_cast<float>(w - 1), 0.0f);
    glEnd();
    const int bandHeight = static_cast<int>(c->height());
    glScissor(1, static_cast<GLint>(h - c->height() + 1), w, bandHeight - 8);
    glDisable(GL_SCISSOR_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

void floorFrame(benchmark::State& state) {
    Console* c = console();
    fill(c, 0);
    gSeconds["floor"] = timeFrames(state, [c] { drawFloor(c); });
}

void frame(benchmark::State& state, int lineLength, bool fast) {
    Console* c = console();
    fill(c, lineLength);
    fasttext::setEnabled(fast);
    const unsigned long composedBefore = fasttext::composedRows();
    const double seconds = timeFrames(state, [c] { c->render(); });
    state.counters["rows_composed"] =
        static_cast<double>(fasttext::composedRows() - composedBefore);
    fasttext::setEnabled(true);
    const std::string key = std::to_string(lineLength);
    gSeconds[key + (fast ? "/fast" : "/lists")] = seconds;
    if (gSeconds.count("floor"))
        state.counters["x_floor"] = seconds / gSeconds["floor"];
    if (fast && gSeconds.count(key + "/lists"))
        state.counters["x_faster_than_lists"] = gSeconds[key + "/lists"] / seconds;
}

// Extended mode's rows over `lines` lines, scrolled to `where` (0 the newest,
// 1 the oldest); the scrollback is filled directly, so its bound is not the
// 100 lines of the bench console in classic mode.
void longScrollbackFrame(benchmark::State& state, int lines, double where, bool render) {
    Console* c = console();
    const ConsoleFeatures before = c->features();
    ConsoleFeatures wrapped = before;
    wrapped.wrappedRows = true;
    ConsoleTesting::setFeatures(*c, wrapped);
    c->scrollback.clear();
    c->commandLine.clear();
    const int viewport[4] = {0, 0, 800, 600};
    ConsoleFrame frame;
    c->buildFrame(viewport, &frame); // the rows' counts of an empty scrollback
    const std::int64_t heapBefore = liveHeapBytes();
    for (int i = 0; i < lines; ++i)
        c->scrollback.push_front({lineOf(40 + (i * 37) % 121, i), LINE_TEXT});
    c->scrollOffset = 0;
    c->processKey(ConsoleKey::Home, KEYMOD_CTRL); // counts every line once
    c->scrollOffset = static_cast<int>(c->scrollOffset * where);
    c->buildFrame(viewport, &frame);
    const std::int64_t heap = liveHeapBytes() - heapBefore;
    const double seconds = render ? timeFrames(state, [c] { c->render(); })
                                  : timeFrames(state, [&] { c->buildFrame(viewport, &frame); });
    state.counters["heap_bytes_per_line"] = static_cast<double>(heap) / lines;
    const std::string key = std::string(render ? "render/" : "layout/") + std::to_string(where);
    if (lines == 100)
        gSeconds[key] = seconds;
    else if (gSeconds.count(key))
        state.counters["x_100_lines"] = seconds / gSeconds[key];
    c->scrollback.clear();
    c->scrollOffset = 0;
    ConsoleTesting::setFeatures(*c, before);
}

} // namespace

void registerFrameBenchmarks() {
    benchmark::RegisterBenchmark("frame/c_floor_band_only", floorFrame)
        ->Unit(benchmark::kMicrosecond);
    const struct {
        const char* name;
        int lineLength;
    } kFrames[] = {{"frame/a_empty", 0}, {"frame/b_full_110", 110}, {"frame/b_full_109", 109}};
    for (const auto& f : kFrames) {
        const int length = f.lineLength;
        benchmark::RegisterBenchmark((std::string(f.name) + "/lists").c_str(),
                                     [length](benchmark::State& s) { frame(s, length, false); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(f.name) + "/fast").c_str(),
                                     [length](benchmark::State& s) { frame(s, length, true); })
            ->Unit(benchmark::kMicrosecond);
    }
    const struct {
        const char* name;
        double where;
    } kPlaces[] = {{"newest", 0.0}, {"middle", 0.5}, {"oldest", 1.0}};
    for (bool render : {false, true})
        for (int lines : {100, 10000})
            for (const auto& p : kPlaces) {
                const double where = p.where;
                const std::string name = std::string("frame/d_wrapped_") +
                                         std::to_string(lines) + "_lines/" +
                                         (render ? "render/" : "layout/") + p.name;
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
                    longScrollbackFrame(s, lines, where, render);
                })->Unit(benchmark::kMicrosecond);
            }
}

} // namespace bench
} // namespace vorlik
