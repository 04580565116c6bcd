#pragma once
// The style that draws every control part from element images of its pack: per visual state a
// textured image (chosen by size, drawn in nine parts) and an optional plain, gradient or rounded
// rectangle with an outline. Images and colours are recoloured toward the main colours when the
// definition is read, never while drawing.

#include "core/zp_event.h"
#include "graphics/zp_color_op.h"
#include "gui/styles/zp_base_style.h"

#include <vector>

class ZpDrawer;

class ZpTexturedStyle : public ZpBaseStyle
{
public:
    struct SliceAttributes
    {
        int32_t minw = 0;
        int32_t minh = 0;
        int32_t hcorner = 0;
        int32_t vcorner = 0;
        uint8_t hfill = 0;
        uint8_t vfill = 0;
        uint8_t fill = 0;
        uint8_t changeColorToMain[4] = {};
        int8_t colorizeWithSaturation = 1;
    };
    struct PlateAttributes
    {
        int32_t width = 0;
        int32_t height = 0;
        int8_t minimalSizeByCorners = 0;
        int32_t cornerSize = 0;
        ZpColorOp op = ZpColorOp(1);
        uint8_t alpha = 255;
        ZpColor color;
        ZpColor rectangleColor;
        int32_t rectangleBorderX = 0;
        int32_t rectangleBorderY = 0;
        int32_t gradient = 16;
    };
    struct ImageLayer
    {
        SliceAttributes slice;
        ZpBitmap image;
    };
    struct StateImage
    {
        PlateAttributes plate;
        bool present = false;
        std::vector<ImageLayer> layers;

        // One state into the rectangle with opacity 0..255.
        void Draw(ZpDrawer& drawer, const ZpRect& rect, int32_t opacity) const;
        // Clipped to the rectangle, drawn at the state's own height from its top.
        void DrawNaturalHeight(ZpDrawer& drawer, const ZpRect& rect, int32_t opacity) const;
        // The chosen image fitted (aspect kept, never enlarged, centred), the plate not inset.
        void DrawFitted(ZpDrawer& drawer, const ZpRect& rect, int32_t fitFlags, int32_t opacity) const;
        void GetMinimalSize(int32_t& width, int32_t& height) const;
        void GetFirstImageSize(int32_t& width, int32_t& height) const;
    };
    enum State : int32_t
    {
        kNormal,
        kFocused,
        kHighlighted,
        kFocusedHighlighted,
        kClicked,
        kClickedHighlighted,
        kDisabled,
        kStateCount
    };
    struct ElementImages
    {
        StateImage states[kStateCount];
        uint8_t alpha[kStateCount] = {};
        int32_t borderX = 0;
        int32_t borderY = 0;
        int32_t contentOffsetX = 0;
        int32_t contentOffsetY = 0;

        // The state drawn for visual state bits (1 enabled, 2 focused, 4 highlighted, 8 clicked)
        // and the opacity that goes with the bits.
        const StateImage& Choose(int32_t visualState, int32_t& opacity) const;
        void Draw(ZpDrawer& drawer, const ZpRect& rect, int32_t visualState) const;
        void DrawFitted(ZpDrawer& drawer, const ZpRect& rect, int32_t fitFlags, int32_t visualState) const;
        void GetMinimalSize(int32_t& width, int32_t& height) const;
    };
    struct CaptionImages
    {
        ElementImages images;
        ZpColor textColor;
        ZpColorOp textOp = ZpColorOp(1);
        int32_t font = 0;
        int32_t captionHeight = 0;
        int32_t topBorder = 0;
        int32_t imageHeight = 0;
        int32_t contentTopBorder = 0;
        int32_t contentBottomBorder = 0;
        int32_t contentLeftBorder = 0;
        int32_t contentRightBorder = 0;
        int32_t textOffset = 0;
        bool backgroundUnderCaption = false;
        bool centerText = true;
    };
    struct FrameElement
    {
        ElementImages image;
        CaptionImages captions[3]; // small, normal, large
    };
    struct ButtonElement
    {
        ElementImages image;
        int32_t contentMoveX = 0;
        int32_t contentMoveY = 0;
    };
    struct CheckElement
    {
        ElementImages image, on, off, grayed;
    };
    struct TrackerElement
    {
        ElementImages image, selector, valueButton;
        int32_t selectorOverlay = 0;
        int32_t borderSize = 0;
        int32_t enableValueButton = 0;
    };
    struct RotatorElement
    {
        ElementImages image, selector, valueButton;
        double baseAngle = 0.7853981633974483;
        double selectorRatio = 0.5;
        // The value arc from the start of the sweep to the value: width in pixels (0: none),
        // radius as a share of the image's half size, colour.
        int32_t valueArcWidth = 0;
        double valueArcRadius = 0.9;
        ZpColor valueArcColor;
    };
    struct ScrollBarElement
    {
        ElementImages image, locator;
        int32_t arrowSize = 0;
        int32_t locatorSize = 0;
    };
    struct TabElement
    {
        ElementImages image, item, selectedItem;
    };
    struct SelectionElement
    {
        ElementImages selector, selectedItem;
    };
    struct CheckIcons
    {
        ZpBitmap on, off, grayed;
        uint8_t alpha = 255;
    };
    struct TreeLines
    {
        ZpColor lineColor = ZpColor(0, 0, 0, 0xA0);
        ZpColor fillColor = ZpColor(0xC0, 0xC0, 0xC0, 0xC0);
        int32_t parentCrossOffset = 3;
    };
    struct FrameSizes
    {
        int32_t borderX = 0;
        int32_t borderY = 0;
        int32_t contentOffsetX = 0;
        int32_t contentOffsetY = 0;
    };

