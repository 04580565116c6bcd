#pragma once

#include <cstdint>

class ZpXmlItem;

// XML documents on the clipboard under a registered format (ZpRegisterClipboardFormat): indented
// UTF-8 text, uncompressed, so that every program of the bundle and any text tool can read it.

// Puts the item on the clipboard as a document; the other formats on the clipboard stay.
void ZpSaveXmlToClipboard(uint32_t format, ZpXmlItem& item);
// Loads the document held under format into item. No data of the format, data that is not a
// document and clipboard failures throw ZpException; item is then left unchanged.
void ZpLoadXmlFromClipboard(uint32_t format, ZpXmlItem& item);
