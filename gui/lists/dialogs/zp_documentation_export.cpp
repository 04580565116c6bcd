/*
 * Writes the help of a window to one XHTML page and decides, when the Help button is clicked,
 * between that export and the ordinary help. A click enters at ZpOnCaptionHelp, which checks the
 * modifier keys, asks for a path and hands it to ZpGenerateDocumentation. The page is written
 * strictly from top to bottom: header, optional fragments, the controls' help, the general
 * sections and the closing tags. The sections come from a registry that is passed along while the
 * controls are written and read out afterwards, so those two steps cannot change places.
 */
#include "gui/lists/dialogs/zp_documentation_export.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_formatter.h"
#include "core/zp_library.h"
#include "core/zp_module.h"
#include "core/zp_path.h"
#include "core/zp_translation.h"
#include "graphics/zp_bitmap.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/files/zp_file_selector.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_help_html.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"

#include <memory>
#include <vector>

namespace
{

// 4,194,304 bytes; a fragment of exactly this size is still read. The bound also keeps the size
// within the int32_t passed to Read.
constexpr int64_t kMaxFragmentBytes = 4 * 1024 * 1024;

// A fragment beside the page, made well-formed; nothing when it is missing or too large.
void CopyFragment(ZpStream& page, const ZpString& folder, const ZpString& name)
{
    const ZpString path = ZpJoinPath(folder, name);
    const ZpFileInfo info = ZpGetFileInfo(path);
    if (!info.exists || info.isDirectory || info.size > kMaxFragmentBytes)
        return;
    ZpStdFileStream file(path, ZpStdFileStream::kRead);
    // The extra byte gives even an empty file a buffer with one element, so data() and the
    // terminator below have a place.
    std::vector<char> bytes(size_t(info.size) + 1, 0);
    // From here on n bounds the text, not the file size, since a read may deliver less. An empty
    // file or a failed read adds nothing to the page.
    const int32_t n = file.Read(bytes.data(), int32_t(info.size));
    if (n <= 0)
        return;
    bytes[size_t(n)] = 0;
    page.WriteTextLine(ZpMakeWellFormedHtml(ZpString::FromUTF8(std::string(bytes.data(), size_t(n)))));
}

// Builds a fragment's file name: "INTRO" gives "GENDOCINTRO.txt" and "3" gives "GENDOC3.txt".
ZpString Fragment(const char* part)
{
    ZpString name = ZpString::FromText("GENDOC");
    name.AppendText(part);
    name.AppendText(".txt");
    return name;
}

// Empty without a current module; the page then gets an empty title element.
ZpString ModuleName()
{
    ZpModule* module = ZpGetCurrentModule();
    return module != nullptr ? module->GetTitle() : ZpString();
}

} // namespace

