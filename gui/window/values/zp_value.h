#pragma once

#include "core/zp_object.h"
#include "core/zp_relaxed_value.h"
#include "core/zp_string.h"
#include "gui/window/values/zp_content_data.h"

#include <atomic>
#include <cstdint>

class ZpXmlItem;
class ZpValue;

// Where a value keeps its number: its own copy (target null or &mValue) or an outside variable
// (target points at it; the variable must outlive the value). Every assignment through the value,
// and every clamping that moves the number, sets modified; nothing clears it. The number is read
// and written with relaxed atomic loads and stores (Get, Set): an outside variable may be one that
// the audio thread reads and writes too (a plug-in's parameter record).
template <class T>
struct ZpValueRef
{
    alignas(std::atomic_ref<T>::required_alignment) T mValue{};
    T* mTarget = nullptr;
    uint8_t mModified = 1;

    // A self-contained number.
    static ZpValueRef Own(T value) { return ZpValueRef{value, nullptr, 1}; }
    // Edits variable.
    static ZpValueRef Of(T& variable) { return ZpValueRef{T{}, &variable, 0}; }
    static ZpValueRef Of(ZpRelaxed<T>& variable) { return ZpValueRef{T{}, &variable.mRaw, 0}; }

    T Get() const { return ZpRelaxedLoad(mTarget); }
    void Set(T value) const { std::atomic_ref<T>(*mTarget).store(value, std::memory_order_relaxed); }
};

// Replaces a value's own conversion between number and display text. With an empty input it
// returns the display text of the current number; otherwise it applies input to what it stands for
// (reached through the value's linked object) and the value ignores its result.
using ZpValueDisplayCallback = ZpString& (*)(ZpString& result, const ZpValue& value, const ZpString& input);

// Something stored under a name as an XML attribute.
class ZpStorable : public ZpObject
{
public:
    ZpStorable() = default;
    ZpStorable(const ZpStorable&) = delete;
    ZpStorable& operator=(const ZpStorable&) = delete;
    ~ZpStorable() override;

    // Storage text (locale-free).
    virtual ZpString GetText() const;
    virtual void SetText(const ZpString& text);
    // Restores the default; true when that changed the number.
    virtual bool SetDefault();
    // Writes the attribute named after the value.
    virtual bool Store(ZpXmlItem& item) const;
    // Reads the attribute named after the value; the default when it is missing.
    virtual void Load(ZpXmlItem& item);

    const ZpString& GetName() const noexcept { return mName; }
    void SetName(const ZpString& name) { mName = name; }
    ZpObject* GetLinkedObject() const noexcept { return mLinked; }
    // owned: destroyed with this storable (or when replaced).
    void SetLinkedObject(ZpObject* object, bool owned);

private:
    ZpString mName = "value";
    int32_t mLinkedKind = 0; // 0 none, 1 borrowed, 2 owned
    ZpObject* mLinked = nullptr;
};

// A typed value that controls edit: display text, steps, the normalised range 0..1 and an index
// view. No locks: the GUI thread uses it.
class ZpValue : public ZpStorable
{
public:
    // Reads "id" into the name; derived values read their own attributes.
    virtual void LoadDefinition(ZpXmlItem& item);
    // The display callback's text when one is set, else FormatValue.
    virtual ZpString GetDisplayText() const;
    virtual ZpString FormatValue() const = 0;
    // Content holding GetDisplayText (text flags 8).
    virtual ZpContent GetDisplayContent() const;
    // What the value would show at x (0..1 of its range); stores nothing.
    virtual ZpContent GetDisplayContentFrom01(double x) const = 0;
    // With a display callback: hands it the text, then Clamp, true. Else ParseDisplayText, Clamp.
    virtual bool SetDisplayText(const ZpString& text);
    // Reads a display text; false (nothing changed) when it cannot be read.
    virtual bool ParseDisplayText(const ZpString& text) = 0;
    virtual void Clamp() = 0;
    // count steps of step * 2^exponent, never more than the page step each.
    virtual bool AddScaledSteps(int32_t count, int32_t exponent) = 0;
    virtual bool AddSteps(int32_t count) = 0;
    virtual double Get01() const = 0;
    virtual bool Set01(double x) = 0;
    // The index view: GetValueCount entries evenly spread over the range.
    virtual int32_t GetValueCount() const = 0;
    virtual ZpContent GetIndexDisplayContent(int32_t index) const;
    // Menu columns a switcher should use; 0 for no preference.
    virtual int32_t GetMenuColumnCount() const;
    virtual bool SetIndex(int32_t index);

    ZpValueDisplayCallback GetDisplayCallback() const noexcept { return mDisplayCallback; }
    void SetDisplayCallback(ZpValueDisplayCallback callback) noexcept { mDisplayCallback = callback; }

private:
    ZpValueDisplayCallback mDisplayCallback = nullptr;
};