    ZpTexturedStyle();
    ~ZpTexturedStyle() override;

    // The folder of the packs: the override, else "ZpTexturedStyles" below the user's application
    // data when that exists, else below the common one.
    ZpString GetStyleDirectory() override;
    // Selects the pack named by "Style" among the packs of the style folder ("Default", else the
    // first one, when that name is not listed), loads it, then takes the main colours and resize
    // factors. The definition is read at the next Initialize.
    void ApplyConfiguration(const ZpXmlItem& configuration) override;
    void SaveConfiguration(ZpXmlItem& configuration) override;
    const ZpString& GetSelectedStyleName() const { return mSelectedName; }

    void Initialize(ZpWindows* windows) override;
    // The textured elements of the loaded definition (after ReadDefinition).
    void ReadElements();

    int32_t GetCaptionHeight(int32_t type, int32_t captionType, bool captionOnly) override;
    const CaptionImages* GetCaptionImages(int32_t type, int32_t captionType) const;
    void GetFrameSizes(int32_t type, int32_t& x, int32_t& y) override;
    const FrameSizes& GetFrameSizeEntry(int32_t type) const { return mFrameSizes[clampIndex(type, kControlTypeCount)]; }

    // The rotator's value (0..1) for a point relative to its centre, and the unit vector from the
    // centre toward a value.
    double GetRotatorValue(double x, double y, double centreX, double centreY) const;
    void GetRotatorDirection(double value, double& dx, double& dy) const;
    // The tracker's value under x for a tracker of that width; 0 for a track without length.
    double GetTrackerValue(int32_t width, int32_t x, bool valueButton) const;
    ZpRect GetValueButtonRect(int32_t width, int32_t height, bool valueButton) const;

    // The standard caption buttons a control shows, in the order they are placed from the right
    // edge of its caption panel: Close, Maximize and Minimize only on a root (Maximize only when
    // it may stretch both ways and is not collapsed; Minimize only when CanMinimize), Collapse
    // when collapsable, Help unless the control uses its parent's help. Answers the count.
    enum class CaptionButton : int32_t
    {
        kClose,
        kMaximize,
        kMinimize,
        kCollapse,
        kHelp
    };
    int32_t GetStandardCaptionButtons(ZpControl& control, CaptionButton buttons[5]) const;
    // The caption panel of the control (control coordinates): the caption band inside its content
    // borders; empty without caption images.
    ZpRect GetCaptionPanelRect(ZpControl& control) const;
    // Where the caption text goes (control coordinates): the caption band inside its content
    // borders, left of the shown buttons of the caption panel; empty without caption images.
    ZpRect GetCaptionTextRect(ZpControl& control) const;

