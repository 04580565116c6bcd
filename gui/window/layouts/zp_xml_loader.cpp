/*
 * Turns the element names of a GUI description into layouts and controls through one program-wide
 * table of creators. The lookups, the counts and the name list first run the standard
 * registration, which happens once. LoadChildren finds a creator for each sub-item and lets it
 * build the object; a creator may call LoadChildren again for its own element, so loading is
 * recursive. Value types go through ZpValueCreators, which is filled under the same once flag.
 */
#include "gui/window/layouts/zp_xml_loader.h"

#include "core/zp_exception.h"
#include "io/zp_xml_item.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Registry
{
    // Owns the creators; the buckets hold plain pointers to the same objects, so a creator must
    // not leave this list while a bucket still points to it.
    std::vector<std::unique_ptr<ZpControl::ZpXmlLoader::Creator>> owned;
    std::vector<const ZpControl::ZpXmlLoader::Creator*> buckets[ZpControl::ZpXmlLoader::kBuckets];
    int32_t count = 0;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

std::once_flag sStandard;

size_t BucketOf(const ZpString& name)
{
    // The mask works as a modulo only while kBuckets is a power of two: with 32 it keeps the low
    // five bits, so hash 77 lands in bucket 13.
    return static_cast<size_t>(name.Hash() & (ZpControl::ZpXmlLoader::kBuckets - 1));
}

template <class T>
void AddLayout(const char* name)
{
    ZpControl::ZpXmlLoader::AddCreator(new ZpControl::ZpXmlLoader::Layout<T>(ZpString::FromText(name)));
}

template <class T>
void AddControl(const char* name)
{
    ZpControl::ZpXmlLoader::AddCreator(new ZpControl::ZpXmlLoader::Control<T>(ZpString::FromText(name)));
}

// Runs inside call_once, so nothing called from here may call RegisterStandardCreators again: it
// would wait on itself. AddCreator therefore must not trigger the registration.
void AddStandardCreators()
{
    AddLayout<ZpLayoutGrid>("grid");
    AddLayout<ZpLayoutTop>("top");
    AddLayout<ZpLayoutLeft>("left");
    AddLayout<ZpLayoutRight>("right");
    AddLayout<ZpLayoutBottom>("bottom");
    AddLayout<ZpLayoutCorner>("corner");
    AddLayout<ZpLayoutVertical>("vertical");
    AddLayout<ZpLayoutHorizontal>("horizontal");
    AddLayout<ZpLayoutSwitch>("overlay");
    AddLayout<ZpLayoutOccupyBorder>("occupyborder");
    // Controls in registration order; each class adds its line here when it lands: "panel",
    // "container", "static", "multilinestatic", "button", "repeaterbutton", "checkbox",
    // "comboedit", "edit", "multilineedit", "tabset", "listbox", "treecontrol", "menubar",
    // "progressbar", "scrollbar", "tracker", "rotator", "zoomer", "splitter", "switcher",
    // "directorytree", "coloreditor", "colorselectbutton", "filelistbox", "fileselector",
    // "grapheditor", "signalgeneratoreditor", "vector2deditor".
    AddControl<ZpControl>("control");
    ZpValueCreators::RegisterStandardCreators();
}

} // namespace

void ZpControl::ZpXmlLoader::RegisterStandardCreators()
{
    std::call_once(sStandard, AddStandardCreators);
}

void ZpControl::ZpXmlLoader::AddCreator(Creator* creator)
{
    Registry& r = GetRegistry();
    r.owned.emplace_back(creator);
    auto& bucket = r.buckets[BucketOf(creator->GetName())];
    size_t at = 0;
    // Stops at the first name that is not smaller, which keeps the bucket sorted for the binary
    // search in FindCreator. In a bucket holding "edit" and "top", "grid" goes in at index 1.
    while (at < bucket.size() && bucket[at]->GetName().CompareNoCase(creator->GetName()) < 0)
        ++at;
    bucket.insert(bucket.begin() + static_cast<std::ptrdiff_t>(at), creator);
    ++r.count;
}

void ZpControl::ZpXmlLoader::AddCreator(ValueCreator* creator)
{
    ZpValueCreators::AddCreator(creator);
}

const ZpControl::ZpXmlLoader::Creator* ZpControl::ZpXmlLoader::FindCreator(const ZpString& name)
{
    RegisterStandardCreators();
    const auto& bucket = GetRegistry().buckets[BucketOf(name)];
    size_t first = 0;
    size_t last = bucket.size();
    // Half-open search over first to last: five entries probe index 2 first, then 1 or 4.
    while (first < last)
    {
        size_t probe = first + (last - first) / 2;
        int32_t c = bucket[probe]->GetName().CompareNoCase(name);
        if (c == 0)
            return bucket[probe];
        if (c < 0)
            first = probe + 1;
        else
            last = probe;
    }
    return nullptr;
}

const ZpControl::ZpXmlLoader::Creator* ZpControl::ZpXmlLoader::FindCreator(ZpXmlItem& item)
{
    return FindCreator(item.GetName());
}

ZpValue* ZpControl::ZpXmlLoader::CreateValue(ZpXmlItem& item)
{
    RegisterStandardCreators();
    return ZpValueCreators::CreateValue(item);
}

int32_t ZpControl::ZpXmlLoader::GetCreatorCount()
{
    RegisterStandardCreators();
    return GetRegistry().count;
}

int32_t ZpControl::ZpXmlLoader::GetValueCreatorCount()
{
    RegisterStandardCreators();
    return ZpValueCreators::GetCount();
}

std::vector<ZpString> ZpControl::ZpXmlLoader::GetCreatorNames()
{
    RegisterStandardCreators();
    std::vector<ZpString> names;
    for (const auto& bucket : GetRegistry().buckets)
    {
        for (const Creator* c : bucket)
            names.push_back(c->GetName());
    }
    return names;
}

void ZpControl::ZpXmlLoader::PlaceLoaded(ZpControl* parent, ZpControl* control, ZpXmlItem& item, bool inLayout)
{
    if (!inLayout || parent == nullptr || parent->GetClientLayoutControl() == control)
        return;
    const ZpList<ZpLayout>& layouts = parent->GetLayouts();
    if (layouts.IsEmpty())
        return;
    ZpLayout* layout = layouts[layouts.GetCount() - 1];
    layout->AddControlDefault(control);
    layout->LoadItemAttributes(control, item);
}

void ZpControl::LoadChildren(ZpControl* parent, ZpXmlItem& item, bool inLayout)
{
    // Every element level is a few frames of loading, and trees are walked recursively later.
    static thread_local int32_t depth = 0;
    // Tested before Level is created, so a refused call leaves the count as it was. Depths 0 to
    // 199 pass; the 201st nested call throws.
    if (depth >= ZpXmlLoader::kMaxDepth)
        ZpThrow("The GUI description is nested too deeply.");
    // Lowers the count on every way out, also when a child's Create throws; otherwise a failed
    // load would shrink the depth left for later loads on this thread.
    struct Level
    {
        Level() { ++depth; }
        ~Level() { --depth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
    } level;
    for (int32_t i = 0; i < item.GetSubItemCount(); ++i)
    {
        ZpXmlItem* child = item.GetSubItem(i);
        // An element name without a creator is skipped together with its sub-items; it is no
        // error.
        if (const ZpXmlLoader::Creator* creator = ZpXmlLoader::FindCreator(*child))
            creator->Create(parent, *child, inLayout);
    }
}
