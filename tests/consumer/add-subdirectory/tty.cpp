// The terminal backend as a server would use it: a console with no GL, a
// function of the program's own, the lines of standard input run, the output
// printed. Ends with its input.
#include <vorlik/TerminalBackend.h>

#include <cstdlib>

namespace {

// "add 1 2": the sum of the arguments.
const char* add(std::vector<std::string>* args) {
    float sum = 0.0f;
    for (const std::string& arg : *args)
        sum += std::strtof(arg.c_str(), nullptr);
    vorlik::gConsole->print("Sum: %f\n", static_cast<double>(sum));
    return "";
}

} // namespace

int main() {
    new vorlik::Console(nullptr, nullptr, 12, 0.75f, vorlik::ConsoleRenderer::Headless);
    vorlik::CVar("add", add);
    vorlik::gConsole->scrollback.clear(); // only what the input's lines print
    vorlik::TerminalBackend terminal;
    while (terminal.poll(50)) {
    }
    terminal.detach();
    delete vorlik::gConsole;
    return 0;
}
