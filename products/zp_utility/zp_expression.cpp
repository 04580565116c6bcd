/*
 * Compiles the text of a formula into a tree of nodes that can be evaluated repeatedly with
 * different variable values. Compile strips the blanks and runs Parser, which keeps operands and
 * pending operators on two stacks and joins them by priority in Reduce. Each operator node owns
 * its operands and points to its row in kOperators, which holds the function to apply. Evaluate
 * walks the tree and reads variables by slot from the caller's array. Errors in the text are
 * thrown during compilation.
 */
#include "products/zp_utility/zp_expression.h"

#include "core/zp_exception.h"
#include "core/zp_library.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Serves the tests for zero and equality. It is far below rounding error, so 0.1+0.2==0.3 is still
// 0: the two sides differ by about 5.6e-17.
constexpr double kZero = 1e-50;

bool IsZero(double a)
{
    return std::abs(a) < kZero;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool SameNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; i++)
    {
        char x = a[i], y = b[i];
        x = x >= 'A' && x <= 'Z' ? static_cast<char>(x + 32) : x;
        y = y >= 'A' && y <= 'Z' ? static_cast<char>(y + 32) : y;
        if (x != y)
            return false;
    }
    // Both must end together, otherwise a prefix such as "lo" would match "log".
    return i == a.size() && b[i] == 0;
}

double Random(const double& a)
{
    // Draws anew at each evaluation, so a tree with rand need not give the same result twice for
    // the same variables.
    return ZpRandom() / 32767.0 * a;
}

double Round(const double& a)
{
    const double f = std::floor(a);
    // Halves go up, unlike std::round: -2.5 gives -2, not -3.
    return a - f >= 0.5 ? f + 1.0 : f;
}

// The position of a name is its slot in the array passed to Evaluate: x is 0, y1 is 5, N is 12.
// Reordering the list changes which value each formula reads.
const char* const kVariableNames[kZpVarCount] = {"x",  "x1", "x2", "x3", "x4", "y1", "y2",
                                                 "y3", "y4", "p1", "p2", "SR", "N"};

} // namespace

template <class T>
class ZpExpressionT<T>::Constant : public Item
{
public:
    explicit Constant(T v)
        : value(v)
    {
    }
    T Evaluate(const T*) const override { return value; }
    T value;
};

template <class T>
class ZpExpressionT<T>::Variable : public Item
{
public:
    explicit Variable(const std::string& n)
        : name(n)
        , slot(FindVariable(n))
    {
    }
    // An unknown name has slot -1 and evaluates to 0 instead of reading outside the array.
    T Evaluate(const T* variables) const override { return slot >= 0 ? variables[slot] : T(0); }
    std::string name;
    int32_t slot;
};

template <class T>
class ZpExpressionT<T>::Operator : public Item
{
public:
    explicit Operator(const OperatorEntry* e)
        : entry(e)
    {
    }
    // Takes the operands from the top of the stack (the lowest is the first).
    virtual void Take(std::unique_ptr<Item>* operands) = 0;
    // Not owned; it points into the static kOperators table.
    const OperatorEntry* entry;
};

template <class T>
class ZpExpressionT<T>::UnaryOperator : public Operator
{
public:
    using Operator::Operator;
    void Take(std::unique_ptr<Item>* operands) override { a = std::move(operands[0]); }
    T Evaluate(const T* variables) const override { return this->entry->unary(a->Evaluate(variables)); }
    std::unique_ptr<Item> a;
};

template <class T>
class ZpExpressionT<T>::BinaryOperator : public Operator
{
public:
    using Operator::Operator;
    void Take(std::unique_ptr<Item>* operands) override
    {
        a = std::move(operands[0]);
        b = std::move(operands[1]);
    }
    // The right operand first.
    T Evaluate(const T* variables) const override
    {
        // Separate statements fix the order, which C++ leaves open for function arguments. It
        // matters when both sides call rand, since it decides which side gets the first draw. Both
        // sides are evaluated even for && and ||.
        const T right = b->Evaluate(variables);
        const T left = a->Evaluate(variables);
        return this->entry->binary(left, right);
    }
    std::unique_ptr<Item> a, b;
};

