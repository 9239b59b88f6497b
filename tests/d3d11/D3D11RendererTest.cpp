// The Direct3D 11 renderer as the console's renderer: every console state of
// the renderers' table drawn over a scene of many colours, in the viewport the
// host set, against the software renderer's pixels over the same scene (equal,
// byte for byte); and the context's state as the host left it.
#include "ConsoleStates.h"
#include "TestSupport.h"

#include <vorlik/Console.h>
#include <vorlik/D3D11Renderer.h>
#include <vorlik/Renderer.h>

#include <d3d11.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

// The pointer is taken by reference and nulled, so a second call on it does nothing. That lets
// dropDevice() run after a makeDevice() that stopped half way, and again in TearDown().
template <class T> void releaseCom(T*& p) {
    if (p)
        p->Release();
    p = nullptr;
}

// A scene of many colours and alphas under the band, rows bottom first.
std::vector<std::uint8_t> sceneOf(int w, int h) {
    std::vector<std::uint8_t> s(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The casts keep the low eight bits, so the channels wrap: x = 100, y = 0 gives 300,
            // stored as 44. Alpha subtracts at most 127 from 255 and so stays between 128 and 255.
            std::uint8_t* p = &s[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 3 + y);
            p[1] = static_cast<std::uint8_t>(x + y * 5);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = static_cast<std::uint8_t>(255 - ((x + 2 * y) & 127));
        }
    return s;
}

class D3D11RendererTest : public TempDirTest {
protected:
    // A skip here leaves the scene empty and the test body unrun, but GoogleTest still calls
    // TearDown(), which releases whatever makeDevice() had created before it failed.
    void SetUp() override {
        TempDirTest::SetUp();
        if (!makeDevice())
            GTEST_SKIP() << "no Direct3D 11 device to test on";
        scene = sceneOf(kWidth, kHeight);
    }
    // A test's renderer is a local of its body, so it is destroyed before the device it draws with
    // is released here.
    void TearDown() override {
        dropDevice();
        TempDirTest::TearDown();
    }

    // The device, its context and an 800 x 600 UNORM target with its read-back copy.
    bool makeDevice() {
        D3D_FEATURE_LEVEL level;
        if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                     D3D11_SDK_VERSION, &device, &level, &context)))
            return false;
        D3D11_TEXTURE2D_DESC td{};
        td.Width = kWidth;
        td.Height = kHeight;
        td.MipLevels = td.ArraySize = 1;
        td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        td.SampleDesc.Count = 1;
        td.Usage = D3D11_USAGE_DEFAULT;
        td.BindFlags = D3D11_BIND_RENDER_TARGET;
        // The && stops at the first failure, so no view is asked for on a null texture. Objects
        // already made stay in the members for dropDevice() to release.
        bool ok = SUCCEEDED(device->CreateTexture2D(&td, nullptr, &target)) &&
                  SUCCEEDED(device->CreateRenderTargetView(target, nullptr, &view));
        // The same description serves the read-back copy, since CopyResource needs equal size and
        // format. A staging texture may have no bind flags, hence the 0.
        td.Usage = D3D11_USAGE_STAGING;
        td.BindFlags = 0;
        td.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        return ok && SUCCEEDED(device->CreateTexture2D(&td, nullptr, &staging));
    }
    // The pointers end up null, so makeDevice() can fill them again within a test.
    void dropDevice() {
        releaseCom(staging);
        releaseCom(view);
        releaseCom(target);
        releaseCom(context);
        releaseCom(device);
    }

    // The scene into the target (its rows run top first).
    void drawScene() {
        std::vector<std::uint8_t> top(scene.size());
        const std::size_t row = kWidth * 4;
        // The bottom scene row, index 0, lands in the last texture row: for a height of 600, y = 0
        // copies scene row 599.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&top[y * row], &scene[(kHeight - 1 - y) * row], row);
        context->UpdateSubresource(target, 0, nullptr, top.data(), static_cast<UINT>(row), 0);
    }

    // The target's pixels, rows bottom first.
    std::vector<std::uint8_t> readBack() {
        // A default-usage texture can't be mapped for reading, so the pixels go through the
        // staging copy. Map then waits until the GPU has finished the drawing and the copy.
        context->CopyResource(staging, target);
        D3D11_MAPPED_SUBRESOURCE m;
        std::vector<std::uint8_t> pixels(scene.size());
        // On failure the result is all zeros. Its alpha of 0 occurs nowhere in the scene, so the
        // comparison shows a difference wherever the scene is left uncovered.
        if (FAILED(context->Map(staging, 0, D3D11_MAP_READ, 0, &m)))
            return pixels;
        const std::size_t row = kWidth * 4;
        // The driver may pad rows, so the source steps by RowPitch while only the pixels' own
        // bytes are copied. The row order is flipped back to that of the scene.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[y * row],
                        static_cast<const std::uint8_t*>(m.pData) + (kHeight - 1 - y) * m.RowPitch,
                        row);
        context->Unmap(staging, 0);
        return pixels;
    }

    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ID3D11Texture2D* target = nullptr;
    ID3D11Texture2D* staging = nullptr;
    ID3D11RenderTargetView* view = nullptr;
    std::vector<std::uint8_t> scene;
    FakeClock clock;
};

