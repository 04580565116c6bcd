#pragma once
// The style that reads its whole look from a style pack: a resource pack whose XML index is the
// style definition (colours, resize factors, control sizes, metrics, icons, bitmaps, fonts, cursors,
// content rendering) and whose resources hold the images, cursors and font files. Packs are
// untrusted files: every number read from them is clamped to a sane range.

#include "core/zp_string.h"
#include "core/zp_string_list.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_color.h"
#include "graphics/zp_font.h"
#include "graphics/zp_cursor.h"
#include "gui/window/zp_style.h"
#include "io/zp_stream.h"

#include <cstdint>
#include <memory>

class ZpModule;
class ZpResourceLibrary;
class ZpWindows;
class ZpXmlItem;

class ZpBaseStyle : public ZpStyle
{
public:
    static constexpr int32_t kCursorCount = 14;
    static constexpr int32_t kFontCount = 8;
    static constexpr int32_t kIconCount = 53;
    static constexpr int32_t kBitmapCount = 5;
    static constexpr int32_t kColorCount = 8;
    static constexpr int32_t kMetricCount = 27;
    static constexpr int32_t kControlTypeCount = 21;

    // Limits of what a definition may ask for.
    static constexpr double kMinResize = 0.25;
    static constexpr double kMaxResize = 4.0;
    static constexpr int32_t kMaxDesignSize = 8192;
    static constexpr double kMaxFontHeight = 512.0;

    struct Cursor
    {
        ZpBitmap image;
        int16_t hotX = 0;
        int16_t hotY = 0;
        uint8_t minAlpha = 50;
    };
    struct ContentRendering
    {
        int8_t invert = -1; // 1 inverted, 0 normal, -1 as the parent control
        uint8_t textShadowAlpha = 100;
    };

    ZpBaseStyle();
    ~ZpBaseStyle() override;

    // Reads a new pack; the previous one stays when reading throws.
    virtual void LoadResources(ZpStream& stream);
    // Writes the loaded pack; throws "Style resources have not been loaded." without one.
    virtual void SaveResources(ZpStream& stream);
    // Writes the loaded pack through a temporary file that replaces the target only when complete;
    // any failure (no pack, an unwritable folder) throws "Error saving specified style
    // definition." and leaves the previous file as it was.
    void SaveResourcesToFile(const ZpString& path);
    ZpResourceLibrary& GetResources() const;
    bool HasResources() const { return mPack != nullptr; }

    // Main colours and resize factors of a saved configuration, copied into the definition; they
    // take effect at the next Initialize.
    virtual void ApplyConfiguration(const ZpXmlItem& configuration);
    virtual void SaveConfiguration(ZpXmlItem& configuration);

    // Loads the module's pack when none is loaded, then reads the definition.
    void Initialize(ZpWindows* windows) override;
    // The module's own pack: the module's resource "zpstyle.zprf", else "zpstyle.zprf" beside the
    // library file, else in the data folders (GetDataFolders). A pack that cannot be read, or
    // whose definition fails, gives way to the next; throws "No style definition has been found."
    // when none is left.
    void LoadModuleStylePack();
    // Reads the whole definition of the loaded pack into the style.
    void ReadDefinition();

    // The folder of the style's packs: the override when set, else (common application data)/
    // "ZpStyles".
    virtual ZpString GetStyleDirectory();
    void SetStyleDirectoryOverride(const ZpString& directory) { mDirectoryOverride = directory; }
    // The folders searched for a module pack after the library's own folder.
    virtual void GetDataFolders(ZpStringList& folders);
    // The module whose pack LoadModuleStylePack looks for (default: the current module).
    void SetModule(ZpModule* module) { mModule = module; }

    ZpBitmap& GetStdIcon(int32_t index) { return mIcons[clampIndex(index, kIconCount)]; }
    ZpBitmap& GetStdBitmap(int32_t index) { return mBitmaps[clampIndex(index, kBitmapCount)]; }
    ZpFont& GetStdFont(int32_t index) { return mFonts[clampIndex(index, kFontCount)]; }
    Cursor& GetStdCursorRecord(int32_t index) { return mCursors[clampIndex(index, kCursorCount)]; }
    // The pack's cursor as the window system sets it (null while the pack has none).
    ZpCursor* GetStdCursor(int32_t index) override;
    // The standard colour; with state bits (1 enabled, 2 focused, 4 highlighted, 8 clicked) its
    // alpha scaled by the state factors, and for the first five colours the value inverted when
    // the content is.
    ZpColor GetStdColor(int32_t index) const { return mColors[clampIndex(index, kColorCount)]; }
    ZpColor GetStdColor(int32_t index, int32_t stateBits, bool inverted) const;
    int32_t GetMetric(int32_t index) override;
    ZpColor GetMainColor(int32_t index) const { return mMainColors[clampIndex(index, 4)]; }
    ZpColor GetIconColor() const { return mIconColor; }
    double GetResizeX() const { return mResizeX; }
    double GetResizeY() const { return mResizeY; }
    float GetStateFactor(int32_t index) const { return mStateFactors[clampIndex(index, 4)]; }
    const ContentRendering& GetContentRendering(int32_t type) const;
    // A drawer that answers the style queries from this style for the control.
    std::unique_ptr<ZpDrawerToZpBitmap> CreateDrawer(ZpBitmap* target, ZpControl& control) override;