template <class T>
class ZpExpressionT<T>::TernaryOperator : public Operator
{
public:
    using Operator::Operator;
    void Take(std::unique_ptr<Item>* operands) override
    {
        c = std::move(operands[0]);
        t = std::move(operands[1]);
        f = std::move(operands[2]);
    }
    // Every operand, the else-operand first.
    T Evaluate(const T* variables) const override
    {
        // Both branches run whatever the condition is, so a rand in the branch not chosen still
        // draws a number.
        const T no = f->Evaluate(variables);
        const T yes = t->Evaluate(variables);
        const T condition = c->Evaluate(variables);
        return this->entry->ternary(condition, yes, no);
    }
    std::unique_ptr<Item> c, t, f;
};

// The columns are arity, priority, call, name and the functions for one, two and three operands;
// the function matching the arity must be set, because Evaluate calls it unchecked. A lower
// priority binds tighter, so -2^2 is (-2)^2 = 4. The one-operand "-" must stand before the
// two-operand one, since Find returns the first match. The "?" row has arity 0 and creates no
// node; ":" builds the conditional from three operands. The 1e-20 margins in "<" and ">" matter
// only near 0, as 1 - 1e-20 is 1 in a double.
template <class T>
const typename ZpExpressionT<T>::OperatorEntry ZpExpressionT<T>::kOperators[] = {
    {1, 0, false, "-", [](const T& a) { return -a; }, nullptr, nullptr},
    {1, 0, false, "!", [](const T& a) { return IsZero(a) ? T(1) : T(0); }, nullptr, nullptr},
    {2, 40, false, "+", nullptr, [](const T& a, const T& b) { return a + b; }, nullptr},
    {2, 40, false, "-", nullptr, [](const T& a, const T& b) { return a - b; }, nullptr},
    {2, 30, false, "*", nullptr, [](const T& a, const T& b) { return a * b; }, nullptr},
    {2, 30, false, "/", nullptr, [](const T& a, const T& b) { return a / b; }, nullptr},
    {2, 20, false, "^", nullptr, [](const T& a, const T& b) { return std::pow(a, b); }, nullptr},
    {2, 20, false, "%", nullptr, [](const T& a, const T& b) { return std::fmod(a, b); }, nullptr},
    {2, 10, true, "max", nullptr, [](const T& a, const T& b) { return b < a ? a : b; }, nullptr},
    {2, 10, true, "min", nullptr, [](const T& a, const T& b) { return b > a ? a : b; }, nullptr},
    {2, 10, true, "log", nullptr, [](const T& a, const T& b) { return std::log(a) / std::log(b); }, nullptr},
    {1, 10, true, "sqrt", [](const T& a) { return std::sqrt(a); }, nullptr, nullptr},
    {1, 10, true, "sqr", [](const T& a) { return a * a; }, nullptr, nullptr},
    {1, 10, true, "abs", [](const T& a) { return std::abs(a); }, nullptr, nullptr},
    {1, 10, true, "exp", [](const T& a) { return std::exp(a); }, nullptr, nullptr},
    {1, 10, true, "sin", [](const T& a) { return std::sin(a); }, nullptr, nullptr},
    {1, 10, true, "cos", [](const T& a) { return std::cos(a); }, nullptr, nullptr},
    {1, 10, true, "tan", [](const T& a) { return std::tan(a); }, nullptr, nullptr},
    {1, 10, true, "sinh", [](const T& a) { return std::sinh(a); }, nullptr, nullptr},
    {1, 10, true, "cosh", [](const T& a) { return std::cosh(a); }, nullptr, nullptr},
    {1, 10, true, "tanh", [](const T& a) { return std::tanh(a); }, nullptr, nullptr},
    {1, 10, true, "inv", [](const T& a) { return T(1) / a; }, nullptr, nullptr},
    {1, 10, true, "asin", [](const T& a) { return std::asin(a); }, nullptr, nullptr},
    {1, 10, true, "acos", [](const T& a) { return std::acos(a); }, nullptr, nullptr},
    {1, 10, true, "atan", [](const T& a) { return std::atan(a); }, nullptr, nullptr},
    {1, 10, true, "ln", [](const T& a) { return std::log(a); }, nullptr, nullptr},
    {1, 10, true, "log10", [](const T& a) { return std::log10(a); }, nullptr, nullptr},
    {1, 10, true, "sgn", [](const T& a) { return a < 0 ? T(-1) : (a > 0 ? T(1) : T(0)); }, nullptr, nullptr},
    {1, 10, true, "floor", [](const T& a) { return std::floor(a); }, nullptr, nullptr},
    {1, 10, true, "ceil", [](const T& a) { return std::ceil(a); }, nullptr, nullptr},
    {1, 10, true, "round", &Round, nullptr, nullptr},
    {1, 10, true, "rand", &Random, nullptr, nullptr},
    {2, 50, false, "==", nullptr, [](const T& a, const T& b) { return IsZero(a - b) ? T(1) : T(0); }, nullptr},
    {2, 50, false, "!=", nullptr, [](const T& a, const T& b) { return IsZero(a - b) ? T(0) : T(1); }, nullptr},
    {2, 50, false, "<", nullptr, [](const T& a, const T& b) { return a < b - 1e-20 ? T(1) : T(0); }, nullptr},
    {2, 50, false, "<=", nullptr, [](const T& a, const T& b) { return a <= b + kZero ? T(1) : T(0); }, nullptr},
    {2, 50, false, ">", nullptr, [](const T& a, const T& b) { return a - 1e-20 > b ? T(1) : T(0); }, nullptr},
    {2, 50, false, ">=", nullptr, [](const T& a, const T& b) { return a + kZero >= b ? T(1) : T(0); }, nullptr},
    {2, 60, false, "&&", nullptr, [](const T& a, const T& b) { return IsZero(a) || IsZero(b) ? T(0) : T(1); }, nullptr},
    {2, 60, false, "||", nullptr, [](const T& a, const T& b) { return IsZero(a) && IsZero(b) ? T(0) : T(1); }, nullptr},
    {2, 60, false, "^^", nullptr, [](const T& a, const T& b) { return IsZero(a) != IsZero(b) ? T(1) : T(0); }, nullptr},
    {0, 100, false, "?", nullptr, nullptr, nullptr},
    {3, 100, false, ":", nullptr, nullptr, [](const T& c, const T& t, const T& f) { return IsZero(c) ? f : t; }},
};

