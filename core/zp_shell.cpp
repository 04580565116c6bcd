/*
 * Checks and encodes what is to be started or opened, then hands it to the platform functions of
 * zp_shell_internal.h. Programs go straight to the system with their argument list, while
 * documents, web addresses and mails pass through one shared opening step that a hook can replace.
 * Failures to start or open end in the same exception. The hook and the recycle bin switch are
 * process-wide atomics, so they may be set while another thread reads them.
 */
#include "core/zp_shell.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "core/zp_shell_internal.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

std::atomic<ZpShellOpenHook> sShellOpenHook{nullptr};
std::atomic<bool> sRecycleBinEnabled{true};

[[noreturn]] void throwExecuteError(const ZpString& file)
{
    ZpThrowFormat(0, "Could not execute file \"{0}\".", file);
}

bool shellOpen(const ZpString& target, const ZpString& workingDirectory, bool wait, int32_t& exitCode)
{
    // Cleared first because the hook reports no exit code; a hooked call with wait then yields 0.
    exitCode = 0;
    if (ZpShellOpenHook hook = sShellOpenHook.load())
        return hook(target);
    return ZpSystemShellOpen(target, workingDirectory, wait, exitCode);
}

bool needsQuotes(const ZpString& argument)
{
    // Without quotes an empty argument would vanish from the line and the later ones would move up
    // one place.
    if (argument.IsEmpty())
        return true;
    for (int32_t i = 0; i < argument.GetLength(); ++i)
    {
        const char16_t c = argument[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'"')
            return true;
    }
    return false;
}

bool isUnreserved(char c, const char* keep)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    if (c == '-' || c == '.' || c == '_' || c == '~')
        return true;
    // strchr also finds the terminating zero of keep, so a zero byte has to be ruled out before
    // it.
    return c != 0 && std::strchr(keep, c) != nullptr;
}

} // namespace

ZpString ZpQuoteCommandLineArgument(const ZpString& argument)
{
    if (!needsQuotes(argument))
        return argument;
    ZpString result("\"");
    // A run of backslashes is held back until the next character shows its meaning: before a
    // quote, one backslash becomes three and then the quote; before a letter it stays one. A run
    // at the end is doubled, or it would escape the closing quote.
    int32_t backslashes = 0;
    for (int32_t i = 0; i < argument.GetLength(); ++i)
    {
        const char16_t c = argument[i];
        if (c == u'\\')
        {
            ++backslashes;
            continue;
        }
        if (c == u'"')
        {
            // Backslashes before a quote are doubled and the quote escaped.
            result.AppendRepeated(u'\\', backslashes * 2 + 1);
        }
        else
            result.AppendRepeated(u'\\', backslashes);
        backslashes = 0;
        result.AppendChar(c);
    }
    // Backslashes before the closing quote are doubled.
    result.AppendRepeated(u'\\', backslashes * 2);
    result.AppendChar(u'"');
    return result;
}

ZpString ZpBuildCommandLine(const ZpString& program, const ZpStringList* arguments)
{
    ZpString line = ZpQuoteCommandLineArgument(program);
    if (arguments != nullptr)
    {
        for (int32_t i = 0; i < arguments->GetCount(); ++i)
        {
            line.AppendChar(u' ');
            line.Append(ZpQuoteCommandLineArgument((*arguments)[i]));
        }
    }
    return line;
}

int32_t ZpExecute(const ZpString& file, const ZpStringList* arguments, const ZpString& workingDirectory, bool wait)
{
    if (!ZpIsAbsolutePath(file) || !ZpPathExists(file) || file.IsEmpty())
        throwExecuteError(file);
    // An explicit working directory is passed on as given; only the fallback is derived from the
    // normalized file path.
    const ZpString directory = workingDirectory.IsEmpty() ? ZpExtractDirectory(ZpNormalizePath(file)) : workingDirectory;
    int32_t exitCode = 0;
    if (ZpSystemIsProgram(file))
    {
        std::vector<ZpString> list;
        if (arguments != nullptr)
        {
            for (int32_t i = 0; i < arguments->GetCount(); ++i)
                list.push_back((*arguments)[i]);
        }
        if (!ZpSystemStartProgram(file, list, directory, wait, exitCode))
            throwExecuteError(file);
        return wait ? exitCode : 0;
    }
    // A document: its handler gets the document alone.
    if (!shellOpen(file, directory, wait, exitCode))
        throwExecuteError(file);
    return wait ? exitCode : 0;
}

