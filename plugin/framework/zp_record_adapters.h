#pragma once
// The typed adapters of a product's exposed records, one record each: what a kind shows to the
// host (its display text, how a typed text is read, its type, whether the pipeline ramps it) and
// how the parameters panel hears of a change (a row refreshed, or for a section the panel laid
// out again, since sections show and hide rows).

#include "plugin/framework/zp_effect_adapter.h"

using ZpRecordAdapterBase = ZpAudioEffectPluginToAudioPluginAdapter::RecordAdapter;

// Floating records (kind 1): callback, display pattern or six decimals; ramped with flag 0x08.
class ZpFloatRecordAdapter : public ZpRecordAdapterBase
{
public:
    using ZpRecordAdapterBase::ZpRecordAdapterBase;
    bool IsInterpolated(int32_t index) override;
    int32_t GetType(int32_t) override { return kZpParameterReal; }

protected:
    ZpString TextOf(const ZpEffectParameter& record, double value) const override;
};

// Integer records (kind 2): callback, display pattern with the integer or its decimal text; a
// typed text is read as an integer; ramped with flag 0x08.
class ZpIntegerRecordAdapter : public ZpRecordAdapterBase
{
public:
    using ZpRecordAdapterBase::ZpRecordAdapterBase;
    bool IsInterpolated(int32_t index) override;
    int32_t GetType(int32_t) override { return kZpParameterInteger; }

protected:
    ZpString TextOf(const ZpEffectParameter& record, double value) const override;
    bool Parse(const ZpEffectParameter& record, const ZpString& text, double* value) const override;
};

// Enumerations (kind 3): the item's name; a typed name is found whatever its letter case.
class ZpEnumerationRecordAdapter : public ZpRecordAdapterBase
{
public:
    using ZpRecordAdapterBase::ZpRecordAdapterBase;
    int32_t GetType(int32_t) override { return kZpParameterEnumeration; }

protected:
    ZpString TextOf(const ZpEffectParameter& record, double value) const override;
    bool Parse(const ZpEffectParameter& record, const ZpString& text, double* value) const override;
};

// On/off records (kind 4): "On" and "Off".
class ZpBooleanRecordAdapter : public ZpRecordAdapterBase
{
public:
    using ZpRecordAdapterBase::ZpRecordAdapterBase;
    int32_t GetType(int32_t) override { return kZpParameterBoolean; }

protected:
    ZpString TextOf(const ZpEffectParameter& record, double value) const override;
    bool Parse(const ZpEffectParameter& record, const ZpString& text, double* value) const override;
};

// Sections with a switch (kind 5): on/off like a boolean; a change lays the panel out again.
class ZpSectionRecordAdapter : public ZpBooleanRecordAdapter
{
public:
    using ZpBooleanRecordAdapter::ZpBooleanRecordAdapter;
    void UpdateEditor() override;
};

// The adapter of a record's kind; null for a record that is no parameter (texts, actions, a
// section without a switch).
ZpRecordAdapterBase* ZpMakeRecordAdapter(ZpAudioEffectPluginToAudioPluginAdapter* owner,
                                         const ZpEffectParameter& record, int32_t index);