template <class T>
const int32_t ZpExpressionT<T>::kOperatorCount = static_cast<int32_t>(std::size(kOperators));

template <class T>
int32_t ZpExpressionT<T>::FindVariable(const std::string& name)
{
    // The case of letters is ignored, so "sr" and "SR" share a slot.
    for (int32_t i = 0; i < kZpVarCount; i++)
        if (SameNoCase(name, kVariableNames[i]))
            return i;
    return -1;
}

template <class T>
struct ZpExpressionT<T>::Parser
{
    // A reference, so the string must outlive the parser; the nodes keep no reference to it.
    const std::string& text;
    ZpString shown; // the text without blanks, for the messages
    // Shared by all nested Parse calls: each continues where the inner one stopped.
    size_t position = 0;

    [[noreturn]] void Fail(const char* pattern) const { ZpThrowFormat(kZpErrorGeneral, pattern, shown); }

    const OperatorEntry* Find(const std::string& name, bool hasOperand, bool afterOperator) const
    {
        for (int32_t i = 0; i < kOperatorCount; i++)
        {
            const OperatorEntry& e = kOperators[i];
            // After a complete operand a sign can only join two operands, so the prefix forms are
            // passed over: "-" is binary in x-y, but prefix in -x and 2*-x.
            if (e.arity == 1 && e.priority == 0 && hasOperand && !afterOperator)
                continue;
            if (SameNoCase(name, e.name))
                return &e;
        }
        return nullptr;
    }

