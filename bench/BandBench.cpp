// The console's frames against the bare band, side by side in one run. The
// bare band is the least any console frame can cost: one quad over the band's
// rectangle, clipped to the band's box as the console clips it, drawn by a
// fragment shader of one line writing the band's colour, with the band's
// blending, on the same context (on the compatibility context: one
// immediate-mode quad). Each contestant draws a
// few frames in turn, round after round, so that all of them meet the same
// load of the machine; each frame is a clear, the draw and glFinish. The
// figures are the medians over the rounds of each contestant's mean frame.
// Every contestant draws the same rows: the changing cases keep the rows full
// (a new line is one of the full lines), and after each turn the console's
// frame is compared with the one the floor and the peer were given; the run
// fails when their glyph counts differ by more than 1 %.
//
// Contestants, at 800x600 with 36 rows of 109 characters and the prompt:
//   bare_band  the floor;
//   steady     the console with nothing changing;
//   new_line   a line printed before every frame (the rows scroll by one);
//   blink      the cursor shown and hidden in turn, nothing else changing;
//   typing     one character typed into the prompt before every frame;
//   glyph_quads  the steady console drawn as one quad a glyph (core and ES);
//   one_pass_probe  no console: band and text drawn by one quad over the band
//              whose fragment reads a text image (core and ES; see OnePassProbe);
//   imgui      Dear ImGui drawing the same band and texts: its OpenGL 3
//              backend on core and ES, its OpenGL 2 backend on the
//              compatibility context (when libimgui-dev is found).
// Counters: <contestant>_us (wall per frame), <contestant>_cpu_us (the
// calling thread's CPU per frame, the GL driver's work on that thread and its
// waits in glClear and glFinish included), <contestant>_draw_cpu_us (the
// calling thread's CPU in the contestant's own calls: for the console,
// render() with the frame build and every GL call it makes, up to the
// glFinish), x_bare_<contestant>, x_imgui_<contestant>, x_steady_<contestant>,
// glyphs (the frame's) and glyph_drift_pct (the largest difference seen).
#include "renderers/gl3/GL3.h" // first: the GL 3 prototypes

#include "Bench.h"

#include "OffscreenGL.h"
#include "renderers/GLRenderers.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#ifdef VORLIK_BENCH_IMGUI
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_opengl3.h>
#endif

