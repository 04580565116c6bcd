/*
 * Turns a tree of controls into HTML help with PNG pictures. ZpWriteHelpHtml visits a control,
 * writes its heading, picture and text as one line of the stream, does the same for its caption
 * buttons, and then recurses into the visible children. Help text passes through Markup, which
 * first rewrites the help tags as HTML and then lets ZpMakeWellFormedHtml balance and filter the
 * result. Descriptions of control types do not go to the stream but collect in the registry, which
 * the whole recursion shares.
 */
#include "gui/window/zp_help_html.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/window/zp_caption_button.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_style.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <memory>
#include <vector>

// ---------------------------------------------------------------- markup

void ZpConvertHelpMarkupToHtml(ZpString& text)
{
    // Each of these becomes a span with the same class name: "<value>5</value>" turns into "<span
    // class="value">5</span>".
    static const char* const kSpans[] = {"name",   "shortcut",  "shortcutnop", "control", "value", "range",
                                         "reference", "symbol", "example",     "cred",    "cblue", "cgreen"};
    // The angle brackets are part of the searched text, so replacing "<shortcut>" leaves
    // "<shortcutnop>" alone although one name begins with the other.
    auto tag = [](const char* kind, bool closing) {
        ZpString t = ZpString::FromText(closing ? "</" : "<");
        t.AppendText(kind);
        t.AppendChar(u'>');
        return t;
    };
    for (const char* kind : kSpans)
    {
        ZpString start = ZpString::FromText("<span class=\"");
        start.AppendText(kind);
        start.AppendText("\">");
        text.ReplaceAll(tag(kind, false), start);
        text.ReplaceAll(tag(kind, true), ZpString::FromText("</span>"));
    }
    // A paragraph start becomes a line break and its end vanishes, so an unpaired "<p>" in the
    // help text leaves no element open.
    text.ReplaceAll(tag("p", false), ZpString::FromText("<br />"));
    text.ReplaceAll(tag("p", true), ZpString());
    text.ReplaceAll(tag("l1", false), ZpString::FromText("<h2>"));
    text.ReplaceAll(tag("l1", true), ZpString::FromText("</h2>"));
    text.ReplaceAll(tag("l2", false), ZpString::FromText("<h1>"));
    text.ReplaceAll(tag("l2", true), ZpString::FromText("</h1>"));
    text.ReplaceAll(tag("l3", false), ZpString::FromText("<h1>"));
    text.ReplaceAll(tag("l3", true), ZpString::FromText("</h1>"));
}

namespace
{

// Quotes are escaped too, so the result also fits inside a double-quoted attribute.
void AppendEscaped(ZpString& out, char16_t c)
{
    switch (c)
    {
    case u'&': out.AppendText("&amp;"); break;
    case u'<': out.AppendText("&lt;"); break;
    case u'>': out.AppendText("&gt;"); break;
    case u'"': out.AppendText("&quot;"); break;
    default:
        // Characters XML cannot carry are left out.
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            break;
        if (c == 0xFFFE || c == 0xFFFF)
            break;
        out.AppendChar(c);
    }
}

// ASCII letters only; accented letters do not count in tag names, class names or file names.
bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The slash is left out on purpose of this set: file names must not contain one, and the image
// path check adds it itself.
bool IsSafeNameChar(char16_t c)
{
    return IsLetter(c) || IsDigit(c) || c == u'-' || c == u'_' || c == u'.';
}

// Lone surrogates become U+FFFD, so that the UTF-8 output stays valid.
ZpString FixSurrogates(const ZpString& text)
{
    ZpString out;
    const int32_t n = text.GetLength();
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            out.AppendChar(c);
            // Advances i past the low half; otherwise the next round would see it as a lone
            // surrogate and append U+FFFD after a good pair.
            out.AppendChar(text[++i]);
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
            out.AppendChar(0xFFFD);
        else
            out.AppendChar(c);
    }
    return out;
}

