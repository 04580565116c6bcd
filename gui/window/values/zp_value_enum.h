#pragma once

#include "core/zp_identifier_table.h"
#include "core/zp_locale.h"
#include "core/zp_thread.h"
#include "graphics/zp_color_op.h"
#include "gui/window/values/zp_value.h"

#include <type_traits>

class ZpStringList;

// The closed sets written in XML as identifiers (core/zp_identifier_table.h holds the texts; the
// enumerators follow their order).
enum class ZpStdBitmap : int32_t
{
    kYes,
    kNo,
    kNotice,
    kQuestion,
    kExclamation
};
enum class ZpStdCursor : int32_t
{
    kArrow,
    kWait,
    kCross,
    kIbeam,
    kLink,
    kNo,
    kPen,
    kEraser,
    kSelection,
    kMove,
    kSize,
    kArrowud,
    kArrowlr,
    kHollow
};
enum class ZpStdFont : int32_t
{
    kNormal,
    kBold,
    kItalic,
    kSmall,
    kLarge1,
    kLarge2,
    kLarge3,
    kLarge4
};
enum class ZpStdColor : int32_t
{
    kText,
    kShape,
    kHighlight,
    kLight,
    kDark,
    kRed,
    kGreen,
    kBlue
};
enum class ZpHorizontalObjectLayout : int32_t
{
    kLeft,
    kCenter,
    kRight
};
enum class ZpVerticalObjectLayout : int32_t
{
    kTop,
    kCenter,
    kBottom
};
enum class ZpControlType : int32_t
{
    kEmpty,
    kNobackground,
    kWindow,
    kPanel,
    kControl,
    kStatic,
    kButton,
    kCaptionbutton,
    kCheckbox,
    kTracker,
    kRotator,
    kHscrollbar,
    kVscrollbar,
    kEdit,
    kSwitcher,
    kProgressbar,
    kListbox,
    kTreecontrol,
    kTabset,
    kMenu,
    kMenubar
};
enum class ZpCaptionType : int32_t
{
    kNone,
    kSmall,
    kNormal,
    kLarge
};
enum class ZpModalValue : int32_t
{
    kNone,
    kOk,
    kCancel,
    kYes,
    kNo
};
enum class ZpCheckBoxState : int32_t
{
    kOff,
    kOn,
    kGrayed
};
enum class ZpBitmapFill : int32_t
{
    kStretch,
    kHPattern,
    kVPattern,
    kPattern
};
enum class ZpStdIcon : int32_t
{
    kLeft,
    kRight,
    kUp,
    kDown,
    kAdd,
    kDelete,
    kMoveup,
    kMovedown,
    kDuplicate,
    kReport,
    kList,
    kEye,
    kPlus,
    kMinus,
    kMul,
    kDiv,
    kClose,
    kMaximize,
    kUnmaximize,
    kMinimize,
    kHelp,
    kCollapse,
    kLoad,
    kSave,
    kSaveas,
    kDeletefile,
    kDirectory,
    kDirectoryup,
    kCancel,
    kOk,
    kDefault,
    kEnable,
    kPencil,
    kSelector,
    kEraser,
    kArrow,
    kClipboardcopy,
    kClipboardpaste,
    kProcess,
    kPlay,
    kPause,
    kZoomin,
    kZoomout,
    kZoomdefault,
    kBullet1,
    kBullet2,
    kBullet3,
    kCheckboxoff,
    kCheckboxon,
    kCheckboxgrayed,
    kWww,
    kMail,
    kPhone
};
enum class ZpSignalWindowType : int32_t
{
    kRectangular,
    kHamming,
    kHann,
    kBlackman,
    kCosine,
    kLanczos,
    kBartlett,
    kGauss,
    kKaiser
};
enum class ZpEqualizerFilterType : int32_t
{
    kPeak,
    kLowShelf,
    kHighShelf,
    kLowPass,
    kHighPass,
    kLowPass6,
    kHighPass6,
    kBandPass,
    kNotch
};
enum class ZpGraphPointType : int32_t
{
    kMode1,
    kMode2,
    kMode3,
    kFree1,
    kSmooth1,
    kSmooth2,
    kStairs,
    kPulses
};
enum class ZpGraphSmoothingType : int32_t
{
    kMode1,
    kMode2
};
enum class ZpChannelMode : int32_t
{
    kLeftPlusRight,
    kLeft,
    kRight,
    kMono,
    kStereo,
    kMonoPlusStereo,
    kLeftPlusRightNeg,
    kSurround
};
enum class ZpStyleMetric : int32_t
{
    kDeflayoutspace,
    kScrollerlayoutspace,
    kXspaceinzpcontent,
    kYspaceinzpcontent,
    kXborderinzpcontent,
    kYborderinzpcontent,
    kDefaultlistboxitemheight,
    kListboxitemcheckboxsize,
    kDefaulttreeitemheight,
    kTreeitemcheckboxsize,
    kAlphaenabled,
    kAlphadisabled,
    kTabsetleftsize,
    kTabsetrightsize,
    kTabsetoverlapsize,
    kMenubarleftsize,
    kMenubarrightsize,
    kMenubaroverlapsize,
    kCheckboxiconsize,
    kMaxstdiconsizex,
    kMaxstdiconsizey,
    kMaxstdbitmapsizex,
    kMaxstdbitmapsizey,
    kHsplittersize,
    kVsplittersize,
    kWindowbordersizex,
    kWindowbordersizey
};
// A bit set: 1 left, 2 right (neither: centred); 4 top, 8 bottom (neither: centred). The codes 3 and
// 7 place nothing ("yyy" and "xxx" in the identifier table).
enum class ZpAlignment : int32_t
{
    kCenterCenter = 0,
    kLeftCenter = 1,
    kRightCenter = 2,
    kCenterTop = 4,
    kLeftTop = 5,
    kRightTop = 6,
    kCenterBottom = 8,
    kLeftBottom = 9,
    kRightBottom = 10
};