// Returns an empty string when all bytes match. Otherwise it names the pixel holding the first
// differing byte, with y counted from the bottom: at width 800, byte 3206 belongs to pixel 801,
// which is (1, 1), and its channels start at byte 3204. The second picture must be at least as
// long as the first.
std::string firstDifference(const std::vector<std::uint8_t>& want,
                            const std::vector<std::uint8_t>& got) {
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i]) {
            const std::size_t p = i / 4 * 4;
            return testing::PrintToString(
                testing::Message()
                << "pixel (" << (i / 4) % kWidth << ", " << (i / 4) / kWidth << "): " << int(got[p])
                << "," << int(got[p + 1]) << "," << int(got[p + 2]) << "," << int(got[p + 3])
                << " drawn, " << int(want[p]) << "," << int(want[p + 1]) << "," << int(want[p + 2])
                << "," << int(want[p + 3]) << " expected");
        }
    return "";
}

TEST_F(D3D11RendererTest, DrawsEveryStateOfTheTableAsTheSoftwareRendererAndKeepsTheState) {
    D3D11Renderer renderer(device, context);
    ASSERT_TRUE(renderer.ready()) << "the shaders did not compile";
    // One renderer and one context serve all cases, so state left behind by one case would also
    // reach the next.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // The frame the software renderer draws from, at the same time.
        std::vector<std::uint8_t> want = scene;
        {
            const auto settings = settingsOf(c.settings);
            // Both consoles start at the same clock time, get the same preparation and age by the
            // same seconds. Otherwise anything that depends on time could differ between the two
            // pictures.
            clock.set(1000.0);
            new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
            gConsole->scrollback.clear();
            c.prepare(gConsole);
            clock.advance(c.seconds);
            ConsoleFrame frame;
            gConsole->buildFrame(c.viewport, &frame);
            SoftwareRenderer software;
            software.setTarget(want.data(), kWidth, kHeight, kWidth * 4, false);
            software.draw(frame);
            delete gConsole;
        }
        // The host's state: its viewport (top left origin) and no blend state.
        drawScene();
        context->OMSetRenderTargets(1, &view, nullptr);
        // The case's viewport counts y from the bottom, Direct3D from the top. With a height of
        // 600, y = 50 and height 400 become a top edge of 600 - 50 - 400 = 150.
        const D3D11_VIEWPORT hostViewport{float(c.viewport[0]),
                                          float(kHeight - c.viewport[1] - c.viewport[3]),
                                          float(c.viewport[2]),
                                          float(c.viewport[3]),
                                          0.0f,
                                          1.0f};
        context->RSSetViewports(1, &hostViewport);
        context->OMSetBlendState(nullptr, nullptr, 0xffffffffu);
        {
            const auto settings = settingsOf(c.settings);
            clock.set(1000.0);
            new Console(nullptr, nullptr, 12, 0.75f, &renderer);
            gConsole->scrollback.clear();
            c.prepare(gConsole);
            clock.advance(c.seconds);
            gConsole->render();
            delete gConsole;
        }
        EXPECT_EQ(firstDifference(want, readBack()), "");
        // The count goes in as the room in the array and comes back as the number of viewports.
        UINT count = 1;
        D3D11_VIEWPORT after{};
        context->RSGetViewports(&count, &after);
        // The struct is six floats without padding, so comparing bytes demands exactly the values
        // set.
        EXPECT_EQ(std::memcmp(&after, &hostViewport, sizeof after), 0) << "the viewport";
        ID3D11BlendState* blend = nullptr;
        float factor[4];
        UINT mask = 0;
        // The getters add a reference to what they return, which releaseCom() gives back; it
        // accepts the expected null too.
        context->OMGetBlendState(&blend, factor, &mask);
        EXPECT_EQ(blend, nullptr) << "the blend state";
        releaseCom(blend);
        ID3D11PixelShader* ps = nullptr;
        context->PSGetShader(&ps, nullptr, nullptr);
        EXPECT_EQ(ps, nullptr) << "the pixel shader";
        releaseCom(ps);
    }
}