// The length of a character or entity reference XML knows at text[i] ("&amp;", "&#65;"), else 0.
int32_t EntityLength(const ZpString& text, int32_t i)
{
    const int32_t end = text.Find(u';', i);
    // At most 11 characters may stand between the ampersand and the semicolon, so a semicolon
    // further on in the sentence is not taken for the end of a reference.
    if (end < 0 || end - i > 12)
        return 0;
    const ZpString body = text.Mid(i + 1, end - i - 1);
    for (const char* known : {"amp", "lt", "gt", "quot", "apos"})
        if (body == ZpString::FromText(known))
            return end - i + 1;
    if (body.GetLength() >= 2 && body[0] == u'#')
    {
        const bool hex = body[1] == u'x' || body[1] == u'X';
        int32_t digits = 0;
        uint32_t value = 0;
        // Digits start after "#" or "#x" and are counted, so "&#x;" with none is refused below.
        // For "&#65;" value goes 0, 6, 65 and the result is 5, the length of the whole reference.
        for (int32_t k = hex ? 2 : 1; k < body.GetLength(); ++k, ++digits)
        {
            const char16_t c = body[k];
            uint32_t d = 0;
            if (IsDigit(c))
                d = uint32_t(c - u'0');
            else if (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
                d = uint32_t((c | 0x20) - u'a' + 10);
            else
                return 0;
            value = value * (hex ? 16 : 10) + d;
            // Checked after each digit, so value never exceeds 0x10FFFF before the next
            // multiplication and cannot overflow 32 bits.
            if (value > 0x10FFFF)
                return 0;
        }
        // Only code points XML 1.0 allows pass: "&#0;" and surrogates such as "&#xD800;" give 0,
        // and the caller then escapes the ampersand as plain text.
        const bool valid = digits > 0 && (value == 9 || value == 10 || value == 13 || (value >= 0x20 && value < 0xD800) ||
                                          (value >= 0xE000 && value <= 0xFFFD) || value >= 0x10000);
        return valid ? end - i + 1 : 0;
    }
    return 0;
}

// The value of attribute name in a tag's text (double quotes only); false when absent.
bool TagAttribute(const ZpString& tag, const char* name, ZpString& value)
{
    // The key includes the equals sign and the opening quote, so an attribute written with spaces
    // around the sign or with single quotes counts as absent. value is changed only when true is
    // returned.
    ZpString key = ZpString::FromText(name);
    key.AppendText("=\"");
    const int32_t at = tag.FindNoCase(key);
    if (at < 0)
        return false;
    const int32_t start = at + key.GetLength();
    const int32_t end = tag.Find(u'"', start);
    if (end < 0)
        return false;
    value = tag.Mid(start, end - start);
    return true;
}

} // namespace

// For plain text, not markup: an existing "&amp;" comes out as "&amp;amp;". ZpMakeWellFormedHtml
// is the one that keeps references and known tags.
ZpString ZpEscapeHtml(const ZpString& text)
{
    ZpString out;
    const ZpString fixed = FixSurrogates(text);
    for (int32_t i = 0; i < fixed.GetLength(); ++i)
        AppendEscaped(out, fixed[i]);
    return out;
}

