#pragma once

#include "core/zp_string.h"
#include "gui/window/values/zp_value.h"

#include <cstdint>

class ZpXmlItem;

// Builds a value from an XML element of its "type": a self-contained value with the type's start
// number and range, which then reads its own definition attributes. Creators live as long as the
// program.
class ZpValueCreator
{
public:
    explicit ZpValueCreator(const ZpString& name)
        : mName(name)
    {
    }
    ZpValueCreator(const ZpValueCreator&) = delete;
    ZpValueCreator& operator=(const ZpValueCreator&) = delete;
    virtual ~ZpValueCreator() = default;

    const ZpString& GetName() const noexcept { return mName; }
    // A new value (the caller owns it).
    virtual ZpValue* Create(ZpXmlItem& item) const = 0;

private:
    ZpString mName;
};

// The value type names ("int", "volume", "stdicon", ...): eight buckets sorted by name, names
// compared without regard to case and accents. The thirty standard types are registered on first use.
class ZpValueCreators
{
public:
    static constexpr int32_t kBuckets = 8;

    // Registers the standard types once.
    static void RegisterStandardCreators();
    // Adds a creator in name order; the registry owns it for the rest of the program.
    static void AddCreator(ZpValueCreator* creator);
    // The creator of a type name, or null.
    static const ZpValueCreator* FindCreator(const ZpString& type);
    // The value the item's "type" names. A missing "type" throws "Could not find required attribute
    // (type)."; a type without a creator throws "Unknown value type ({0}).".
    static ZpValue* CreateValue(ZpXmlItem& item);
    // Number of registered creators.
    static int32_t GetCount();
};
