#pragma once
// Named, coloured frequency bands ("areas") drawn over a graph editor in stacked rows from the
// bottom or the top of the plot. The graph only paints; its owner edits the items under the items
// lock and stores them with Serialize.

#include "core/zp_list.h"
#include "core/zp_lock.h"
#include "graphics/zp_color.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/window/values/zp_content_data.h"
#include "gui/window/values/zp_value_units.h"
#include "io/zp_xml_serializer.h"

#include <cstdint>
#include <functional>

// Most areas a document may bring; further "Item" elements are ignored.
constexpr int32_t kZpMaximumAreas = 1024;

template <class V>
class ZpAreasGraphT : public ZpGraph
{
public:
    // State bits, shared with the list box that shows the items.
    static constexpr uint8_t kCheckMask = 0x03;
    static constexpr uint8_t kSelectable = 0x04;
    static constexpr uint8_t kSelected = 0x08;
    static constexpr uint8_t kHasCheckBox = 0x20;

    class Item
    {
    public:
        Item();
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        ZpString GetName() const { return mName; }
        bool IsEnabled() const { return (mFlags & kCheckMask) != 0; }
        void Serialize(ZpXmlSerializer& serializer);
        // The row of the areas list: the name as plain text.
        const ZpContent& GetContent(bool current) const;
        const ZpString& GetText() const { return mName; }

        // The list-box item state: check state 3 (the area is drawn when not 0), selectable, with
        // a check box.
        uint8_t mFlags = 0x27;
        ZpString mName;
        // Lower and upper limit, each in a storage of its own.
        V mFrom;
        V mTo;
        // Blue, green, red, alpha: red at alpha 100.
        ZpColor mColor = ZpColor(0, 0, 255, 100);
        // First row from the base line, and rows covered.
        int32_t mRow = 0;
        int32_t mHeight = 1;
        // Working value of the paint.
        int32_t mDisplayRow = 0;

    private:
        mutable ZpContent mContent;
    };

    class Editor;

    ZpAreasGraphT() = default;
    ~ZpAreasGraphT() override = default;

    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;
    // The whole graph into or from the serializer's element, under the items lock.
    void Serialize(ZpXmlSerializer& serializer);

    ZpList<Item, 2> mItems;
    ZpLock mItemsLock;
    // Run under the items lock just before a load replaces the items, so that whatever refers to
    // one (the areas window's controls) lets go of it first.
    std::function<void()> mBeforeItemsReplaced;
    int32_t mRowHeight = 20;
    bool mFromTop = false;
    bool mInvertRows = false;
    bool mMaximizeRows = true;
    double mAlpha = 0.5;
};

extern template class ZpAreasGraphT<ZpValueFrequencyLog>;
