/*
 * Keeps a selected index inside a set of named entries, whether identifiers of an enumeration or
 * texts of a list. Changes go through Select, which writes the index as given, or Move, which
 * clips it first; a caller of Select whose index may lie outside the entries has to Clamp
 * afterwards. Both mark the storage modified and report whether the index changed.
 */
#include "gui/window/values/zp_value_enum.h"

#include "core/zp_string_list.h"
#include "io/zp_xml_item.h"

#include <cmath>

namespace {

// The nearest member index at x of 0..last, clipped to the set (NaN gives 0).
int64_t indexAt(double x, int32_t last)
{
    // Rounds to the nearest index: with last = 4, x = 0.6 gives trunc(2.9) = 2 and x = 0.63 gives
    // trunc(3.02) = 3.
    const double v = std::trunc(x * last + 0.5);
    if (!(v > 0.0))
        return 0;
    return v < last ? static_cast<int64_t>(v) : last;
}

int32_t clipIndex(int64_t index, int32_t count)
{
    // The upper bound comes first so that an empty set ends at 0: with count 0, index 3 becomes -1
    // and then 0.
    if (index >= count)
        index = count - 1;
    return index < 0 ? 0 : static_cast<int32_t>(index);
}

} // namespace

// ---------------------------------------------------------------- index base

void ZpValueIndex::TakeStorage(const ZpValueRef<int32_t>& storage, int32_t count)
{
    ZpTakeValueRef(mStorage, storage);
    mStorage.Set(clipIndex(mStorage.Get(), count));
    mStorage.mModified = 1;
    mDefault = mStorage.Get();
}

bool ZpValueIndex::Select(int32_t index)
{
    // Set even when the index stays the same, so the flag tells of a write, not of a change.
    mStorage.mModified = 1;
    const bool changed = index != mStorage.Get();
    mStorage.Set(index);
    return changed;
}

bool ZpValueIndex::Move(int64_t index)
{
    return Select(clipIndex(index, GetValueCount()));
}

bool ZpValueIndex::SetDefault()
{
    const bool changed = Select(mDefault);
    Clamp();
    return changed;
}

void ZpValueIndex::Load(ZpXmlItem& item)
{
    // GetFoundAttribute takes no name and depends on the HasAttribute call just before it. A list
    // text that matches no entry keeps the current index, not the default.
    if (item.HasAttribute(GetName()))
        SetText(item.GetFoundAttribute());
    else
        SetDefault();
    Clamp();
}

ZpContent ZpValueIndex::GetDisplayContentFrom01(double x) const
{
    return ZpContent(GetEntry(static_cast<int32_t>(indexAt(x, GetValueCount() - 1))));
}

void ZpValueIndex::Clamp()
{
    const int32_t index = mStorage.Get();
    const int32_t clipped = clipIndex(index, GetValueCount());
    if (clipped != index)
    {
        mStorage.Set(clipped);
        mStorage.mModified = 1;
    }
}

bool ZpValueIndex::AddScaledSteps(int32_t count, int32_t /*exponent*/)
{
    // Widened before adding, so a large count cannot overflow; at the last entry a step up is
    // clipped back and returns false.
    return Move(static_cast<int64_t>(GetIndex()) + count);
}

bool ZpValueIndex::AddSteps(int32_t count)
{
    return Move(static_cast<int64_t>(GetIndex()) + count);
}

double ZpValueIndex::Get01() const
{
    const int32_t last = GetValueCount() - 1;
    return last > 0 ? static_cast<double>(GetIndex()) / last : 0.0;
}

bool ZpValueIndex::Set01(double x)
{
    // Whether it changed is decided before clipping.
    const double v = std::trunc(x * (GetValueCount() - 1) + 0.5);
    // With five entries and index 4, x = 2 gives v = 8 and reports a change, though Move writes 4
    // again.
    const bool changed = !(v == static_cast<double>(GetIndex()));
    // NaN fails v == v and selects 0; the limits keep infinite or huge numbers within what the
    // cast to int64_t can hold.
    Move(v == v ? static_cast<int64_t>(std::fmax(std::fmin(v, 1e9), -1e9)) : 0);
    return changed;
}

ZpContent ZpValueIndex::GetIndexDisplayContent(int32_t index) const
{
    return ZpContent(GetEntry(clipIndex(index, GetValueCount())));
}

bool ZpValueIndex::SetIndex(int32_t index)
{
    return Move(index);
}

// ---------------------------------------------------------------- enumerations

template <class E>
void ZpValueEnum<E>::LoadDefinition(ZpXmlItem& item)
{
    ZpValue::LoadDefinition(item);
    const bool hasDefault = item.HasAttribute("default");
    if (hasDefault)
    {
        mDefault = ZpParseIdentifier(kSet, item.GetFoundAttribute());
        Select(mDefault);
    }
    // Read after "default" so that it wins for the index: default 2 and value 5 give index 5,
    // default 2. A value alone becomes the default as well.
    if (item.HasAttribute("value"))
    {
        Select(ZpParseIdentifier(kSet, item.GetFoundAttribute()));
        if (!hasDefault)
            mDefault = GetIndex();
    }
    Clamp();
}

// LoadDefinition is defined in this source, so an enumeration used with ZpValueEnum elsewhere
// needs a line here to link.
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
ZpString ZpValueList<Item, Items, Index>::GetEntry(int32_t index) const
{
    if (index < 0 || index >= mCount || mItems == nullptr)
        return ZpString();
    // mCount is fixed at construction, so the list's own count is checked too: if it has shrunk to
    // 3, entry 4 reads as "".
    if constexpr (kStringList)
        return index < mItems->GetCount() ? mItems->Get(index) : ZpString();
    else
        return ZpString(mItems[index]);
}

template <class Item, class Items, class Index>
bool ZpValueList<Item, Items, Index>::ParseDisplayText(const ZpString& text)
{
    // The first of several equal texts wins. False means no match, or a match that was already
    // selected.
    for (int32_t i = 0; i < mCount; ++i)
        if (GetEntry(i).CompareNoCase(text) == 0)
            return Select(i);
    return false;
}

template class ZpValueList<char*, char**, int>;
template class ZpValueList<ZpString, ZpStringList&, int>;
