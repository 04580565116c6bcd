// Clipboard text from the command line, for the clipboard tests between processes: "set TEXT"
// puts the UTF-8 argument on the clipboard as Unicode text and keeps the process alive for a
// moment; "get" prints the clipboard's text as UTF-8 (exit code 1 when there is none).
#include "core/zp_string.h"
#include "gui/window/zp_clipboard_text.h"

#include "core/zp_platform_win32.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "set") == 0)
    {
        // The narrow arguments went through the ANSI code page: take the UTF-16 command line.
        int count = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
        if (wide == nullptr || count < 3)
            return 2;
        ZpSetClipboardText(ZpString(ZpAsUtf16(wide[2]), static_cast<int32_t>(wcslen(wide[2]))));
        LocalFree(wide);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "get") == 0)
    {
        ZpString text;
        if (!ZpGetClipboardText(text))
            return 1;
        std::string utf8 = text.ToUTF8String();
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        return 0;
    }
    return 2;
}
