// The channel: every damaged frame ends the session; a wrong, missing or
// exposed secret gets nobody in; the bound before authentication.
#include "RemoteFixture.h"

#include "remote/Frames.h"

#include <sys/socket.h>
#include <unistd.h>

namespace vorlik {
namespace test {

using RemoteChannelTest = RemoteTest;

namespace {

// A frame's length and payload changed as a test asks.
std::string truncated(const std::string& frame) {
    // Skips the four length bytes and drops the payload's last byte: a 14-byte frame holds 10
    // payload bytes, and substr(4, 9) keeps the first 9. Framing the result again makes the length
    // agree with the shorter payload, so the server gets a whole frame whose contents are cut, not
    // one it must wait for.
    std::string payload = frame.substr(4, frame.size() - 5);
    return remote::framed(payload);
}

std::string altered(std::string frame) {
    // XOR with a non-zero mask always changes the byte. From 8 bytes up, the middle lies past the
    // four length bytes, so the payload is damaged and the length stays true.
    frame[frame.size() / 2] ^= 0x20;
    return frame;
}

} // namespace

TEST_F(RemoteChannelTest, ADamagedFrameEndsTheSession) {
    ASSERT_TRUE(startServer());
    struct Case {
        const char* name;
        // Called only once both clients have connected, because the frames are sealed by live
        // sessions.
        std::function<std::string(RemoteClient& client, RemoteClient& other)> bytes;
    } cases[] = {
        {"replayed",
         [](RemoteClient& c, RemoteClient&) {
             // Sealed once and sent twice, so the second copy is byte for byte the first.
             std::string first = c.sealRun("echo a");
             return first + first;
         }},
        {"reordered",
         [](RemoteClient& c, RemoteClient&) {
             // Sealing order is a then b, sending order b then a: the first frame to arrive is the
             // one sealed second.
             std::string first = c.sealRun("echo a");
             std::string second = c.sealRun("echo b");
             return second + first;
         }},
        {"truncated",
         [](RemoteClient& c, RemoteClient&) { return truncated(c.sealRun("echo a")); }},
        {"altered", [](RemoteClient& c, RemoteClient&) { return altered(c.sealRun("echo a")); }},
        {"from another session",
         [](RemoteClient&, RemoteClient& other) { return other.sealRun("echo a"); }},
        {"dropped",
         [](RemoteClient& c, RemoteClient&) {
             c.sealRun("echo a"); // never sent
             return c.sealRun("echo b");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteClient client, other;
        // Both clients use the same key file, so a frame from the other one is foreign by its
        // session, not by its secret.
        ASSERT_TRUE(client.connect("127.0.0.1", port, "remote.key")) << client.error();
        ASSERT_TRUE(other.connect("127.0.0.1", port, "remote.key")) << other.error();
        ASSERT_TRUE(client.sendRaw(c.bytes(client, other)));
        EXPECT_TRUE(client.serverClosed(10.0));
    }
    EXPECT_TRUE(logHas("closed: a frame that fails authentication"));
    // Only "echo b" can be checked here: the replayed case sends one intact "echo a" before the
    // damage.
    EXPECT_FALSE(consoleHas("] echo b")) << "no frame after the damaged one ran";
}

TEST_F(RemoteChannelTest, TheSecretFileDecidesWhoGetsIn) {
    struct Case {
        const char* name;
        int serverMode;        // the server's file: its mode, or 0 to let the server make it
        const char* clientHex; // the client's file: its secret, or null for none at all
        int clientMode;
        bool serving;
        const char* clientError; // part of the client's error; null: it gets in
        const char* serverLog;   // part of a line of the server's log
    } cases[] = {
        {"the same secret", 0, "same", 0600, true, nullptr, "authenticated"},
        {"a wrong secret", 0, "1", 0600, true, "authentication failed", "authentication failed"},
        {"no secret file", 0, nullptr, 0, true, "does not exist", "listening"},
        {"a client file others may read", 0, "same", 0644, true, "chmod 600", "listening"},
        {"a server file others may read", 0644, "same", 0600, false, "cannot connect",
         "make it readable by its owner only (chmod 600 remote.key)"},
        {"a server file its group may read", 0640, "same", 0600, false, "cannot connect",
         "(chmod 600 remote.key)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaseFolder folder(this, c.name);
        if (c.serverMode)
            writeSecret("remote.key", secretHex('5'), c.serverMode);
        const bool serving = startServer();
        EXPECT_EQ(serving, c.serving);
        // Read after startServer, since in the cases with mode 0 the server makes this file. 64
        // hexadecimal digits are 32 bytes; anything after them is left out.
        const std::string serverHex = readFile("remote.key").substr(0, 64);
        if (c.clientHex)
            writeSecret("client.key",
                        std::string(c.clientHex) == "same" ? serverHex : secretHex(*c.clientHex),
                        c.clientMode);
        RemoteClient client;
        // Where the server refused to start, port 1 stands in and the connection is expected to
        // fail.
        const bool in = client.connect("127.0.0.1", serving ? port : 1, "client.key", 5.0);
        EXPECT_EQ(in, c.clientError == nullptr) << client.error();
        if (c.clientError) {
            EXPECT_NE(client.error().find(c.clientError), std::string::npos) << client.error();
        }
        client.close();
        // A running server may log after the client has its result, so that line is waited for. A
        // refused start has already returned, so its line must be there now.
        EXPECT_TRUE(serving ? waitForLog(c.serverLog) : logHas(c.serverLog));
    }
}

// Each case breaks one rule: the link points to a file with mode 0600, 62 digits make 31 bytes,
// one under the minimum, and the 64 x's have a valid length but are not hexadecimal digits.
TEST_F(RemoteChannelTest, ALinkOrAShortSecretIsRefused) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* line;
    } cases[] = {
        {"a link",
         [] {
             writeSecret("real.key", secretHex('7'), 0600);
             // ASSERT_EQ needs a function returning void, and on failure it leaves only this
             // lambda.
             ASSERT_EQ(symlink("real.key", "remote.key"), 0);
         },
         "is a symbolic link"},
        {"too short", [] { writeSecret("remote.key", std::string(62, '7'), 0600); },
         "does not hold a secret of 32 to 64 bytes"},
        {"not hexadecimal", [] { writeSecret("remote.key", std::string(64, 'x'), 0600); },
         "does not hold a secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaseFolder folder(this, c.name);
        c.make();
        EXPECT_FALSE(startServer());
        EXPECT_TRUE(logHas(c.line));
    }
}

// Before authentication a frame is at most 1 KiB, and only the handshake is
// understood: a command in clear, or a long frame, closes the connection.
TEST_F(RemoteChannelTest, BeforeAuthenticationOnlyTheHandshakeIsRead) {
    ASSERT_TRUE(startServer());
    struct Case {
        const char* name;
        // The explicit lengths keep the zero bytes that a plain literal would end at. 00 00 04 01
        // is 1025, one past 1 KiB; the huge length comes with no payload, so it must be refused
        // from its four bytes alone.
        std::string bytes;
        const char* line;
    } cases[] = {
        {"a frame over the bound", std::string("\0\0\x04\x01", 4) + std::string(1025, 'x'),
         "closed: a frame over the bound"},
        {"a command in clear", remote::framed("test.speed = 1"),
         "closed: not a remote console client"},
        {"a huge length", std::string("\x7f\xff\xff\xff", 4), "closed: a frame over the bound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain socket, because RemoteClient's connect would authenticate first.
        int fd = connectFrom("127.0.0.1", port);
        ASSERT_GE(fd, 0);
        // With MSG_NOSIGNAL a connection already closed by the server makes send fail here instead
        // of raising SIGPIPE, which would end the whole test program.
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
                  ssize_t(c.bytes.size()));
        EXPECT_TRUE(closedByPeer(fd));
        ::close(fd);
        EXPECT_TRUE(waitForLog(c.line));
    }
    EXPECT_FALSE(consoleHas("test.speed = 1"));
}

} // namespace test
} // namespace vorlik
