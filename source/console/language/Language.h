// The command language as the console holds it: its switches, handed in where
// the console's switches are set, and the one name lookup every rule uses.
// Internal to the library.
#pragma once

#include <string>
#include <vector>

namespace vorlik {

class Console;
class CVar;

// What extended mode changes in the language (see ConsoleFeatures). All off is
// classic mode.
struct LanguageSwitches {
    bool commandSeparators = false;  // ';' between commands; '=' found outside quotes
    bool argumentCompletion = false; // Tab completes the arguments of functions that say how
    bool didYouMean = false;         // Tab with no match names the nearest names
    bool namesIgnoreCase = false;    // names match in any ASCII case; an exact match wins
    bool rankedMatching = false;     // Tab ranks names by how they match; names used are noted
};

// The registered name: exactly this one; with ignoreCase, when there is none,
// the first (in the registry's walk order) that differs from it only in ASCII case.
// Null when none.
CVar* registeredName(const std::string& name, bool ignoreCase);

class Language {
public:
    void setSwitches(const LanguageSwitches& switches) { switches_ = switches; }

    // A line as if typed, without its echo: each command by the rules in
    // order, and with the ';' switch each of its commands in turn. The
    // language touches none of the console's fields. The line is a copy: a
    // function may change the text it came from (commandLine), or delete the
    // console.
    void run(Console* console, std::string line) const;
    // A CVAR_FUNCTION called with these arguments; a returned error becomes
    // one error line naming it.
    void call(Console* console, CVar* function, std::vector<std::string>& args) const;
    // What Tab makes of the text before the cursor; suggestions become lines.
    std::string complete(Console* console, const std::string& prefix) const;

    // The switches of the language that is running a command or completing
    // one now, all off when none is. A console function is called with its
    // arguments only: this is how the built-ins learn how names are looked up
    // and scripts run.
    static const LanguageSwitches& running();

    // While one lives, this language's switches are the running ones; the
    // outer ones come back after it (a function may run a line of its own).
    // It keeps a copy: a function may delete the console, and its language
    // with it, while a line runs.
    class Running {
    public:
        explicit Running(const Language& language);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        const LanguageSwitches& switches() const { return mine_; }

    private:
        LanguageSwitches mine_, outer_;
    };

private:
    LanguageSwitches switches_;
};

} // namespace vorlik
