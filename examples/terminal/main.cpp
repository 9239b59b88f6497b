// vorlik-tty-demo: how a program with no window (a dedicated server, a tool)
// puts the console on its terminal, step by step, in extended mode.
//
// Try: Tab on an empty line, "Player.Name = Anna", Up, Ctrl-R and a few
// letters, "server.say hello" (a worker thread prints it a moment later),
// "find server", and Ctrl-D, "quit" or Ctrl-C to leave; the values and the
// commands are back on the next run.
//
// As a service: `vorlik-tty-demo < /dev/null > server.log &` (or under a
// service manager, or detached with setsid) serves on with no input, its lines
// on standard output and, with "console.log 1", in vorlik.log; SIGTERM or
// SIGINT ends it, saving "cvar.ini". Piped commands run, and the program
// ends with them: `printf 'Player.Name = Anna\n' | vorlik-tty-demo`.
#include <vorlik/CVar.h>
#include <vorlik/Command.h>
#include <vorlik/Console.h>
#include <vorlik/TerminalBackend.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace vorlik;

namespace {

const float kDemoVersion = 0.5f;

// Step 1: declare variables anywhere, even at namespace scope. The registry
// keeps them; "cvar.ini" brings back the values of the last run.
CVar gPlayerName("player.name", "player");
CVar gTickRate("server.tick_rate", 20, CVarOptions().describe("Server ticks a second").range(1, 1000));
CVar gGravity("server.gravity", 9.81f);

// A server's own thread, which prints as its threads would log: the console
// queues the lines and the terminal shows them at its next poll, with no key.
class Worker {
public:
    ~Worker() { stop(); } // "exit" ends the process from a key: joined at exit
    void say(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        texts.push_back(text);
        wake.notify_one();
    }
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            wake.notify_one();
        }
        if (thread.joinable())
            thread.join();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            if (texts.empty()) {
                wake.wait(lock);
                continue;
            }
            // A moment later, when the prompt is back: the line lands above it.
            wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping; });
            const std::string text = texts.front();
            texts.pop_front();
            consolePrint("[worker] %s", text.c_str()); // any thread, at any time
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> texts;
    bool stopping = false;
    std::thread thread;
};

Worker gWorker;

// "server.say <words>": the worker prints the words.
const char* sayFunction(std::vector<std::string>* args) {
    if (args->empty())
        return "Give the words to say: server.say hello";
    std::string text;
    for (const std::string& word : *args)
        text += (text.empty() ? "" : " ") + word;
    gWorker.say(text);
    return "";
}

} // namespace

int main() {
    // Step 2: create the console with no renderer: no window, no GL context,
    // no GL call. It loads "cvar.ini" and sets gConsole. Then extended mode:
    // capitals as typed, ';', "Did you mean", the history of earlier runs,
    // find, echo, exec and "autoexec.cfg".
    new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    CVar("server.say", sayFunction,
         CVarOptions().describe("server.say WORDS: a worker thread prints the words"));
    gConsole->enableExtendedMode();
    // A typed command: the console checks the map against the host's list and
    // the player count against its range before the call, shows the signature
    // over the prompt as the line is typed, and Tab completes the map.
    commandValues("server.maps", [] { return std::vector<std::string>{"dm1", "dm2", "ctf1"}; });
    command("map", "name:enum(server.maps) players:int=8[1..64]",
            [](const CommandArgs& args) {
                consolePrint("Map %s for %d players", args.getString("name").c_str(),
                             args.getInt("players"));
                return std::string();
            },
            CVarOptions().describe("changes the map"));

    // Step 3: what "help" says of this program, before the commands it lists.
    gConsole->setHelpText("Vorlik terminal example: a server's console on its terminal\n"
                          "Ctrl-D on an empty line, \"quit\", Ctrl-C or SIGTERM saves and exits");

    // Step 4: attach the terminal: raw mode, the prompt row below the lines.
    // Piped input (`echo help | vorlik-tty-demo`) runs line by line instead.
    TerminalBackend terminal(gConsole);

    // Step 5: what the console shows first; printed above the prompt.
    gConsole->print("Vorlik terminal example version %f", static_cast<double>(kDemoVersion));
    gConsole->print("Ctrl-D on an empty line, \"quit\" or Ctrl-C saves and exits");
    // "help" as start-up text: kept out of the history, so the first Up of a
    // run recalls what the user typed last time.
    gConsole->executeQuietly("help");

    // Step 6: run. poll waits for keys at most one tick, then the server's
    // tick would run; lines printed meanwhile, by any thread, show at once.
    // With no input at all (/dev/null) it waits the tick too, and serves on.
    long long ticks = 0;
    while (terminal.poll(1000 / gTickRate.getInt()))
        ++ticks; // the server's work goes here

    // Step 7: clean up in reverse: the worker stops printing, the terminal is
    // given back as it was, and deleting the console writes "cvar.ini".
    gWorker.stop();
    terminal.detach();
    delete gConsole;
    return 0;
}
