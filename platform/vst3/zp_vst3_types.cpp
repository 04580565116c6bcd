#include "platform/vst3/zp_vst3_types.h"

#include "platform/vst3/zp_vst3_string.h"

#include <cstring>

namespace Vst3 {

PFactoryInfo::PFactoryInfo()
    : vendor{}
    , url{}
    , email{}
    , flags(kUnicode)
{
}

PFactoryInfo::PFactoryInfo(const char8* vendorName, const char8* vendorUrl, const char8* vendorEmail,
                           int32 factoryFlags)
    : flags(factoryFlags | kUnicode)
{
    copyString8(vendor, kNameSize, vendorName);
    copyString8(url, kURLSize, vendorUrl);
    copyString8(email, kEmailSize, vendorEmail);
}

PClassInfo::PClassInfo()
    : cid{}
    , cardinality(kManyInstances)
    , category{}
    , name{}
{
}

PClassInfo::PClassInfo(const TUID classId, int32 classCardinality, const char8* classCategory, const char8* className)
    : cardinality(classCardinality)
{
    std::memcpy(cid, classId, sizeof(TUID));
    copyString8(category, kCategorySize, classCategory);
    copyString8(name, kNameSize, className);
}

PClassInfo2::PClassInfo2()
    : cid{}
    , cardinality(PClassInfo::kManyInstances)
    , category{}
    , name{}
    , classFlags(0)
    , subCategories{}
    , vendor{}
    , version{}
    , sdkVersion{}
{
}

PClassInfo2::PClassInfo2(const TUID classId, int32 classCardinality, const char8* classCategory, const char8* className,
                         int32 flags, const char8* classSubCategories, const char8* classVendor,
                         const char8* classVersion, const char8* classSdkVersion)
    : cardinality(classCardinality)
    , classFlags(static_cast<uint32>(flags))
{
    std::memcpy(cid, classId, sizeof(TUID));
    copyString8(category, kCategorySize, classCategory);
    copyString8(name, kNameSize, className);
    copyString8(subCategories, kSubCategoriesSize, classSubCategories);
    copyString8(vendor, kVendorSize, classVendor);
    copyString8(version, kVersionSize, classVersion);
    copyString8(sdkVersion, kVersionSize, classSdkVersion);
}

PClassInfoW::PClassInfoW()
    : cid{}
    , cardinality(PClassInfo::kManyInstances)
    , category{}
    , name{}
    , classFlags(0)
    , subCategories{}
    , vendor{}
    , version{}
    , sdkVersion{}
{
}

PClassInfoW::PClassInfoW(const PClassInfo2& info)
    : cardinality(info.cardinality)
    , classFlags(info.classFlags)
{
    std::memcpy(cid, info.cid, sizeof(TUID));
    std::memcpy(category, info.category, sizeof(category));
    std::memcpy(subCategories, info.subCategories, sizeof(subCategories));
    category[kCategorySize - 1] = 0;
    subCategories[kSubCategoriesSize - 1] = 0;
    // The 8-bit fields may be unterminated when filled by hand: convert bounded copies.
    char8 text[kSubCategoriesSize];
    copyString8(text, kNameSize, info.name);
    utf8ToString16(name, kNameSize, text);
    copyString8(text, kVendorSize, info.vendor);
    utf8ToString16(vendor, kVendorSize, text);
    copyString8(text, kVersionSize, info.version);
    utf8ToString16(version, kVersionSize, text);
    copyString8(text, kVersionSize, info.sdkVersion);
    utf8ToString16(sdkVersion, kVersionSize, text);
}

} // namespace Vst3
