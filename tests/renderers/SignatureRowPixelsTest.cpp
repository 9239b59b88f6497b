// The signature row drawn by the fixed-function renderer against expected
// pixels: while the line names a typed command, its signature in the
// functions' colour takes the row over the prompt and the scrollback moves up
// a row; the software renderer draws the same pixels from the same frame.
#include "ExpectedFrame.h"

#include <vorlik/Command.h>
#include <vorlik/Console.h>
#include <vorlik/Renderer.h>

#include <string>
#include <vector>

namespace vorlik {
namespace test {
namespace {

class SignatureRowPixels : public ConsoleGLTest {
protected:
    void SetUp() override {
        ConsoleGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gConsole->enableExtendedMode();
        gConsole->scrollback.clear();
        commandValues("items", [] { return std::vector<std::string>{"sword", "shield"}; });
        ASSERT_TRUE(command("give", "item:enum(items) count:int=1[1..99]",
                            [](const CommandArgs&) { return std::string(); }));
        gConsole->addLine("hello", LINE_TEXT);
        clock.advance(1.5); // settled, and the next frame shows the cursor
    }
};

TEST_F(SignatureRowPixels, TheRowShowsOverThePromptWhileTheLineNamesTheCommand) {

    const struct Case {
        const char* typed;
        const char* signature; // null: no row
    } cases[] = {
        {"give ", "give *<item:enum>* [count:int=1]   item: sword|shield"},
        {"sword ", "give <item:enum> *[count:int=1]*   count: 1..99"},
        {"", nullptr},
    };
    std::string line;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (*c.typed) {
            gConsole->typeText(c.typed);
            line += c.typed;
        } else {
            gConsole->commandLine.clear();
            line.clear();
        }
        ExpectedFrame f;
        f.band = {1, 150, kWidth - 1, 599};
        f.textBox = {1, 151, kWidth + 1, 593};
        f.texts.push_back({4, 156, "] " + line + "_", rgbOf(gConsole->commandColor)});
        int y = 174;
        if (c.signature) {
            f.texts.push_back({5, y, c.signature, rgbOf(gConsole->functionColor)});
            y += 17;
        }
        f.texts.push_back({5, y, "hello", rgbOf(gConsole->textColor)});
        renderAndExpect(gConsole, f);

        ConsoleFrame frame;
        const int viewport[4] = {0, 0, kWidth, kHeight};
        gConsole->buildFrame(viewport, &frame);
        clearToScene();
        gConsole->render();
        const Pixels drawn;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
        const Rgb scene = sceneRgb();
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<std::uint8_t>(scene.r);
            pixels[i + 1] = static_cast<std::uint8_t>(scene.g);
            pixels[i + 2] = static_cast<std::uint8_t>(scene.b);
            pixels[i + 3] = 255;
        }
        SoftwareRenderer software;
        software.setTarget(pixels.data(), kWidth, kHeight, kWidth * 4, false);
        software.draw(frame);
        int differ = 0;
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(py) * kWidth + px) * 4];
                differ += Rgb{p[0], p[1], p[2]} != drawn.at(px, py);
            }
        EXPECT_EQ(differ, 0) << "the software renderer draws what GL draws";
        clock.advance(1.5); // the next frame shows the cursor again
    }
}

} // namespace
} // namespace test
} // namespace vorlik
