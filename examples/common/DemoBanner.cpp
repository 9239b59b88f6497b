/*
 * Prints an example's start-up text through the global console, whose pointer is used without a
 * test, so the console must exist first. One StartUpText is handed down to the banner, help and
 * tips helpers in turn, and their order is the order of the lines shown. Its extended flag decides
 * how the help is run and how many tips follow.
 */
#include "DemoBanner.h"

#include "DemoVariables.h"

#include <vorlik/Console.h>

namespace vorlik {
namespace demo {

const char* const kSavesOnEscapeOnly =
    "PRESS ESCAPE TO EXIT \n(console variables are not saved if this is not done)...\n";
const char* const kSavesOnEscapeOrClose = "PRESS ESCAPE TO EXIT \n(console variables are saved "
                                          "when you press Escape or close the window)...\n";
const char* const kRestoredOnRestart =
    "(exit the app and reload and your transparency value will be restored!!)";

namespace {

// Each text goes to standard output as well as to the console.
void printBanner(const StartUpText& text) {
    gConsole->printBoth("Vorlik %s Example App version %f\n", text.toolkit,
                        static_cast<double>(kVersion));
    gConsole->printBoth("Written by the vorlik developers\n");
    gConsole->printBoth("New releases: see the vorlik project's home page\n\n");
    // The host's text goes in as an argument, not as the format, so a percent sign in it would
    // print as it stands.
    gConsole->printBoth("%s", text.leaving);
}

void showHelp(bool extended) {
    if (extended) {
        gConsole->executeQuietly("help");
        return;
    }
    // The carriage return comes last because it is the key that enters the word typed before it.
    for (char key : {'h', 'e', 'l', 'p', '\r'})
        gConsole->processKey(key);
}

void printTips(const StartUpText& text) {
    gConsole->print("%s", "");
    gConsole->print("Tip: try adjusting the transparency of the console by setting "
                    "'console.blend'");
    gConsole->print("%s", text.restored);
    // Classic mode stops after the transparency tip.
    if (!text.extended)
        return;
    gConsole->print("Tip: quotes keep spaces in a text: player.name = \"The Big One\"");
    // Colour escapes in printed text draw as colours in extended mode.
    if (text.colourTip)
        gConsole->print("Tip: \x1b[92mShift-drag\x1b[0m or a double click selects text, "
                        "\x1b[92mCtrl-Shift-C\x1b[0m copies it");
}

} // namespace

void showStartUpText(const StartUpText& text) {
    if (text.extended)
        declarePlayerName();
    printBanner(text);
    showHelp(text.extended);
    printTips(text);
}

} // namespace demo
} // namespace vorlik