    // Turns pending operators into operands while they bind at least as tightly as the given
    // priority. In 2+3*4 the "+" (40) stays pending when "*" (30) arrives, so 3*4 is joined first
    // and the result is 14. Equal priorities are joined too, which groups from the left: 8-3-2 is
    // 3 and 2^3^2 is 64.
    static void Reduce(const Parser& parser, std::vector<std::unique_ptr<Item>>& operands,
                       std::vector<std::pair<const OperatorEntry*, std::unique_ptr<Operator>>>& operators,
                       int32_t priority)
    {
        while (!operators.empty() && operators.back().first->priority <= priority)
        {
            auto& [entry, node] = operators.back();
            const size_t n = static_cast<size_t>(entry->arity);
            if (operands.size() < n)
                ZpThrowFormat(kZpErrorGeneral, "Not enough arguments for '{0}' in '{1}'.", entry->name, parser.shown);
            // The depth must be read before Take moves the operands out of the stack.
            int32_t depth = 0;
            for (size_t i = operands.size() - n; i < operands.size(); i++)
                depth = std::max(depth, operands[i]->depth);
            // Bounds the recursion of Evaluate. The nesting check in Parse is not enough:
            // 1+1+1+... has no parentheses, yet its tree grows one level deeper with each
            // operator.
            if (depth + 1 > kMaxDepth)
                parser.Fail("Expression '{0}' is nested too deeply.");
            node->depth = depth + 1;
            node->Take(operands.data() + (operands.size() - n));
            operands.resize(operands.size() - n);
            operands.push_back(std::move(node));
            // Comes last, because entry and node refer into the element removed here.
            operators.pop_back();
        }
    }

