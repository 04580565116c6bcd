#pragma once
// Small colour controls, the colour clipboard format through which colours travel between
// controls and between the plug-ins of the bundle, and the editor of a 2-D direction.

#include "graphics/zp_bitmap.h"
#include "graphics/zp_color.h"
#include "graphics/zp_geometry.h"
#include "gui/window/zp_storage_ref.h"
#include "gui/window/zp_control.h"

// The clipboard format's registered name; its data is an indented UTF-8 XML document whose root
// element "ZpColor" holds the colour as RRGGBBAA.
constexpr const char* kZpColorClipboardFormat = "Zephane Color";
// Puts the colour on the clipboard in that format; failures are swallowed (the clipboard keeps
// what it had).
void ZpCopyColorToClipboard(ZpColor color);
// The largest colour document a paste reads.
constexpr int32_t kMaxColorClipboardBytes = 4096;
// Reads a colour in that format (the root's text, whatever the root is named). False, and the
// colour unchanged, when the format is missing, the data is larger than the cap, or the document
// or its text is not a colour.
bool ZpPasteColorFromClipboard(ZpColor& color);

// A swatch filling its area with one colour: a style colour at an opacity, or an explicit colour.
class ZpColorBox : public ZpControl
{
public:
    ZpColorBox(ZpControl* parent, const ZpString& name);

    void GetMinimalSize(int32_t& width, int32_t& height) override;
    void DrawContent(ZpDrawer& drawer) override;
    // The style colour (ZpStdColor) at opacity 1..255; opacity 0 draws the explicit colour.
    void SetStyleColor(int32_t index, uint8_t opacity);
    void SetColor(ZpColor color);
    void SetCornerRadius(int32_t radius) { mCornerRadius = radius; }
    void SetInset(int32_t inset) { mInset = inset; }

private:
    int32_t mColorIndex = 1;
    uint8_t mOpacity = 255;
    ZpColor mColor;
    int32_t mCornerRadius = 0;
    int32_t mInset = 0;
};

// The hue-saturation-value picker: a 256 x 256 field of two components and a 24 x 256 strip of
// the third; mode chooses the strip's component (0 hue, 1 saturation, 2 value).
class ZpColorEditorField : public ZpControl
{
public:
    static constexpr int32_t kStripLeft = 272;
    static constexpr int32_t kStripWidth = 24;

    ZpColorEditorField(ZpControl* parent, const ZpString& name);
    ~ZpColorEditorField() override;

    void GetMinimalSize(int32_t& width, int32_t& height) override;
    void DrawContent(ZpDrawer& drawer) override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    void UpdateStrip();
    void UpdateField();

    uint8_t GetHue() const { return mHue; }
    uint8_t GetSaturation() const { return mSaturation; }
    uint8_t GetValue() const { return mValue; }
    int32_t GetMode() const { return mMode; }
    void SetHSV(uint8_t hue, uint8_t saturation, uint8_t value);
    void SetMode(int32_t mode);
    // Opaque.
    ZpColor GetColor() const;
    const ZpBitmap& GetFieldBitmap() const { return mField; }
    const ZpBitmap& GetStripBitmap() const { return mStrip; }

private:
    uint8_t mHue = 0;
    uint8_t mSaturation = 128;
    uint8_t mValue = 128;
    int32_t mMode = 0;
    ZpBitmap mField;
    ZpBitmap mStrip;
};

// Sets a direction (a unit vector, or (0, 0) at the centre) by clicking or dragging.
class ZpVector2DEditor : public ZpControl
{
public:
    using Vector = ZpVector2DT<double>;

    // A binding edits the caller's variable; otherwise the own value, given by an assignment
    // (which also marks the value set).
    ZpVector2DEditor(ZpControl* parent, const ZpString& name, const ZpStorageRef<Vector>& value = {});

    void GetMinimalSize(int32_t& width, int32_t& height) override;
    void DrawContent(ZpDrawer& drawer) override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    bool SaveState(ZpXmlItem& item) override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override { return true; }
    // Window coordinates.
    void SetFromPoint(int32_t x, int32_t y);

    const Vector& GetVector() const { return *mValue; }
    bool IsValueSet() const { return mValueSet; }
    // Y-up: y grows upwards (off: downwards).
    void SetYUp(bool on);
    bool IsYUp() const { return mYUp; }

private:
    Vector mOwn;
    Vector* mValue = &mOwn;
    bool mValueSet = false;
    bool mYUp = false;
};