// Copies the text once from left to right and rebuilds each tag it knows instead of copying it, so
// unknown attributes disappear. open holds the names of the elements written but not yet closed,
// innermost last; every change to it goes with a tag written to out, which is what keeps the
// output balanced.
ZpString ZpMakeWellFormedHtml(const ZpString& html)
{
    const ZpString text = FixSurrogates(html);
    ZpString out;
    std::vector<ZpString> open;
    const int32_t n = text.GetLength();
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = text[i];
        if (c == u'&')
        {
            const int32_t length = EntityLength(text, i);
            if (length > 0)
            {
                out.Append(text.Mid(i, length));
                // One less than the length, because the loop's own increment steps over the last
                // character.
                i += length - 1;
            }
            else
                out.AppendText("&amp;");
            continue;
        }
        if (c != u'<')
        {
            AppendEscaped(out, c);
            continue;
        }
        const bool closing = i + 1 < n && text[i + 1] == u'/';
        const int32_t nameStart = i + (closing ? 2 : 1);
        const int32_t end = text.Find(u'>', i);
        const int32_t nextOpen = text.Find(u'<', i + 1);
        // A "<" counts as text when no letter follows, when no ">" comes later, or when another
        // "<" comes first. In "a < b" only the sign itself is escaped and scanning goes on with
        // the next character.
        if (nameStart >= n || !IsLetter(text[nameStart]) || end < 0 || (nextOpen >= 0 && nextOpen < end))
        {
            out.AppendText("&lt;");
            continue;
        }
        // The name ends at the first character that is neither letter nor digit, so "<br/>" and
        // "<br />" both give "br".
        int32_t nameEnd = nameStart;
        while (nameEnd < end && (IsLetter(text[nameEnd]) || IsDigit(text[nameEnd])))
            ++nameEnd;
        const ZpString name = text.Mid(nameStart, nameEnd - nameStart).ToLower();
        const ZpString tag = text.Mid(i, end - i + 1);
        // Moves past the whole tag now, so each continue below that writes nothing drops the tag
        // but keeps the text after it.
        i = end;
        auto is = [&name](const char* t) { return name == ZpString::FromText(t); };
        const bool container = is("span") || is("h1") || is("h2") || is("h3") || is("b") || is("i") || is("u") ||
                               is("p");
        if (closing)
        {
            if (!container)
                continue;
            int32_t found = -1;
            // Searches from the innermost element outwards, so with nested spans a "</span>"
            // closes the latest one.
            for (int32_t k = int32_t(open.size()) - 1; k >= 0 && found < 0; --k)
                if (open[size_t(k)] == name)
                    found = k;
            // A closing tag with no matching open element is dropped.
            if (found < 0)
                continue;
            // Closes everything opened inside the match as well. For "<b><i>x</b>" the stack is b,
            // i and the match is at 0, so "</i></b>" is written and a later "</i>" is dropped.
            while (int32_t(open.size()) > found)
            {
                out.AppendText("</");
                out.Append(open.back());
                out.AppendChar(u'>');
                open.pop_back();
            }
            continue;
        }
        if (is("br"))
        {
            out.AppendText("<br />");
            continue;
        }
        if (is("img"))
        {
            ZpString src;
            if (!TagAttribute(tag, "src", src) || src.IsEmpty())
                continue;
            // The source is written back unescaped, so it may hold only file name characters and
            // slashes. A colon, quote, space or ".." makes the whole image disappear.
            bool safe = true;
            for (int32_t k = 0; k < src.GetLength() && safe; ++k)
                safe = IsSafeNameChar(src[k]) || src[k] == u'/';
            if (!safe || src.FindNoCase(ZpString::FromText("..")) >= 0)
                continue;
            out.AppendText("<img src=\"");
            out.Append(src);
            out.AppendText("\" alt=\"\"");
            ZpString align;
            if (TagAttribute(tag, "align", align) && align.CompareNoCase(ZpString::FromText("center")) == 0)
                out.AppendText(" class=\"center\"");
            out.AppendText(" />");
            continue;
        }
        if (!container)
            continue; // styled-text tags that HTML has no use for
        out.AppendChar(u'<');
        out.Append(name);
        if (is("span"))
        {
            ZpString cls;
            // A class with anything but ASCII letters is left off, yet the span itself is still
            // written so that its closing tag finds a partner.
            bool letters = TagAttribute(tag, "class", cls) && !cls.IsEmpty();
            for (int32_t k = 0; k < cls.GetLength() && letters; ++k)
                letters = IsLetter(cls[k]);
            if (letters)
            {
                out.AppendText(" class=\"");
                out.Append(cls);
                out.AppendChar(u'"');
            }
        }
        out.AppendChar(u'>');
        open.push_back(name);
    }
    // Elements still open at the end of the text are closed here, innermost first.
    while (!open.empty())
    {
        out.AppendText("</");
        out.Append(open.back());
        out.AppendChar(u'>');
        open.pop_back();
    }
    return out;
}

// Maps a name to at most 200 characters from the allowed set: "a b/c" becomes "a_b_c". Different
// names can therefore map to the same result, which FreePictureName sorts out by numbering.
ZpString ZpSafeFileName(const ZpString& name)
{
    ZpString out;
    for (int32_t i = 0; i < name.GetLength() && out.GetLength() < 200; ++i)
    {
        const char16_t c = name[i];
        out.AppendChar(IsSafeNameChar(c) ? c : u'_');
    }
    // Leading dots go, so the result is never "." or ".." as a whole; a name made only of dots
    // ends up as "_".
    while (!out.IsEmpty() && out[0] == u'.')
        out.Delete(0, 1);
    if (out.IsEmpty())
        out = ZpString::FromText("_");
    return out;
}

