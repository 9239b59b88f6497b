// The Vulkan renderer at 800x600 on the first Vulkan device (lavapipe on a
// machine with no GPU), open, slide-in over, two frames in flight; each frame
// built, recorded, submitted and waited for, so the device's work is counted:
//   floor         the frame with its text left out: the band alone, drawn by
//                 the same renderer on the same device;
//   full_36_rows  the shader benchmarks' full frame (36 rows and the prompt),
//                 the same every frame: no atlas upload after the first;
//   new_line      the same, with a new line of 219 characters added before
//                 every frame: every row's glyphs move up two rows.
// Counters: x_floor = this frame / the floor; glyphs drawn in the frame.
#include "Bench.h"

#include "OffscreenGL.h" // the window size every frame benchmark draws
#include "OffscreenVulkan.h"

#include <vorlik/VulkanRenderer.h>

#include <map>
#include <string>

namespace vorlik {
namespace bench {

namespace {

std::map<std::string, double> gSeconds; // per frame, by benchmark, from its last run

const int kViewport[4] = {0, 0, test::kWidth, test::kHeight};
const std::uint32_t kSlots = 2;

enum class Kind { Floor, Steady, NewLine };

std::string lineOf(std::uint32_t n) {
    static const char kText[] = "The quick brown fox jumps over the lazy dog; "
                                "render.shadow.bias = 0.002500 (42 %) [ok] {#7} ";
    std::string s;
    for (std::uint32_t k = 0; k < 219; ++k)
        s += kText[(k + n * 7) % (sizeof kText - 1)];
    return s;
}

void vulkanFrame(benchmark::State& state, Kind kind, const std::string& key) {
    test::OffscreenVulkan gpu;
    std::string why;
    if (!gpu.open(false, &why) ||
        !gpu.makeTarget(test::kWidth, test::kHeight, VK_FORMAT_R8G8B8A8_UNORM, true, kSlots)) {
        state.SkipWithError(("no Vulkan device: " + why).c_str());
        return;
    }
    gpu.copies = false; // the console's work alone
    VulkanRendererInfo info;
    info.instance = gpu.instance;
    info.physicalDevice = gpu.physical;
    info.device = gpu.device;
    info.queueFamily = gpu.family;
    info.framesInFlight = kSlots;
    info.renderPass = gpu.renderPass;
    info.colorFormat = gpu.format;
    info.width = gpu.width;
    info.height = gpu.height;
    VulkanRenderer renderer(info);

    Console* shared = gConsole;
    Console* c = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    advanceClock(10.0); // the slide-in is over
    fillFullRows(c);
    const std::vector<std::uint8_t> scene(static_cast<std::size_t>(test::kWidth) * test::kHeight *
                                          4);
    ConsoleFrame frame;
    std::uint32_t slot = 0, line = 0;
    std::size_t glyphs = 0;
    const auto draw = [&] {
        if (kind == Kind::NewLine) // as long as fillFullRows's, so the frame stays as full
            c->addLine(lineOf(line++).c_str(), LINE_TEXT);
        c->buildFrame(kViewport, &frame);
        if (kind == Kind::Floor)
            frame.textShown = false;
        glyphs = frame.textShown ? frame.glyphs.size() : 0;
        gpu.frame(
            slot, scene, [&](VkCommandBuffer cmd) { renderer.upload(frame, cmd, slot); },
            [&](VkCommandBuffer cmd) { renderer.draw(frame, cmd, slot); });
        slot = (slot + 1) % kSlots;
        gpu.finish(); // the device's work is the frame's
    };
    draw();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        draw();
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["glyphs"] = static_cast<double>(glyphs);
    gSeconds[key] = seconds;
    if (key != "floor" && gSeconds.count("floor"))
        state.counters["x_floor"] = seconds / gSeconds["floor"];
    delete c;
    gConsole = shared;
    renderer.release();
}

} // namespace

void registerVulkanFrameBenchmarks() {
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {
        {"floor", Kind::Floor}, {"full_36_rows", Kind::Steady}, {"new_line", Kind::NewLine}};
    for (const auto& k : kinds) {
        const Kind kind = k.kind;
        const std::string key = k.name;
        benchmark::RegisterBenchmark(("frame/vulkan/" + key).c_str(), [=](benchmark::State& s) {
            vulkanFrame(s, kind, key);
        })->Unit(benchmark::kMicrosecond);
    }
}

} // namespace bench
} // namespace vorlik