// The identifier set of an enumeration.
template <class E>
struct ZpValueEnumTraits;

// Declares the set of E and the two functions ZpParse<Name>(text) -> index (the set's rules for
// empty and unknown texts; the strict sets throw) and Zp<Name>Identifier(index) -> the identifier
// ("" outside the set).
#define ZP_VALUE_ENUM_TRAITS(E, Set, Name)                                                                             \
    template <>                                                                                                        \
    struct ZpValueEnumTraits<E>                                                                                        \
    {                                                                                                                  \
        static constexpr ZpIdentifierSet kSet = ZpIdentifierSet::Set;                                                  \
    };                                                                                                                 \
    inline int32_t ZpParse##Name(const ZpString& text)                                                                 \
    {                                                                                                                  \
        return ZpParseIdentifier(ZpIdentifierSet::Set, text);                                                          \
    }                                                                                                                  \
    inline ZpString Zp##Name##Identifier(int32_t index)                                                                \
    {                                                                                                                  \
        return ZpGetIdentifier(ZpIdentifierSet::Set, index);                                                           \
    }

ZP_VALUE_ENUM_TRAITS(ZpStdBitmap, StdBitmap, StdBitmap)
ZP_VALUE_ENUM_TRAITS(ZpStdCursor, StdCursor, StdCursor)
ZP_VALUE_ENUM_TRAITS(ZpStdFont, StdFont, StdFont)
ZP_VALUE_ENUM_TRAITS(ZpStdColor, StdColor, StdColor)
ZP_VALUE_ENUM_TRAITS(ZpHorizontalObjectLayout, HorizontalObjectLayout, HorizontalObjectLayout)
ZP_VALUE_ENUM_TRAITS(ZpVerticalObjectLayout, VerticalObjectLayout, VerticalObjectLayout)
ZP_VALUE_ENUM_TRAITS(ZpControlType, ControlType, ControlType)
ZP_VALUE_ENUM_TRAITS(ZpCaptionType, CaptionType, CaptionType)
ZP_VALUE_ENUM_TRAITS(ZpModalValue, ModalValue, ModalValue)
ZP_VALUE_ENUM_TRAITS(ZpCheckBoxState, CheckBoxState, CheckBoxState)
ZP_VALUE_ENUM_TRAITS(ZpBitmapFill, BitmapFill, BitmapFill)
ZP_VALUE_ENUM_TRAITS(ZpStdIcon, StdIcon, StdIcon)
ZP_VALUE_ENUM_TRAITS(ZpSignalWindowType, SignalWindowType, SignalWindowType)
ZP_VALUE_ENUM_TRAITS(ZpEqualizerFilterType, EqualizerBandType, EqualizerFilterType)
ZP_VALUE_ENUM_TRAITS(ZpGraphPointType, GraphPointType, GraphPointType)
ZP_VALUE_ENUM_TRAITS(ZpGraphSmoothingType, SmoothingType, GraphSmoothingType)
ZP_VALUE_ENUM_TRAITS(ZpChannelMode, ChannelMode, ChannelMode)
ZP_VALUE_ENUM_TRAITS(ZpStyleMetric, StyleMetric, StyleMetric)
ZP_VALUE_ENUM_TRAITS(ZpAlignment, Alignment, Alignment)
ZP_VALUE_ENUM_TRAITS(ZpColorOp, ColorOp, ColorOpIndex)
ZP_VALUE_ENUM_TRAITS(ZpThread::Priority, ThreadPriority, ThreadPriority)
ZP_VALUE_ENUM_TRAITS(ZpLocale::Language, Language, Language)
ZP_VALUE_ENUM_TRAITS(ZpLocale::Country, Country, Country)