// ---------------------------------------------------------------- snapshots

namespace
{

// The name of a picture: base and ".png", numbered on collisions with files in folder.
ZpString FreePictureName(const ZpString& folder, const ZpString& base)
{
    // Tries "x.png", then "x0.png", "x1.png" and so on. The name is not reserved, so the caller
    // has to save its picture before asking for the next one.
    ZpString name = base.Concat(ZpString::FromText(".png"));
    for (int32_t i = 0; i < 1000 && ZpPathExists(ZpJoinPath(folder, name)); ++i)
    {
        name = base.Concat(ZpString::FromInteger(i));
        name.AppendText(".png");
    }
    return name;
}

ZpString PicturePathName(ZpControl& control)
{
    ZpString base = control.GetPathName(56);
    // Removing the slashes runs the path's parts together; left in, ZpSafeFileName would turn each
    // into an underscore.
    base.ReplaceChar(u'/', ZpString());
    return base;
}

} // namespace

// Draws the button's content afresh into a bitmap of its own, whereas ZpTakeSnapshot copies from
// the window's picture. Returns the file name without the folder, or an empty string when the
// content has no size.
ZpString ZpTakeCaptionButtonSnapshot(ZpControl& control, ZpCaptionButton& button, const ZpString& folder)
{
    ZpStyle& style = control.GetStyle();
    // This drawer has no bitmap and serves only to measure; the one that draws can be created only
    // once the size is known.
    std::unique_ptr<ZpDrawerToZpBitmap> measurer = style.CreateDrawer(nullptr, control);
    const ZpContent& content = button.GetContent();
    const ZpSize size = content->ComputeSize(&control, *measurer);
    if (size.width <= 0 || size.height <= 0)
        return ZpString();
    ZpBitmap picture;
    picture.Create(ZpSize{std::min(size.width, 1024), std::min(size.height, 1024)}, false);
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = style.CreateDrawer(&picture, control);
    // The rectangle's right and bottom are inclusive, hence the minus one.
    content->Draw(&control, *drawer, ZpRect(0, 0, picture.GetWidth() - 1, picture.GetHeight() - 1));
    ZpString base = PicturePathName(control);
    base.AppendChar(u'_');
    base.Append(button.GetName());
    const ZpString name = FreePictureName(folder, ZpSafeFileName(base));
    picture.SavePNGFile(ZpJoinPath(folder, name));
    return name;
}

// Cuts the control's area out of windowBitmap, so that bitmap must already show the window and use
// the same origin as the control's coordinates. An empty bitmap yields an empty name and no file.
ZpString ZpTakeSnapshot(ZpControl& control, ZpBitmap& windowBitmap, const ZpString& folder)
{
    if (windowBitmap.IsEmpty())
        return ZpString();
    int32_t width = control.GetWidth(), height = control.GetHeight();
    // A collapsed control occupies only its collapsed size in the window picture; the full size
    // would also copy what lies beside it.
    if (control.IsCollapsed() && control.GetCollapsedWidth() > 0 && control.GetCollapsedHeight() > 0)
    {
        width = control.GetCollapsedWidth();
        height = control.GetCollapsedHeight();
    }
    // Keeps the bitmap at least one pixel in each direction, so a control of size 0 by 0 still
    // gives a valid 1 by 1 picture.
    width = std::max(width, 1);
    height = std::max(height, 1);
    ZpBitmap picture;
    picture.Create(ZpSize{width, height}, false);
    picture.CopyRegion(ZpRect(0, 0, width - 1, height - 1), windowBitmap,
                       ZpPoint{control.GetOriginX(), control.GetOriginY()});
    const ZpString name = FreePictureName(folder, ZpSafeFileName(PicturePathName(control)));
    picture.SavePNGFile(ZpJoinPath(folder, name));
    return name;
}

// ---------------------------------------------------------------- help writer

