// Console variables on the global registry. Each test uses names of its own,
// since the registry is shared by the whole executable and only grows.
#include "EarlyHandle.h"
#include "RegistryTest.h"

#include <vorlik/CVar.h>
#include <vorlik/CVarTrie.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace vorlik;
using vorlik::test::registered;

namespace {

// The tests compare this function's address with the one held in a variable's cell, so what it
// returns plays no part in those checks.
const char* okFunc(std::vector<std::string>*) {
    return "";
}
// Its body differs from okFunc's, so a linker that merges identical functions cannot give both the
// same address and blur the comparison.
const char* otherFunc(std::vector<std::string>*) {
    return "other";
}

// Copies the bytes instead of casting a pointer, which would break the aliasing rules. With IEEE
// floats 1.0f gives 1065353216, and 0.0f and -0.0f, equal under ==, give different integers.
std::int32_t floatBits(float f) {
    std::int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST(StaticHandle, NamespaceScopeHandleIsRegisteredAndShared) {
    EXPECT_TRUE(test::gEarlyFoundAtStart);
    // Stops the test here if the name is missing, before reg is dereferenced below.
    ASSERT_TRUE(cvarExists("registry.early.speed"));
    CVar* reg = registered("registry.early.speed");
    EXPECT_EQ(test::gEarlySpeed.value, reg->value);
    EXPECT_EQ(test::gEarlySpeedAgain.value, reg->value);
    EXPECT_TRUE(test::gEarlySpeed.bound);
    EXPECT_FLOAT_EQ(test::gEarlySpeedAgain.getFloat(), 1.5f); // the second default is not used

    // The text is set through the registered variable, yet the namespace-scope handle reads 3.25,
    // because both point to one cell.
    EXPECT_TRUE(cvarSetFromText(reg, "3.25"));
    EXPECT_FLOAT_EQ(test::gEarlySpeed.getFloat(), 3.25f);
    // The name is already registered, so the default 0.0f is dropped and the handle reads the 3.25
    // set above.
    CVar later("registry.early.speed", 0.0f);
    EXPECT_FLOAT_EQ(later.getFloat(), 3.25f);
}

TEST(CVarBinding, HandlesOfOneNameShareTheRegisteredCell) {
    // The default is a double here, and the variable still comes out as CVAR_FLOAT.
    CVar first("reg.share.size", 1.0);
    EXPECT_TRUE(first.bound);
    EXPECT_EQ(first.type, CVAR_FLOAT);
    EXPECT_EQ(first.name, "reg.share.size");
    EXPECT_FLOAT_EQ(first.getFloat(), 1.0f);
    ASSERT_TRUE(cvarSetFromText(&first, "2.5"));

    // Declared after the value changed: had this constructor written its default, both handles
    // would read 1.0 instead of 2.5.
    CVar second("reg.share.size", 1.0);
    EXPECT_FLOAT_EQ(second.getFloat(), 2.5f);
    EXPECT_FLOAT_EQ(first.getFloat(), 2.5f);
    EXPECT_EQ(first.value, second.value);

    CVar* reg = registered("reg.share.size");
    ASSERT_NE(reg, nullptr);
    EXPECT_NE(reg, &first); // the registered variable is a copy on the heap
    EXPECT_EQ(reg->value, first.value);
    EXPECT_EQ(reg->name, "reg.share.size");
    EXPECT_EQ(reg->type, CVAR_FLOAT);
}

TEST(CVarBinding, DestroyingEveryHandleLeavesTheValue) {
    {
        // Every number differs, so a failure shows which write won: 7 registers the name, 8 is
        // ignored, 9 is set through the second handle, and the later default 1 is ignored too.
        CVar a("reg.gone.count", 7);
        CVar b("reg.gone.count", 8);
        ASSERT_TRUE(cvarSetFromText(&b, "9"));
    }
    CVar later("reg.gone.count", 1);
    EXPECT_EQ(later.getInt(), 9);
    EXPECT_EQ(registered("reg.gone.count")->getInt(), 9);
}

TEST(CVarBinding, RegisteredTypeWinsOverTheDeclaredKind) {
    CVar f("reg.kind.float", 1.0f);
    CVar asInt("reg.kind.float", 4);
    EXPECT_EQ(asInt.type, CVAR_FLOAT);
    EXPECT_EQ(asInt.value, f.value);
    // Declaring the name again as an integer must not store its default 4 in the float's cell.
    EXPECT_FLOAT_EQ(f.getFloat(), 1.0f);
    // The accessors read the shared cell as asked, without conversion.
    EXPECT_EQ(asInt.getInt(), floatBits(1.0f));
    // The text follows the handle's type, which binding changed to float. It is therefore
    // 1.000000, although getInt on the same handle returns the raw bits.
    EXPECT_EQ(cvarValueText(&asInt), "1.000000");

    CVar i("reg.kind.int", 6);
    CVar asFloat("reg.kind.int", 0.5f);
    EXPECT_EQ(asFloat.type, CVAR_INT);
    EXPECT_EQ(asFloat.getInt(), 6);
    // The handle was declared with a float default, but its type is now CVAR_INT, so "0.5" is
    // refused and the 6 stays.
    EXPECT_FALSE(cvarSetFromText(&asFloat, "0.5")); // parsed as the registered integer
    EXPECT_EQ(i.getInt(), 6);

    CVar fn("reg.kind.func", okFunc);
    CVar asNumber("reg.kind.func", 3);
    EXPECT_EQ(asNumber.type, CVAR_FUNCTION);
    // The default 3 is dropped, so the cell still holds the function's address.
    EXPECT_EQ(asNumber.value->func, &okFunc);
}

TEST(CVarBinding, DefaultConstructedHandleIsUnboundUntilBind) {
    CVar member;
    EXPECT_FALSE(member.bound);
    EXPECT_TRUE(member.name.empty());
    EXPECT_EQ(member.type, CVAR_FLOAT);
    // A handle may be read before bind, and it then gives 0.
    EXPECT_EQ(member.getInt(), 0);
    EXPECT_FALSE(cvarExists("reg.member.overlay"));

    member.bind("reg.member.overlay", 0.25f);
    EXPECT_TRUE(member.bound);
    EXPECT_EQ(member.name, "reg.member.overlay");
    ASSERT_NE(registered("reg.member.overlay"), nullptr);
    EXPECT_EQ(member.value, registered("reg.member.overlay")->value);
    EXPECT_FLOAT_EQ(member.getFloat(), 0.25f);

    CVar other;
    other.bind("reg.member.overlay", 0.9f); // already registered: the default is not used
    EXPECT_EQ(other.value, member.value);
    EXPECT_FLOAT_EQ(other.getFloat(), 0.25f);
}

// A default-constructed handle bound to a new name registers it as the kind
// bound, so its default reads back as given.
TEST(CVarBinding, DefaultConstructedHandleRegistersTheKindItIsBoundTo) {
    // The handle starts as CVAR_FLOAT, so bind has to change its type along with its value. If the
    // type stayed float, the integer bits of 42 would be read as a tiny float and print as
    // 0.000000.
    CVar asInt;
    asInt.bind("reg.member.int", 42);
    EXPECT_EQ(asInt.type, CVAR_INT);
    EXPECT_EQ(registered("reg.member.int")->type, CVAR_INT);
    EXPECT_EQ(cvarValueText(&asInt), "42");

    CVar asText;
    asText.bind("reg.member.text", std::string("The Big One"));
    EXPECT_EQ(asText.type, CVAR_STRING);
    EXPECT_EQ(asText.getString(), "The Big One");
}

TEST(CVarBinding, CopyHasACellOfItsOwn) {
    CVar original("reg.copy.value", 5);
    // The copy takes over name, type and current value, but it is not bound, so changes to it do
    // not reach the registry's variable.
    CVar copy(original);
    EXPECT_FALSE(copy.bound);
    EXPECT_EQ(copy.name, "reg.copy.value");
    EXPECT_EQ(copy.type, CVAR_INT);
    EXPECT_NE(copy.value, original.value);
    EXPECT_EQ(copy.getInt(), 5);
    // Through a shared cell the original would now read 11 as well.
    ASSERT_TRUE(copy.parseInt("11"));
    EXPECT_EQ(original.getInt(), 5);
}

TEST(CVarBinding, EmptyNameRegistersAnotherVariableEachTime) {
    auto emptyLeaves = [] {
        int n = 0;
        // Adds 1 for each leaf whose name is empty, since the bool converts to 0 or 1.
        for (TrieNode* leaf : gCVarTrie.collectLeaves(gCVarTrie.rootNode()))
            n += leaf->name.empty();
        return n;
    };
    // The registry only grows and other tests may have added empty names, so the check is on the
    // increase, not on a fixed count.
    int before = emptyLeaves();
    CVar a("", 1);
    CVar b("", 2);
    EXPECT_NE(a.value, b.value);
    EXPECT_EQ(a.getInt(), 1);
    EXPECT_EQ(b.getInt(), 2);
    // An empty name cannot be looked up, so the second constructor finds nothing to share and
    // registers a variable of its own.
    EXPECT_FALSE(cvarExists(""));
    EXPECT_EQ(emptyLeaves(), before + 2);
}

TEST(CVarFunction, FunctionCellIsNeverSetFromText) {
    CVar fn("reg.func.call", okFunc);
    EXPECT_EQ(fn.type, CVAR_FUNCTION);
    EXPECT_EQ(fn.value->func, &okFunc);
    CVar again("reg.func.call", otherFunc); // the first function stays
    EXPECT_EQ(again.value->func, &okFunc);
    // The list includes texts that an integer or a float variable would accept, so the refusal
    // must come from the type and not from the text.
    for (const char* text : {"0", "1", "2.5", "abc", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(cvarSetFromText(&fn, text));
        EXPECT_EQ(fn.value->func, &okFunc);
    }
    EXPECT_EQ(cvarValueText(&fn), "");
    EXPECT_TRUE(cvarExists("reg.func.call"));
}

// What each text does to an integer variable that holds a sentinel.
struct IntCase {
    const char* text;
    bool accepted;
    std::int32_t stored; // the cell afterwards
};

TEST(CVarParse, IntegerAcceptsOnlyWholeDecimalNumbersIn32Bits) {
    // No accepted row stores 77, so both an unwanted write and a missing one show up.
    const std::int32_t kSentinel = 77;
    const IntCase cases[] = {
        {"", false, kSentinel},
        {"abc", false, kSentinel},
        {"12abc", false, kSentinel},
        {"99999999999", false, kSentinel},
        {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, kSentinel},
        {"-2147483649", false, kSentinel},
        {"4294967297", false, kSentinel}, // 2^32 + 1 must not wrap to 1
        {"+5", true, 5},
        {"-3", true, -3},
        {" 5", false, kSentinel},
        {"5 ", false, kSentinel},
        {"0", true, 0},
        {"-0", true, 0},
        {"007", true, 7},
        {"0000000000000000000042", true, 42},
        {"1.5", false, kSentinel},
        {"1e3", false, kSentinel},
        {"0x10", false, kSentinel},
        {"+", false, kSentinel},
        {"-", false, kSentinel},
        {"--1", false, kSentinel},
    };
    CVar v("reg.parse.int", 0);
    for (const IntCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        // Written straight to the cell, bypassing the parser. Without this reset, the refused
        // "2147483648" would be compared with the INT32_MIN left by the row before it.
        v.value->i = kSentinel;
        EXPECT_EQ(cvarSetFromText(&v, c.text), c.accepted);
        EXPECT_EQ(v.getInt(), c.stored);
    }
    v.value->i = kSentinel;
    // The explicit length keeps the NUL byte in the string. A parser that stopped at the NUL would
    // see only "5" and accept it.
    EXPECT_FALSE(v.parseInt(std::string("5\0", 2)));
    EXPECT_EQ(v.getInt(), kSentinel);
}

// A refused row expects the sentinel in stored, so it checks that the cell was left alone as well
// as the returned answer.
struct FloatCase {
    const char* text;
    bool accepted;
    float stored; // the cell afterwards
};

TEST(CVarParse, FloatAcceptsOnlyWholeFiniteNumbersInFloatRange) {
    // 77.25 is exact in binary and no accepted row stores it.
    const float kSentinel = 77.25f;
    const FloatCase cases[] = {
        {"", false, kSentinel},      {"abc", false, kSentinel},
        {"12abc", false, kSentinel}, {"0", true, 0.0f},
        {"-0", true, -0.0f},         {"0.0", true, 0.0f},
        {"0.5", true, 0.5f},         {".5", true, 0.5f},
        {"5.", true, 5.0f},          {"+5", true, 5.0f},
        {"-2.25", true, -2.25f},     {"12", true, 12.0f},
        {"2.5e3", true, 2500.0f},    {"1e38", true, 1e38f},
        {"-1e38", true, -1e38f},     {"3.5e38", false, kSentinel}, // beyond the largest float
        {"1e99", false, kSentinel},  {"-1e99", false, kSentinel},
        {"1e-50", true, 0.0f}, // a number, too small for a float: narrows to zero
        {"0x10", true, 16.0f}, // strtod reads hexadecimal
        {"nan", false, kSentinel},   {"NAN", false, kSentinel},
        {"-nan", false, kSentinel},  {"inf", false, kSentinel},
        {"-inf", false, kSentinel},  {"infinity", false, kSentinel},
        {" 5", false, kSentinel},    {"5 ", false, kSentinel},
        {"1e", false, kSentinel},    {"1,5", false, kSentinel},
        {"0.5f", false, kSentinel},
    };
    CVar v("reg.parse.float", 0.0f);
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        v.value->f = kSentinel;
        EXPECT_EQ(cvarSetFromText(&v, c.text), c.accepted);
        // Comparing bits also demands the exact float, where EXPECT_FLOAT_EQ would let a few units
        // in the last place pass.
        EXPECT_EQ(floatBits(v.getFloat()), floatBits(c.stored)); // tells -0 from 0
    }
    v.value->f = kSentinel;
    // strtod stops at the NUL after reading 5, so its end position has to be checked against the
    // string's full length, not against a terminator.
    EXPECT_FALSE(v.parseFloat(std::string("5\0", 2)));
    EXPECT_EQ(v.getFloat(), kSentinel);
}

TEST(CVarText, NumbersBecomeTextWithPercentDAndPercentF) {
    CVar i("reg.text.int", 0);
    const struct {
        std::int32_t value;
        const char* text;
    } ints[] = {{-3, "-3"}, {0, "0"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& c : ints) {
        SCOPED_TRACE(c.text);
        // Setting the cell directly keeps the parser out of it, so a failure here points to the
        // conversion to text.
        i.value->i = c.value;
        EXPECT_EQ(i.intText(), c.text);
        EXPECT_EQ(cvarValueText(&i), c.text);
    }

    CVar f("reg.text.float", 0.0f);
    // The float nearest to 1e20 is 100000002004087734272, and %f prints all its digits. FLT_MAX
    // takes 46 characters, 39 digits before the point and six after it, and a negative one takes
    // 47. Values that round to zero at six decimals keep their sign.
    const struct {
        float value;
        const char* text;
    } floats[] = {
        {0.75f, "0.750000"},
        {0.0f, "0.000000"},
        {-0.0f, "-0.000000"},
        {2.5f, "2.500000"},
        {-1.5f, "-1.500000"},
        {1e-7f, "0.000000"},
        {-1e-7f, "-0.000000"},
        {1e20f, "100000002004087734272.000000"},
        {FLT_MAX, "340282346638528859811704183484516925440.000000"},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.text);
        f.value->f = c.value;
        EXPECT_EQ(f.floatText(), c.text);
        EXPECT_EQ(cvarValueText(&f), c.text);
    }
}

} // namespace
