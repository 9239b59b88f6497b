// Runs a piece of a test in a forked child, which reports through a pipe. The
// registry is process-global and only grows: a child can register and load
// whatever it likes, and the parent's registry stays as it was.
#pragma once

#include <functional>
#include <string>

namespace vorlik {
namespace test {

struct ChildResult {
    int status = -1;    // exit code, or 128 + signal when the child was killed
    std::string output; // everything the child wrote to its pipe
};

// Forks; the child runs body with the pipe's write end and _exits with its
// result, without running any exit handler or test teardown.
ChildResult runInChild(const std::function<int(int fd)>& body);

void writeAll(int fd, const std::string& bytes);

// Forks a child that runs `loop` (which never returns) once it has told the
// parent it is ready, lets it run for `microseconds`, then kills it with
// SIGKILL and reaps it. False when the child could not be started.
bool killWhileRunning(const std::function<void()>& loop, long microseconds);

} // namespace test
} // namespace vorlik
