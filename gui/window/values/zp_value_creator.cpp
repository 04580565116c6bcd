/*
 * Turns the type name in an XML element into a new value object. CreateValue reads the name,
 * FindCreator looks it up in a hashed registry, and the creator found there builds the value and
 * lets it read the rest of the element. The standard types enter the registry on the first lookup
 * or count, through the same AddCreator that is open to other code. Insertion and lookup share
 * bucketOf and CompareNoCase, so both sides must change together.
 */
#include "gui/window/values/zp_value_creator.h"

#include "core/zp_exception.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_units.h"
#include "io/zp_xml_item.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A creator of T: make builds the starting value.
template <class T, class Make>
class ValueOf final : public ZpValueCreator
{
public:
    ValueOf(const char* name, Make make)
        : ZpValueCreator(name)
        , mMake(make)
    {
    }
    ZpValue* Create(ZpXmlItem& item) const override
    {
        // Holding the value here frees it if LoadDefinition throws; after release the caller must
        // delete it.
        std::unique_ptr<T> value(mMake());
        value->LoadDefinition(item);
        return value.release();
    }

private:
    Make mMake;
};

// T is named by the caller and Make deduced, since a lambda's type cannot be written out.
template <class T, class Make>
ZpValueCreator* makeCreator(const char* name, Make make)
{
    return new ValueOf<T, Make>(name, make);
}

template <class E>
ZpValueCreator* enumCreator(const char* name)
{
    return makeCreator<ZpValueEnum<E>>(name, [] { return new ZpValueEnum<E>(); });
}

// Members are destroyed in reverse order, so the plain pointers in mBuckets go before mOwned
// deletes their targets.
struct Registry
{
    std::vector<std::unique_ptr<ZpValueCreator>> mOwned; // freed at exit, after every use
    std::vector<ZpValueCreator*> mBuckets[ZpValueCreators::kBuckets];
    int32_t mCount = 0;
};

Registry& registry()
{
    // Built on the first call, so a creator added during another source's static initialisation
    // finds it ready.
    static Registry instance;
    return instance;
}

std::once_flag sStandard;

// Names equal under CompareNoCase share a bucket: accents and case are folded before hashing.
int32_t bucketOf(const ZpString& name)
{
    ZpString folded;
    for (int32_t i = 0; i < name.GetLength(); ++i)
        folded.AppendChar(ZpString::FoldAccent(name.GetChar(i)));
    // The mask needs kBuckets to be a power of two: a hash of 29 gives 29 & 7 = 5, and a negative
    // hash still lands in 0..7.
    return folded.ToLower().Hash() & (ZpValueCreators::kBuckets - 1);
}

