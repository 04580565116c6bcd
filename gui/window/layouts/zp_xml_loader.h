#pragma once
// The names of the GUI description: element names that create layouts and controls, value type
// names that create typed values. One creator per name, registered once on first use and kept for
// the rest of the program; names compare without regard to case and Latin-1 accents.

#include "gui/window/layouts/zp_layout_corner.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_creator.h"
#include "gui/window/zp_control.h"

#include <type_traits>

class ZpControl::ZpXmlLoader
{
public:
    static constexpr int32_t kBuckets = 32;
    // Element levels below one LoadChildren call; deeper descriptions throw.
    static constexpr int32_t kMaxDepth = 200;

    class Creator
    {
    public:
        explicit Creator(const ZpString& name)
            : mName(name)
        {
        }
        Creator(const Creator&) = delete;
        Creator& operator=(const Creator&) = delete;
        virtual ~Creator() = default;
        const ZpString& GetName() const { return mName; }
        // Builds what the element names under parent; returns the new layout or control.
        virtual ZpObject* Create(ZpControl* parent, ZpXmlItem& item, bool inLayout) const = 0;

    private:
        ZpString mName;
    };

    // A layout appended to the parent's layouts; the element's children become children of the
    // parent, placed by this layout.
    template <class T>
    class Layout final : public Creator
    {
    public:
        using Creator::Creator;
        ZpObject* Create(ZpControl* parent, ZpXmlItem& item, bool) const override
        {
            T* layout = nullptr;
            if constexpr (std::is_same_v<T, ZpLayoutGrid>)
                layout = new T(parent, 1, 0);
            else if constexpr (std::is_same_v<T, ZpLayoutOccupyBorder>)
                layout = new T(parent, 0, 0, 0, 0);
            else
                layout = new T(parent);
            layout->LoadFromXml(item);
            ZpControl::LoadChildren(parent, item, true);
            return layout;
        }
    };

    // A control of class T (constructed from parent and a name) as a child of the parent; inside a
    // layout element it goes to the parent's most recent layout unless it is the client-layout child.
    template <class T>
    class Control final : public Creator
    {
    public:
        using Creator::Creator;
        ZpObject* Create(ZpControl* parent, ZpXmlItem& item, bool inLayout) const override
        {
            T* control = new T(parent, ZpString());
            control->LoadFromXml(item);
            ZpControl::ZpXmlLoader::PlaceLoaded(parent, control, item, inLayout);
            return control;
        }
    };

    using ValueCreator = ZpValueCreator;

    // The ten layout names, the control names whose classes exist and the thirty value type names.
    static void RegisterStandardCreators();
    // Adds in name order; the registry owns the creator from then on.
    static void AddCreator(Creator* creator);
    static void AddCreator(ValueCreator* creator);
    // The creator of the item's element name, or null.
    static const Creator* FindCreator(ZpXmlItem& item);
    static const Creator* FindCreator(const ZpString& name);
    // The value the item's "type" names (the caller owns it). A missing "type" throws "Could not
    // find required attribute (type)."; an unknown one "Unknown value type ({0}).".
    static ZpValue* CreateValue(ZpXmlItem& item);
    static int32_t GetCreatorCount();
    static int32_t GetValueCreatorCount();
    // Every element name registered, bucket by bucket.
    static std::vector<ZpString> GetCreatorNames();

    static void PlaceLoaded(ZpControl* parent, ZpControl* control, ZpXmlItem& item, bool inLayout);
};
