// A whole session: the secret made on first start, commands and their lines,
// a reply of 1 MiB, the server's names, and what a remote command may not do.
#include "RemoteFixture.h"

#include <sys/stat.h>

namespace vorlik {
namespace test {

namespace {

struct Reply {
    bool ok = false;
    bool failed = false;
    std::vector<std::string> lines;
    std::vector<int> flags;
};

Reply run(RemoteClient& client, const std::string& command) {
    Reply reply;
    reply.ok = client.run(
        command,
        [&](const std::string& text, int flags) {
            reply.lines.push_back(text);
            reply.flags.push_back(flags);
        },
        &reply.failed);
    return reply;
}

} // namespace

using RemoteSessionTest = RemoteTest;

TEST_F(RemoteSessionTest, FirstStartMakesAnOwnerOnlySecretAndSaysWhere) {
    ASSERT_TRUE(startServer());
    struct stat st;
    ASSERT_EQ(stat("remote.key", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = readFile("remote.key");
    EXPECT_EQ(text.size(), 65u); // 32 random bytes in hexadecimal, and a line break
    EXPECT_TRUE(logHas("a new secret is in remote.key"));
    EXPECT_FALSE(logHas(text.substr(0, 64))) << "the secret itself is never logged";
    stopServer();
    EXPECT_EQ(readFile("cvar.ini").find(text.substr(0, 64)), std::string::npos);
    // A second start reads the same secret, and says nothing of it.
    ASSERT_TRUE(startServer());
    EXPECT_EQ(readFile("remote.key"), text);
}

TEST_F(RemoteSessionTest, CommandsRunOnTheServerAndTheirLinesComeBackWhole) {
    ASSERT_TRUE(startServer());
    RemoteClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", port, "remote.key")) << client.error();

    Reply set = run(client, "test.speed = 7");
    ASSERT_TRUE(set.ok) << client.error();
    EXPECT_FALSE(set.failed);
    EXPECT_EQ(set.lines, std::vector<std::string>{"test.speed: 7"});
    Reply echo = run(client, "echo hello there");
    EXPECT_EQ(echo.lines, std::vector<std::string>{"hello there"});
    Reply error = run(client, "test.fail");
    EXPECT_TRUE(error.ok);
    EXPECT_TRUE(error.failed);
    ASSERT_EQ(error.lines.size(), 1u);
    EXPECT_EQ(error.lines[0], "Function 'test.fail' Error: it failed");
    EXPECT_TRUE(error.flags[0] & LINE_ERROR);

    Reply big = run(client, "test.big");
    ASSERT_TRUE(big.ok) << client.error();
    ASSERT_EQ(big.lines.size(), 1024u);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < big.lines.size(); ++i) {
        bytes += big.lines[i].size();
        ASSERT_EQ(big.lines[i], std::string(1023, char('a' + i % 26)) + "\n");
    }
    EXPECT_EQ(bytes, 1024u * 1024u);

    // Long commands arrive whole, up to the bound of a message.
    for (std::size_t length : {1400u, 14000u, 65000u}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'q');
        Reply assigned = run(client, "test.text = " + text);
        ASSERT_TRUE(assigned.ok) << client.error();
        EXPECT_EQ(assigned.lines, std::vector<std::string>{"test.text: " + text});
    }
    Reply tooLong = run(client, "test.text = " + std::string(70000, 'q'));
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(client.error(), "a command is at most 64 KiB");
    EXPECT_TRUE(run(client, "test.speed").ok) << "the session goes on";

    std::vector<std::string> names;
    ASSERT_TRUE(client.names("test.", &names));
    EXPECT_EQ(names, (std::vector<std::string>{"test.speed", "test.text", "test.big", "test.fail",
                                               "test.local", "test.watched"}));
    // A value of its own each run: the registry outlives a test repeated in one process.
    static int runs = 0;
    Reply watched = run(client, "test.watched = " + std::to_string(++runs));
    ASSERT_EQ(watched.lines.size(), 2u);
    EXPECT_EQ(watched.lines[0].rfind("test.watched changed by 127.0.0.1:", 0), 0u)
        << watched.lines[0];

    // The server's console says where each command came from.
    EXPECT_TRUE(consoleHas("remote 127.0.0.1:"));
    EXPECT_TRUE(consoleHas(": ] test.speed = 7"));
    EXPECT_TRUE(logHas(": authenticated"));
    EXPECT_TRUE(logHas(": ] test.speed = 7")) << "the host's log has every command";
}

TEST_F(RemoteSessionTest, WhatARemoteCommandMayNotDo) {
    ASSERT_TRUE(startServer());
    writeFile("script.cfg", "test.speed = 99\n");
    RemoteClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", port, "remote.key")) << client.error();
    struct Case {
        const char* command;
        const char* line;
    } cases[] = {
        {"test.local", "Error: test.local is not allowed from a remote client"},
        {"exec script.cfg", "Error: exec is not allowed from a remote client"},
        {"console.log = 1", "Error: console.log is not allowed from a remote client"},
        {"toggle console.log", "Error: toggle is not allowed from a remote client"},
        {"quit", "Error: quit is not allowed from a remote client"},
        {"echo a; exec script.cfg", "Error: exec is not allowed from a remote client"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Reply reply = run(client, c.command);
        ASSERT_TRUE(reply.ok) << client.error();
        EXPECT_TRUE(reply.failed);
        ASSERT_FALSE(reply.lines.empty());
        EXPECT_EQ(reply.lines.back(), c.line);
    }
    EXPECT_FALSE(consoleHas("local ran"));
    EXPECT_NE(run(client, "test.speed").lines, std::vector<std::string>{"test.speed: 99"});
    stopServer();
    EXPECT_EQ(readFile("vorlik.log"), "") << "the log was never turned on";
}

// Lines a command sends to its client go to that client alone.
TEST_F(RemoteSessionTest, EachReplyGoesToItsSenderOnly) {
    ASSERT_TRUE(startServer());
    RemoteClient first, second;
    ASSERT_TRUE(first.connect("127.0.0.1", port, "remote.key")) << first.error();
    ASSERT_TRUE(second.connect("127.0.0.1", port, "remote.key")) << second.error();
    EXPECT_EQ(run(first, "echo one").lines, std::vector<std::string>{"one"});
    EXPECT_EQ(run(second, "echo two").lines, std::vector<std::string>{"two"});
    EXPECT_EQ(run(first, "echo three").lines, std::vector<std::string>{"three"});
}

} // namespace test
} // namespace vorlik
