#pragma once
// The pair {storing flag, element} that the storage operations of the library take: they write into
// the element when the flag is set and read from it otherwise.

#include "core/zp_string.h"
#include "io/zp_xml_item.h"

#include <memory>

class ZpXmlSerializer
{
public:
    // Over an element of the caller's (not owned).
    ZpXmlSerializer(bool storing, ZpXmlItem* element)
        : mStoring(storing)
        , mElement(element)
    {
    }
    // Loading over a new empty element (no name, text, sub-elements or attributes), owned.
    ZpXmlSerializer();
    // Storing into a new element named name, owned.
    explicit ZpXmlSerializer(const ZpString& name);
    ZpXmlSerializer(const ZpXmlSerializer&) = delete;
    ZpXmlSerializer& operator=(const ZpXmlSerializer&) = delete;
    ~ZpXmlSerializer();

    bool IsStoring() const { return mStoring; }
    ZpXmlItem* GetElement() const { return mElement; }

    // The named attribute of the element, or an empty string.
    ZpString ReadString(const ZpString& name) const;

    // Float i stored (always) as the float attribute prefix + (firstIndex + i). Loading reads, per
    // name, the "value" attribute of the first child of that name when there is one (throws "Could
    // not find required attribute ({0})." when it lacks it), else the attribute (missing: 0). A text
    // that gives no finite float reads as 0.
    void SerializeFloatArray(float* values, int32_t count, const ZpString& prefix, int32_t firstIndex);
    void SerializeFloats32(float* values, const ZpString& prefix, int32_t firstIndex)
    {
        SerializeFloatArray(values, 32, prefix, firstIndex);
    }

    // A list of owned elements as children named name. Storing appends one child per element, in
    // order; loading (after emptying the list when clearOnLoad is set) appends one default-made
    // element per child of that name (case-insensitive, document order). T provides
    // Serialize(ZpXmlSerializer&, extra...).
    template <class T, int N, class... Extra>
    void SerializeList(ZpList<T, N>& list, const ZpString& name, bool clearOnLoad, Extra&... extra);
    // A fixed array of count elements as children name + (firstIndex + i); loading finds the child
    // or adds an empty one, so that a missing child leaves the element's defaults.
    template <class T>
    void SerializeNumberedArray(T* array, int32_t count, const ZpString& name, int32_t firstIndex);
    // A list whose length never changes: storing removes every child of the element first, then
    // appends one child per element; loading serializes element i from the i-th child of that name
    // and stops at the end of either.
    template <class T, int N>
    void SerializeListInPlace(ZpList<T, N>& list, const ZpString& name);

private:
    std::unique_ptr<ZpXmlItem> mOwned;
    bool mStoring;
    ZpXmlItem* mElement;
};

template <class T, int N, class... Extra>
void ZpXmlSerializer::SerializeList(ZpList<T, N>& list, const ZpString& name, bool clearOnLoad, Extra&... extra)
{
    if (mStoring)
    {
        for (T* element : list)
        {
            ZpXmlSerializer child(true, mElement->AddSubItem(name));
            element->Serialize(child, extra...);
        }
        return;
    }
    if (clearOnLoad)
        list.Clear();
    ZpXmlItem::Iterator it(mElement, name);
    while (ZpXmlItem* item = it.Next())
    {
        auto element = std::make_unique<T>();
        ZpXmlSerializer child(false, item);
        element->Serialize(child, extra...);
        list.Add(element.get());
        element.release();
    }
}

template <class T>
void ZpXmlSerializer::SerializeNumberedArray(T* array, int32_t count, const ZpString& name, int32_t firstIndex)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const ZpString childName = name + ZpString::FromInteger(firstIndex + i);
        ZpXmlItem* item = mStoring ? mElement->AddSubItem(childName) : mElement->GetOrAddSubItem(childName);
        ZpXmlSerializer child(mStoring, item);
        array[i].Serialize(child);
    }
}

template <class T, int N>
void ZpXmlSerializer::SerializeListInPlace(ZpList<T, N>& list, const ZpString& name)
{
    if (mStoring)
    {
        mElement->RemoveAllSubItems();
        for (T* element : list)
        {
            ZpXmlSerializer child(true, mElement->AddSubItem(name));
            element->Serialize(child);
        }
        return;
    }
    ZpXmlItem::Iterator it(mElement, name);
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        ZpXmlItem* item = it.Next();
        if (item == nullptr)
            break;
        ZpXmlSerializer child(false, item);
        list[i]->Serialize(child);
    }
}
