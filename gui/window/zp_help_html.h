#pragma once
// The help export: a window's help records written as XHTML, with pictures of the controls cut out
// of the window's back buffer. Help texts are styled-text markup; they become HTML by replacing the
// help tags with spans of the same class, then everything that is not one of the few tags the page
// keeps is escaped, so that the page is well-formed whatever a help text holds.

#include "core/zp_map.h"
#include "core/zp_string.h"

#include <cstdint>
#include <map>

class ZpBitmap;
class ZpCaptionButton;
class ZpControl;
class ZpStream;

// The help tags to spans, paragraph tags to line breaks, the large-font tags to headings; plain
// text replacement, case-insensitive for A-Z, in a fixed order.
void ZpConvertHelpMarkupToHtml(ZpString& text);

// "&", "<", ">" and the double quote as entities.
ZpString ZpEscapeHtml(const ZpString& text);

// Well-formed XHTML from converted markup: the tags span (with a class of letters), br, h1-h3, b,
// i, u, p and img (with a src of safe characters; align="center" becomes class="center") are kept and balanced (closing tags without an
// opening one are dropped, open ones closed at the end); every other tag and every other "<", ">"
// or "&" is escaped as text, entities included.
ZpString ZpMakeWellFormedHtml(const ZpString& html);

// A file name built only of letters, digits, "-", "_" and "." (every other character becomes "_";
// no leading dot; at most 200 characters; "_" for an empty name).
ZpString ZpSafeFileName(const ZpString& name);

// Control-type sections by type name (one each), in name order.
using ZpHelpTypeRegistry = std::map<std::u16string, ZpString>;

// A PNG of the control's area of the window bitmap in folder, named after the control's path name
// (made safe) and numbered on collisions; returns the file name, empty for an empty bitmap.
ZpString ZpTakeSnapshot(ZpControl& control, ZpBitmap& windowBitmap, const ZpString& folder);

// A PNG of the caption button's content, drawn alone at the size it measures with the control's
// style, in folder, named after the control's path name and the button's name; returns the file
// name, empty when the content measures nothing.
ZpString ZpTakeCaptionButtonSnapshot(ZpControl& control, ZpCaptionButton& button, const ZpString& folder);

// Writes the control's help, that of its caption buttons and that of its visible descendants
// (without the controls its style added for itself) as XHTML to stream; control types
// are described once each into registry when the window has no owner.
void ZpWriteHelpHtml(ZpControl& control, ZpStream& stream, ZpBitmap& windowBitmap, const ZpString& images,
                     ZpHelpTypeRegistry& registry);
