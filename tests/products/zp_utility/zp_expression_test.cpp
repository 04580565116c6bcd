/*
 * Turns formula text into an expression tree, evaluates it against a table of variable values, and
 * compares the result or the thrown message with an expected one. The tests go through two
 * helpers: one compiles and evaluates, the other compiles and hands back the error text. Tables
 * cover values and messages, followed by checks at and beyond the size limits and of the order in
 * which random numbers are drawn. That last check relies on a global seed which evaluating a
 * formula advances.
 */
#include "products/zp_utility/zp_expression.h"

#include "core/zp_exception.h"
#include "core/zp_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using E = ZpExpression;

double Eval(const std::string& text, double x = 0.3)
{
    // Slots not set below stay zero, which is why "X + x1 - Y1" gives 0.3 + 0 - 0 = 0.3.
    double v[kZpVarCount] = {};
    v[kZpVarX] = x;
    v[kZpVarSR] = 48000.0;
    // With N 12 and SR 48000, 1000 * 2 * pi * n / sr is a quarter turn, so its sine is 1.
    v[kZpVarN] = 12.0;
    auto root = E::Compile(ZpString::FromUTF8(text));
    return root->Evaluate(v);
}

std::string CompileError(const std::string& text)
{
    try
    {
        E::Compile(ZpString::FromUTF8(text));
    }
    catch (const ZpException& e)
    {
        return e.GetMessage().ToUTF8String();
    }
    // Equals no expected message, so a formula that compiles against expectation fails its
    // comparison visibly.
    return "(compiled)";
}

} // namespace