ZpString ZpPercentEncode(const ZpString& text, const char* keep)
{
    static const char kHex[] = "0123456789ABCDEF";
    const std::string bytes = text.ToUTF8String();
    std::string out;
    for (const char c : bytes)
    {
        if (isUnreserved(c, keep))
            out += c;
        else
        {
            // char may be signed, and a negative value would index outside kHex. Byte 0xC3 gives
            // 12 and 3, written as %C3.
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return ZpString::FromUTF8(out);
}

ZpString ZpMakeSafeURL(const ZpString& text)
{
    ZpString url = text;
    url.Trim();
    if (url.Find(u':') < 0)
        url = ZpConcat("http://", url);
    // A colon exists by now, either from the text or from the prefix, so the position is not
    // negative. The scheme is lowered only for the comparison; the address keeps its own spelling.
    const int32_t colon = url.Find(u':');
    const ZpString scheme = url.Mid(0, colon).ToLower();
    if (scheme == ZpString("http") || scheme == ZpString("https"))
    {
        if (url.Compare(colon, "://", 0, 3) != 0 || url.GetLength() <= colon + 3)
            return ZpString();
    }
    else if (scheme == ZpString("mailto"))
    {
        if (url.GetLength() <= colon + 1)
            return ZpString();
    }
    else
        return ZpString();
    // Blanks, quotes, controls and the like cannot end the address inside a handler's command line.
    ZpString result;
    // The percent sign is not among the encoded characters, so escapes already in the address are
    // not encoded a second time.
    for (int32_t i = 0; i < url.GetLength(); ++i)
    {
        const char16_t c = url[i];
        if (c <= 0x20 || c == 0x7f || c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'^' ||
            c == u'`' || c == u'{' || c == u'|' || c == u'}' || c >= 0x80)
        {
            // The two halves of a surrogate pair must be encoded together, since only the pair
            // makes one UTF-8 sequence: D83D DE00 becomes %F0%9F%98%80. The skip below keeps the
            // second half from being encoded again.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < url.GetLength())
            {
                result.Append(ZpPercentEncode(url.Mid(i, 2)));
                ++i;
            }
            else
                result.Append(ZpPercentEncode(ZpString::FromChar(c)));
        }
        else
            result.AppendChar(c);
    }
    return result;
}

void ZpOpenURL(const ZpString& text)
{
    const ZpString url = ZpMakeSafeURL(text);
    int32_t exitCode = 0;
    // The exception names the caller's text, because url is empty when the address was refused.
    if (url.IsEmpty() || !shellOpen(url, ZpString(), false, exitCode))
        throwExecuteError(text);
}

ZpString ZpMakeMailURL(const ZpString& address, const ZpString& subject)
{
    ZpString url("mailto:");
    // Local part and domain are encoded each; the "@" between them stays.
    const int32_t at = address.FindReverse(u'@');
    // The split is at the last "@", so an earlier one is encoded: "a@b@c" gives "mailto:a%40b@c".
    if (at >= 0)
    {
        url.Append(ZpPercentEncode(address.Mid(0, at)));
        url.AppendChar(u'@');
        url.Append(ZpPercentEncode(address.Mid(at + 1)));
    }
    else
        url.Append(ZpPercentEncode(address));
    if (!subject.IsEmpty())
    {
        url.AppendText("?subject=");
        // With no extra characters kept, "&", "=" and "?" in the subject are encoded and cannot
        // start another field of the address.
        url.Append(ZpPercentEncode(subject));
    }
    return url;
}

void ZpSendMail(const ZpString& address, const ZpString& subject)
{
    const ZpString url = ZpMakeMailURL(address, subject);
    int32_t exitCode = 0;
    // This does not pass through ZpMakeSafeURL; the encoding in ZpMakeMailURL already leaves only
    // plain ASCII in the address.
    if (!shellOpen(url, ZpString(), false, exitCode))
        throwExecuteError(url);
}

uint32_t ZpRegisterClipboardFormat(const ZpString& name)
{
    return ZpSystemRegisterClipboardFormat(name);
}

void ZpSetShellOpenHook(ZpShellOpenHook hook)
{
    // A null hook brings back the system's handler.
    sShellOpenHook = hook;
}

bool ZpMoveToRecycleBin(const ZpString& path)
{
    if (!sRecycleBinEnabled.load() || path.IsEmpty())
        return false;
    // A shell that reports success but leaves the item is treated as no recycle bin.
    return ZpSystemRecycle(path) && !ZpPathExists(path);
}

void ZpSetRecycleBinEnabled(bool enabled)
{
    sRecycleBinEnabled.store(enabled);
}
