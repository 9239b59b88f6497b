// The Vulkan renderer on lavapipe with the validation layers on: every console
// state of the renderers' table, drawn over a scene of many colours through a
// render pass and through dynamic rendering, with 1 to 4 frames in flight,
// against the software renderer's pixels over the same scene (equal, byte for
// byte, on UNORM targets); on an sRGB target against the same pixels with the
// band blended in linear light (within 1 per channel: the GPU's sRGB curve and
// the test's round differently at a few values). The atlas growing with
// extended mode's characters and the font size changing between frames in
// flight; the device lost and a new swapchain through release and restore.
// Through a dispatch of the test's: the renderer submits nothing and waits for
// nothing, and what it made is destroyed by release(). Zero messages from the
// validation layers, in every test.
#include "ConsoleStates.h"
#include "OffscreenVulkan.h"
#include "TestSupport.h"

#include <vorlik/Console.h>
#include <vorlik/Renderer.h>
#include <vorlik/VulkanRenderer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

//-----------------------------------------------------------------------------
// The dispatch the renderer is given: every function it asks for by name, and
// the calls that submit, wait or make and destroy objects, counted.
//-----------------------------------------------------------------------------

struct Calls {
    std::set<std::string> asked;
    int submits = 0, waits = 0, pipelines = 0;
    int wholeCopies = 0, rowCopies = 0; // atlas uploads from row 0, and from a row above it
    std::map<std::string, int> live;    // objects made and not destroyed, by kind
};
Calls gCalls;

#define VORLIK_REAL(name) PFN_##name real_##name = nullptr;
VORLIK_REAL(vkQueueSubmit)
VORLIK_REAL(vkQueueSubmit2)
VORLIK_REAL(vkQueueWaitIdle)
VORLIK_REAL(vkDeviceWaitIdle)
VORLIK_REAL(vkWaitForFences)
VORLIK_REAL(vkCreateBuffer)
VORLIK_REAL(vkDestroyBuffer)
VORLIK_REAL(vkCreateImage)
VORLIK_REAL(vkDestroyImage)
VORLIK_REAL(vkAllocateMemory)
VORLIK_REAL(vkFreeMemory)
VORLIK_REAL(vkCreateGraphicsPipelines)
VORLIK_REAL(vkDestroyPipeline)
VORLIK_REAL(vkCreateDescriptorPool)
VORLIK_REAL(vkDestroyDescriptorPool)
VORLIK_REAL(vkCmdCopyBufferToImage)
#undef VORLIK_REAL