// A number of type T handed out as U over [minimum, maximum], with step and page step, a default
// and a display pattern (formatter pattern, "{0}"). IsInteger selects integer arithmetic. The
// instances: <double,double,0>, <float,double,0>, <int32_t,int32_t,1>, <int16_t,int32_t,1>,
// <int64_t,int64_t,1>.
template <class T, class U, int IsInteger>
class ZpValueNumber : public ZpValue
{
public:
    // Self-contained number 0 over 0..100.
    ZpValueNumber();
    // The number is clamped into the range (outside variables too); the default is the number the
    // reference holds afterwards. step = (maximum - minimum) / 1000 (1 when not positive), page 10 steps.
    ZpValueNumber(const ZpValueRef<T>& storage, T minimum, T maximum);
    ~ZpValueNumber() override;

    // Real forms 6 decimals, integers decimal.
    ZpString GetText() const override;
    void SetText(const ZpString& text) override;
    bool SetDefault() override;
    // Reals: double 12 decimals, float 6; integers decimal.
    bool Store(ZpXmlItem& item) const override;
    // The attribute read through "{0}", written unclamped; a non-finite number gives the default.
    void Load(ZpXmlItem& item) override;
    // "id", "min", "max", "default", "value", "inc", "maxinc", "format"; non-finite numbers leave
    // the field as it was ("value": the default).
    void LoadDefinition(ZpXmlItem& item) override;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    // The text read through the display pattern; a field that holds no number is refused.
    bool ParseDisplayText(const ZpString& text) override;
    // NaN becomes the default; then into [minimum, maximum].
    void Clamp() override;
    bool AddScaledSteps(int32_t count, int32_t exponent) override;
    bool AddSteps(int32_t count) override;
    double Get01() const override;
    bool Set01(double x) override;
    int32_t GetValueCount() const override;

    T GetNumber() const noexcept { return mStorage.Get(); }
    // Assigns without clamping (modified set).
    void SetNumber(T number) noexcept
    {
        mStorage.Set(number);
        mStorage.mModified = 1;
    }
    bool IsModified() const noexcept { return mStorage.mModified != 0; }
    T GetMinimum() const noexcept { return mMinimum; }
    T GetMaximum() const noexcept { return mMaximum; }
    T GetStep() const noexcept { return mStep; }
    T GetPageStep() const noexcept { return mPageStep; }
    T GetDefault() const noexcept { return mDefault; }
    const ZpString& GetDisplayPattern() const noexcept { return mPattern; }
    void SetRange(T minimum, T maximum) noexcept
    {
        mMinimum = minimum;
        mMaximum = maximum;
    }
    void SetSteps(T step, T pageStep) noexcept
    {
        mStep = step;
        mPageStep = pageStep;
    }
    void SetDefaultNumber(T number) noexcept { mDefault = number; }
    void SetDisplayPattern(const ZpString& pattern) { mPattern = pattern; }

protected:
    // Writes number unclamped, marks modified; then Clamp; true when the number changed.
    bool Assign(T number);
    // The text of a number through the display pattern.
    ZpString FormatNumber(T number) const;
    // The number at x of the range (integer forms: nearest).
    T NumberAt(double x) const;
    // Moves the number into [minimum, maximum] (modified set when it moves).
    void ClampToRange();

    ZpValueRef<T> mStorage;
    T mMinimum{};
    T mMaximum{};
    T mStep{};
    T mPageStep{};
    T mDefault{};
    ZpString mPattern = "{0}";
};

extern template class ZpValueNumber<double, double, 0>;
extern template class ZpValueNumber<float, double, 0>;
extern template class ZpValueNumber<int32_t, int32_t, 1>;
extern template class ZpValueNumber<int16_t, int32_t, 1>;
extern template class ZpValueNumber<int64_t, int64_t, 1>;

using ZpValueDouble = ZpValueNumber<double, double, 0>;
using ZpValueFloat = ZpValueNumber<float, double, 0>;
using ZpValueInt = ZpValueNumber<int32_t, int32_t, 1>;
using ZpValueInt16 = ZpValueNumber<int16_t, int32_t, 1>;
using ZpValueInt64 = ZpValueNumber<int64_t, int64_t, 1>;

// Takes over a storage reference into own: a self-contained one (target null or its own field)
// makes own self-contained, its number copied only when its modified flag is set; an outside
// target is kept. Used by every value class.
template <class T>
void ZpTakeValueRef(ZpValueRef<T>& own, const ZpValueRef<T>& passed)
{
    own.mModified = passed.mModified;
    if (passed.mTarget == nullptr || passed.mTarget == &passed.mValue)
    {
        own.mValue = passed.mModified != 0 ? passed.mValue : T{};
        own.mTarget = &own.mValue;
    }
    else
    {
        own.mValue = T{};
        own.mTarget = passed.mTarget;
    }
}