    // Reads one operand up to the end of the text or to a closing parenthesis or comma, which it
    // consumes. Each call has its own stacks, so operators inside parentheses never join with
    // those outside. The nesting limit bounds this recursion.
    std::unique_ptr<Item> Parse(int32_t nesting)
    {
        if (nesting > kMaxDepth)
            Fail("Expression '{0}' is nested too deeply.");
        std::vector<std::unique_ptr<Item>> operands;
        std::vector<std::pair<const OperatorEntry*, std::unique_ptr<Operator>>> operators;
        // True just after an operator, where a "-" belongs to the operand that follows.
        bool afterOperator = false;
        const size_t length = text.size();
        while (position < length)
        {
            const char c = text[position];
            if (c == '(')
            {
                position++;
                operands.push_back(Parse(nesting + 1));
                afterOperator = false;
                continue;
            }
            if (c == ')' || c == ',')
            {
                position++;
                break;
            }
            // A minus directly after an operator and before a digit becomes part of the number, as
            // in 2^-2. At the start of an expression it is the prefix operator instead.
            if (IsDigit(c) || (c == '-' && afterOperator && position + 1 < length && IsDigit(text[position + 1])))
            {
                const size_t start = position++;
                while (position < length && (IsDigit(text[position]) || text[position] == '.'))
                    position++;
                double value = 0.0;
                // Does not depend on the locale, so the decimal separator is a point. Exponents
                // are not supported: 1e5 splits into 1 and the name e5, and the surplus operand
                // fails the parse.
                std::from_chars(text.data() + start, text.data() + position, value);
                operands.push_back(std::make_unique<Constant>(value));
                afterOperator = false;
                continue;
            }
            const size_t start = position++;
            const OperatorEntry* entry = nullptr;
            if (IsLetter(c))
            {
                while (position < length && (IsLetter(text[position]) || IsDigit(text[position])))
                    position++;
                // The whole run of letters and digits is looked up at once, so log10 cannot be
                // mistaken for log.
                const std::string name = text.substr(start, position - start);
                const struct
                {
                    const char* name;
                    double value;
                } constants[] = {{"pi", 3.141592653589793}, {"e", 2.718281828459045}, {"ln2", 0.6931471805599453},
                                 {"sqrt2", 1.4142135623730951}};
                bool constant = false;
                for (const auto& k : constants)
                    if (SameNoCase(name, k.name))
                    {
                        operands.push_back(std::make_unique<Constant>(k.value));
                        constant = true;
                        break;
                    }
                if (constant)
                {
                    afterOperator = false;
                    continue;
                }
                // Constants were tried first and variables come last, so a variable cannot take
                // the name of a constant or function.
                entry = Find(name, !operands.empty(), afterOperator);
                if (entry == nullptr)
                {
                    operands.push_back(std::make_unique<Variable>(name));
                    afterOperator = false;
                    continue;
                }
            }
            else
            {
                while (position < length)
                {
                    const char d = text[position];
                    // These characters can begin the next operand or operator, so ==-1 is read as
                    // "==" and -1, and &&!x as "&&" and "!".
                    if (IsLetter(d) || IsDigit(d) || d == '(' || d == '-' || d == '!' || d == ',')
                        break;
                    position++;
                }
                const std::string name = text.substr(start, position - start);
                entry = Find(name, !operands.empty(), afterOperator);
                if (entry == nullptr)
                {
                    operands.push_back(std::make_unique<Variable>(name));
                    afterOperator = false;
                    continue;
                }
            }
            // Joins what binds at least as tightly before the new operator is pushed. For "?" this
            // completes the condition and for ":" the first branch; a?b:c?d:e therefore groups as
            // (a?b:c)?d:e.
            Reduce(*this, operands, operators, entry->priority);
            afterOperator = true;
            switch (entry->arity)
            {
            case 1: operators.emplace_back(entry, std::make_unique<UnaryOperator>(entry)); break;
            case 2: operators.emplace_back(entry, std::make_unique<BinaryOperator>(entry)); break;
            case 3: operators.emplace_back(entry, std::make_unique<TernaryOperator>(entry)); break;
            // "?" leaves nothing on the operator stack; its operands wait there for ":".
            default: break;
            }
            if (entry->call)
            {
                if (position >= length || text[position] != '(')
                    Fail("Invalid function in '{0}'.");
                position++;
                // Each Parse consumes the comma or parenthesis that ends its argument. In
                // max(1,2,3) the 3 is read as a further operand of the outer expression, which
                // then fails as not completely parsed; max(1) fails because the second argument is
                // empty.
                for (int32_t i = 0; i < entry->arity; i++)
                    operands.push_back(Parse(nesting + 1));
                afterOperator = false;
            }
        }
        // Higher than every priority in the table, so all pending operators are joined.
        Reduce(*this, operands, operators, 65535);
        if (operands.empty())
            Fail("Expression '{0}' is empty.");
        // Operands without an operator between them remain here: 2x is an error, not a product.
        if (operands.size() > 1)
            Fail("Expression '{0}' could not be completely parsed.");
        return std::move(operands.front());
    }
};

template <class T>
std::unique_ptr<typename ZpExpressionT<T>::Item> ZpExpressionT<T>::Compile(const ZpString& source)
{
    const std::string all = source.ToUTF8String();
    std::string text;
    for (char c : all)
        if (static_cast<unsigned char>(c) > 32)
            text += c;
    Parser parser{text, ZpString::FromUTF8(text)};
    // Counts the original text with its blanks. The check follows the parser's construction
    // because the message needs its text.
    if (source.GetLength() > kMaxTextLength)
        parser.Fail("Expression '{0}' is too long.");
    std::unique_ptr<Item> root = parser.Parse(0);
    // The outermost Parse also stops at a parenthesis or comma, so 1)+2 ends here with "+2"
    // unread.
    if (parser.position < text.size())
        parser.Fail("Expression '{0}' terminated before ending.");
    return root;
}

// The member definitions are visible only in this source, so other sources can link only against
// the instantiation named here.
template class ZpExpressionT<double>;