// An index into a fixed number of entries with texts, edited as a value: the entry's text is what
// it shows, Get01 and Set01 spread the entries over 0..1, steps move one entry. Every operation
// keeps the index, and what it reads, inside the entries. The base of enumerations and lists.
class ZpValueIndex : public ZpValue
{
public:
    bool SetDefault() override;
    // The attribute's text (the default when missing), then Clamp.
    void Load(ZpXmlItem& item) override;
    ZpString FormatValue() const override { return GetEntry(GetIndex()); }
    ZpContent GetDisplayContentFrom01(double x) const override;
    void Clamp() override;
    // One entry per count; the exponent does not matter.
    bool AddScaledSteps(int32_t count, int32_t exponent) override;
    bool AddSteps(int32_t count) override;
    // 0 with fewer than two entries.
    double Get01() const override;
    bool Set01(double x) override;
    ZpContent GetIndexDisplayContent(int32_t index) const override;
    // Clamped into the entries.
    bool SetIndex(int32_t index) override;

    // The text of an entry ("" outside the entries).
    virtual ZpString GetEntry(int32_t index) const = 0;

    int32_t GetIndex() const noexcept { return mStorage.Get(); }
    int32_t GetDefault() const noexcept { return mDefault; }
    bool IsModified() const noexcept { return mStorage.mModified != 0; }

protected:
    // Takes the storage over, clamps the index into count entries (modified set in any case) and
    // makes it the default.
    void TakeStorage(const ZpValueRef<int32_t>& storage, int32_t count);
    // Writes index as it is (modified set); true when it changed.
    bool Select(int32_t index);
    // Writes index clipped into the entries (modified set); true when it changed.
    bool Move(int64_t index);

    ZpValueRef<int32_t> mStorage;
    int32_t mDefault = 0;
};

// An index into the identifier set of E: the identifier is its text, stored and shown.
template <class E>
class ZpValueEnum : public ZpValueIndex
{
public:
    static constexpr ZpIdentifierSet kSet = ZpValueEnumTraits<E>::kSet;

    // The index is clamped into the set (modified set); the default is the clamped index.
    explicit ZpValueEnum(const ZpValueRef<int32_t>& storage = ZpValueRef<int32_t>::Own(0))
    {
        TakeStorage(storage, GetValueCount());
    }

    ZpString GetText() const override { return GetDisplayText(); }
    void SetText(const ZpString& text) override { SetDisplayText(text); }
    // "id", "default" and "value" (identifiers).
    void LoadDefinition(ZpXmlItem& item) override;
    // The set's rules: unknown texts give member 0 (the strict sets throw).
    bool ParseDisplayText(const ZpString& text) override { return Select(ZpParseIdentifier(kSet, text)); }
    int32_t GetValueCount() const override { return ZpGetIdentifierCount(kSet); }
    ZpString GetEntry(int32_t index) const override { return ZpGetIdentifier(kSet, index); }

    E Get() const noexcept { return static_cast<E>(GetIndex()); }
};

// An index into a list of texts given at run time (borrowed): an array of 8-bit literals
// (ZpValueList<char*, char**, int>) or a ZpStringList (ZpValueList<ZpString, ZpStringList&, int>).
// Texts compare without regard to case; a text that is no entry leaves the index.
template <class Item, class Items, class Index>
class ZpValueList : public ZpValueIndex
{
    static constexpr bool kStringList = std::is_reference_v<Items>;
    using Storage = std::conditional_t<kStringList, const ZpStringList*, const char* const*>;

public:
    ZpValueList(const ZpValueRef<int32_t>& storage, Storage items, int32_t count)
        : mItems(items)
        , mCount(count > 0 ? count : 0)
    {
        TakeStorage(storage, mCount);
    }

    ZpString GetText() const override { return FormatValue(); }
    void SetText(const ZpString& text) override { ParseDisplayText(text); }
    bool ParseDisplayText(const ZpString& text) override;
    int32_t GetValueCount() const override { return mCount; }
    ZpString GetEntry(int32_t index) const override;

private:
    Storage mItems;
    int32_t mCount;
};

extern template class ZpValueList<char*, char**, int>;
extern template class ZpValueList<ZpString, ZpStringList&, int>;
