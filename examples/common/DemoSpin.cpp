#include "DemoSpin.h"

#include <vorlik/CVar.h>
#include <vorlik/Console.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace vorlik {
namespace demo {

namespace {

using Clock = std::chrono::steady_clock;

// The keys holding the spin: the pair gets the key's name as its last
// argument, so two keys can hold it and the first release does not end it.
std::set<std::string> gHolders;
float gAngle = 0.0f;
Clock::time_point gSince;

const float kRadiansPerSecond = 2.0f;

void advance() {
    const Clock::time_point now = Clock::now();
    if (!gHolders.empty())
        gAngle += kRadiansPerSecond * std::chrono::duration<float>(now - gSince).count();
    gSince = now;
}

std::string holder(const std::vector<std::string>* args) {
    return args->empty() ? std::string("typed") : args->back();
}

const char* startSpin(std::vector<std::string>* args) {
    advance();
    gHolders.insert(holder(args));
    return "";
}

const char* stopSpin(std::vector<std::string>* args) {
    advance();
    gHolders.erase(holder(args));
    return "";
}

} // namespace

void bindDemoKeys() {
    CVar("+spin", startSpin, CVarOptions().describe("+spin: the triangle turns while held"));
    CVar("-spin", stopSpin, CVarOptions().describe("-spin: the triangle stops turning"));
    gConsole->setDefaultBind("f1", "toggle console.overlay 0.75 0.4");
    gConsole->setDefaultBind("r", "+spin");
}

float spinAngle() {
    advance();
    return gAngle;
}

} // namespace demo
} // namespace vorlik
