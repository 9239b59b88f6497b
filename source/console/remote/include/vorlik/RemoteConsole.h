// vorlik's remote console: the console's commands from another terminal or
// machine, over an authenticated and encrypted TCP channel (libsodium).
//
// Index
//   - RemoteOptions   where it listens, the secret's file, the limits, the log
//   - RemoteConsole   the server: start, poll between frames, stop
//   - RemoteClient    the other end (vorlik-rcon): connect, run, names
//
// How a host serves its console:
//   1. vorlik::RemoteConsole remote(gConsole);  loopback, port 28000, "remote.key"
//   2. remote.poll(0);                          once a frame: never blocks
// The first start writes a new random secret into the file (owner only) and
// says where; copy the file to the client's machine. With no usable secret,
// the server stays off and says why in one line.
//
// What a remote command may do: it runs on the console's thread, between two
// polls, as a typed line runs; the lines it prints go back to the client that
// sent it only, and the console shows "remote ADDRESS: ] LINE" before them.
// It calls only functions declared CVAR_REMOTE ("help", "add", "find",
// "echo", "cvarlist" among the built-ins) and assigns every variable but those
// declared CVAR_LOCAL ("console.log"). The secret is no variable and no
// command can reach it.
//
// Threads: the console's thread only, as the console itself.
#pragma once

#include <vorlik/Console.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlik {

struct RemoteOptions {
    std::string address = "127.0.0.1"; // a numeric IPv4 or IPv6 address
    // Listening on an address other than the loopback must be asked for here;
    // without it such an address is refused and the server stays off.
    bool allowNetwork = false;
    std::uint16_t port = 28000;            // 0: any free one (see RemoteConsole::port)
    std::string secretFile = "remote.key"; // made on first start, owner only
    int maxClients = 4;                    // authenticated clients at once
    int maxPending = 8;                    // connections still authenticating
    double authSeconds = 5.0;     // a connection that has not authenticated by then is closed
    int lockoutFailures = 3;      // failed authentications from one address ...
    double lockoutSeconds = 60.0; // ... lock it out this long (others still get in)
    std::size_t maxQueuedBytes = 4u
                                 << 20; // a client's unsent output; past it the client is dropped
    // One line per connection, authentication (failed or not), refusal and
    // command, with the address and never the secret. Empty: the console's lines.
    std::function<void(const std::string& line)> log;
    // The time in seconds, for the limits; empty: a steady clock.
    std::function<double()> clock;
};

class RemoteConsole {
public:
    // Starts serving `console`; when it cannot (no secret, a refused address,
    // the port taken), says why through the log and stays off.
    explicit RemoteConsole(Console* console, RemoteOptions options = RemoteOptions());
    ~RemoteConsole(); // closes every connection
    RemoteConsole(const RemoteConsole&) = delete;
    RemoteConsole& operator=(const RemoteConsole&) = delete;

    bool listening() const;     // started, and not stopped
    std::uint16_t port() const; // the port bound (the chosen one when 0 was asked); 0 when off
    // Accepts, reads, authenticates, runs the commands that came and sends
    // what is due; waits up to timeoutMs for something to happen (0: never).
    void poll(int timeoutMs = 0);
    void stop(); // closes everything; listening() is false after

    // What the server has done, for a host's status line and for tests.
    struct Counters {
        std::uint64_t connections = 0; // accepted
        std::uint64_t checks = 0;      // secrets checked
        std::uint64_t failures = 0;    // checks failed
        std::uint64_t authenticated = 0;
        std::uint64_t lockedOut = 0; // connections closed unchecked: their address was locked
        std::uint64_t dropped = 0;   // clients closed for a bad frame, a slow read or a timeout
        std::uint64_t commands = 0;
    };
    const Counters& counters() const;
    std::uint64_t checks(const std::string& address) const; // secrets checked for this address

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

// The other end. Blocking calls, each bounded by `timeoutSeconds`.
class RemoteClient {
public:
    RemoteClient();
    ~RemoteClient();
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    // Reads the secret from its file (owner only, as the server's), connects
    // and authenticates both ways. False with error() set on any failure.
    bool connect(const std::string& host, std::uint16_t port, const std::string& secretFile,
                 double timeoutSeconds = 10.0);
    // Runs a line on the server; its lines arrive whole, in order, through
    // `line` (text and LINE_* flags). False when the connection failed; `failed`
    // is set when a line of the reply was an error.
    bool run(const std::string& command,
             const std::function<void(const std::string& text, int flags)>& line,
             bool* failed = nullptr);
    // The server's registered names that begin with `prefix`.
    bool names(const std::string& prefix, std::vector<std::string>* out);
    void close();
    bool connected() const;
    const std::string& error() const; // why the last call failed

    // The frame the next send would carry, sealed, and sending bytes as they
    // are: for tests that replay, reorder or alter frames.
    std::string sealRun(const std::string& command);
    bool sendRaw(const std::string& bytes);
    bool serverClosed(double timeoutSeconds); // the server ended the connection in time

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

// "HOST", "HOST:PORT", "[V6]" or "[V6]:PORT"; false for anything else.
bool parseRemoteAddress(const std::string& text, std::string* host, std::uint16_t* port);
// A loopback address (127.0.0.0/8, ::1), by its numeric form.
bool isLoopbackAddress(const std::string& address);

} // namespace vorlik
