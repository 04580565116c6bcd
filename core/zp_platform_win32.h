#pragma once

// The one way the library's Windows files include the system headers.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>

#include <string>

// char16_t and wchar_t are both UTF-16 code units on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t must be 16 bits on Windows");

inline const wchar_t* ZpAsWide(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

inline const char16_t* ZpAsUtf16(const wchar_t* text)
{
    return reinterpret_cast<const char16_t*>(text);
}