    int32_t ScaleX(int32_t value) override;
    int32_t ScaleY(int32_t value) override;

    // Sizes of a control type (0, 0 for a type outside the table): the default (scaled) and the
    // minimal (design) size.
    void GetTypeDefaultSize(int32_t type, int32_t& width, int32_t& height) const;
    void GetTypeMinimalSize(int32_t type, int32_t& width, int32_t& height) const;
    void SetTypeSizes(int32_t type, int32_t defaultX, int32_t defaultY, int32_t minimalX, int32_t minimalY);
    // The frame of a control type; the base style has none.
    virtual void GetFrameSizes(int32_t type, int32_t& x, int32_t& y);
    virtual int32_t GetCaptionHeight(int32_t /*type*/, int32_t /*captionType*/, bool /*captionOnly*/) { return 0; }

    // The control's frame: its type's.
    void GetControlFrame(ZpControl& control, int32_t& x, int32_t& y);
    int32_t AddFrame(ZpControl& control, int32_t direction, int32_t size) override;
    int32_t RemoveFrame(ZpControl& control, int32_t direction, int32_t size) override;
    void GetMinimalClientSize(ZpControl& control, int32_t& width, int32_t& height) override;
    void GetOuterSize(ZpControl& control, int32_t& width, int32_t& height) override;
    // The client area of a captioned control starts below its caption band (the caption height
    // with its top border), so that its layouts never place children under the caption.
    void ComputeControlRects(ZpControl& control, ZpRect& active, ZpRect& client) override;
    // For a control with a caption: the rectangle's top moved below the caption band (never past
    // its bottom).
    void GetCaptionInset(ZpControl& control, ZpRect& rect);

    // Loads a standard image resource of the pack into the bitmap (a 1 x 1 transparent bitmap when
    // the pack has none of that name), rescaled by the resize factors when asked and they are
    // below 1 or reach 1.5.
    void LoadPackImage(const ZpString& name, ZpBitmap& bitmap, bool scale);

protected:
    static int32_t clampIndex(int32_t index, int32_t count) { return index < 0 || index >= count ? 0 : index; }
    ZpXmlItem& GetDefinition() const;
    ZpWindows* GetWindows() const { return mWindows; }

private:
    void ReadControlSizes(ZpXmlItem& root);
    void ReadFonts(ZpXmlItem& root);
    void ReadFont(ZpFont& font, ZpXmlItem& element, double factor);
    void ReadCursors();

    ZpWindows* mWindows = nullptr;
    ZpModule* mModule = nullptr;
    ZpString mDirectoryOverride;
    Cursor mCursors[kCursorCount];
    ZpCursor mSystemCursors[kCursorCount]; // made from mCursors when they are read
    ZpMemoryStream mFontData[kFontCount]; // inflated font files the faces read; outlive the faces
    const void* mFontResources[kFontCount] = {}; // the pack resource of each font file
    ZpFont mFonts[kFontCount];
    ZpBitmap mIcons[kIconCount];
    ZpBitmap mBitmaps[kBitmapCount];
    ZpColor mColors[kColorCount];
    int32_t mMetrics[kMetricCount] = {};
    float mStateFactors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<ZpResourceLibrary> mPack;
    ZpColor mMainColors[4];
    ZpColor mIconColor;
    double mResizeX = 1.0;
    double mResizeY = 1.0;
    int32_t mDefaultSizes[kControlTypeCount][2] = {};
    int32_t mMinimalSizes[kControlTypeCount][2] = {};
    ContentRendering mContentRendering[kControlTypeCount];
};

// Reading of definition values, shared by the styles.
namespace ZpStyleValues {
// Decimal integer up to the first non-digit, clamped to [low, high]; empty or absent: fallback.
int32_t ReadInt(const ZpXmlItem& item, const char* name, int32_t fallback, int32_t low, int32_t high);
// Real clamped to [low, high]; absent, empty or not finite: fallback.
double ReadReal(const ZpXmlItem& item, const char* name, double fallback, double low, double high);
// "RRGGBBAA" or "RRGGBB" (alpha 255); anything else: fallback.
ZpColor ParseColor(const ZpString& text, ZpColor fallback);
ZpColor ReadColor(const ZpXmlItem& item, const char* name, ZpColor fallback);
ZpColor ReadRequiredColor(const ZpXmlItem& item, const char* name);
// Sets the font's size, trying smaller sizes (height and width times 0.9) while the face refuses
// one, until the height is below one pixel; answers the number of sizes tried.
int32_t SetFontSize(ZpFont& font, double height, double width);
} // namespace ZpStyleValues
