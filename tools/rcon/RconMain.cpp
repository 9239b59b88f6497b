// vorlik-rcon: a remote console's client.
//
//   vorlik-rcon HOST[:PORT] [--secret-file F] [COMMAND...]
//
// With a command: runs it, prints its lines (error lines on standard error)
// and exits 0, or 1 when a line of the reply was an error, or 2 when the
// connection or the authentication failed. Without one: the console on this
// terminal, its lines running on the server, Tab completing the server's
// names, Up and Down walking this session's commands; Ctrl-D leaves.
#include <vorlik/RemoteConsole.h>
#include <vorlik/TerminalBackend.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vorlik;

constexpr std::uint16_t kDefaultPort = 28000;
const char* const kUsage = "usage: vorlik-rcon HOST[:PORT] [--secret-file F] [COMMAND...]\n";

struct Arguments {
    std::string host;
    std::uint16_t port = kDefaultPort;
    std::string secretFile = "remote.key";
    std::string command; // the words after the address, joined by spaces; "" interactive
};

bool parseArguments(int argc, char** argv, Arguments* out) {
    std::vector<std::string> words;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (options && word == "--") {
            options = false;
        } else if (options && word == "--secret-file" && i + 1 < argc) {
            out->secretFile = argv[++i];
        } else if (options && word.compare(0, 14, "--secret-file=") == 0) {
            out->secretFile = word.substr(14);
        } else if (options && word.size() > 1 && word[0] == '-' && out->host.empty()) {
            return false;
        } else if (out->host.empty()) {
            if (!parseRemoteAddress(word, &out->host, &out->port))
                return false;
        } else {
            words.push_back(word);
        }
    }
    for (const std::string& word : words)
        out->command += (out->command.empty() ? "" : " ") + word;
    return !out->host.empty();
}

// A line as it goes to a terminal: its closing line breaks left out (each
// line ends with one of its own), and no control character, so that no text
// a server sends can move the cursor or change the terminal's modes. To a
// pipe or a file the text goes as it came.
std::string shownText(std::string text, bool terminal) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (terminal)
        for (char& c : text)
            if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127)
                c = '?';
    return text;
}

int runOnce(RemoteClient& client, const std::string& command) {
    bool failed = false;
    const bool outTerminal = isatty(1), errTerminal = isatty(2);
    const bool ok = client.run(
        command,
        [&](const std::string& text, int flags) {
            const bool error = (flags & LINE_ERROR) != 0;
            const std::string shown = shownText(text, error ? errTerminal : outTerminal);
            std::fprintf(error ? stderr : stdout, "%s\n", shown.c_str());
        },
        &failed);
    if (!ok) {
        std::fprintf(stderr, "vorlik-rcon: %s\n", client.error().c_str());
        return 2;
    }
    return failed ? 1 : 0;
}

// A name the server knows, registered here so that Tab completes it; every
// line runs on the server, so this never does.
const char* serverName(std::vector<std::string>*) {
    return "";
}

// A name the console here already has (its own built-ins, its variables)
// keeps its registration: Tab completes it all the same.
void registerNames(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (!cvarExists(name))
            CVar(name, serverName);
}

// The local console keeps its "cvar.ini" in a folder of its own, not in the
// user's working directory: it holds nothing but the server's names.
struct PrivateFolder {
    std::string path, previous;
    bool enter() {
        char cwd[PATH_MAX];
        char pattern[] = "/tmp/vorlik-rcon-XXXXXX";
        if (!getcwd(cwd, sizeof cwd) || !mkdtemp(pattern))
            return false;
        previous = cwd;
        path = pattern;
        return chdir(path.c_str()) == 0;
    }
    ~PrivateFolder() {
        if (path.empty())
            return;
        if (chdir(previous.c_str()) != 0)
            return;
        std::remove((path + "/cvar.ini").c_str());
        rmdir(path.c_str());
    }
};

int runInteractive(RemoteClient& client, const Arguments& args) {
    std::vector<std::string> names;
    if (!client.names("", &names)) {
        std::fprintf(stderr, "vorlik-rcon: %s\n", client.error().c_str());
        return 2;
    }
    PrivateFolder folder;
    if (!folder.enter()) {
        std::fprintf(stderr, "vorlik-rcon: cannot make a private folder\n");
        return 2;
    }
    registerNames(names);
    Console* console = new Console(nullptr, nullptr, 12, 0.75f, ConsoleRenderer::Headless);
    bool lost = false;
    const int shown = LINE_TEXT | LINE_FUNCTION | LINE_ERROR | LINE_WARNING;
    console->setCommandRunner([&](const std::string& line) {
        auto show = [&](const std::string& text, int flags) {
            console->addLine(text.c_str(), (flags & shown) ? (flags & shown) : LINE_TEXT);
        };
        std::vector<std::string> now;
        if (!client.run(line, show) || !client.names("", &now)) {
            console->addLine(("vorlik-rcon: " + client.error()).c_str(), LINE_ERROR);
            lost = true;
            return;
        }
        registerNames(now); // a command may have registered more
    });
    console->print("connected to %s port %u: Tab completes the server's names, Ctrl-D leaves",
                   args.host.c_str(), unsigned(args.port));
    TerminalBackend terminal(console);
    while (!lost && terminal.poll(100)) {
    }
    terminal.detach();
    delete console;
    return lost ? 2 : 0;
}

} // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!parseArguments(argc, argv, &args)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Found from where the user stands, before the interactive console moves;
    // not resolved, so that a link in its place is still refused.
    char cwd[PATH_MAX];
    if (!args.secretFile.empty() && args.secretFile[0] != '/' && getcwd(cwd, sizeof cwd))
        args.secretFile = std::string(cwd) + "/" + args.secretFile;
    RemoteClient client;
    if (!client.connect(args.host, args.port, args.secretFile)) {
        std::fprintf(stderr, "vorlik-rcon: %s\n", client.error().c_str());
        return 2;
    }
    return args.command.empty() ? runInteractive(client, args) : runOnce(client, args.command);
}
