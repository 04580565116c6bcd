#pragma once
// Helpers for the XML loader tests: parsing a text into an item and finding a control by name.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gui/window/zp_control.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

inline std::unique_ptr<ZpXmlItem> ZpParseXml(const char* text)
{
    ZpMemoryStream stream;
    stream.AttachBuffer(text, static_cast<int32_t>(std::strlen(text)));
    auto item = std::make_unique<ZpXmlItem>();
    EXPECT_TRUE(item->LoadFromStream(stream)) << text;
    return item;
}

// The control named `name` (case-insensitive) in the tree under `root`, or nullptr.
inline ZpControl* ZpFindControl(ZpControl* root, const char* name)
{
    if (root->GetName().CompareNoCase(ZpString::FromText(name)) == 0)
        return root;
    for (ZpControl* c : root->GetChildren())
    {
        if (ZpControl* found = ZpFindControl(c, name))
            return found;
    }
    return nullptr;
}
