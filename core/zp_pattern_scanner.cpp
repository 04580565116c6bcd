#include "core/zp_pattern_scanner.h"

#include "core/zp_exception.h"

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

ZpPatternScanner::ZpPatternScanner(const ZpString& pattern, const ZpString& text)
{
    const int32_t n = pattern.GetLength();
    const int32_t m = text.GetLength();
    int32_t p = 0;
    int32_t t = 0;
    while (p < n && t <= m)
    {
        const char16_t c = pattern.GetChar(p);
        if (isBlank(c))
        {
            while (p < n && isBlank(pattern.GetChar(p)))
                ++p;
            while (t < m && isBlank(text.GetChar(t)))
                ++t;
            continue;
        }
        if ((c == u'{' || c == u'}') && p + 1 < n && pattern.GetChar(p + 1) == c)
        {
            if (t >= m || text.GetChar(t) != c)
                break;
            p += 2;
            ++t;
            continue;
        }
        if (c != u'{')
        {
            if (t >= m || text.GetChar(t) != c)
                break;
            ++p;
            ++t;
            continue;
        }
        // A placeholder: its number, then the format letters up to "}".
        ++p;
        int32_t number = 0;
        int32_t digits = 0;
        while (p < n && digits < 3 && pattern.GetChar(p) >= u'0' && pattern.GetChar(p) <= u'9')
        {
            number = number * 10 + (pattern.GetChar(p) - u'0');
            ++p;
            ++digits;
        }
        bool hex = false;
        for (;;)
        {
            if (p >= n)
                ZpThrowUntranslated("Formatting string ends in an argument specification.");
            const char16_t s = pattern.GetChar(p++);
            if (s == u'}')
                break;
            if (s == u'x')
                hex = true;
        }
        // The field ends at the next literal character, or at a blank when a blank or the end follows.
        const bool toBlank = p >= n || isBlank(pattern.GetChar(p));
        const char16_t stop = toBlank ? u' ' : pattern.GetChar(p);
        int32_t end = t;
        while (end < m && (toBlank ? !isBlank(text.GetChar(end)) : text.GetChar(end) != stop))
            ++end;
        if (number < kMaxFields)
        {
            mFields[number].mText = text.Mid(t, end - t);
            mFields[number].mHex = hex;
            mFields[number].mSet = true;
            if (number + 1 > mCount)
                mCount = number + 1;
        }
        t = end;
        if (t >= m)
            break;
    }
}

ZpString ZpPatternScanner::GetField(int32_t number) const
{
    return number >= 0 && number < kMaxFields ? mFields[number].mText : ZpString();
}

bool ZpPatternScanner::IsHexField(int32_t number) const noexcept
{
    return number >= 0 && number < kMaxFields && mFields[number].mHex;
}

double ZpPatternScanner::ReadReal()
{
    const int32_t k = mNext < kMaxFields ? mNext++ : kMaxFields - 1;
    return mFields[k].mText.ToDouble();
}

int64_t ZpPatternScanner::ReadInt64()
{
    const int32_t k = mNext < kMaxFields ? mNext++ : kMaxFields - 1;
    return mFields[k].mText.ToInteger(mFields[k].mHex ? 16 : 10);
}

int64_t ZpPatternScanner::ReadChecked()
{
    const int32_t k = mNext < kMaxFields ? mNext++ : kMaxFields - 1;
    int32_t used = 0;
    const int64_t value = mFields[k].mText.ToInteger(mFields[k].mHex ? 16 : 10, &used);
    // A lone "-" reads nothing either.
    if (used == 0 || (used == 1 && mFields[k].mText.GetChar(0) == u'-'))
    {
        if (mCount > k)
            mCount = k;
    }
    return value;
}

int32_t ZpPatternScanner::ReadInt32()
{
    return static_cast<int32_t>(ReadChecked());
}

int16_t ZpPatternScanner::ReadInt16()
{
    return static_cast<int16_t>(ReadChecked());
}