VKAPI_ATTR VkResult VKAPI_CALL countedSubmit(VkQueue q, std::uint32_t n, const VkSubmitInfo* s,
                                             VkFence f) {
    ++gCalls.submits;
    return real_vkQueueSubmit(q, n, s, f);
}
VKAPI_ATTR VkResult VKAPI_CALL countedSubmit2(VkQueue q, std::uint32_t n, const VkSubmitInfo2* s,
                                              VkFence f) {
    ++gCalls.submits;
    return real_vkQueueSubmit2(q, n, s, f);
}
VKAPI_ATTR VkResult VKAPI_CALL countedQueueWait(VkQueue q) {
    ++gCalls.waits;
    return real_vkQueueWaitIdle(q);
}
VKAPI_ATTR VkResult VKAPI_CALL countedDeviceWait(VkDevice d) {
    ++gCalls.waits;
    return real_vkDeviceWaitIdle(d);
}
VKAPI_ATTR VkResult VKAPI_CALL countedFenceWait(VkDevice d, std::uint32_t n, const VkFence* f,
                                                VkBool32 all, std::uint64_t t) {
    ++gCalls.waits;
    return real_vkWaitForFences(d, n, f, all, t);
}
VKAPI_ATTR VkResult VKAPI_CALL countedCreateBuffer(VkDevice d, const VkBufferCreateInfo* i,
                                                   const VkAllocationCallbacks* a, VkBuffer* b) {
    const VkResult r = real_vkCreateBuffer(d, i, a, b);
    gCalls.live["buffer"] += r == VK_SUCCESS;
    return r;
}
VKAPI_ATTR void VKAPI_CALL countedDestroyBuffer(VkDevice d, VkBuffer b,
                                                const VkAllocationCallbacks* a) {
    gCalls.live["buffer"] -= b != VK_NULL_HANDLE;
    real_vkDestroyBuffer(d, b, a);
}
VKAPI_ATTR VkResult VKAPI_CALL countedCreateImage(VkDevice d, const VkImageCreateInfo* i,
                                                  const VkAllocationCallbacks* a, VkImage* m) {
    const VkResult r = real_vkCreateImage(d, i, a, m);
    gCalls.live["image"] += r == VK_SUCCESS;
    return r;
}
VKAPI_ATTR void VKAPI_CALL countedDestroyImage(VkDevice d, VkImage m,
                                               const VkAllocationCallbacks* a) {
    gCalls.live["image"] -= m != VK_NULL_HANDLE;
    real_vkDestroyImage(d, m, a);
}
VKAPI_ATTR VkResult VKAPI_CALL countedAllocate(VkDevice d, const VkMemoryAllocateInfo* i,
                                               const VkAllocationCallbacks* a, VkDeviceMemory* m) {
    const VkResult r = real_vkAllocateMemory(d, i, a, m);
    gCalls.live["memory"] += r == VK_SUCCESS;
    return r;
}
VKAPI_ATTR void VKAPI_CALL countedFree(VkDevice d, VkDeviceMemory m,
                                       const VkAllocationCallbacks* a) {
    gCalls.live["memory"] -= m != VK_NULL_HANDLE;
    real_vkFreeMemory(d, m, a);
}
VKAPI_ATTR VkResult VKAPI_CALL countedCreatePipelines(VkDevice d, VkPipelineCache c,
                                                      std::uint32_t n,
                                                      const VkGraphicsPipelineCreateInfo* i,
                                                      const VkAllocationCallbacks* a,
                                                      VkPipeline* p) {
    const VkResult r = real_vkCreateGraphicsPipelines(d, c, n, i, a, p);
    gCalls.pipelines += static_cast<int>(n);
    gCalls.live["pipeline"] += r == VK_SUCCESS ? static_cast<int>(n) : 0;
    return r;
}
VKAPI_ATTR void VKAPI_CALL countedDestroyPipeline(VkDevice d, VkPipeline p,
                                                  const VkAllocationCallbacks* a) {
    gCalls.live["pipeline"] -= p != VK_NULL_HANDLE;
    real_vkDestroyPipeline(d, p, a);
}
VKAPI_ATTR VkResult VKAPI_CALL countedCreatePool(VkDevice d, const VkDescriptorPoolCreateInfo* i,
                                                 const VkAllocationCallbacks* a,
                                                 VkDescriptorPool* p) {
    const VkResult r = real_vkCreateDescriptorPool(d, i, a, p);
    gCalls.live["descriptor pool"] += r == VK_SUCCESS;
    return r;
}
VKAPI_ATTR void VKAPI_CALL countedDestroyPool(VkDevice d, VkDescriptorPool p,
                                              const VkAllocationCallbacks* a) {
    gCalls.live["descriptor pool"] -= p != VK_NULL_HANDLE;
    real_vkDestroyDescriptorPool(d, p, a);
}

