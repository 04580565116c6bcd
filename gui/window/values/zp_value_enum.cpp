#include "gui/window/values/zp_value_enum.h"

#include "core/zp_string_list.h"
#include "io/zp_xml_item.h"

#include <cmath>

namespace {

// The nearest member index at x of 0..last, clipped to the set (NaN gives 0).
int64_t indexAt(double x, int32_t last)
{
    const double v = std::trunc(x * last + 0.5);
    if (!(v > 0.0))
        return 0;
    return v < last ? static_cast<int64_t>(v) : last;
}

int32_t clipIndex(int64_t index, int32_t count)
{
    if (index >= count)
        index = count - 1;
    return index < 0 ? 0 : static_cast<int32_t>(index);
}

} // namespace

// ---------------------------------------------------------------- enumerations

template <class E>
ZpValueEnum<E>::ZpValueEnum(const ZpValueRef<int32_t>& storage)
{
    ZpTakeValueRef(mStorage, storage);
    *mStorage.mTarget = clipIndex(*mStorage.mTarget, GetValueCount());
    mStorage.mModified = 1;
    mDefault = *mStorage.mTarget;
}

template <class E>
bool ZpValueEnum<E>::SetDefault()
{
    mStorage.mModified = 1;
    const bool changed = mDefault != *mStorage.mTarget;
    *mStorage.mTarget = mDefault;
    Clamp();
    return changed;
}

template <class E>
void ZpValueEnum<E>::Load(ZpXmlItem& item)
{
    if (item.HasAttribute(GetName()))
        SetText(item.GetFoundAttribute());
    else
        SetDefault();
    Clamp();
}

template <class E>
void ZpValueEnum<E>::LoadDefinition(ZpXmlItem& item)
{
    ZpValue::LoadDefinition(item);
    const bool hasDefault = item.HasAttribute("default");
    if (hasDefault)
    {
        mDefault = ZpParseIdentifier(kSet, item.GetFoundAttribute());
        *mStorage.mTarget = mDefault;
        mStorage.mModified = 1;
    }
    if (item.HasAttribute("value"))
    {
        *mStorage.mTarget = ZpParseIdentifier(kSet, item.GetFoundAttribute());
        mStorage.mModified = 1;
        if (!hasDefault)
            mDefault = *mStorage.mTarget;
    }
    Clamp();
}

template <class E>
ZpString ZpValueEnum<E>::FormatValue() const
{
    return ZpGetIdentifier(kSet, GetIndex());
}

template <class E>
ZpContent ZpValueEnum<E>::GetDisplayContentFrom01(double x) const
{
    return ZpContent(ZpGetIdentifier(kSet, static_cast<int32_t>(indexAt(x, GetValueCount() - 1))));
}

template <class E>
bool ZpValueEnum<E>::ParseDisplayText(const ZpString& text)
{
    const int32_t index = ZpParseIdentifier(kSet, text);
    mStorage.mModified = 1;
    const bool changed = index != *mStorage.mTarget;
    *mStorage.mTarget = index;
    return changed;
}

template <class E>
void ZpValueEnum<E>::Clamp()
{
    const int32_t clipped = clipIndex(*mStorage.mTarget, GetValueCount());
    if (clipped != *mStorage.mTarget)
    {
        *mStorage.mTarget = clipped;
        mStorage.mModified = 1;
    }
}

template <class E>
bool ZpValueEnum<E>::Move(int64_t index)
{
    const int32_t old = *mStorage.mTarget;
    *mStorage.mTarget = clipIndex(index, GetValueCount());
    mStorage.mModified = 1;
    return *mStorage.mTarget != old;
}

template <class E>
bool ZpValueEnum<E>::AddScaledSteps(int32_t count, int32_t /*exponent*/)
{
    return Move(static_cast<int64_t>(GetIndex()) + count);
}

template <class E>
bool ZpValueEnum<E>::AddSteps(int32_t count)
{
    return Move(static_cast<int64_t>(GetIndex()) + count);
}

template <class E>
double ZpValueEnum<E>::Get01() const
{
    const int32_t last = GetValueCount() - 1;
    return last > 0 ? static_cast<double>(GetIndex()) / last : 0.0;
}

template <class E>
bool ZpValueEnum<E>::Set01(double x)
{
    // The index before clipping decides whether it changed.
    const int32_t last = GetValueCount() - 1;
    const double v = std::trunc(x * last + 0.5);
    const int32_t old = GetIndex();
    const bool changed = !(v == static_cast<double>(old));
    Move(v == v ? static_cast<int64_t>(std::fmax(std::fmin(v, 1e9), -1e9)) : 0);
    return changed;
}

template <class E>
int32_t ZpValueEnum<E>::GetValueCount() const
{
    return ZpGetIdentifierCount(kSet);
}

template <class E>
ZpContent ZpValueEnum<E>::GetIndexDisplayContent(int32_t index) const
{
    return ZpContent(ZpGetIdentifier(kSet, clipIndex(index, GetValueCount())));
}

template <class E>
bool ZpValueEnum<E>::SetIndex(int32_t index)
{
    return Move(index);
}