namespace
{

// Returns the text between the first open and the next close, ignoring case. found tells a missing
// pair from an empty one, as both return an empty string: "<name>Zoom</name> enlarges" gives
// "Zoom".
ZpString Between(const ZpString& text, const char* open, const char* close, bool& found)
{
    const int32_t start = text.FindNoCase(ZpString::FromText(open));
    found = false;
    if (start < 0)
        return ZpString();
    const int32_t from = start + int32_t(std::char_traits<char>::length(open));
    const int32_t end = text.FindNoCase(ZpString::FromText(close), from);
    if (end < 0)
        return ZpString();
    found = true;
    return text.Mid(from, end - from);
}

// Replaces every "<img icon...>" of text by replacement.
ZpString ReplaceIconTags(const ZpString& text, const ZpString& replacement)
{
    ZpString out = text;
    // The search resumes behind the inserted replacement, so inserted text is never examined
    // again. An icon tag without ">" ends the loop and stays as it is.
    for (int32_t at = out.FindNoCase(ZpString::FromText("<img icon")); at >= 0;
         at = out.FindNoCase(ZpString::FromText("<img icon"), at + replacement.GetLength()))
    {
        const int32_t end = out.Find(u'>', at);
        if (end < 0)
            break;
        out.Delete(at, end - at + 1);
        out.Insert(at, replacement);
    }
    return out;
}

// The file name goes in unescaped, which relies on it coming from ZpSafeFileName. Centred tags are
// appended to the output directly, because ZpMakeWellFormedHtml rebuilds images from src and align
// and would drop their class.
ZpString ImageTag(const char* folder, const ZpString& file, bool centred)
{
    ZpString tag = ZpString::FromText("<img src=\"images/");
    tag.AppendText(folder);
    tag.Append(file);
    tag.AppendText(centred ? "\" alt=\"\" class=\"center\" />" : "\" alt=\"\" />");
    return tag;
}

// The order matters: the second step drops tags it does not know, so help tags such as "<name>"
// must have become spans by then. The parameter is a copy, since the conversion edits in place.
ZpString Markup(ZpString text)
{
    ZpConvertHelpMarkupToHtml(text);
    return ZpMakeWellFormedHtml(text);
}

} // namespace

