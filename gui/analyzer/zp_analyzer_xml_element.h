/*
 * Maps reads and writes of the analyzer's settings onto one XML item and its sub-items. A null
 * element name addresses the item itself, any other name the sub-item found under it. Reads and
 * removals leave a missing sub-item missing, while writes create it through Make.
 */
#pragma once

#include "dsp/analyzer/zp_analyzer_settings.h"
#include "io/zp_xml_item.h"

// The embedded analyzer's settings document on an XML element and its children (the products'
// "Analyzer" element, or the settings element itself).
class ZpAnalyzerXmlElement : public ZpAnalyzerSettingsDocument
{
public:
    // Only a reference is kept, so the item must outlive this object.
    explicit ZpAnalyzerXmlElement(ZpXmlItem& item)
        : mItem(item)
    {
    }
    bool GetAttribute(const char* element, const char* key, ZpString& value) override
    {
        ZpXmlItem* item = Find(element);
        // HasAttribute selects the attribute that GetFoundAttribute then returns, so no other
        // lookup may come between them. On false, value keeps what the caller put there.
        if (item == nullptr || !item->HasAttribute(ZpString::FromText(key)))
            return false;
        value = item->GetFoundAttribute();
        return true;
    }
    void SetAttribute(const char* element, const char* key, const ZpString& value) override
    {
        Make(element)->SetAttribute(ZpString::FromText(key), value);
    }
    void RemoveAttribute(const char* element, const char* key) override
    {
        if (ZpXmlItem* item = Find(element))
            item->RemoveAttribute(ZpString::FromText(key));
    }
    bool GetText(const char* element, ZpString& text) override
    {
        ZpXmlItem* item = Find(element);
        if (item == nullptr)
            return false;
        text = item->GetValue();
        return true;
    }
    void SetText(const char* element, const ZpString& text) override { Make(element)->SetValue(text); }
    void RemoveElement(const char* element) override
    {
        // A null name would mean the wrapped item itself, which is never removed here.
        if (element != nullptr)
            if (ZpXmlItem* item = mItem.FindSubItem(ZpString::FromText(element)))
                item->Remove();
    }

private:
    // Element and key names may live in the caller's buffers: they are copied.
    ZpXmlItem* Find(const char* element) const
    {
        return element == nullptr ? &mItem : mItem.FindSubItem(ZpString::FromText(element));
    }
    ZpXmlItem* Make(const char* element)
    {
        return element == nullptr ? &mItem : mItem.GetOrAddSubItem(ZpString::FromText(element));
    }
    ZpXmlItem& mItem;
};