template class ZpValueEnum<ZpStdBitmap>;
template class ZpValueEnum<ZpStdCursor>;
template class ZpValueEnum<ZpStdFont>;
template class ZpValueEnum<ZpStdColor>;
template class ZpValueEnum<ZpHorizontalObjectLayout>;
template class ZpValueEnum<ZpVerticalObjectLayout>;
template class ZpValueEnum<ZpControlType>;
template class ZpValueEnum<ZpCaptionType>;
template class ZpValueEnum<ZpModalValue>;
template class ZpValueEnum<ZpCheckBoxState>;
template class ZpValueEnum<ZpStdIcon>;
template class ZpValueEnum<ZpSignalWindowType>;
template class ZpValueEnum<ZpThread::Priority>;
template class ZpValueEnum<ZpLocale::Language>;
template class ZpValueEnum<ZpLocale::Country>;

// ---------------------------------------------------------------- lists

template <class Item, class Items, class Index>
ZpValueList<Item, Items, Index>::ZpValueList(const ZpValueRef<int32_t>& storage, Storage items, int32_t count)
    : mItems(items)
    , mCount(count > 0 ? count : 0)
{
    ZpTakeValueRef(mStorage, storage);
    *mStorage.mTarget = mCount == 0 ? 0 : clipIndex(*mStorage.mTarget, mCount);
    mStorage.mModified = 1;
    mDefault = *mStorage.mTarget;
}

template <class Item, class Items, class Index>
ZpString ZpValueList<Item, Items, Index>::GetEntry(int32_t index) const
{
    if (index < 0 || index >= mCount || mItems == nullptr)
        return ZpString();
    if constexpr (kStringList)
        return index < mItems->GetCount() ? mItems->Get(index) : ZpString();
    else
        return ZpString(mItems[index]);
}

template <class Item, class Items, class Index>
bool ZpValueList<Item, Items, Index>::SetDefault()
{
    mStorage.mModified = 1;
    const bool changed = mDefault != *mStorage.mTarget;
    *mStorage.mTarget = mDefault;
    Clamp();
    return changed;
}

template <class Item, class Items, class Index>
void ZpValueList<Item, Items, Index>::Load(ZpXmlItem& item)
{
    if (item.HasAttribute(GetName()))
        SetText(item.GetFoundAttribute());
    else
        SetDefault();
    Clamp();
}

template <class Item, class Items, class Index>
ZpString ZpValueList<Item, Items, Index>::FormatValue() const
{
    return GetEntry(GetIndex());
}

template <class Item, class Items, class Index>
ZpContent ZpValueList<Item, Items, Index>::GetDisplayContentFrom01(double x) const
{
    return ZpContent(GetEntry(static_cast<int32_t>(indexAt(x, mCount - 1))));
}

template <class Item, class Items, class Index>
bool ZpValueList<Item, Items, Index>::ParseDisplayText(const ZpString& text)
{
    for (int32_t i = 0; i < mCount; ++i)
    {
        if (GetEntry(i).CompareNoCase(text) == 0)
        {
            mStorage.mModified = 1;
            const bool changed = i != *mStorage.mTarget;
            *mStorage.mTarget = i;
            return changed;
        }
    }
    return false;
}

template <class Item, class Items, class Index>
void ZpValueList<Item, Items, Index>::Clamp()
{
    const int32_t clipped = mCount == 0 ? 0 : clipIndex(*mStorage.mTarget, mCount);
    if (clipped != *mStorage.mTarget)
    {
        *mStorage.mTarget = clipped;
        mStorage.mModified = 1;
    }
}

template <class Item, class Items, class Index>
bool ZpValueList<Item, Items, Index>::Move(int64_t index)
{
    const int32_t old = *mStorage.mTarget;
    *mStorage.mTarget = mCount == 0 ? 0 : clipIndex(index, mCount);
    mStorage.mModified = 1;
    return *mStorage.mTarget != old;
}

template <class Item, class Items, class Index>
bool ZpValueList<Item, Items, Index>::AddScaledSteps(int32_t count, int32_t /*exponent*/)
{
    return Move(static_cast<int64_t>(GetIndex()) + count);
}

template <class Item, class Items, class Index>
bool ZpValueList<Item, Items, Index>::AddSteps(int32_t count)
{
    return Move(static_cast<int64_t>(GetIndex()) + count);
}

template <class Item, class Items, class Index>
double ZpValueList<Item, Items, Index>::Get01() const
{
    return mCount > 1 ? static_cast<double>(GetIndex()) / (mCount - 1) : 0.0;
}

template <class Item, class Items, class Index>
bool ZpValueList<Item, Items, Index>::Set01(double x)
{
    const double v = std::trunc((mCount - 1) * x + 0.5);
    const bool changed = !(v == static_cast<double>(GetIndex()));
    Move(v == v ? static_cast<int64_t>(std::fmax(std::fmin(v, 1e9), -1e9)) : 0);
    return changed;
}

template <class Item, class Items, class Index>
ZpContent ZpValueList<Item, Items, Index>::GetIndexDisplayContent(int32_t index) const
{
    return ZpContent(GetEntry(index));
}

template <class Item, class Items, class Index>
bool ZpValueList<Item, Items, Index>::SetIndex(int32_t index)
{
    return Move(index);
}

template class ZpValueList<char*, char**, int>;
template class ZpValueList<ZpString, ZpStringList&, int>;
