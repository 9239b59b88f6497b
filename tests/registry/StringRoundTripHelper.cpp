// A tiny host for the string round trip: loads "cvar.ini", declares a number
// before and after its strings, declares each named string (setting it when the
// argument is "name=HEX"), prints "name=HEX" of every string, and saves.
#include <vorlik/CVar.h>

#include <cstdio>
#include <string>

using namespace vorlik;

namespace {

int hexValue(char c) {
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(hexValue(hex[i]) * 16 + hexValue(hex[i + 1]));
    return out;
}

std::string toHex(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    loadCVars();
    CVar before("rt.before", 7);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        CVar text(name, std::string("default"));
        if (eq != std::string::npos && !cvarSetFromText(&text, fromHex(arg.substr(eq + 1))))
            return 1;
        std::printf("%s=%s\n", name.c_str(), toHex(text.getString()).c_str());
    }
    CVar after("rt.after", 2.5f);
    saveCVars();
    return 0;
}