void ZpGenerateDocumentation(ZpControl* window, const ZpString& path)
{
    if (window == nullptr)
        return;
    try
    {
        const ZpString folder = ZpExtractDirectory(path);
        const ZpString images = ZpJoinPath(folder, ZpString::FromText("images"));
        // A failure to create the picture folder is swallowed, so the page itself is still
        // attempted.
        try
        {
            ZpCreatePath(images);
        }
        catch (const ZpException&)
        {
        }
        // Stays a default bitmap when there is no window manager or window system; the help writer
        // receives it either way.
        ZpBitmap snapshot;
        if (ZpWindows* windows = ZpGetWindows())
            if (ZpWindowSystem* system = windows->GetWindowSystem())
                system->CopyWindowBitmap(window->GetRoot(), snapshot);
        ZpSafeFileStream page(path);
        page.WriteTextLine(ZpString::FromText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        page.WriteTextLine(ZpString::FromText("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"));
        page.WriteTextLine(ZpString::FromText("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">"));
        page.WriteTextLine(ZpString::FromText("<head>"));
        page.WriteTextLine(ZpString::FromText("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"));
        ZpString title = ZpString::FromText("<title>");
        // The module title is plain text, so an ampersand or angle bracket in it has to be escaped
        // to keep the page well-formed.
        title.Append(ZpEscapeHtml(ModuleName()));
        title.AppendText("</title>");
        page.WriteTextLine(title);
        page.WriteTextLine(ZpString::FromText("<link rel=\"stylesheet\" href=\"styles.css\" type=\"text/css\" />"));
        page.WriteTextLine(ZpString::FromText("</head>"));
        page.WriteTextLine(ZpString::FromText("<body>"));
        CopyFragment(page, folder, Fragment("INTRO"));
        ZpHelpTypeRegistry registry;
        ZpWriteHelpHtml(*window, page, snapshot, images, registry);
        for (const char* part : {"LFO", "MULTIPARAM", "MIDI"})
            CopyFragment(page, folder, Fragment(part));
        // The temporary UTF-8 string lives until the end of the whole call, so the pointer stays
        // valid while Fragment copies from it.
        for (int32_t i = 1; i <= 9; ++i)
            CopyFragment(page, folder, Fragment(ZpString::FromInteger(i).ToUTF8String().c_str()));
        // The general section is meant for a top-level window; the page of a window with an owner
        // goes straight on to the closing fragment.
        if (window->GetRoot()->GetOwner() == nullptr)
        {
            for (int i = 0; i < 4; ++i)
                page.WriteTextLine(ZpString());
            page.WriteTextLine(ZpString::FromText("<br /><h1>Control specification</h1><br />"));
            page.WriteTextLine(ZpString());
            // The translated paragraph carries its own markup, so it is made well-formed instead
            // of being escaped like the title.
            page.WriteTextLine(ZpMakeWellFormedHtml(ZpTranslate(ZpString::FromText(
                "<p>Here we will discuss the general properties of all application controls. As a most important "
                "rule you should note, that you can always use any question mark button or F1 key with mouse "
                "cursor at a specified control to get detailed information about what it does and how to use it. "
                "If the F1 key does not work, it is possible that some other application is using it, so please "
                "try holding Ctrl, Alt, Shift or any combination.</p>"))));
            for (const auto& [key, section] : registry)
            {
                page.WriteTextLine(ZpMakeWellFormedHtml(section));
                page.WriteTextLine(ZpString());
                page.WriteTextLine(ZpString());
            }
        }
        CopyFragment(page, folder, Fragment("OUTRO"));
        page.WriteTextLine(ZpString::FromText("</body>"));
        page.WriteTextLine(ZpString::FromText("</html>"));
        // The last step of the block: an exception from an earlier line jumps to the error box and
        // skips the commit.
        page.Commit();
    }
    catch (const ZpException& e)
    {
        ZpContent message(e.GetMessage());
        message.Edit().mTextFlags = 8;
        ShowErrorMessage(message, window);
    }
}

// Without a window system the modifiers stay 0, so the click opens the ordinary help.
void ZpOnCaptionHelp(ZpControl* window)
{
    if (window == nullptr)
        return;
    uint8_t modifiers = 0;
    if (ZpWindows* windows = ZpGetWindows())
        if (ZpWindowSystem* system = windows->GetWindowSystem())
            modifiers = system->GetModifiers();
    // The three bits must be set together, and other bits are masked out: 0x71 gives 0x70 and
    // starts the export, while 0x30 lacks one bit and opens the help.
    constexpr uint8_t kAll = 0x10 | 0x20 | 0x40;
    if ((modifiers & kAll) != kAll)
    {
        window->ShowHelp(1, window);
        return;
    }
    ZpFileFilterList filters;
    auto filter = std::make_unique<ZpFileFilter>();
    filter->description = ZpString::FromText("HTM files");
    ZpString(ZpString::FromText("htm")).Split(u';', filter->extensions);
    filter->extensions.Sort();
    // The unique_ptr keeps the filter until the list has taken the pointer, so an exception before
    // that point still frees it.
    filters.Add(filter.get());
    filter.release();
    // The path outlives the inner block, while the dialog is destroyed at its end, before the
    // export takes its picture of the window.
    ZpString path;
    {
        ZpFileDialog dialog(ZpString::FromText("generatedocumentation"), true,
                            ZpTranslate(ZpString::FromText("Generate documentation")), &filters, ZpString(),
                            ZpFileSelector::kDefaultOptions);
        // The pointer made from -1 is a marker value and must not be followed. A result other than
        // 1 leaves without writing anything.
        if (dialog.ShowModal(reinterpret_cast<ZpControl*>(intptr_t(-1))) != 1)
            return;
        path = dialog.GetFilePath();
    }
    ZpGenerateDocumentation(window, path);
}
