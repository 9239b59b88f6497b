// The built-ins of extended mode and the script runner they share.
// Internal to the library.
#pragma once

namespace vorlik {

class Console;
class Language;

// Registers "find", "reset", "toggle", "echo", "exec" and "cvarlist", then runs
// "autoexec.cfg" when the working directory has one, in the console's
// language. The last step of Console::enableExtendedMode.
void startExtendedCommands(Console* console, const Language& language);

// The most script lines all the scripts of one command may run (10,000 unless
// set). The command-line fuzzer lowers it, so that each of its inputs stays fast.
void setScriptLineLimit(int lines);

} // namespace vorlik