VKAPI_ATTR void VKAPI_CALL countedCopy(VkCommandBuffer cmd, VkBuffer b, VkImage i, VkImageLayout l,
                                       std::uint32_t n, const VkBufferImageCopy* regions) {
    for (std::uint32_t k = 0; k < n; ++k)
        ++(regions[k].imageOffset.y == 0 ? gCalls.wholeCopies : gCalls.rowCopies);
    real_vkCmdCopyBufferToImage(cmd, b, i, l, n, regions);
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL countingGetDeviceProcAddr(VkDevice d, const char* name) {
    gCalls.asked.insert(name);
    const struct {
        const char* name;
        PFN_vkVoidFunction* real;
        PFN_vkVoidFunction counted;
    } wrapped[] = {
#define VORLIK_WRAP(name, counted)                                                                 \
    {#name, reinterpret_cast<PFN_vkVoidFunction*>(&real_##name),                                   \
     reinterpret_cast<PFN_vkVoidFunction>(counted)}
        VORLIK_WRAP(vkQueueSubmit, countedSubmit),
        VORLIK_WRAP(vkQueueSubmit2, countedSubmit2),
        VORLIK_WRAP(vkQueueWaitIdle, countedQueueWait),
        VORLIK_WRAP(vkDeviceWaitIdle, countedDeviceWait),
        VORLIK_WRAP(vkWaitForFences, countedFenceWait),
        VORLIK_WRAP(vkCreateBuffer, countedCreateBuffer),
        VORLIK_WRAP(vkDestroyBuffer, countedDestroyBuffer),
        VORLIK_WRAP(vkCreateImage, countedCreateImage),
        VORLIK_WRAP(vkDestroyImage, countedDestroyImage),
        VORLIK_WRAP(vkAllocateMemory, countedAllocate),
        VORLIK_WRAP(vkFreeMemory, countedFree),
        VORLIK_WRAP(vkCreateGraphicsPipelines, countedCreatePipelines),
        VORLIK_WRAP(vkDestroyPipeline, countedDestroyPipeline),
        VORLIK_WRAP(vkCreateDescriptorPool, countedCreatePool),
        VORLIK_WRAP(vkDestroyDescriptorPool, countedDestroyPool),
        VORLIK_WRAP(vkCmdCopyBufferToImage, countedCopy),
#undef VORLIK_WRAP
    };
    const PFN_vkVoidFunction real = vkGetDeviceProcAddr(d, name);
    for (const auto& w : wrapped)
        if (std::strcmp(w.name, name) == 0) {
            *w.real = real;
            return real ? w.counted : nullptr;
        }
    return real;
}

//-----------------------------------------------------------------------------
// The pixels expected
//-----------------------------------------------------------------------------

// A scene of many colours and alphas under the band, rows bottom first.
std::vector<std::uint8_t> sceneOf(int w, int h) {
    std::vector<std::uint8_t> s(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &s[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 3 + y);
            p[1] = static_cast<std::uint8_t>(x + y * 5);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = static_cast<std::uint8_t>(255 - ((x + 2 * y) & 127));
        }
    return s;
}

std::vector<std::uint8_t> softwareOver(const ConsoleFrame& f, std::vector<std::uint8_t> pixels,
                                       int w, int h) {
    SoftwareRenderer software;
    software.setTarget(pixels.data(), w, h, w * 4, false);
    software.draw(f);
    return pixels;
}

double linearOf(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double srgbOf(double l) {
    return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}
std::uint8_t byteOf(double c) {
    return static_cast<std::uint8_t>(std::lround(std::min(1.0, std::max(0.0, c)) * 255.0));
}

// On an sRGB target: the band blended in linear light over the scene (its
// alpha channel as bytes), then the fills and glyphs over it as the software
// renderer draws them, with the band left out (alpha 0 keeps every byte).
std::vector<std::uint8_t> srgbOver(const ConsoleFrame& f, std::vector<std::uint8_t> pixels, int w,
                                   int h) {
    if (f.drawn) {
        const int x0 = std::max({f.bandRect[0], f.bandBox[0], 0});
        const int y0 = std::max({f.bandRect[1], f.bandBox[1], 0});
        const int x1 = std::min({f.bandRect[2], f.bandBox[0] + f.bandBox[2], w});
        const int y1 = std::min({f.bandRect[3], f.bandBox[1] + f.bandBox[3], h});
        const double a = std::lround(f.bandColor[3] * 255.0) / 255.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
                for (int c = 0; c < 3; ++c) {
                    const double s = linearOf(std::lround(f.bandColor[c] * 255.0) / 255.0);
                    p[c] = byteOf(srgbOf(a * s + (1 - a) * linearOf(p[c] / 255.0)));
                }
                p[3] = byteOf(a * a + (1 - a) * p[3] / 255.0);
            }
    }
    ConsoleFrame rest = f;
    rest.bandColor[3] = 0.0f;
    return softwareOver(rest, pixels, w, h);
}

// The first pixel more than `tolerance` off in a channel, or "" when none is.
std::string firstDifference(const std::vector<std::uint8_t>& want,
                            const std::vector<std::uint8_t>& got, int w, int tolerance) {
    if (want.size() != got.size())
        return "sizes differ";
    for (std::size_t i = 0; i < want.size(); ++i)
        if (std::abs(int(want[i]) - int(got[i])) > tolerance) {
            const std::size_t p = i / 4 * 4;
            return testing::PrintToString(
                testing::Message()
                << "pixel (" << (i / 4) % w << ", " << (i / 4) / w << "): " << int(got[p]) << ","
                << int(got[p + 1]) << "," << int(got[p + 2]) << "," << int(got[p + 3]) << " drawn, "
                << int(want[p]) << "," << int(want[p + 1]) << "," << int(want[p + 2]) << ","
                << int(want[p + 3]) << " expected");
        }
    return "";
}

//-----------------------------------------------------------------------------
// The fixture
//-----------------------------------------------------------------------------

struct Target {
    const char* name;
    VkFormat format;
    bool renderPass;
};
const Target kUnormPass = {"UNORM, render pass", VK_FORMAT_R8G8B8A8_UNORM, true};
const Target kUnormDynamic = {"UNORM, dynamic rendering", VK_FORMAT_R8G8B8A8_UNORM, false};
const Target kSrgbPass = {"sRGB, render pass", VK_FORMAT_R8G8B8A8_SRGB, true};
const Target kSrgbDynamic = {"sRGB, dynamic rendering", VK_FORMAT_R8G8B8A8_SRGB, false};

bool isSrgb(const Target& t) {
    return t.format == VK_FORMAT_R8G8B8A8_SRGB;
}

class VulkanRendererTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        gVulkanMessages.clear();
        gCalls = Calls();
        std::string why;
        if (!gpu.open(true, &why))
            GTEST_SKIP() << "no Vulkan device to test on: " << why;
        scene = sceneOf(kWidth, kHeight);
        gpu.done = [this](std::uint32_t slot, const std::vector<std::uint8_t>& pixels) {
            checkSlot(slot, pixels);
        };
    }
    void TearDown() override {
        renderer.release();
        gpu.close();
        if (!IsSkipped()) {
            EXPECT_EQ(gCalls.submits, 0) << "submissions by the renderer";
            EXPECT_EQ(gCalls.waits, 0) << "waits by the renderer";
            for (const char* name : {"vkQueueSubmit", "vkQueueSubmit2", "vkQueueWaitIdle",
                                     "vkDeviceWaitIdle", "vkWaitForFences"})
                EXPECT_EQ(gCalls.asked.count(name), 0u) << name << " asked for";
            for (const auto& kind : gCalls.live)
                EXPECT_EQ(kind.second, 0) << kind.first << " objects left after release()";
            EXPECT_TRUE(gVulkanMessages.empty())
                << gVulkanMessages.size()
                << " validation messages, the first: " << gVulkanMessages.front();
        }
        TempDirTest::TearDown();
    }

    VulkanRendererInfo infoOf(std::uint32_t slots) const {
        VulkanRendererInfo info;
        info.instance = gpu.instance;
        info.physicalDevice = gpu.physical;
        info.device = gpu.device;
        info.queueFamily = gpu.family;
        info.framesInFlight = slots;
        info.renderPass = gpu.renderPass;
        info.colorFormat = gpu.format;
        info.width = gpu.width;
        info.height = gpu.height;
        info.getDeviceProcAddr = countingGetDeviceProcAddr;
        return info;
    }

    void open(const Target& t, std::uint32_t slots) {
        target = t;
        ASSERT_TRUE(gpu.makeTarget(kWidth, kHeight, t.format, t.renderPass, slots));
        ASSERT_TRUE(renderer.restore(infoOf(slots)));
        expected.assign(slots, Expected());
    }

    // One frame of the console as it is, into slot `slot`; its pixels are
    // compared when the slot comes round again (or at finish()).
    void drawFrame(Console* c, const int viewport[4], std::uint32_t slot, const std::string& name) {
        ConsoleFrame frame;
        c->buildFrame(viewport, &frame);
        gpu.waitFor(slot); // the slot's last frame is compared with what it expected
        expected[slot].name = name;
        expected[slot].pixels = isSrgb(target) ? srgbOver(frame, scene, kWidth, kHeight)
                                               : softwareOver(frame, scene, kWidth, kHeight);
        gpu.frame(
            slot, scene, [&](VkCommandBuffer cmd) { renderer.upload(frame, cmd, slot); },
            [&](VkCommandBuffer cmd) { renderer.draw(frame, cmd, slot); });
    }

    void checkSlot(std::uint32_t slot, const std::vector<std::uint8_t>& pixels) {
        SCOPED_TRACE(expected[slot].name);
        const int tolerance = isSrgb(target) ? 1 : 0;
        EXPECT_EQ(firstDifference(expected[slot].pixels, pixels, kWidth, tolerance), "");
        ++checked;
    }

    struct Expected {
        std::string name;
        std::vector<std::uint8_t> pixels;
    };
    OffscreenVulkan gpu;
    VulkanRenderer renderer;
    Target target = kUnormPass;
    std::vector<std::uint8_t> scene;
    std::vector<Expected> expected;
    int checked = 0;
    FakeClock clock;
};

