// The GLFW Vulkan example as a real program under Xvfb (lavapipe presents to
// the X server), driven by xdotool: it starts with its console open over the
// triangle, the backquote closes and opens it, and an assignment typed at the
// prompt is saved to "cvar.ini" when Escape ends the program.
#include "OffscreenVulkan.h"
#include "XProgram.h"

#include <chrono>
#include <string>
#include <thread>

namespace vorlik {
namespace test {
namespace {

class GlfwVulkanHost : public XProgramTest {
protected:
    void SetUp() override {
#if !defined(VORLIK_GLFW_VULKAN_DEMO_PATH)
        GTEST_SKIP() << "vorlik-glfw-vulkan-demo was not built: GLFW or Vulkan was not found";
#else
        OffscreenVulkan probe; // the example needs a device as much as the tests do
        std::string why;
        if (!probe.open(false, &why))
            GTEST_SKIP() << "no Vulkan device for the example: " << why;
        probe.close();
        XProgramTest::SetUp();
#endif
    }
};

TEST_F(GlfwVulkanHost, StartsOpenTheBackquoteTogglesAndATypedAssignmentIsSaved) {
#if defined(VORLIK_GLFW_VULKAN_DEMO_PATH)
    const int kBandBottom = 450; // first window row (from the top) below the open band
    const auto isText = [](Rgb c) { return c.r > 180 && c.g > 180 && c.b < 100; }; // yellow
    startProgram(VORLIK_GLFW_VULKAN_DEMO_PATH, "Vorlik GLFW Vulkan Demo");
    waitForOpenBand();
    Shot open = shot();
    ASSERT_EQ(open.w, kWidth);
    EXPECT_EQ(open.count(700, 2, 796, kBandBottom - 2, [](Rgb c) { return !isBand(c); }), 0)
        << "the band, right of the text";
    EXPECT_GT(open.count(0, 2, 700, kBandBottom - 20, isText), 500) << "no text on the band";
    EXPECT_GT(open.count(300, kBandBottom + 2, 500, kHeight, isDrawn), 1000) << "no triangle";

    const int triangle = closedConsoleCoverage(); // the backquote closes it
    EXPECT_GT(triangle, 10000) << "the triangle alone";
    key("grave"); // and opens it again
    waitForOpenBand();
    type("triangle.size = 2");
    key("Return Escape");
    ASSERT_EQ(exitStatus(), 0);
    EXPECT_NE(readFile("cvar.ini").find("2 triangle.size 2.000000\n"), std::string::npos)
        << readFile("cvar.ini");
#endif
}

// A new window size: the example makes a new swapchain and restores the
// renderer with it, and the band covers three quarters of the new height.
TEST_F(GlfwVulkanHost, ANewWindowSizeGetsANewSwapchainAndTheBandFollows) {
#if defined(VORLIK_GLFW_VULKAN_DEMO_PATH)
    startProgram(VORLIK_GLFW_VULKAN_DEMO_PATH, "Vorlik GLFW Vulkan Demo");
    waitForOpenBand();
    xdo("windowsize " + window + " 640 480");
    const auto resized = [](const Shot& s) {
        return s.w == 640 && s.h == 480 && isBand(s.at(620, 355)) && !isBand(s.at(620, 365));
    };
    Shot s = shot();
    for (int tries = 0; tries < 300 && !resized(s); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        s = shot();
    }
    EXPECT_TRUE(resized(s)) << "the window is " << s.w << " x " << s.h;
    key("Escape");
    EXPECT_EQ(exitStatus(), 0);
#endif
}

} // namespace
} // namespace test
} // namespace vorlik
