#include "core/zp_identifier_table.h"

#include "core/zp_exception.h"
#include "core/zp_locale.h"

#include <climits>
#include <cstring>
#include <iterator>

// ---------------------------------------------------------------- table mechanics

uint32_t ZpIdentifierTableBase::HashWithLength(const ZpString& text, int32_t hashLength) noexcept
{
    int32_t n = text.GetLength() < hashLength ? text.GetLength() : hashLength;
    if (n <= 0)
        return 1;
    uint32_t h = 1;
    for (int32_t k = 0; k < n; ++k)
    {
        // Folding accents first keeps the hash equal for texts that CompareNoCase finds equal; the
        // identifiers themselves are ASCII and unaffected.
        char16_t c = ZpString::FoldAccent(text.GetChar(k));
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char16_t>(c + 32);
        int32_t s = static_cast<int8_t>(static_cast<uint8_t>(c & 0xFF));
        h ^= static_cast<uint32_t>(s * (k + 5));
    }
    return h;
}

void ZpIdentifierTableBase::EnsureBuilt() const
{
    std::call_once(mBuilt, [this] { Build(); });
}

void ZpIdentifierTableBase::Build() const
{
    const int32_t n = mCount;
    int32_t maxLength = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t length = static_cast<int32_t>(std::strlen(mKeywords[i]));
        if (length > maxLength)
            maxLength = length;
    }

    // Home slots per identifier (mNext serves as scratch until the chains are linked) and identifiers
    // per slot.
    int32_t* home = mNext;
    int32_t* perSlot = mSlotKeyword;
    auto computeSlots = [&](int32_t hashLength) {
        for (int32_t s = 0; s < n; ++s)
            perSlot[s] = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            home[i] =
                static_cast<int32_t>(HashWithLength(ZpString(mKeywords[i]), hashLength) % static_cast<uint32_t>(n));
            ++perSlot[home[i]];
        }
    };

    // Search the hash length: stop at the first one that beats the running threshold with no slot
    // holding more than two identifiers, else take the last one that beat it.
    int32_t best = 1;
    int32_t hashLength = 1;
    int64_t threshold = INT32_MAX;
    bool stoppedEarly = false;
    while (maxLength > 0)
    {
        computeSlots(hashLength);
        int64_t largest = 0;
        int64_t collisions = 0;
        for (int32_t s = 0; s < n; ++s)
        {
            if (perSlot[s] > largest)
                largest = perSlot[s];
            if (perSlot[s] > 0)
                collisions += perSlot[s] - 1;
        }
        // A length is accepted when a point per character hashed plus the collisions weighted by
        // the longest chain beat the bar; the bar then becomes a quarter point per character plus
        // the weighted collisions. Sets that share a long prefix ("Mode 1" to "Mode 3") may keep
        // length 1 and one chain: lookups stay exact, the chain is only longer.
        const int64_t weighted = largest * collisions;
        if (hashLength + weighted < threshold)
        {
            best = hashLength;
            if (largest <= 2)
            {
                stoppedEarly = true;
                break;
            }
            threshold = hashLength / 4 + weighted;
        }
        ++hashLength;
        if (hashLength > maxLength)
            break;
    }
    if (!stoppedEarly)
    {
        hashLength = best;
        computeSlots(hashLength);
    }
    mHashLength = hashLength;

    // Keep the home slots aside, then fill the table: first every identifier whose home slot is free,
    // then the others in the free slots from the bottom up, each linked behind its home slot.
    int32_t homes[256];
    int32_t* homeOf = homes;
    int32_t* allocated = nullptr;
    if (n > 256)
        homeOf = allocated = new int32_t[static_cast<size_t>(n)];
    for (int32_t i = 0; i < n; ++i)
        homeOf[i] = home[i];

    const int32_t kFreeSlot = -1;
    for (int32_t s = 0; s < n; ++s)
    {
        mSlotKeyword[s] = kFreeSlot;
        mNext[s] = n;
    }
    bool stored[256];
    bool* isStored = stored;
    bool* allocatedStored = nullptr;
    if (n > 256)
        isStored = allocatedStored = new bool[static_cast<size_t>(n)];
    for (int32_t i = 0; i < n; ++i)
    {
        isStored[i] = mSlotKeyword[homeOf[i]] == kFreeSlot;
        if (isStored[i])
            mSlotKeyword[homeOf[i]] = i;
    }
    int32_t cursor = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        if (isStored[i])
            continue;
        while (mSlotKeyword[cursor] != kFreeSlot)
            ++cursor;
        int32_t slot = cursor++;
        mSlotKeyword[slot] = i;
        mNext[slot] = mNext[homeOf[i]];
        mNext[homeOf[i]] = slot;
    }
    delete[] allocated;
    delete[] allocatedStored;
}

