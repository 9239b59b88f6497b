// The shader renderer at 800x600 on the GL 3.3 core and the OpenGL ES 3.0
// offscreen contexts, open, slide-in over, each frame followed by glFinish:
//   full_36_rows  scrollback of 219-character lines: 36 rows drawn, alternately
//                 110 and 109 characters (about 25 of them inside the text box),
//                 and the prompt;
//   floor         the same frame with its text left out: the band alone, drawn
//                 by the same renderer;
//   full_36_rows_moving  the same frame scrolled by a pixel up or down every
//                 frame: every row's quad moves (its image in the row texture
//                 stays, and the quads go up again);
//   full_36_rows_glyph_quads  the same frame drawn as one quad a glyph;
//   imgui         Dear ImGui's OpenGL 3 backend (Debian's libimgui-dev) drawing
//                 the same band and the same texts at the same places in the
//                 same context, its own frame building included (when found).
// And, with no GL at all, the CPU time of laying out the full frame with every
// glyph resolved (counters: texts, glyphs).
// Counters: x_floor = this frame / the floor; x_imgui = this frame / ImGui's.
#include "Bench.h"

#include "OffscreenGL.h"
#include "renderers/GLRenderers.h"

#include <map>
#include <string>

#ifdef VORLIK_BENCH_IMGUI
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#endif

