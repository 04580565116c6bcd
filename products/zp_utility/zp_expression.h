#pragma once
// The formula language of the utility: a compiler from text to a tree of nodes and the tree's
// evaluation in double precision over the variables of one channel. The text, the nesting of
// parentheses and calls and the depth of the tree are limited, so evaluation (recursive) stays
// within a small, fixed stack on the audio thread; a longer or deeper formula does not compile.

#include "core/zp_string.h"

#include <cstdint>
#include <memory>

// The variables a formula reads, by slot; names compare case-insensitively.
enum ZpExpressionVariable : int32_t
{
    kZpVarX,
    kZpVarX1,
    kZpVarX2,
    kZpVarX3,
    kZpVarX4,
    kZpVarY1,
    kZpVarY2,
    kZpVarY3,
    kZpVarY4,
    kZpVarP1,
    kZpVarP2,
    kZpVarSR,
    kZpVarN,
    kZpVarCount
};

template <class T>
class ZpExpressionT
{
public:
    static constexpr int32_t kMaxTextLength = 4096;
    static constexpr int32_t kMaxDepth = 256;

    struct OperatorEntry
    {
        int32_t arity;
        int32_t priority; // lower binds tighter
        bool call;        // written name(arguments)
        const char* name;
        T (*unary)(const T& a);
        T (*binary)(const T& a, const T& b);
        T (*ternary)(const T& c, const T& t, const T& f);
    };
    static const OperatorEntry kOperators[];
    static const int32_t kOperatorCount;

    class Item
    {
    public:
        virtual ~Item() = default;
        // variables: kZpVarCount values by slot.
        virtual T Evaluate(const T* variables) const = 0;
        int32_t depth = 1;
    };
    class Constant;
    class Variable;
    class Operator;
    class UnaryOperator;
    class BinaryOperator;
    class TernaryOperator;

    // The root of a new tree; throws ZpException with the message of the first fault.
    static std::unique_ptr<Item> Compile(const ZpString& text);
    // The slot of a variable name, or -1 (reads as 0).
    static int32_t FindVariable(const std::string& name);

private:
    struct Parser;
};

using ZpExpression = ZpExpressionT<double>;

extern template class ZpExpressionT<double>;