int32_t ZpIdentifierTableBase::Find(const ZpString& text) const
{
    EnsureBuilt();
    int32_t slot = static_cast<int32_t>(HashWithLength(text, mHashLength) % static_cast<uint32_t>(mCount));
    while (slot != mCount)
    {
        int32_t index = mSlotKeyword[slot];
        if (text.CompareNoCase(ZpString(mKeywords[index])) == 0)
            return index;
        slot = mNext[slot];
    }
    return -1;
}

int32_t ZpIdentifierTableBase::GetHashLength() const
{
    EnsureBuilt();
    return mHashLength;
}

uint32_t ZpIdentifierTableBase::Hash(const ZpString& text) const
{
    EnsureBuilt();
    return HashWithLength(text, mHashLength);
}

int32_t ZpIdentifierTableBase::GetSlotKeyword(int32_t slot) const
{
    EnsureBuilt();
    return slot >= 0 && slot < mCount ? mSlotKeyword[slot] : -1;
}

int32_t ZpIdentifierTableBase::GetNextSlot(int32_t slot) const
{
    EnsureBuilt();
    return slot >= 0 && slot < mCount ? mNext[slot] : mCount;
}

int32_t ZpParseIdentifier(const ZpIdentifierTableBase& table, const ZpString& text, int32_t emptyResult,
                          int32_t unknownResult)
{
    if (text.IsEmpty())
        return emptyResult;
    int32_t index = table.Find(text);
    return index >= 0 ? index : unknownResult;
}

// ---------------------------------------------------------------- the library's sets