std::string utf8Of(char32_t cp) {
    std::string s;
    if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

// A console in the case's state at the case's time, made with no GL.
Console* consoleOf(const Case& c, FakeClock& clock) {
    clock.set(1000.0);
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    gConsole->scrollback.clear();
    c.prepare(gConsole);
    clock.advance(c.seconds);
    return gConsole;
}

TEST_F(VulkanRendererTest, DrawsEveryStateOfTheTableAsTheSoftwareRenderer) {
    const std::vector<Case> table = cases();
    for (const Target& t : {kUnormPass, kUnormDynamic})
        for (std::uint32_t slots = 1; slots <= 4; ++slots) {
            SCOPED_TRACE(testing::Message() << t.name << ", " << slots << " frames in flight");
            open(t, slots);
            std::uint32_t frame = 0;
            for (const Case& c : table) {
                const auto settings = settingsOf(c.settings);
                Console* console = consoleOf(c, clock);
                drawFrame(console, c.viewport, frame++ % slots, c.name);
                delete console;
            }
            gpu.finish();
            renderer.release();
        }
    EXPECT_EQ(checked, 2 * 4 * static_cast<int>(table.size())) << "every frame read back";
}

TEST_F(VulkanRendererTest, AnSrgbTargetStoresTheConsolesBytes) {
    const std::vector<Case> table = cases();
    for (const Target& t : {kSrgbPass, kSrgbDynamic}) {
        SCOPED_TRACE(t.name);
        open(t, 2);
        std::uint32_t frame = 0;
        for (const Case& c : table) {
            const auto settings = settingsOf(c.settings);
            Console* console = consoleOf(c, clock);
            drawFrame(console, c.viewport, frame++ % 2, c.name);
            delete console;
        }
        gpu.finish();
        renderer.release();
    }
}

// Extended mode's characters arrive a line per frame, so the atlas gains rows
// (and outgrows its image) while earlier frames are in flight; then the font
// size changes, a new generation, twice.
TEST_F(VulkanRendererTest, TheAtlasGrowsAndTheFontChangesBetweenFramesInFlight) {
    const int viewport[4] = {0, 0, kWidth, kHeight};
    for (std::uint32_t slots = 1; slots <= 4; ++slots) {
        SCOPED_TRACE(testing::Message() << slots << " frames in flight");
        open(kUnormPass, slots);
        clock.set(1000.0);
        new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
        gConsole->enableExtendedMode();
        clock.advance(1.5);
        ConsoleFrame probe;
        gConsole->buildFrame(viewport, &probe);
        const GlyphAtlas* atlas = probe.atlas;
        ASSERT_NE(atlas, nullptr);
        const std::uint64_t firstGeneration = atlas->generation;
        const int firstHeight = atlas->height;
        std::uint32_t frame = 0;
        for (int round = 0; round < 24; ++round) {
            std::string line = "line " + std::to_string(round) + ":";
            for (int k = 0; k < 12; ++k) { // Greek, Cyrillic and CJK, new ones every round
                const char32_t cps[3] = {char32_t(0x3B1 + (round * 12 + k) % 25),
                                         char32_t(0x430 + (round * 12 + k) % 32),
                                         char32_t(0x4E00 + round * 12 + k)};
                for (char32_t cp : cps)
                    line += utf8Of(cp);
            }
            gConsole->addLine(line.c_str(), LINE_TEXT);
            if (round == 16 || round == 20)
                gConsole->setFontSize(round == 16 ? 18 : 12);
            drawFrame(gConsole, viewport, frame++ % slots, "round " + std::to_string(round));
        }
        gConsole->buildFrame(viewport, &probe);
        EXPECT_GT(probe.atlas->height, firstHeight) << "the atlas grew";
        EXPECT_NE(probe.atlas->generation, firstGeneration) << "the font was made again";
        // A glyph added copies the rows from the open row up; a new font all of it.
        EXPECT_GT(gCalls.rowCopies, 0);
        EXPECT_GT(gCalls.wholeCopies, 0);
        // Once every slot has been recorded again, what the atlas outgrew is
        // gone: one atlas image, and per slot a vertex and a staging buffer.
        for (std::uint32_t i = 0; i < slots; ++i)
            drawFrame(gConsole, viewport, frame++ % slots, "each slot once more");
        EXPECT_EQ(gCalls.live["image"], 1);
        EXPECT_LE(gCalls.live["buffer"], static_cast<int>(2 * slots));
        gpu.finish();
        delete gConsole;
        renderer.release();
    }
}

// The zero the other tests expect means something: a fault of the test's own
// (a buffer with no usage) is reported through the same messenger.
TEST_F(VulkanRendererTest, TheValidationLayersReportAFault) {
    VkBufferCreateInfo bi{};
    bi.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    bi.size = 64;
    bi.usage = 0;
    VkBuffer buffer = VK_NULL_HANDLE;
    vkCreateBuffer(gpu.device, &bi, nullptr, &buffer);
    if (buffer)
        vkDestroyBuffer(gpu.device, buffer, nullptr);
    EXPECT_FALSE(gVulkanMessages.empty());
    gVulkanMessages.clear();
}

// A new swapchain: restore() on the same device keeps the pipeline when the
// format, samples and render pass are the same, and makes one for a new
// format. A lost device: release() destroys all the renderer made, and
// restore() on a new device draws the same pixels again.
TEST_F(VulkanRendererTest, ANewSwapchainAndALostDeviceGoThroughReleaseAndRestore) {
    const Case c = cases().front();
    const auto drawCase = [&](std::uint32_t slot, const char* name) {
        const auto settings = settingsOf(c.settings);
        Console* console = consoleOf(c, clock);
        drawFrame(console, c.viewport, slot, name);
        delete console;
    };
    open(kUnormDynamic, 2);
    drawCase(0, "first swapchain");
    drawCase(1, "first swapchain, second slot");
    gpu.finish();

    int pipelines = gCalls.pipelines;
    ASSERT_TRUE(gpu.makeTarget(kWidth, kHeight, kUnormDynamic.format, false, 2));
    ASSERT_TRUE(renderer.restore(infoOf(2)));
    EXPECT_EQ(gCalls.pipelines, pipelines) << "the same format: the same pipeline";
    drawCase(0, "a new swapchain of the same format");
    gpu.finish();

    target = kSrgbDynamic;
    ASSERT_TRUE(gpu.makeTarget(kWidth, kHeight, kSrgbDynamic.format, false, 2));
    ASSERT_TRUE(renderer.restore(infoOf(2)));
    EXPECT_EQ(gCalls.pipelines, pipelines + 1) << "a new format: a new pipeline";
    drawCase(1, "a new swapchain in sRGB");
    gpu.finish();

    renderer.release();
    EXPECT_FALSE(renderer.ready());
    for (const auto& kind : gCalls.live)
        EXPECT_EQ(kind.second, 0) << kind.first << " objects left after release()";
    gpu.close();
    std::string why;
    ASSERT_TRUE(gpu.open(true, &why)) << why;
    target = kUnormPass;
    ASSERT_TRUE(gpu.makeTarget(kWidth, kHeight, kUnormPass.format, true, 3));
    ASSERT_TRUE(renderer.restore(infoOf(3)));
    expected.assign(3, Expected());
    for (std::uint32_t slot = 0; slot < 3; ++slot)
        drawCase(slot, "a new device");
    gpu.finish();
    EXPECT_EQ(checked, 7) << "every frame read back";
}

// Out of order or out of time, the renderer records nothing and the scene
// stays: a draw() with no upload() of its frame, an upload() and draw() before
// restore() or after release(), and a slot past the frames in flight.
TEST_F(VulkanRendererTest, WhatCannotBeDrawnRecordsNothing) {
    const Case c = cases().front();
    const auto settings = settingsOf(c.settings);
    Console* console = consoleOf(c, clock);
    ConsoleFrame frame;
    console->buildFrame(c.viewport, &frame);
    const struct {
        const char* name;
        bool restored, upload;
        std::uint32_t slot;
    } table[] = {
        {"draw with no upload", true, false, 0},
        {"a slot past the frames in flight", true, true, 2},
        {"released", false, true, 0},
    };
    ASSERT_TRUE(gpu.makeTarget(kWidth, kHeight, kUnormPass.format, true, 1));
    expected.assign(1, Expected());
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        if (t.restored)
            ASSERT_TRUE(renderer.restore(infoOf(2)));
        else
            renderer.release();
        gpu.waitFor(0);
        expected[0] = {t.name, scene};
        gpu.frame(
            0, scene,
            [&](VkCommandBuffer cmd) {
                if (t.upload)
                    renderer.upload(frame, cmd, t.slot);
            },
            [&](VkCommandBuffer cmd) { renderer.draw(frame, cmd, t.slot); });
    }
    gpu.finish();
    EXPECT_EQ(checked, 3) << "every frame read back";
    delete console;
}

} // namespace
} // namespace test
} // namespace vorlik