void ZpWriteHelpHtml(ZpControl& control, ZpStream& stream, ZpBitmap& windowBitmap, const ZpString& images,
                     ZpHelpTypeRegistry& registry)
{
    // Returning here also skips the caption buttons and all children, so clearing the flag on a
    // container hides its whole subtree from the help.
    if (!control.HasFlag(ZpControl::kHelpEnabled))
        return;
    ZpXmlItem record;
    control.GetHelpRecord(record);
    const ZpString text = record.GetAttribute(ZpString::FromText("info"), ZpString());
    const int32_t type = control.GetControlType();
    const bool isWindow = type == 2;
    const bool section = type == 2 || type == 3 || type == 4;
    // A control with neither text nor a section type writes no entry of its own, but its buttons,
    // type description and children are still handled below.
    if (!text.IsEmpty() || section)
    {
        bool found = false;
        ZpString title = Between(text, "<name>", "</name>", found);
        ZpString titleHtml;
        if (found)
        {
            // A snapshot writes a file, so it is taken only when the title really has an icon to
            // replace.
            const ZpString shot = title.FindNoCase(ZpString::FromText("<img icon")) >= 0
                                      ? ZpTakeSnapshot(control, windowBitmap, images)
                                      : ZpString();
            // Icon tags are replaced before Markup runs, because an image without a src attribute
            // would be dropped there.
            titleHtml = Markup(ReplaceIconTags(title, ImageTag("", shot, false)));
        }
        else if (isWindow)
            titleHtml = ZpEscapeHtml(control.GetName());
        // The body keeps the title inside it, and icons become a word so that the sentence still
        // reads: "<img icon> button" gives "the button".
        const ZpString body = Markup(ReplaceIconTags(text, ZpString::FromText("the")));
        ZpString out;
        // Reached without a usable title; the heading then shows the control's name, or "-" for an
        // unnamed one, and is never empty.
        if (titleHtml.IsEmpty())
            titleHtml = ZpEscapeHtml(control.GetName().IsEmpty() ? ZpString::FromText("-") : control.GetName());
        // The longer side decides: a section of 100 by 4 gets a picture, one of 4 by 4 falls back
        // to a plain h3 without one.
        if (section && std::max(control.GetWidth(), control.GetHeight()) >= 8)
        {
            out.AppendText(isWindow ? "<h1>" : "<h2>");
            out.Append(titleHtml);
            out.AppendText(isWindow ? "</h1>" : "</h2>");
            out.Append(ImageTag("", ZpTakeSnapshot(control, windowBitmap, images), true));
        }
        else
        {
            out.AppendText("<h3>");
            out.Append(titleHtml);
            out.AppendText("</h3>");
        }
        if (!text.IsEmpty())
        {
            out.AppendText("<div class=\"helptext\">");
            out.Append(body);
            out.AppendText("</div>");
        }
        stream.WriteTextLine(out);
    }
    // The control's caption buttons, each with a title of its own.
    for (int32_t i = 0; i < control.GetCaptionButtonCount(); ++i)
    {
        ZpCaptionButton* button = control.GetCaptionButton(i);
        // A null button is treated like one without help text and skipped.
        const ZpString help = button != nullptr ? button->GetHelpText() : ZpString();
        if (help.IsEmpty())
            continue;
        bool found = false;
        const ZpString title = Between(help, "<name>", "</name>", found);
        if (!found)
            continue;
        const ZpString shot = title.FindNoCase(ZpString::FromText("<img icon")) >= 0
                                  ? ZpTakeCaptionButtonSnapshot(control, *button, images)
                                  : ZpString();
        ZpString out = ZpString::FromText("<h3>");
        out.Append(Markup(ReplaceIconTags(title, ImageTag("", shot, false))));
        out.AppendText("</h3><div class=\"helptext\">");
        out.Append(Markup(ReplaceIconTags(help, ZpString::FromText("the"))));
        out.AppendText("</div>");
        stream.WriteTextLine(out);
    }
    // Type descriptions are gathered only from windows whose root has no owner.
    if (control.GetRoot()->GetOwner() == nullptr)
    {
        const ZpString typeName = record.GetAttribute(ZpString::FromText("controlname"), ZpString());
        // Lower case makes the key, so "Button" and "button" share one entry, while the heading
        // keeps the spelling of the first control met.
        const std::u16string key = typeName.ToLower().ToU16String();
        // The first control of a type supplies the picture and text; later ones are skipped, which
        // also avoids saving further pictures for them.
        if (!typeName.IsEmpty() && registry.find(key) == registry.end())
        {
            const ZpString controls = ZpJoinPath(images, ZpString::FromText("controls"));
            try
            {
                // An exception here is swallowed and the entry is still attempted.
                ZpCreatePath(controls);
            }
            catch (const ZpException&)
            {
            }
            ZpString part = ZpString::FromText("<h2>");
            part.Append(ZpEscapeHtml(typeName));
            part.AppendText("</h2>");
            // The folder is given twice on purpose: as the path the file is saved to and as the
            // prefix of the address in the page, and the two must agree.
            part.Append(ImageTag("controls/", ZpTakeSnapshot(control, windowBitmap, controls), true));
            part.AppendText("<div class=\"controltypeinfo\">");
            part.Append(Markup(record.GetAttribute(ZpString::FromText("control"), ZpString())));
            part.AppendText("</div><ul>");
            ZpXmlItem::Iterator it(&record, ZpString::FromText("controlitem"));
            while (ZpXmlItem* item = it.Next())
            {
                part.AppendText("<li>");
                part.Append(Markup(item->GetValue()));
                part.AppendText("</li>");
            }
            part.AppendText("</ul>");
            registry[key] = part;
        }
    }
    // Children come after their parent's output, so the stream follows the tree depth first.
    // Invisible children are left out with everything below them, as are those their style reports
    // as its own.
    for (int32_t i = 0; i < control.GetChildCount(); ++i)
    {
        ZpControl* child = control.GetChild(i);
        if (child != nullptr && child->IsVisible() && !child->GetStyle().IsOwnControl(*child))
            ZpWriteHelpHtml(*child, stream, windowBitmap, images, registry);
    }
}