// Runs inside call_once, so nothing here may call FindCreator or GetCount: they would enter the
// same once_flag again before it is done.
void addStandardCreators()
{
    using R = ZpValueRef<double>;
    // The single-precision constants of the unit types, widened.
    const double f00004 = static_cast<double>(0.0004f);
    const double f0001 = static_cast<double>(0.001f);
    const double f001 = static_cast<double>(0.01f);
    // Widening keeps the float's rounding: this is about 0.1000000015, so a plain 0.1 would give
    // slightly different steps.
    const double f01 = static_cast<double>(0.1f);
    ZpValueCreators::AddCreator(makeCreator<ZpValueInt>("int", [] { return new ZpValueInt(); }));
    ZpValueCreators::AddCreator(makeCreator<ZpValueInt>("int32", [] { return new ZpValueInt(); }));
    ZpValueCreators::AddCreator(
        makeCreator<ZpValueInt64>("int64", [] { return new ZpValueInt64(ZpValueRef<int64_t>::Own(0), 0, 100); }));
    ZpValueCreators::AddCreator(
        makeCreator<ZpValueInt16>("int16", [] { return new ZpValueInt16(ZpValueRef<int16_t>::Own(0), 0, 100); }));
    ZpValueCreators::AddCreator(
        makeCreator<ZpValueFloat>("float", [] { return new ZpValueFloat(ZpValueRef<float>::Own(0), 0, 100); }));
    ZpValueCreators::AddCreator(
        makeCreator<ZpValueDouble>("double", [] { return new ZpValueDouble(R::Own(0), 0, 100); }));
    ZpValueCreators::AddCreator(makeCreator<ZpValueStepDouble>("stepdouble", [] { return new ZpValueStepDouble(); }));
    ZpValueCreators::AddCreator(
        makeCreator<ZpValuePercents>("percents", [] { return new ZpValuePercents(R::Own(0), 0, 1); }));
    ZpValueCreators::AddCreator(makeCreator<ZpValueSignalGeneratorShape>("signalgeneratorshape", [] {
        // The default position is asked for at each creation, not at registration.
        return new ZpValueSignalGeneratorShape(R::Own(ZpGetDefaultSignalShapePosition()), 0, 15);
    }));
    ZpValueCreators::AddCreator(makeCreator<ZpValueFrequency>("frequency", [] {
        auto* v = new ZpValueFrequency(R::Own(1000), 20, 20000);
        v->SetSteps(1, 100);
        return v;
    }));
    // Start and limits are base-10 exponents: 2 stands for 100, and the range is about 1.301 to
    // 4.301.
    ZpValueCreators::AddCreator(makeCreator<ZpValueFrequencyLog>(
        "frequencylog", [] { return new ZpValueFrequencyLog(R::Own(2), std::log10(20.0), std::log10(20000.0)); }));
    ZpValueCreators::AddCreator(makeCreator<ZpValueFrequencyLinear>(
        "frequencylinear", [] { return new ZpValueFrequencyLinear(R::Own(1000), 20, 20000); }));
    // The steps are captured by copy because the creator keeps the lambda and runs it after this
    // function's locals are gone.
    ZpValueCreators::AddCreator(makeCreator<ZpValueVolume>("volume", [=] {
        auto* v = new ZpValueVolume(R::Own(1), 0, 1);
        v->SetSteps(f00004, f01);
        return v;
    }));
    ZpValueCreators::AddCreator(makeCreator<ZpValuePan>("panorama", [=] {
        auto* v = new ZpValuePan(R::Own(0), -1, 1);
        v->SetSteps(f001, f01);
        return v;
    }));
    ZpValueCreators::AddCreator(
        makeCreator<ZpValuePitch>("pitch", [] { return new ZpValuePitch(R::Own(1), 0.25, 4); }));
    ZpValueCreators::AddCreator(makeCreator<ZpValueTimeMS>("timems", [=] {
        auto* v = new ZpValueTimeMS(R::Own(1), 0, 1);
        v->SetSteps(f0001, f001);
        return v;
    }));
    ZpValueCreators::AddCreator(enumCreator<ZpStdIcon>("stdicon"));
    ZpValueCreators::AddCreator(enumCreator<ZpStdBitmap>("stdbitmap"));
    ZpValueCreators::AddCreator(enumCreator<ZpStdCursor>("stdcursor"));
    ZpValueCreators::AddCreator(enumCreator<ZpStdFont>("stdfont"));
    ZpValueCreators::AddCreator(enumCreator<ZpStdColor>("stdcolor"));
    ZpValueCreators::AddCreator(enumCreator<ZpHorizontalObjectLayout>("horizontalobjectlayout"));
    ZpValueCreators::AddCreator(enumCreator<ZpVerticalObjectLayout>("verticalobjectlayout"));
    ZpValueCreators::AddCreator(enumCreator<ZpLocale::Language>("language"));
    ZpValueCreators::AddCreator(enumCreator<ZpLocale::Country>("country"));
    ZpValueCreators::AddCreator(enumCreator<ZpThread::Priority>("threadpriority"));
    ZpValueCreators::AddCreator(enumCreator<ZpControlType>("controltype"));
    ZpValueCreators::AddCreator(enumCreator<ZpCaptionType>("captiontype"));
    ZpValueCreators::AddCreator(enumCreator<ZpModalValue>("modalvalue"));
    ZpValueCreators::AddCreator(enumCreator<ZpCheckBoxState>("checkboxstate"));
}

} // namespace

void ZpValueCreators::RegisterStandardCreators()
{
    std::call_once(sStandard, addStandardCreators);
}

void ZpValueCreators::AddCreator(ZpValueCreator* creator)
{
    Registry& r = registry();
    // The registry takes ownership first; creator must not be null, as its name is read next.
    r.mOwned.emplace_back(creator);
    std::vector<ZpValueCreator*>& bucket = r.mBuckets[bucketOf(creator->GetName())];
    size_t at = 0;
    // Stops at the first name not less than the new one, so a duplicate is accepted and goes in
    // front of its equal.
    while (at < bucket.size() && bucket[at]->GetName().CompareNoCase(creator->GetName()) < 0)
        ++at;
    bucket.insert(bucket.begin() + static_cast<std::ptrdiff_t>(at), creator);
    ++r.mCount;
}

const ZpValueCreator* ZpValueCreators::FindCreator(const ZpString& type)
{
    RegisterStandardCreators();
    const std::vector<ZpValueCreator*>& bucket = registry().mBuckets[bucketOf(type)];
    size_t first = 0;
    size_t last = bucket.size();
    // Binary search over the half-open range first..last. With five names the first probe is 2; if
    // that name sorts lower, first becomes 3 and the next probe is 4. Of two equal names alone in
    // a bucket, probe 1 is hit, the one added earlier.
    while (first < last)
    {
        const size_t probe = first + (last - first) / 2;
        const int32_t c = bucket[probe]->GetName().CompareNoCase(type);
        if (c == 0)
            return bucket[probe];
        if (c < 0)
            first = probe + 1;
        else
            last = probe;
    }
    return nullptr;
}

ZpValue* ZpValueCreators::CreateValue(ZpXmlItem& item)
{
    const ZpString type = item.GetRequiredAttribute("type");
    const ZpValueCreator* creator = FindCreator(type);
    if (creator == nullptr)
        ZpThrowFormat(kZpErrorGeneral, "Unknown value type ({0}).", type);
    return creator->Create(item);
}

int32_t ZpValueCreators::GetCount()
{
    // Without this, a count taken before the first lookup would miss the standard types.
    RegisterStandardCreators();
    return registry().mCount;
}