    // ---- caption panels
    // Property of a captioned control: its caption instance (owned).
    static constexpr int32_t kCaptionInstanceKey = 0x45444343;
    // Held object of a caption button: the tag with the button made for it (owned).
    static constexpr int32_t kCaptionButtonTagKey = 0x43425343;
    // Property of a button made for a caption button: that caption button (borrowed).
    static constexpr int32_t kCaptionButtonOwnerKey = 0x49424343;
    // Free pixels to the right of a caption button that asks for a gap.
    static constexpr int32_t kCaptionGap = 8;
    // What the style keeps for a captioned control: the caption panel laid over its caption band
    // with the caption buttons. Built of controls of a higher layer, which gives the style its
    // maker at start-up (SetCaptionInstanceMaker); without a maker no panel is made.
    class CaptionInstance : public ZpEventTarget
    {
    public:
        // Hides the panel when the control has no caption images; else places it and its buttons.
        virtual void Update(ZpTexturedStyle& style, ZpControl& control) = 0;
        virtual ZpControl* GetPanel() const = 0;
    };
    class ControlCaptionInstance;
    class SpecialCaptionButtonTag;
    using CaptionInstanceMaker = CaptionInstance* (*)(ZpControl& control);
    static void SetCaptionInstanceMaker(CaptionInstanceMaker maker);
    // The control's caption instance, or null.
    static CaptionInstance* FindCaptionInstance(ZpControl& control);
    // Makes (for a control with caption images) or updates the control's caption instance.
    void PrepareControl(ZpControl& control) override;
    // Drops the control's caption instance: the buttons made for its caption buttons, the panel
    // with the standard buttons, then the instance. A control without one is left alone.
    void ForgetControl(ZpControl& control) override;
    // The caption panels.
    bool IsOwnControl(ZpControl& target) override;

    // The background and frame of a control of that type, size and visual state.
    void DrawTypeFrame(ZpDrawer& drawer, int32_t type, int32_t captionType, int32_t width, int32_t height,
                       int32_t visualState);
    void DrawFrame(ZpControl& control, ZpDrawer& drawer) override;
    void DrawCheckBox(ZpDrawer& drawer, const ZpRect& rect, int32_t checkState, bool radio, int32_t visualState);
    void DrawTracker(ZpDrawer& drawer, const TrackerElement& element, const ZpRect& rect, double from, double to,
                     bool valueButton, int32_t visualState);
    void DrawRotator(ZpDrawer& drawer, int32_t width, int32_t height, double value, int32_t visualState);
    void DrawScrollBar(ZpDrawer& drawer, bool vertical, const ZpRect& rect, int32_t start, int32_t end,
                       int32_t visualState);
    void DrawItemBackground(ZpDrawer& drawer, bool menu, const ZpRect& rect, int32_t itemFlags, bool selector,
                            int32_t visualState);
    void DrawTabItem(ZpDrawer& drawer, bool menuBar, const ZpRect& rect, bool selected, int32_t visualState);
    void DrawSplitter(ZpDrawer& drawer, const ZpRect& rect, int32_t direction, bool pressed, int32_t visualState);
    void DrawTreeExpander(ZpDrawer& drawer, const ZpRect& rect, bool expanded, int32_t visualState);

    // Recolouring toward the main colours by the slice's changecolortomain amounts: the main
    // colour's hue, and its saturation with colorizewithsaturation, at the colour's own value,
    // blended by the amount; alpha kept.
    void RecolorToMain(ZpColor& color, const SliceAttributes& slice) const;
    void RecolorToMain(ZpBitmap& image, const SliceAttributes& slice) const;

    // The elements, for controls and tests.
    FrameElement window, panel, control, menu, edit;
    ButtonElement button, captionButton;
    CheckElement checkBox, radioButton;
    TrackerElement tracker, progressBar;
    RotatorElement rotator;
    ScrollBarElement hScrollBar, vScrollBar;
    TabElement tabSet, menuBar;
    CheckIcons checkIcons;
    SelectionElement listItems, menuItems;
    TreeLines treeLines;
    ElementImages vSplitter, hSplitter;

private:
    void ReadElementImages(ElementImages& images, ZpXmlItem& element);
    void ReadState(StateImage& state, ZpXmlItem& element, const SliceAttributes& slice, const PlateAttributes& plate);
    void ReadFrame(FrameElement& frame, ZpXmlItem& element);
    void RaiseSizes(int32_t type, const ElementImages& images);
    const ElementImages* TypeImages(int32_t type) const;

    FrameSizes mFrameSizes[kControlTypeCount];
    ZpString mSelectedName;
    ZpString mDefaultName{"Default"};
};
