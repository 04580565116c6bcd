#include "gui/window/values/zp_content_data.h"

#include "core/zp_identifier_table.h"
#include "graphics/zp_bitmap.h"
#include "io/zp_xml_item.h"

#include <atomic>

struct ZpContentData::SharedBitmap
{
    std::atomic<int32_t> mCount{1};
};

ZpContentData::ZpContentData() = default;

ZpContentData::ZpContentData(const ZpContentData& other)
{
    *this = other;
}

ZpContentData& ZpContentData::operator=(const ZpContentData& other)
{
    if (this == &other)
        return *this;
    mFlags = other.mFlags;
    mText = other.mText;
    mTextFlags = other.mTextFlags;
    mTextOpacity = other.mTextOpacity;
    mTextColorIndex = other.mTextColorIndex;
    mTextColor = other.mTextColor;
    mTextProvider = other.mTextProvider;
    mFont = other.mFont;
    mImageFlags = other.mImageFlags;
    mImageOpacity = other.mImageOpacity;
    mImageColorIndex = other.mImageColorIndex;
    mImageKind = other.mImageKind;
    mImage = other.mImage;
    mImagePlacement = other.mImagePlacement;
    mTextImageSpacing = other.mTextImageSpacing;
    mMarginX = other.mMarginX;
    mMarginY = other.mMarginY;
    mAlignment = other.mAlignment;
    if (other.mBitmapOwner != nullptr)
        other.mBitmapOwner->mCount.fetch_add(1, std::memory_order_relaxed);
    ReleaseBitmap();
    mBitmap = other.mBitmap;
    mBitmapOwner = other.mBitmapOwner;
    return *this;
}

ZpContentData::~ZpContentData()
{
    ReleaseBitmap();
}

void ZpContentData::ReleaseBitmap() noexcept
{
    if (mBitmapOwner != nullptr && mBitmapOwner->mCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        delete mBitmapOwner;
        delete mBitmap;
    }
    mBitmap = nullptr;
    mBitmapOwner = nullptr;
}

void ZpContentData::SetBitmap(ZpBitmap* bitmap, bool owned)
{
    SharedBitmap* owner = owned && bitmap != nullptr ? new SharedBitmap() : nullptr;
    ReleaseBitmap();
    mBitmap = bitmap;
    mBitmapOwner = owner;
}

void ZpContentData::Clear()
{
    mFlags = 0;
    mText = ZpString();
    mTextFlags = 8;
    mTextOpacity = 255;
    mTextColorIndex = 0;
    mTextProvider = nullptr;
    mFont = -1;
    mImageFlags = 0;
    mImageOpacity = 255;
    mImageColorIndex = 1;
    mImageKind = kImageIcon;
    mImage = 0;
    mImagePlacement = 1;
    mTextImageSpacing = 0;
    ReleaseBitmap();
}

void ZpContentData::SetText(const ZpString& text)
{
    mText = text;
    mTextProvider = nullptr;
    mFlags = static_cast<uint16_t>(mFlags | kHasText);
}

void ZpContentData::SetStdIcon(int32_t index)
{
    mImageKind = kImageStdIcon;
    mImage = index;
    mFlags = static_cast<uint16_t>(mFlags | kHasImage);
}

void ZpContentData::SetStdBitmap(int32_t index)
{
    mImageKind = kImageStdBitmap;
    mImage = index;
    mFlags = static_cast<uint16_t>(mFlags | kHasImage);
}

void ZpContentData::SetIcon(ZpBitmap* icon)
{
    mImageKind = kImageIcon;
    mImage = reinterpret_cast<intptr_t>(icon);
    mFlags = static_cast<uint16_t>(mFlags | kHasImage);
}

void ZpContentData::SetMargins(int32_t x, int32_t y)
{
    mMarginX = static_cast<int16_t>(x);
    mMarginY = static_cast<int16_t>(y);
    mFlags = static_cast<uint16_t>(mFlags | kExplicitMargins);
}

void ZpContentData::LoadFromXml(ZpXmlItem& item)
{
    if (item.HasAttribute("text"))
        SetText(item.GetFoundAttribute());
    if (item.HasAttribute("icon"))
        SetStdIcon(ZpParseIdentifier(ZpIdentifierSet::StdIcon, item.GetFoundAttribute()));
    else if (item.HasAttribute("bitmap"))
        SetStdBitmap(ZpParseIdentifier(ZpIdentifierSet::StdBitmap, item.GetFoundAttribute()));
    if (item.HasAttribute("font"))
        mFont = ZpParseIdentifier(ZpIdentifierSet::StdFont, item.GetFoundAttribute());
    if (item.HasAttribute("alignment"))
        mAlignment = static_cast<uint8_t>(ZpParseIdentifier(ZpIdentifierSet::Alignment, item.GetFoundAttribute()));
    const bool hasX = item.HasAttribute("borderx");
    const int32_t x = hasX ? static_cast<int32_t>(item.GetFoundAttribute().ToInteger()) : mMarginX;
    const bool hasY = item.HasAttribute("bordery");
    const int32_t y = hasY ? static_cast<int32_t>(item.GetFoundAttribute().ToInteger()) : mMarginY;
    if (hasX || hasY)
        SetMargins(x, y);
    if (item.HasAttribute("spacebetweentextandbitmap"))
        mTextImageSpacing = static_cast<int32_t>(item.GetFoundAttribute().ToInteger());
}

// ---------------------------------------------------------------- handle

struct ZpContent::Block
{
    std::atomic<int32_t> mCount{1};
    ZpContentData mData;
};

ZpContent::ZpContent()
    : mBlock(new Block())
{
}

ZpContent::ZpContent(const ZpString& text)
    : mBlock(new Block())
{
    mBlock->mData.SetText(text);
}

ZpContent::ZpContent(const char* text, ZpBitmap* icon, int32_t placement)
    : mBlock(new Block())
{
    mBlock->mData.SetText(ZpString(text));
    mBlock->mData.SetIcon(icon);
    mBlock->mData.mImagePlacement = placement;
}

ZpContent::ZpContent(const ZpContent& other) noexcept
    : mBlock(other.mBlock)
{
    mBlock->mCount.fetch_add(1, std::memory_order_relaxed);
}

ZpContent& ZpContent::operator=(const ZpContent& other) noexcept
{
    other.mBlock->mCount.fetch_add(1, std::memory_order_relaxed);
    this->~ZpContent();
    mBlock = other.mBlock;
    return *this;
}

ZpContent::~ZpContent()
{
    if (mBlock->mCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete mBlock;
}

const ZpContentData& ZpContent::Get() const noexcept
{
    return mBlock->mData;
}

ZpContentData& ZpContent::Edit()
{
    if (mBlock->mCount.load(std::memory_order_acquire) != 1)
    {
        Block* copy = new Block();
        copy->mData = mBlock->mData;
        this->~ZpContent();
        mBlock = copy;
    }
    return mBlock->mData;
}