// Expected values from Python's math (the same formula written in Python, x = 0.3, SR 48000, N 12).
TEST(ZpExpression, CaseTableMatchesPythonMath)
{
    // The grammar differs from Python's: a leading minus binds tighter than the power, so -2^2 is
    // (-2)^2 = 4, and powers group from the left, so 2^3^2 is 8^2 = 64. Halves round upwards:
    // round(2.5) + round(-2.5) is 3 - 2 = 1. Unknown names read as 0, and an unmatched parenthesis
    // at either end is accepted.
    struct Case
    {
        const char* text;
        double expected;
    } cases[] = {
        {"2*-3", -6.0},
        {"2--3", 5.0},
        {"-2^2", 4.0},
        {"2^3^2", 64.0},
        {"log(8,2)", 3.0},
        {"sin(x)-1", -0.7044797933386604},
        {"max(x,0)*2", 0.6},
        {"max(-x,0)*2", 0.0},
        {"sin(x)^2", 0.08733219254516084},
        {"10-4-3", 3.0},
        {"1+2*3", 7.0},
        {"2*3+4", 10.0},
        {"7%3+1", 2.0},
        {"round(2.5)+round(-2.5)", 1.0},
        {"sqrt2*sqrt2", 2.0000000000000004},
        {"PI+E+LN2", 6.553021662608783},
        {"exp(1)-e", 0.0},
        {"tanh(x)+atan(x)", 0.582769406929458},
        {"log10(1000)", 3.0},
        {"1.2.3", 1.2},
        {"X + x1 - Y1", 0.3},
        {"sin(1000 * 2 * pi * n / sr)", 1.0},
        {"cos(500 * 2 * PI * N / SR)", 0.7071067811865476},
        {"sin x", 0.0}, // the name sinx, not a variable of the map
        {"unknown*5+1", 1.0},
        {"(a", 0.0},
        {"a)", 0.0},
        {"x>0?1:-1", 1.0},
        {"-x>0?1:-1", -1.0},
        // a?b:c?d:e is (a?b:c)?d:e: with a = 0 and c = 0 the first gives 0, so e.
        {"0?1:0?2:3", 3.0},
        {"1?0:1?2:3", 3.0},
        {"1?1:0?2:3", 2.0},
        {"1+1?5:6+1", 5.0},
        {"0<0.00000000000000000001", 0.0},
        {"0<0.00000000000000000002", 1.0},
        {"0<=0.00000000000000000001", 1.0},
        {"0.00000000000000000002>0", 1.0},
        {"0.00000000000000000001>0", 0.0},
        {"1==1.00000000000000000001", 1.0},
        {"!0+!2", 1.0},
        {"1&&0||1^^1", 0.0},
        {"sgn(-3)+sgn(0)", -1.0},
        {"-(sin(x))", -0.29552020666133955},
        {"0-sin(x)", -0.29552020666133955},
        {"inv(4)+sqr(3)+abs(-2)", 11.25},
        {"floor(-1.5)+ceil(1.2)", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Eval(c.text), c.expected) << c.text;
    // Domain errors come back as values, not exceptions. NaN equals nothing, itself included, so
    // it can't be a row of the table.
    EXPECT_TRUE(std::isnan(Eval("sqrt(-1)")));
    EXPECT_TRUE(std::isinf(Eval("1/0")));
}

TEST(ZpExpression, ErrorTableGivesTheMessages)
{
    struct Case
    {
        const char* text;
        // Messages quote the formula with its blanks removed: "1 ? 2 :" is reported as '1?2:'.
        const char* message;
    } cases[] = {
        {"", "Expression '' is empty."},
        {" \t\n", "Expression '' is empty."},
        {"()", "Expression '()' is empty."},
        {"log(8)", "Expression 'log(8)' is empty."},
        {"a)b", "Expression 'a)b' terminated before ending."},
        {"sin*x", "Invalid function in 'sin*x'."},
        {"2(3)", "Expression '2(3)' could not be completely parsed."},
        {"2x", "Expression '2x' could not be completely parsed."},
        {"1e5", "Expression '1e5' could not be completely parsed."},
        {"x!", "Expression 'x!' could not be completely parsed."},
        {"-sin(x)", "Not enough arguments for '-' in '-sin(x)'."},
        {"*3", "Not enough arguments for '*' in '*3'."},
        {"1 ? 2 :", "Not enough arguments for ':' in '1?2:'."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompileError(c.text), c.message) << c.text;
}

// Text, nesting and tree depth are limited: a longer or deeper formula is an error, never a deep
// recursion; formulas within the limits compile and evaluate.
TEST(ZpExpression, LimitsOfTextNestingAndDepth)
{
    // The parentheses stay open on purpose; a missing closing one is no error, so only the nesting
    // depth is tested.
    std::string deep(E::kMaxDepth, '(');
    EXPECT_DOUBLE_EQ(Eval(deep + "x"), 0.3);
    EXPECT_NE(CompileError(std::string(E::kMaxDepth + 1, '(') + "x").find("nested too deeply"), std::string::npos);
    std::string calls;
    for (int i = 0; i < 300; i++)
        calls += "abs(";
    EXPECT_NE(CompileError(calls + "x").find("nested too deeply"), std::string::npos);
    // A long chain without parentheses makes a deep tree.
    std::string sum = "x";
    // Sums group from the left, so each "+1" puts another level on top of the tree although
    // nothing is nested in the text.
    for (int i = 0; i < 600; i++)
        sum += "+1";
    EXPECT_NE(CompileError(sum).find("nested too deeply"), std::string::npos);
    std::string shortSum = "x";
    for (int i = 0; i < 200; i++)
        shortSum += "+1";
    EXPECT_DOUBLE_EQ(Eval(shortSum), 200.3);
    // 4,096 characters at most (blanks count).
    std::string text = "x" + std::string(E::kMaxTextLength - 1, ' ');
    EXPECT_DOUBLE_EQ(Eval(text), 0.3);
    EXPECT_NE(CompileError(text + " ").find("too long"), std::string::npos);
    // Prefix after prefix reduces the first one without its operand.
    EXPECT_EQ(CompileError("--x"), "Not enough arguments for '-' in '--x'.");
    // These are 2,000 characters, well under the text limit, so the nesting limit is the one that
    // must trigger.
    std::string negations;
    for (int i = 0; i < 1000; i++)
        negations += "-(";
    EXPECT_NE(CompileError(negations + "x").find("nested too deeply"), std::string::npos);
}

TEST(ZpExpression, RandDrawsTheRightOperandFirst)
{
    // Saved before evaluating and put back afterwards, so the two direct draws repeat the numbers
    // the formula used. The first belongs to the right operand; with the order swapped the
    // difference would not match.
    const uint32_t seed = ZpRandomSeed;
    const double v = Eval("rand(1)-2*rand(1)");
    ZpRandomSeed = seed;
    const double right = ZpRandom() / 32767.0;
    const double left = ZpRandom() / 32767.0;
    EXPECT_DOUBLE_EQ(v, left - 2 * right);
    for (int i = 0; i < 200; i++)
    {
        const double r = Eval("rand(1)");
        EXPECT_GE(r, 0.0);
        EXPECT_LE(r, 1.0);
    }
}