// Handles code points from 0x80 to 0xFFFF, in two or three bytes: 0x3B1 becomes CE B1, and 0x4E00
// becomes E4 B8 80.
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

// Extended mode's characters arrive a line per frame, so the atlas gains rows
// and outgrows its texture; the font size changes twice; then the device is
// made anew around release() and restore(). Every frame is the software
// renderer's, drawn from the same console's frame.
TEST_F(D3D11RendererTest, TheAtlasGrowsTheFontChangesAndANewDeviceDrawsTheSame) {
    D3D11Renderer renderer(device, context);
    ASSERT_TRUE(renderer.ready());
    const int viewport[4] = {0, 0, kWidth, kHeight};
    const D3D11_VIEWPORT whole{0.0f, 0.0f, float(kWidth), float(kHeight), 0.0f, 1.0f};
    clock.set(1000.0);
    new Console(nullptr, nullptr, 12, 0.75f, &renderer);
    gConsole->enableExtendedMode();
    clock.advance(1.5);
    gConsole->render();
    const int firstHeight = gConsole->atlas().height;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::string line = "line " + std::to_string(round) + ":";
        // The first character cycles through 25 letters, all seen by round 2. The second is new
        // each time, 192 over the 16 rounds, so every round needs glyphs not yet drawn.
        for (int k = 0; k < 12; ++k)
            line += utf8Of(char32_t(0x3B1 + (round * 12 + k) % 25)) +
                    utf8Of(char32_t(0x4E00 + round * 12 + k));
        gConsole->addLine(line.c_str(), LINE_TEXT);
        // Rounds 8 to 10 run at size 18, the rest at 12, so the heights compared at the end belong
        // to the same font size.
        if (round == 8 || round == 11)
            gConsole->setFontSize(round == 8 ? 18 : 12);
        if (round == 13) { // the device lost: a new one, and a new target on it
            // The renderer lets go of its objects while the old device still exists, and takes the
            // new pointers only once makeDevice() has succeeded.
            renderer.release();
            dropDevice();
            ASSERT_TRUE(makeDevice());
            ASSERT_TRUE(renderer.restore(device, context));
        }
        drawScene();
        // Set in each round, because the context made in round 13 starts without a target or
        // viewport.
        context->OMSetRenderTargets(1, &view, nullptr);
        context->RSSetViewports(1, &whole);
        gConsole->render();
        const std::vector<std::uint8_t> got = readBack();
        ConsoleFrame frame;
        // The clock has not moved since render(), so this frame describes the same moment as the
        // pixels just read.
        gConsole->buildFrame(viewport, &frame);
        std::vector<std::uint8_t> want = scene;
        SoftwareRenderer software;
        software.setTarget(want.data(), kWidth, kHeight, kWidth * 4, false);
        software.draw(frame);
        EXPECT_EQ(firstDifference(want, got), "");
    }
    EXPECT_GT(gConsole->atlas().height, firstHeight) << "the atlas grew";
    delete gConsole;
}

} // namespace
} // namespace test
} // namespace vorlik