namespace {

const char* const kMultiParameterValueMode[] = {"Percents", "By first parameter"};
const char* const kSmoothingType[] = {"Mode 1", "Mode 2"};
const char* const kMultiParameterMode[] = {"Normal", "Switch", "Trigger"};
const char* const kHorizontalObjectLayout[] = {"Left", "Center", "Right"};
const char* const kVerticalObjectLayout[] = {"Top", "Center", "Bottom"};
const char* const kCheckBoxState[] = {"off", "on", "grayed"};
const char* const kSpectralAnalyzerChannelMode[] = {"Left", "Right", "Mix", "Left and right"};
const char* const kBitmapFill[] = {"Stretch", "HPattern", "VPattern", "Pattern"};
const char* const kCaptionType[] = {"none", "small", "normal", "large"};
const char* const kRangeMode[] = {"Up and down", "Full range", "Up only", "Down only", "Interval"};
const char* const kSpectralAnalyzerFFTSize[] = {"1024", "2048", "4096", "8192", "16384"};
const char* const kModalValue[] = {"none", "ok", "cancel", "yes", "no"};
const char* const kStdBitmap[] = {"yes", "no", "notice", "question", "exclamation"};
const char* const kThreadPriority[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
const char* const kGraphPointType[] = {"Mode 1",   "Mode 2",   "Mode 3", "Free 1",
                                       "Smooth 1", "Smooth 2", "Stairs", "Pulses"};
const char* const kStdFont[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
const char* const kStdColor[] = {"text", "shape", "highlight", "light", "dark", "red", "green", "blue"};
const char* const kChannelMode[] = {"Left + Right",       "Left",    "Right", "Mono", "Stereo", "Mono + Stereo",
                                    "Left + Right (neg)", "Surround"};
const char* const kCornerLayoutTarget[] = {"corner0", "corner1", "corner2", "corner3",
                                           "left",    "top",     "right",   "bottom"};
const char* const kEqualizerBandType[] = {"Peak",     "LowShelf",  "HighShelf", "LowPass", "HighPass",
                                          "LowPass6", "HighPass6", "BandPass",  "Notch"};
const char* const kSignalWindowType[] = {"Rectangular", "Hamming",  "Hann",  "Blackman", "Cosine",
                                         "Lanczos",     "Bartlett", "Gauss", "Kaiser"};
const char* const kAlignment[] = {"center,center", "left,center", "right,center", "yyy",
                                  "center,top",    "left,top",    "right,top",    "xxx",
                                  "center,bottom", "left,bottom", "right,bottom"};
const char* const kStdCursor[] = {"arrow",  "wait",      "cross", "ibeam", "link",    "no",      "pen",
                                  "eraser", "selection", "move",  "size",  "arrowud", "arrowlr", "hollow"};
const char* const kSignalShapeType[] = {
    "Exponencial",    "Triangle",     "Sine power 8",     "Sine power 4", "Sine square", "Sine", "Harmonics",
    "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root",  "Rectangle",   "Saw",  "Full saw",
    "Noise",          "Mess"};
const char* const kColorOp[] = {"None",
                                "Alphablend",
                                "Modulate",
                                "Copy",
                                "Overlay",
                                "Color",
                                "Invert",
                                "Add",
                                "Subtract",
                                "Lighten",
                                "Darken",
                                "Difference",
                                "IncContrast",
                                "DecContrast",
                                "LightenByContrast",
                                "DarkenByContrast",
                                "AddAndOverflow"};
const char* const kControlType[] = {"empty",      "nobackground",  "window",   "panel",       "control", "static",
                                    "button",     "captionbutton", "checkbox", "tracker",     "rotator", "hscrollbar",
                                    "vscrollbar", "edit",          "switcher", "progressbar", "listbox", "treecontrol",
                                    "tabset",     "menu",          "menubar"};
const char* const kStyleMetric[] = {"deflayoutspace",
                                    "scrollerlayoutspace",
                                    "xspaceinzpcontent",
                                    "yspaceinzpcontent",
                                    "xborderinzpcontent",
                                    "yborderinzpcontent",
                                    "defaultlistboxitemheight",
                                    "listboxitemcheckboxsize",
                                    "defaulttreeitemheight",
                                    "treeitemcheckboxsize",
                                    "alphaenabled",
                                    "alphadisabled",
                                    "tabsetleftsize",
                                    "tabsetrightsize",
                                    "tabsetoverlapsize",
                                    "menubarleftsize",
                                    "menubarrightsize",
                                    "menubaroverlapsize",
                                    "checkboxiconsize",
                                    "maxstdiconsizex",
                                    "maxstdiconsizey",
                                    "maxstdbitmapsizex",
                                    "maxstdbitmapsizey",
                                    "hsplittersize",
                                    "vsplittersize",
                                    "windowbordersizex",
                                    "windowbordersizey"};
const char* const kStdIcon[] = {"left",          "right",          "up",        "down",        "add",     "delete",
                                "moveup",        "movedown",       "duplicate", "report",      "list",    "eye",
                                "plus",          "minus",          "mul",       "div",         "close",   "maximize",
                                "unmaximize",    "minimize",       "help",      "collapse",    "load",    "save",
                                "saveas",        "deletefile",     "directory", "directoryup", "cancel",  "ok",
                                "default",       "enable",         "pencil",    "selector",    "eraser",  "arrow",
                                "clipboardcopy", "clipboardpaste", "process",   "play",        "pause",   "zoomin",
                                "zoomout",       "zoomdefault",    "bullet1",   "bullet2",     "bullet3", "checkboxoff",
                                "checkboxon",    "checkboxgrayed", "www",       "mail",        "phone"};

static_assert(std::size(kStyleMetric) == 27);
static_assert(std::size(kStdIcon) == 53);
static_assert(std::size(kControlType) == 21);
static_assert(std::size(kColorOp) == 17);
static_assert(std::size(kSignalShapeType) == 16);
static_assert(std::size(kStdCursor) == 14);
static_assert(std::size(kAlignment) == 11);

constexpr ZpIdentifierSetRules kRules[kZpIdentifierSetCount] = {
    {0, 0, nullptr, false}, // MultiParameterValueMode
    {0, 0, nullptr, false}, // SmoothingType
    {0, 0, nullptr, false}, // MultiParameterMode
    {0, 0, nullptr, false}, // HorizontalObjectLayout
    {0, 0, nullptr, false}, // VerticalObjectLayout
    {0, 0, nullptr, false}, // CheckBoxState
    {2, 2, nullptr, false}, // SpectralAnalyzerChannelMode
    {0, 0, "Invalid ZpBitmapFill identifier to parse ({0}).", false},
    {0, 0, nullptr, false}, // CaptionType
    {0, 0, nullptr, false}, // RangeMode
    {2, 2, nullptr, false}, // SpectralAnalyzerFFTSize
    {0, 0, nullptr, false}, // ModalValue
    {0, 0, nullptr, false}, // StdBitmap
    {0, 0, nullptr, false}, // ThreadPriority
    {0, 0, nullptr, false}, // GraphPointType
    {0, 0, nullptr, false}, // StdFont
    {0, 0, nullptr, false}, // StdColor
    {0, 0, nullptr, false}, // ChannelMode
    {0, 0, "Invalid target for corner layout.", true},
    {0, 0, nullptr, false}, // EqualizerBandType
    {0, 0, nullptr, false}, // SignalWindowType
    {0, 0, "Invalid ZpAlignment identifier to parse ({0}).", false},
    {0, 0, nullptr, false}, // StdCursor
    {0, 0, "Invalid caption type identifier to parse ({0}).", true},
    {1, 1, "Invalid ZpColorOp identifier to parse ({0}).", false},
    {0, 0, nullptr, false}, // ControlType
    {0, 0, nullptr, false}, // StyleMetric
    {0, 0, nullptr, false}, // StdIcon
    {0, 0, nullptr, false}, // Language
    {0, 0, nullptr, false}, // Country
};

// One table per set, built on its first lookup. Function-local statics are constructed once even
// when two threads ask first at the same time; the build itself runs under std::call_once. The set
// tag keeps the instances of sets of one size apart.
template <ZpIdentifierSet Set, int32_t N>
const ZpIdentifierTableBase& TableFor(const char* const (&keywords)[N])
{
    static const ZpIdentifierTable<N> table(keywords);
    return table;
}

} // namespace

const ZpIdentifierTableBase& ZpGetIdentifierTable(ZpIdentifierSet set)
{
    using S = ZpIdentifierSet;
    switch (set)
    {
    case S::MultiParameterValueMode:
        return TableFor<S::MultiParameterValueMode>(kMultiParameterValueMode);
    case S::SmoothingType:
        return TableFor<S::SmoothingType>(kSmoothingType);
    case S::MultiParameterMode:
        return TableFor<S::MultiParameterMode>(kMultiParameterMode);
    case S::HorizontalObjectLayout:
        return TableFor<S::HorizontalObjectLayout>(kHorizontalObjectLayout);
    case S::VerticalObjectLayout:
        return TableFor<S::VerticalObjectLayout>(kVerticalObjectLayout);
    case S::CheckBoxState:
        return TableFor<S::CheckBoxState>(kCheckBoxState);
    case S::SpectralAnalyzerChannelMode:
        return TableFor<S::SpectralAnalyzerChannelMode>(kSpectralAnalyzerChannelMode);
    case S::BitmapFill:
        return TableFor<S::BitmapFill>(kBitmapFill);
    case S::CaptionType:
        return TableFor<S::CaptionType>(kCaptionType);
    case S::RangeMode:
        return TableFor<S::RangeMode>(kRangeMode);
    case S::SpectralAnalyzerFFTSize:
        return TableFor<S::SpectralAnalyzerFFTSize>(kSpectralAnalyzerFFTSize);
    case S::ModalValue:
        return TableFor<S::ModalValue>(kModalValue);
    case S::StdBitmap:
        return TableFor<S::StdBitmap>(kStdBitmap);
    case S::ThreadPriority:
        return TableFor<S::ThreadPriority>(kThreadPriority);
    case S::GraphPointType:
        return TableFor<S::GraphPointType>(kGraphPointType);
    case S::StdFont:
        return TableFor<S::StdFont>(kStdFont);
    case S::StdColor:
        return TableFor<S::StdColor>(kStdColor);
    case S::ChannelMode:
        return TableFor<S::ChannelMode>(kChannelMode);
    case S::CornerLayoutTarget:
        return TableFor<S::CornerLayoutTarget>(kCornerLayoutTarget);
    case S::EqualizerBandType:
        return TableFor<S::EqualizerBandType>(kEqualizerBandType);
    case S::SignalWindowType:
        return TableFor<S::SignalWindowType>(kSignalWindowType);
    case S::Alignment:
        return TableFor<S::Alignment>(kAlignment);
    case S::StdCursor:
        return TableFor<S::StdCursor>(kStdCursor);
    case S::SignalShapeType:
        return TableFor<S::SignalShapeType>(kSignalShapeType);
    case S::ColorOp:
        return TableFor<S::ColorOp>(kColorOp);
    case S::ControlType:
        return TableFor<S::ControlType>(kControlType);
    case S::StyleMetric:
        return TableFor<S::StyleMetric>(kStyleMetric);
    case S::StdIcon:
        return TableFor<S::StdIcon>(kStdIcon);
    case S::Language:
        return TableFor<S::Language>(ZpLocaleLanguageNames);
    case S::Country:
        return TableFor<S::Country>(ZpLocaleCountryNames);
    }
    // Not a value of the enumeration: the smallest set answers (its lookups simply fail to match).
    return TableFor<S::MultiParameterValueMode>(kMultiParameterValueMode);
}

const ZpIdentifierSetRules& ZpGetIdentifierSetRules(ZpIdentifierSet set)
{
    int32_t index = static_cast<int32_t>(set);
    if (index < 0 || index >= kZpIdentifierSetCount)
        index = 0;
    return kRules[index];
}

int32_t ZpParseIdentifier(ZpIdentifierSet set, const ZpString& text)
{
    const ZpIdentifierSetRules& rules = ZpGetIdentifierSetRules(set);
    if (text.IsEmpty() && !rules.mEmptyIsError)
        return rules.mEmptyResult;
    int32_t index = ZpGetIdentifierTable(set).Find(text);
    if (index >= 0)
        return index;
    if (rules.mError != nullptr)
    {
        if (std::strstr(rules.mError, "{0}") != nullptr)
            ZpThrowFormat(kZpErrorGeneral, rules.mError, text);
        ZpThrow(rules.mError);
    }
    return rules.mUnknownResult;
}

ZpString ZpGetIdentifier(ZpIdentifierSet set, int32_t value)
{
    const ZpIdentifierTableBase& table = ZpGetIdentifierTable(set);
    const char* keyword = table.GetKeyword(value);
    return keyword != nullptr ? ZpString(keyword) : ZpString();
}

int32_t ZpGetIdentifierCount(ZpIdentifierSet set)
{
    return ZpGetIdentifierTable(set).GetCount();
}
