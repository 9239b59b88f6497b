// Start-up: what a host pays before and for its first frame, against Dear
// ImGui's OpenGL 3 backend (Debian's libimgui-dev) where it is found. Each
// round runs on an offscreen GL 3.3 core context made for it (its objects
// start afresh, as a host's new context's do) and destroyed after:
//   create_headless   new Console(..., ConsoleRenderer::Headless): no GL at all;
//   create_gl_core    new Console(..., ConsoleRenderer::Shader) on the context;
//   first_frame_core  that console's first render() with glFinish: the font's
//                     atlas uploaded, the shaders compiled, the band and the
//                     prompt row drawn;
//   imgui_create_gl3  ImGui::CreateContext and ImGui_ImplOpenGL3_Init;
//   imgui_first_frame its first frame with glFinish (its font atlas and
//                     shaders made there) drawing the same band and prompt.
// Each round's time is the manual time of that step alone; the console's
// deletion (which saves "cvar.ini", in the benchmark's temporary directory)
// is outside it.
#include "Bench.h"

#include "OffscreenGL.h"

#include <chrono>
#include <memory>

#ifdef VORLIK_BENCH_IMGUI
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#endif

namespace vorlik {
namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The shared console comes back, and the shared context is current again.
class Round {
public:
    explicit Round(bool gl) : shared_(gConsole) {
        if (gl)
            context_.reset(new test::OwnOffscreenContext(test::ContextKind::Core));
    }
    ~Round() {
        context_.reset();
        gConsole = shared_;
        test::makeOffscreenContextCurrent(test::ContextKind::Compatibility);
    }
    bool ok() const { return !context_ || context_->ok(); }

private:
    Console* shared_;
    std::unique_ptr<test::OwnOffscreenContext> context_;
};

void createHeadless(benchmark::State& state) {
    for (auto _ : state) {
        Round round(false);
        const auto start = Clock::now();
        Console* c = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        state.SetIterationTime(since(start));
        delete c;
    }
}

void createCore(benchmark::State& state, bool firstFrame) {
    for (auto _ : state) {
        Round round(true);
        if (!round.ok()) {
            state.SkipWithError("no core context");
            return;
        }
        glViewport(0, 0, test::kWidth, test::kHeight);
        auto start = Clock::now();
        Console* c = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Shader);
        double seconds = since(start);
        if (firstFrame) {
            advanceClock(10.0); // the slide-in is over: the whole band shows
            start = Clock::now();
            c->render();
            glFinish();
            seconds = since(start);
        }
        state.SetIterationTime(seconds);
        delete c;
    }
}

#ifdef VORLIK_BENCH_IMGUI
void imgui(benchmark::State& state, bool firstFrame) {
    for (auto _ : state) {
        Round round(true);
        if (!round.ok()) {
            state.SkipWithError("no core context");
            return;
        }
        glViewport(0, 0, test::kWidth, test::kHeight);
        auto start = Clock::now();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(test::kWidth, test::kHeight);
        io.DeltaTime = 1.0f / 60.0f;
        ImGui_ImplOpenGL3_Init("#version 330 core");
        double seconds = since(start);
        if (firstFrame) {
            start = Clock::now();
            ImGui_ImplOpenGL3_NewFrame();
            ImGui::NewFrame();
            ImDrawList* list = ImGui::GetForegroundDrawList();
            list->AddRectFilled(ImVec2(1, 0), ImVec2(test::kWidth - 1, test::kHeight * 0.75f),
                                IM_COL32(204, 51, 76, 191));
            list->AddText(ImVec2(1, test::kHeight * 0.75f - 14), IM_COL32(255, 255, 255, 255),
                          "] _");
            ImGui::Render();
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            glFinish();
            seconds = since(start);
        }
        state.SetIterationTime(seconds);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
}
#endif

} // namespace

void registerStartupBenchmarks() {
    benchmark::RegisterBenchmark("startup/create_headless", createHeadless)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("startup/create_gl_core",
                                 [](benchmark::State& s) { createCore(s, false); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("startup/first_frame_core",
                                 [](benchmark::State& s) { createCore(s, true); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
#ifdef VORLIK_BENCH_IMGUI
    benchmark::RegisterBenchmark("startup/imgui_create_gl3",
                                 [](benchmark::State& s) { imgui(s, false); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("startup/imgui_first_frame",
                                 [](benchmark::State& s) { imgui(s, true); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
#endif
}

} // namespace bench
} // namespace vorlik
