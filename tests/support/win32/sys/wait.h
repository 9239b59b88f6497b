// The status macros of <sys/wait.h> for the Windows build of the tests: there
// std::system returns the program's exit code itself.
#pragma once

#define WIFEXITED(status) ((status) != -1)
#define WEXITSTATUS(status) (status)