namespace vorlik {
namespace bench {

namespace {

std::map<std::string, double> gSeconds; // per frame, by benchmark, from its last run

const int kViewport[4] = {0, 0, test::kWidth, test::kHeight};

// A console drawn by the shader renderer on the `kind` context, for as long
// as it lives; the shared console of the other benchmarks comes back after.
class ShaderConsole {
public:
    explicit ShaderConsole(test::ContextKind kind) : shared(gConsole) {
        ok = test::makeOffscreenContextCurrent(kind);
        glViewport(0, 0, test::kWidth, test::kHeight);
        console = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Shader);
        advanceClock(10.0); // the slide-in is over
        fillFullRows(console);
    }
    ~ShaderConsole() {
        delete console;
        gConsole = shared;
        test::makeOffscreenContextCurrent(test::ContextKind::Compatibility);
    }
    Console* console;
    bool ok;

private:
    Console* shared;
};

void record(benchmark::State& state, const std::string& key, double seconds,
            const std::string& prefix) {
    gSeconds[key] = seconds;
    if (key != prefix + "floor" && gSeconds.count(prefix + "floor"))
        state.counters["x_floor"] = seconds / gSeconds[prefix + "floor"];
    if (key.rfind(prefix + "full_36_rows", 0) == 0 && gSeconds.count(prefix + "imgui"))
        state.counters["x_imgui"] = seconds / gSeconds[prefix + "imgui"];
}

void floorFrame(benchmark::State& state, test::ContextKind kind, const std::string& prefix) {
    ShaderConsole sc(kind);
    if (!sc.ok || sc.console->rendererKind() != ConsoleRenderer::Shader) {
        state.SkipWithError("no shader renderer on this context");
        return;
    }
    Renderer* r = renderers::makeShaderRenderer(renderers::detectContext());
    ConsoleFrame frame;
    const double s = timeFrames(state, [&] {
        sc.console->buildFrame(kViewport, &frame);
        frame.textShown = false;
        r->draw(frame);
    });
    delete r;
    record(state, prefix + "floor", s, prefix);
}

enum class Text { Kept, Moving, GlyphQuads };

void fullFrame(benchmark::State& state, test::ContextKind kind, const std::string& prefix,
               Text text) {
    ShaderConsole sc(kind);
    if (!sc.ok || sc.console->rendererKind() != ConsoleRenderer::Shader) {
        state.SkipWithError("no shader renderer on this context");
        return;
    }
    renderers::setShaderTextImage(text != Text::GlyphQuads);
    Console* c = sc.console;
    const double s = timeFrames(state, [&] {
        if (text == Text::Moving)
            c->scrollOffset = c->scrollOffset == 0 ? 1 : 0;
        c->render();
    });
    renderers::setShaderTextImage(true);
    const char* names[] = {"full_36_rows", "full_36_rows_moving", "full_36_rows_glyph_quads"};
    record(state, prefix + names[static_cast<int>(text)], s, prefix);
}

#ifdef VORLIK_BENCH_IMGUI
// The same band and texts through ImGui's draw lists and its OpenGL 3 backend.
void imguiFrame(benchmark::State& state, test::ContextKind kind, const std::string& prefix) {
    ShaderConsole sc(kind);
    if (!sc.ok) {
        state.SkipWithError("no context");
        return;
    }
    ConsoleFrame frame;
    sc.console->buildFrame(kViewport, &frame);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(test::kWidth, test::kHeight);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_Init(kind == test::ContextKind::ES ? "#version 300 es" : "#version 330 core");
    const float H = test::kHeight;
    const double s = timeFrames(state, [&] {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        const int* band = frame.bandBox;
        list->AddRectFilled(ImVec2(1, 0), ImVec2(test::kWidth - 1, H - band[1]),
                            IM_COL32(204, 51, 76, 191));
        const int* box = frame.textBox;
        list->PushClipRect(ImVec2(box[0], H - (box[1] + box[3])),
                           ImVec2(box[0] + box[2], H - box[1]));
        for (const FrameText& t : frame.texts)
            list->AddText(ImVec2(static_cast<float>(t.x), H - t.y - 10.0f),
                          IM_COL32(t.r * 255, t.g * 255, t.b * 255, 255), t.text,
                          t.text + t.length);
        list->PopClipRect();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    });
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    while (glGetError() != GL_NO_ERROR) {
    } // the desktop backend asks an ES context for its polygon mode
    record(state, prefix + "imgui", s, prefix);
}
#endif

// The layout alone, every glyph resolved against the atlas, on the shared
// console: no GL call is made.
void buildFrameOnly(benchmark::State& state) {
    Console* c = console();
    fillFullRows(c);
    ConsoleFrame frame;
    for (auto _ : state) {
        c->buildFrame(kViewport, &frame);
        benchmark::DoNotOptimize(frame.texts.data());
        benchmark::DoNotOptimize(frame.glyphs.data());
    }
    state.counters["texts"] = static_cast<double>(frame.texts.size());
    state.counters["glyphs"] = static_cast<double>(frame.glyphs.size());
}

} // namespace

std::string fullRowsLine(int i) {
    static const char kText[] = "The quick brown fox jumps over the lazy dog; "
                                "render.shadow.bias = 0.002500 (42 %) [ok] {#7} ";
    std::string s;
    for (int k = 0; k < 219; ++k)
        s += kText[(k + i * 7) % (sizeof kText - 1)];
    return s;
}

void fillFullRows(Console* c) {
    c->scrollback.clear();
    c->scrollOffset = 0;
    c->commandLine = "render.shadow.bias = 0.0025";
    for (int i = 0; i < 100; ++i)
        c->addLine(fullRowsLine(i).c_str(), LINE_TEXT);
}

void registerShaderFrameBenchmarks() {
    const struct {
        const char* name;
        test::ContextKind kind;
    } kinds[] = {{"shader_core/", test::ContextKind::Core}, {"shader_es/", test::ContextKind::ES}};
    for (const auto& k : kinds) {
        const std::string prefix = std::string("frame/") + k.name;
        const test::ContextKind kind = k.kind;
        benchmark::RegisterBenchmark((prefix + "floor").c_str(), [=](benchmark::State& s) {
            floorFrame(s, kind, prefix);
        })->Unit(benchmark::kMicrosecond);
#ifdef VORLIK_BENCH_IMGUI
        benchmark::RegisterBenchmark((prefix + "imgui").c_str(), [=](benchmark::State& s) {
            imguiFrame(s, kind, prefix);
        })->Unit(benchmark::kMicrosecond);
#endif
        const struct {
            const char* name;
            Text text;
        } fulls[] = {{"full_36_rows", Text::Kept},
                     {"full_36_rows_moving", Text::Moving},
                     {"full_36_rows_glyph_quads", Text::GlyphQuads}};
        for (const auto& f : fulls) {
            const Text text = f.text;
            benchmark::RegisterBenchmark((prefix + f.name).c_str(), [=](benchmark::State& s) {
                fullFrame(s, kind, prefix, text);
            })->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark("frame/cpu_build_36_rows", buildFrameOnly)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace bench
} // namespace vorlik
