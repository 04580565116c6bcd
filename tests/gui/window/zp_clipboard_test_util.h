#pragma once

// The system clipboard is one for the whole session: another thread or program (under Wine the
// bridge to the X clipboard) may hold it open for a moment, and opening it fails meanwhile. The
// tests run each clipboard call again while it fails that way; any other failure reaches the test.

#include <chrono>
#include <string>
#include <thread>

#include "core/zp_exception.h"

namespace ZpClipboardTest {

// Whether e is the failure of a clipboard that could not be opened.
inline bool IsBusy(const ZpException& e)
{
    const std::string message = e.GetMessage().ToUTF8String();
    for (const char* prefix : {"Error opening system clipboard. ", "Error accessing clipboard. "})
    {
        if (message.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
            return true;
    }
    return false;
}

// Runs body, again while the clipboard is busy (for up to 20 s), and returns what it returns.
template <class Body>
decltype(auto) WhileBusy(Body&& body)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;)
    {
        try
        {
            return body();
        }
        catch (const ZpException& e)
        {
            if (!IsBusy(e) || std::chrono::steady_clock::now() > deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace ZpClipboardTest