namespace vorlik {
namespace bench {

namespace {

const int kViewport[4] = {0, 0, test::kWidth, test::kHeight};

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The band as the console draws it: its quad clipped to bandBox, which is
// smaller than the quad (the quad reaches the viewport's edges; the box stops
// at the band's border).
void clipToBand(const ConsoleFrame& f) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(f.bandBox[0], f.bandBox[1], f.bandBox[2], f.bandBox[3]);
}

// The floor on a shader context: the band's rectangle, its colour, its blend,
// inside the band's clip box.
class BareBand {
public:
    explicit BareBand(bool es) {
        const char* header =
            es ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
        const char* vs = "uniform vec4 uRect;\n"
                         "void main() {\n"
                         "    int i = gl_VertexID;\n"
                         "    vec2 c = vec2(i == 1 || i == 2 || i == 4 ? uRect.z : uRect.x,\n"
                         "                  i == 2 || i == 4 || i == 5 ? uRect.w : uRect.y);\n"
                         "    gl_Position = vec4(c, 0.0, 1.0);\n"
                         "}\n";
        const char* fs = "uniform vec4 uColor; out vec4 o; void main() { o = uColor; }\n";
        program = glCreateProgram();
        for (int k = 0; k < 2; ++k) {
            GLuint s = glCreateShader(k ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
            const char* parts[2] = {header, k ? fs : vs};
            glShaderSource(s, 2, parts, nullptr);
            glCompileShader(s);
            glAttachShader(program, s);
            glDeleteShader(s);
        }
        glLinkProgram(program);
        rect = glGetUniformLocation(program, "uRect");
        color = glGetUniformLocation(program, "uColor");
        glGenVertexArrays(1, &vertexArray);
    }
    ~BareBand() {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vertexArray);
    }
    void draw(const ConsoleFrame& f) {
        const float w = static_cast<float>(f.viewport[2]), h = static_cast<float>(f.viewport[3]);
        const int* b = f.bandRect;
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        glUniform4f(rect, b[0] / w * 2 - 1, b[1] / h * 2 - 1, b[2] / w * 2 - 1, b[3] / h * 2 - 1);
        glUniform4f(color, f.bandColor[0], f.bandColor[1], f.bandColor[2], f.bandColor[3]);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        clipToBand(f);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glUseProgram(0);
        glBindVertexArray(0);
    }

private:
    GLuint program = 0, vertexArray = 0;
    GLint rect = -1, color = -1;
};

// The probe of one pass for band and text, on a shader context: the band's
// quad, clipped as the floor's, whose fragment reads a text image over the
// text box (255 where a glyph lights the texel, composed once from the
// frame's glyphs) and writes the text's colour, opaque, there and the band's
// colour elsewhere, with the band's blending. No console: what one pass that
// samples text over the whole band costs this rasteriser, the least a
// renderer drawing band and text together could reach.
class OnePassProbe {
public:
    OnePassProbe(bool es, const ConsoleFrame& f) {
        const char* header = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                  "precision highp sampler2D;\n"
                                : "#version 330 core\n";
        const char* vs = "uniform vec4 uRect;\n"
                         "void main() {\n"
                         "    int i = gl_VertexID;\n"
                         "    vec2 c = vec2(i == 1 || i == 2 || i == 4 ? uRect.z : uRect.x,\n"
                         "                  i == 2 || i == 4 || i == 5 ? uRect.w : uRect.y);\n"
                         "    gl_Position = vec4(c, 0.0, 1.0);\n"
                         "}\n";
        const char* fs =
            "uniform sampler2D uText; uniform ivec4 uBox; uniform vec4 uColor;\n"
            "uniform vec4 uInk; out vec4 o;\n"
            "void main() {\n"
            "    ivec2 p = ivec2(gl_FragCoord.xy) - uBox.xy;\n"
            "    bool in_ = all(greaterThanEqual(p, ivec2(0))) && all(lessThan(p, uBox.zw));\n"
            "    o = in_ && texelFetch(uText, p, 0).r >= 0.5 ? uInk : uColor;\n"
            "}\n";
        program = glCreateProgram();
        for (int k = 0; k < 2; ++k) {
            GLuint sh = glCreateShader(k ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
            const char* parts[2] = {header, k ? fs : vs};
            glShaderSource(sh, 2, parts, nullptr);
            glCompileShader(sh);
            glAttachShader(program, sh);
            glDeleteShader(sh);
        }
        glLinkProgram(program);
        glGenVertexArrays(1, &vertexArray);
        glGenTextures(1, &texture);
        compose(f);
    }
    ~OnePassProbe() {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteTextures(1, &texture);
    }
    OnePassProbe(const OnePassProbe&) = delete;
    OnePassProbe& operator=(const OnePassProbe&) = delete;
    void draw(const ConsoleFrame& f) {
        const float w = static_cast<float>(f.viewport[2]), h = static_cast<float>(f.viewport[3]);
        const int* b = f.bandRect;
        const int* t = f.textBox;
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform4f(glGetUniformLocation(program, "uRect"), b[0] / w * 2 - 1, b[1] / h * 2 - 1,
                    b[2] / w * 2 - 1, b[3] / h * 2 - 1);
        glUniform4i(glGetUniformLocation(program, "uBox"), t[0], t[1], t[2], t[3]);
        glUniform4f(glGetUniformLocation(program, "uColor"), f.bandColor[0], f.bandColor[1],
                    f.bandColor[2], f.bandColor[3]);
        const FrameGlyph* g = f.glyphs.empty() ? nullptr : &f.glyphs[0];
        glUniform4f(glGetUniformLocation(program, "uInk"), g ? g->r : 1, g ? g->g : 1, g ? g->b : 1,
                    1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        clipToBand(f);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        glBindVertexArray(0);
    }

private:
    void compose(const ConsoleFrame& f) {
        const int* t = f.textBox;
        std::vector<unsigned char> image(static_cast<std::size_t>(t[2]) * t[3], 0);
        const GlyphAtlas* a = f.atlas;
        for (const FrameGlyph& g : f.glyphs)
            for (int y = std::max(g.y0, t[1]); a && y < std::min(g.y1, t[1] + t[3]); ++y)
                for (int x = std::max(g.x0, t[0]); x < std::min(g.x1, t[0] + t[2]); ++x)
                    if (a->pixels[static_cast<std::size_t>(g.v + y - g.y0) * a->width + g.u +
                                  (x - g.x0)] >= 128)
                        image[static_cast<std::size_t>(y - t[1]) * t[2] + (x - t[0])] = 255;
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t[2], t[3], 0, GL_RED, GL_UNSIGNED_BYTE,
                     image.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    GLuint program = 0, vertexArray = 0, texture = 0;
};

// The floor on the compatibility context: the fixed-function renderer's own quad.
void fixedFunctionBand(const ConsoleFrame& f) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, f.viewport[2], 0.0, f.viewport[3], -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(f.bandColor[0], f.bandColor[1], f.bandColor[2], f.bandColor[3]);
    clipToBand(f);
    glBegin(GL_QUADS);
    glVertex2f(f.bandQuad[0], f.bandQuad[1]);
    glVertex2f(f.bandQuad[0], f.bandQuad[3]);
    glVertex2f(f.bandQuad[2], f.bandQuad[3]);
    glVertex2f(f.bandQuad[2], f.bandQuad[1]);
    glEnd();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

#ifdef VORLIK_BENCH_IMGUI
// Dear ImGui on this context, drawing the frame's band and texts: its OpenGL 3
// backend on the core and ES contexts, its OpenGL 2 backend (fixed function,
// client-side arrays) on the compatibility one.
class ImGuiFrame {
public:
    enum Backend { GL2, GL3, GLES3 };
    explicit ImGuiFrame(Backend b) : backend(b) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(test::kWidth, test::kHeight);
        io.DeltaTime = 1.0f / 60.0f;
        if (backend == GL2)
            ImGui_ImplOpenGL2_Init();
        else
            ImGui_ImplOpenGL3_Init(backend == GLES3 ? "#version 300 es" : "#version 330 core");
    }
    ~ImGuiFrame() {
        if (backend == GL2)
            ImGui_ImplOpenGL2_Shutdown();
        else
            ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
    ImGuiFrame(const ImGuiFrame&) = delete;
    ImGuiFrame& operator=(const ImGuiFrame&) = delete;
    void draw(const ConsoleFrame& frame) {
        if (backend == GL2)
            ImGui_ImplOpenGL2_NewFrame();
        else
            ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        addFrame(ImGui::GetForegroundDrawList(), frame);
        ImGui::Render();
        if (backend == GL2)
            ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        else
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        while (glGetError() != GL_NO_ERROR) {
        } // the desktop backend asks an ES context for its polygon mode
    }

private:
    // The band in its colour inside the band's box, then the texts inside
    // the text box: what the console draws, in ImGui's top-down pixels.
    static void addFrame(ImDrawList* list, const ConsoleFrame& frame) {
        const float H = test::kHeight;
        const int* band = frame.bandRect;
        const int* bandBox = frame.bandBox;
        const float* c = frame.bandColor;
        list->PushClipRect(ImVec2(bandBox[0], H - (bandBox[1] + bandBox[3])),
                           ImVec2(bandBox[0] + bandBox[2], H - bandBox[1]));
        list->AddRectFilled(ImVec2(band[0], H - band[3]), ImVec2(band[2], H - band[1]),
                            ImGui::ColorConvertFloat4ToU32(ImVec4(c[0], c[1], c[2], c[3])));
        list->PopClipRect();
        const int* box = frame.textBox;
        list->PushClipRect(ImVec2(box[0], H - (box[1] + box[3])),
                           ImVec2(box[0] + box[2], H - box[1]));
        for (const FrameText& t : frame.texts)
            list->AddText(ImVec2(static_cast<float>(t.x), H - t.y - 10.0f),
                          IM_COL32(t.r * 255, t.g * 255, t.b * 255, 255), t.text,
                          t.text + t.length);
        list->PopClipRect();
    }

    const Backend backend;
};
#endif

struct Contestant {
    std::string name;
    std::function<void()> draw;
    std::vector<double> wall = {}, cpu = {}, calls = {};
};

// Runs the rounds; after each turn, drift() says how far the console's
// frame has moved from the one the floor and the peer draw (a fraction of its
// glyphs). Returns the largest drift seen.
double runRounds(std::vector<Contestant>& cs, int rounds, int frames,
                 const std::function<double()>& drift) {
    double worst = 0;
    for (int round = 0; round < rounds; ++round)
        for (Contestant& c : cs) {
            for (int i = 0; i < 2; ++i) { // the first frames of a turn settle its caches
                glClear(GL_COLOR_BUFFER_BIT);
                c.draw();
                glFinish();
            }
            const double cpu0 = threadSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            double calls = 0;
            for (int i = 0; i < frames; ++i) {
                glClear(GL_COLOR_BUFFER_BIT);
                const double before = threadSeconds();
                c.draw();
                calls += threadSeconds() - before;
                glFinish();
            }
            const auto t1 = std::chrono::steady_clock::now();
            const double cpu1 = threadSeconds();
            c.wall.push_back(std::chrono::duration<double>(t1 - t0).count() / frames);
            c.cpu.push_back((cpu1 - cpu0) / frames);
            c.calls.push_back(calls / frames);
            worst = std::max(worst, drift());
        }
    return worst;
}

void report(benchmark::State& state, const std::vector<Contestant>& cs) {
    double bare = 0, steady = 0, imgui = 0;
    for (const Contestant& c : cs) {
        const double w = median(c.wall);
        if (c.name == "bare_band")
            bare = w;
        if (c.name == "steady")
            steady = w;
        if (c.name == "imgui")
            imgui = w;
    }
    for (const Contestant& c : cs) {
        const double w = median(c.wall);
        state.counters[c.name + "_us"] = w * 1e6;
        state.counters[c.name + "_cpu_us"] = median(c.cpu) * 1e6;
        state.counters[c.name + "_draw_cpu_us"] = median(c.calls) * 1e6;
        if (c.name == "bare_band")
            continue;
        if (bare > 0)
            state.counters["x_bare_" + c.name] = w / bare;
        if (imgui > 0 && c.name != "imgui")
            state.counters["x_imgui_" + c.name] = w / imgui;
        if (steady > 0 && c.name != "steady" && c.name != "imgui" && c.name != "glyph_quads" &&
            c.name != "one_pass_probe")
            state.counters["x_steady_" + c.name] = w / steady;
    }
}

// The console's changing cases, before each of its frames.
// The new line fills its rows as fillFullRows's lines do, so that every
// round draws as many glyphs as the frame the peer is given.
void newLine(Console* c) {
    static int n = 0;
    c->addLine(fullRowsLine(++n).c_str(), LINE_TEXT);
}

void typeOne(Console* c) {
    if (c->commandLine.size() > 40) // a few glyphs more than the peer's prompt, at most
        c->commandLine = "render.shadow.bias = 0.0025";
    c->processKey('x');
}

void bandTable(benchmark::State& state, test::ContextKind kind) {
    if (!test::makeOffscreenContextCurrent(kind)) {
        state.SkipWithError("no such context");
        return;
    }
    const int rounds = envInt("VORLIK_BENCH_ROUNDS", 12);
    const int frames = envInt("VORLIK_BENCH_FRAMES", 20);
    glViewport(0, 0, test::kWidth, test::kHeight);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    Console* shared = gConsole;
    const bool ff = kind == test::ContextKind::Compatibility;
    Console* c = new Console(nullptr, nullptr, 12, 0.75f,
                             ff ? ConsoleRenderer::FixedFunction : ConsoleRenderer::Shader);
    advanceClock(10.0);
    fillFullRows(c);
    for (auto _ : state) {
        ConsoleFrame frame;
        c->buildFrame(kViewport, &frame);
        std::vector<Contestant> cs;
        BareBand* bare = ff ? nullptr : new BareBand(kind == test::ContextKind::ES);
        cs.push_back({"bare_band", [&] {
                          if (bare)
                              bare->draw(frame);
                          else
                              fixedFunctionBand(frame);
                      }});
        cs.push_back({"steady", [c] { c->render(); }});
        cs.push_back({"new_line", [c] {
                          newLine(c);
                          c->render();
                      }});
        cs.push_back({"blink", [c] {
                          advanceClock(0.7); // the cursor shows and hides in turn
                          c->render();
                      }});
        cs.push_back({"typing", [c] {
                          typeOne(c);
                          c->render();
                      }});
        OnePassProbe* probe = ff ? nullptr : new OnePassProbe(kind == test::ContextKind::ES, frame);
        if (probe)
            cs.push_back({"one_pass_probe", [&] { probe->draw(frame); }});
        if (!ff)
            cs.push_back({"glyph_quads", [c] {
                              renderers::setShaderTextImage(false);
                              c->render();
                              renderers::setShaderTextImage(true);
                          }});
#ifdef VORLIK_BENCH_IMGUI
        ImGuiFrame* im = new ImGuiFrame(ff                              ? ImGuiFrame::GL2
                                        : kind == test::ContextKind::ES ? ImGuiFrame::GLES3
                                                                        : ImGuiFrame::GL3);
        cs.push_back({"imgui", [&] { im->draw(frame); }});
#endif
        const double reference = static_cast<double>(frame.glyphs.size());
        const double drift = runRounds(cs, rounds, frames, [&] {
            ConsoleFrame now;
            c->buildFrame(kViewport, &now);
            return std::abs(static_cast<double>(now.glyphs.size()) - reference) / reference;
        });
        report(state, cs);
        state.counters["glyphs"] = reference;
        state.counters["glyph_drift_pct"] = drift * 100;
        if (drift > 0.01)
            state.SkipWithError("the console's frames and the one the floor and the peer "
                                "draw differ by more than 1 % of their glyphs");
#ifdef VORLIK_BENCH_IMGUI
        delete im;
#endif
        delete probe;
        delete bare;
        fillFullRows(c);
    }
    delete c;
    gConsole = shared;
    test::makeOffscreenContextCurrent(test::ContextKind::Compatibility);
}

} // namespace

void registerBandBenchmarks() {
    const struct {
        const char* name;
        test::ContextKind kind;
    } kinds[] = {{"band/core", test::ContextKind::Core},
                 {"band/es", test::ContextKind::ES},
                 {"band/fixed_function", test::ContextKind::Compatibility}};
    for (const auto& k : kinds) {
        const test::ContextKind kind = k.kind;
        benchmark::RegisterBenchmark(k.name, [=](benchmark::State& s) { bandTable(s, kind); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace bench
} // namespace vorlik
