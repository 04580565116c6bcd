/*
 * Builds and runs the modal properties window of an envelope graph. ZpShowEnvelopeGraphMenu() puts
 * the menu on the stack, the constructor fills its controls from the state that mActions reports,
 * and ExecuteMenu() shows it and hands the closing result to mActions.Execute(). While the window
 * is open its handlers read their controls and forward to mActions, which changes the envelope or
 * the target points at once; inserting and clearing points wait for the closing result. The
 * curvature icons are drawn at run time, owned by the menu and referred to by the selector, which
 * ties their lifetimes together.
 */
#include "gui/graphs/zp_envelope_graph_menu.h"

#include "gui/graphs/zp_captioned_panel.h"

#include "core/zp_exception.h"
#include "core/zp_translation.h"
#include "graphics/zp_bitmap.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_statics.h"
#include "gui/graphs/zp_signal_generator_editor.h"
#include "gui/styles/zp_drawer_using_style.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_window_system.h"

#include <cmath>

namespace {

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// IconPoint() and the fixed pixel positions in DrawTypeIcons() are written for this size, so a
// change here needs new constants there too.
constexpr int32_t kIconSize = 64;

// The unit square onto the icon box: x from 3 to 61, y from 61 up to 3.
ZpPointF IconPoint(double u, double v)
{
    // v is flipped because pixel rows grow downwards: (0.5, 0.25) lands on (32, 46.5).
    return ZpPointF{3.0 + 58.0 * u, 61.0 - 58.0 * v};
}

// Lines from the pen through v(i / 58) for i = 1 .. 57, with a dot at i = 29 when asked.
template <class F>
void DrawCurve(ZpDrawer& drawer, ZpColor color, F&& v, bool dot)
{
    for (int32_t i = 1; i <= 57; ++i)
    {
        // The icon box is 58 pixels wide, so each step moves one pixel column: x runs from 4 at i
        // = 1 to 60 at i = 57. The start at x = 3 comes from the caller's pen position, and the
        // end at x = 61 is not drawn here.
        const double u = i / 58.0;
        drawer.LineToPrecise(IconPoint(u, v(u)), color, ZpColorOp::Overlay);
        if (dot && i == 29)
        {
            // i = 29 is u = 0.5, the middle of the segment. For u * u the value there is 0.25, so
            // the point (32, 46.5) rounds to a dot centred on (32, 47).
            const ZpPointF p = IconPoint(u, v(u));
            drawer.FillCircle(int32_t(std::lround(p.x)), int32_t(std::lround(p.y)), 2, color, ZpColorOp::Overlay);
        }
    }
}

// Continues from the current pen position without a move of its own, so the first entry already
// draws a line from wherever the pen stands.
void DrawPolyline(ZpDrawer& drawer, ZpColor color, std::initializer_list<ZpPointF> points)
{
    for (const ZpPointF& p : points)
        drawer.LineToPrecise(IconPoint(p.x, p.y), color, ZpColorOp::Overlay);
}

} // namespace

// Draws one icon per curvature type into bitmaps supplied by the caller; all eight pointers must
// be valid, as each is created and filled without a check. The index is the type number, and the
// constructor pairs icons[type] with ZpEnvelopePointTypeName(type), so the cases must keep the
// order of those types.
void ZpEnvelopeGraphMenu::DrawTypeIcons(ZpBitmap* icons[8], ZpColor color)
{
    for (int32_t type = 0; type < 8; ++type)
    {
        ZpBitmap* icon = icons[type];
        icon->Create(ZpSize{kIconSize, kIconSize}, false);
        // A fully transparent ground leaves only the overlaid strokes visible on whatever the
        // selector paints behind the icon.
        icon->Fill(ZpColor(0, 0, 0, 0));
        ZpDrawerToZpBitmap drawer(icon);
        // This is IconPoint(0, 0). DrawCurve() starts at its first step and DrawPolyline() at its
        // first entry, so both rely on the pen being here.
        drawer.MoveToPrecise(ZpPointF{3.0, 61.0});
        switch (type)
        {
        case 0:
            DrawCurve(drawer, color, [](double u) { return u * u; }, true);
            break;
        case 1:
            DrawCurve(drawer, color, [](double u) { return u * u * u * u; }, true);
            break;
        case 2:
        {
            // The icon uses the envelope computer's own item class, with a curvature of 0.9, so it
            // follows the formula used for real segments.
            const ZpEnvelopeComputer::ItemExponencial item(0.0, 0.0, 1.0, 1.0, 0.9);
            DrawCurve(drawer, color, [&](double u) { return item.GetValue(u); }, true);
            // The sampled curve stops at x = 60; this line carries it to the end point
            // IconPoint(1, 1).
            drawer.LineToPrecise(ZpPointF{61.0, 3.0}, color, ZpColorOp::Overlay);
            break;
        }
        case 3:
        {
            const ZpEnvelopeComputer::ItemBezier item(0.0, 0.0, 1.0, 0.2, 1.0, 1.0);
            DrawCurve(drawer, color, [&](double u) { return item.GetValue(u); }, false);
            // Marks the neighbourhood of the middle coordinate pair (1, 0.2), which maps to (61,
            // 49.4). The curve itself does not pass there, so DrawCurve() is told to leave out its
            // own dot.
            drawer.FillCircle(61, 50, 2, color, ZpColorOp::Overlay);
            break;
        }
        case 4:
        case 5:
            // The Hermite cubic from (0, 0) with slope 2 to (1, 1) with slope 3.
            DrawCurve(drawer, color, [](double u) { return ((3.0 * u - 4.0) * u + 2.0) * u; }, false);
            break;
        case 6:
            // Stairs: the pen goes from (0, 0) along the bottom to u = 0.25, then rises by about a
            // third at each quarter.
            DrawPolyline(drawer, color,
                         {{0.25, 0}, {0.25, 0.33}, {0.5, 0.33}, {0.5, 0.66}, {0.75, 0.66}, {0.75, 1}, {1, 1}});
            break;
        default:
            // A square wave: the first entry draws the left edge up from (0, 0), then the level
            // flips at each quarter and ends at the top right.
            DrawPolyline(drawer, color,
                         {{0, 1}, {0.25, 1}, {0.25, 0}, {0.5, 0}, {0.5, 1}, {0.75, 1}, {0.75, 0}, {1, 0}, {1, 1}});
            break;
        }
    }
}

// The graph must already hold an envelope, since the boxes are initialised from it. The editor,
// graph and targets are kept by reference in mActions and must outlive the menu.
ZpEnvelopeGraphMenu::ZpEnvelopeGraphMenu(ZpGraphEditor& editor, ZpEnvelopeGraph& graph, int32_t x, int32_t y,
                                         std::vector<ZpEnvelopePoint*>& targets, bool offerInsert)
    : ZpWindowMenu(&editor)
    , mEditor(editor)
    , mGraph(graph)
    , mActions(editor, graph, x, y, targets, offerInsert)
{
    SetName(ZpString("EnvelopeMenu"));
    ZpGuardEntry("ZpEnvelopeGraphMenu::ZpEnvelopeGraphMenu", [&]() {
        // A window of the style, not a menu.
        SetControlType(int32_t(ZpControlType::kWindow));
        SetCaption(mActions.GetCaption(), 2);
        mRow.Create(this, false);
        ZpEnvelope& e = *graph.GetEnvelope();

        auto* row1 = new ZpLayoutTop(this);
        mDrawingMode = AddBox(this, "DrawingMode", "Drawing mode",
                              "Drawing mode hides smoothing and curvatures and lets you draw the shape.",
                              e.DrawingMode, &ZpEnvelopeGraphMenu::OnGlobalChange);
        mLocked = AddBox(this, "Locked", "Locked", "Locked points cannot be moved or changed.",
                         mActions.IsLockedInitially(), &ZpEnvelopeGraphMenu::OnLockChange);
        row1->AddControl(mDrawingMode);
        row1->AddControl(mLocked);

        auto* row2 = new ZpLayoutTop(this);
        mSnapX = AddBox(this, "SnaptogridX", "Snap to grid X",
                        "In snap to grid mode most operations are moved to the nearest grid.", e.SnapToGridX,
                        &ZpEnvelopeGraphMenu::OnGlobalChange);
        mSnapY = AddBox(this, "SnaptogridY", "Snap to grid Y",
                        "In snap to grid mode most operations are moved to the nearest grid.", e.SnapToGridY,
                        &ZpEnvelopeGraphMenu::OnGlobalChange);
        row2->AddControl(mSnapX);
        row2->AddControl(mSnapY);

        auto* row3 = new ZpLayoutTop(this);
        // HasInsert() decides whether the button exists at all, IsInsertEnabled() whether an
        // existing one can be pressed.
        if (mActions.HasInsert())
        {
            ZpButton* insert = AddButton(this, "Insert", "Insert point", "Creates a point at mouse position.",
                                         int32_t(ZpStdIcon::kPencil), &ZpEnvelopeGraphMenu::OnInsert);
            insert->SetEnabled(mActions.IsInsertEnabled());
            row3->AddControl(insert);
        }
        row3->AddControl(AddButton(this, "StepSequencer", "Step sequencer",
                                   "Generates the envelope from step sequencer.", int32_t(ZpStdIcon::kProcess),
                                   &ZpEnvelopeGraphMenu::OnStepSequencer));
        // Without targets there is nothing for the point rows to act on. The return leaves only
        // the lambda, so the window stays usable with the rows above, while the icons and the
        // selector are not created.
        if (!mActions.HasPointRows())
        {
            new ZpLayoutOccupyBorder(this, 0, 2, 0, 0);
            return;
        }

        auto* row4 = new ZpLayoutTop(this);
        // Distributing moves the inner targets between the first and the last, so it takes at
        // least three: with x at 0, 0.2 and 1 the middle one goes to 0.5.
        if (mActions.HasDistribute())
            row4->AddControl(AddButton(this, "Distribute", "Distribute points", "Makes all points equally spaced.",
                                       int32_t(ZpStdIcon::kProcess), &ZpEnvelopeGraphMenu::OnDistribute));
        row4->AddControl(AddButton(this, "Randomize", "Randomize", "Modifies Y coordinates slightly.",
                                   int32_t(ZpStdIcon::kProcess), &ZpEnvelopeGraphMenu::OnRandomize));
        ZpButton* clear = AddButton(this, "Clear", "Clear points", "Deletes all points.", int32_t(ZpStdIcon::kDelete),
                                    &ZpEnvelopeGraphMenu::OnClear);
        clear->SetEnabled(mActions.IsClearEnabled());
        row4->AddControl(clear);

        ZpBitmap* icons[8];
        // mIcons owns the bitmaps; the local array only lends plain pointers to DrawTypeIcons()
        // and the selector's items.
        for (int32_t i = 0; i < 8; ++i)
            icons[i] = (mIcons[i] = std::make_unique<ZpBitmap>()).get();
        // White remains the icon colour when the editor has no textured style to ask.
        ZpColor color(255, 255, 255, 255);
        if (ZpTexturedStyle* style = ZpGetTexturedStyle(editor))
        {
            ZpDrawerUsingStyle styleDrawer(nullptr, &editor, *style);
            styleDrawer.GetStdColor(color, 1);
        }
        DrawTypeIcons(icons, color);

        auto* curvature = ZpNewCaptionedPanel(this, ZpString("Curvature"), Tr("Curvature"));
        (new ZpLayoutTop(this))->AddControl(curvature);
        mType = new ZpSelector(curvature, ZpString("Value"), nullptr, false);
        // Only eight icons exist, so kZpEnvelopePointTypeCount must not exceed 8, or icons[type]
        // would read past the array.
        for (int32_t type = 0; type < kZpEnvelopePointTypeCount; ++type)
        {
            ZpContent content(nullptr, icons[type], 3);
            content.Edit().SetText(Tr(ZpEnvelopePointTypeName(type)));
            mType->AddItem(content);
        }
        // The selection shows the first target's type and is set before the handler is connected.
        // Targets of differing types thus keep them until the user picks one, which then goes to
        // all of them.
        mType->SetSelection(ZpIndexBinding::Own(mActions.GetInitialType()), false);
        mType->GetNotifyEvent().Connect(this, &ZpEnvelopeGraphMenu::OnCurvatureChange);
        (new ZpLayoutTop(curvature))->AddControl(mType);
        (new ZpLayoutTop(curvature))
            ->AddControl(AddButton(curvature, "Clear", "Clear curvature",
                                   "Makes the curvature default value, thus straight line.",
                                   int32_t(ZpStdIcon::kDelete), &ZpEnvelopeGraphMenu::OnClearCurvature));

        auto* smoothing = ZpNewCaptionedPanel(this, ZpString("Smoothing"), Tr("Smoothing"));
        (new ZpLayoutTop(this))->AddControl(smoothing);
        auto* sides = new ZpLayoutTop(smoothing);
        mLockSides = AddBox(smoothing, "LockSides", "Lock sides",
                            "If enabled smoothing factor will be equal on both sides.",
                            mActions.IsLockSidesInitially(), &ZpEnvelopeGraphMenu::OnLockSidesChange);
        mProportional = AddBox(smoothing, "Proportional", "Proportional",
                               "If enabled the smoothing area size will be defined by the smaller side.",
                               mActions.IsProportionalInitially(), &ZpEnvelopeGraphMenu::OnProportionalChange);
        sides->AddControl(mLockSides);
        sides->AddControl(mProportional);
        mFasterSmoothness =
            AddBox(smoothing, "FasterSmoothness", "Faster smoothing",
                   "Enables slightly faster algorithm, which can however often cause unnecessary curving.",
                   mActions.IsFasterSmoothingInitially(), &ZpEnvelopeGraphMenu::OnSmoothnessCheckChange);
        (new ZpLayoutTop(smoothing))->AddControl(mFasterSmoothness);
        (new ZpLayoutTop(smoothing))
            ->AddControl(AddButton(smoothing, "Clear", "Clear smoothing",
                                   "Makes the smoothing length zero, thus disabled.", int32_t(ZpStdIcon::kDelete),
                                   &ZpEnvelopeGraphMenu::OnClearSmoothing));
    });
}

// Members are destroyed before the base class. A selector left to the base class would outlive
// mIcons and hold items pointing at freed bitmaps, so it goes first. In a menu without point rows
// there is no selector to delete.
ZpEnvelopeGraphMenu::~ZpEnvelopeGraphMenu()
{
    // The selector's items refer to the icons.
    delete mType;
    mType = nullptr;
}

// Returns null for a type outside 0..7, and also when the menu was built without point rows, as
// the icons are not created then. The menu keeps ownership of the bitmap.
ZpBitmap* ZpEnvelopeGraphMenu::GetTypeIcon(int32_t type) const
{
    return type >= 0 && type < 8 ? mIcons[type].get() : nullptr;
}

// The name is passed on untranslated while title and info go through Tr(), so the control's name
// does not depend on the language. The initial state is toggled in before the handler is
// connected, which keeps the setup from being handled as a user's edit.
ZpCheckBox* ZpEnvelopeGraphMenu::AddBox(ZpControl* parent, const char* name, const char* title, const char* info,
                                        bool on, void (ZpEnvelopeGraphMenu::*handler)(const ZpOnNotifyParams&))
{
    auto* box = new ZpCheckBoxWithInfo(parent, ZpString(name), Tr(title), Tr(info));
    if (on)
        box->Toggle();
    box->GetNotifyEvent().Connect(this, handler);
    return box;
}

ZpButton* ZpEnvelopeGraphMenu::AddButton(ZpControl* parent, const char* name, const char* title, const char* info,
                                         int32_t icon, void (ZpEnvelopeGraphMenu::*handler)(const ZpOnClickParams&))
{
    auto* button = new ZpButtonWithInfo(parent, ZpString(name), Tr(title), Tr(info), icon);
    button->GetButtonClickEvent().Connect(this, handler);
    return button;
}

// A missing box counts as off, and any nonzero state as on.
bool ZpEnvelopeGraphMenu::On(ZpCheckBox* box)
{
    return box != nullptr && box->GetState() != 0;
}

void ZpEnvelopeGraphMenu::Notify()
{
    mActions.Notify();
}

// Shared by the three envelope-wide boxes: a click on one writes all three flags, the other two
// with the state they already show. The null checks matter because On() reads a missing box as
// off, which would switch that flag off in the envelope.
void ZpEnvelopeGraphMenu::OnGlobalChange(const ZpOnNotifyParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnGlobalChange", [&]() {
        if (mDrawingMode != nullptr)
            mActions.SetDrawingMode(On(mDrawingMode));
        if (mSnapX != nullptr)
            mActions.SetSnapToGridX(On(mSnapX));
        if (mSnapY != nullptr)
            mActions.SetSnapToGridY(On(mSnapY));
    });
}

// The box starts on only if all targets are locked. With two of three locked it starts off, and
// the first click locks the third as well.
void ZpEnvelopeGraphMenu::OnLockChange(const ZpOnNotifyParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnLockChange", [&]() { mActions.SetLocked(On(mLocked)); });
}

void ZpEnvelopeGraphMenu::OnCurvatureChange(const ZpOnNotifyParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnCurvatureChange", [&]() { mActions.SetType(mType->GetSelection()); });
}

void ZpEnvelopeGraphMenu::OnLockSidesChange(const ZpOnNotifyParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnLockSidesChange", [&]() { mActions.SetLockSides(On(mLockSides)); });
}

void ZpEnvelopeGraphMenu::OnProportionalChange(const ZpOnNotifyParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnProportionalChange", [&]() { mActions.SetProportional(On(mProportional)); });
}

void ZpEnvelopeGraphMenu::OnSmoothnessCheckChange(const ZpOnNotifyParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnSmoothnessCheckChange",
                 [&]() { mActions.SetFasterSmoothing(On(mFasterSmoothness)); });
}

// Acts at once and leaves the window open, as do the clear smoothing, distribute and randomize
// handlers below.
void ZpEnvelopeGraphMenu::OnClearCurvature(const ZpOnClickParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnClearCurvature", [&]() { mActions.ClearCurvature(); });
}

void ZpEnvelopeGraphMenu::OnClearSmoothing(const ZpOnClickParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnClearSmoothing", [&]() { mActions.ClearSmoothing(); });
}

void ZpEnvelopeGraphMenu::OnDistribute(const ZpOnClickParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnDistribute", [&]() { mActions.Distribute(); });
}

void ZpEnvelopeGraphMenu::OnRandomize(const ZpOnClickParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnRandomize", [&]() { mActions.Randomize(); });
}

// Runs the step editor as a second modal window on top of this one. PrepareSteps() has to come
// first, because a graph that never used the steps still has a count of -1. The editor is given
// the addresses of the graph's own step fields, which outlive both windows. A result other than 1
// leaves the envelope alone and returns to the menu.
void ZpEnvelopeGraphMenu::OnStepSequencer(const ZpOnClickParams&)
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::OnStepSequencer", [&]() {
        ZpEnvelopeGraphMenuActions::PrepareSteps(mGraph);
        ZpStepSequencerEditor steps(ZpString("EnvelopeStepSequencerEditor"), Tr("Step sequencer"), &mGraph.mStepCount,
                                    mGraph.mStepValues);
        // The bars span the envelope's levels and grow from the graph's base level.
        ZpStepSequencerBarGraph& bars = steps.GetBarGraph();
        bars.mMinimum = mGraph.GetEnvelope()->miny;
        bars.mMaximum = mGraph.GetEnvelope()->maxy;
        bars.mBase = mGraph.mBaseLevel;
        if (steps.ShowModal(this) != 1)
            return;
        mActions.ApplySteps();
        // The targets were collected before the envelope was rebuilt, so the menu closes instead
        // of offering more actions on them. The result 1 differs from kResultInsert (10) and
        // kResultClear (12), so no insertion or clearing follows.
        EndModal(1);
    });
}

// Sizes the window, moves it to the mouse cursor if a window system is available, and blocks until
// it closes. An insertion does not use the cursor position read here, but the x and y given to the
// constructor.
void ZpEnvelopeGraphMenu::ExecuteMenu()
{
    ZpGuardEntry("ZpEnvelopeGraphMenu::ExecuteMenu", [&]() {
        ComputeMinimalSizes();
        if (ZpWindowSystem* ws = GetWindowSystem())
            MoveToScreenPosition(ws->GetCursorPos());
        mActions.Execute(ShowModal(&mEditor));
    });
}

// Returns only after the window has closed and its result was carried out. The targets are used by
// reference during that time, so the caller must keep the list and its points alive until then.
void ZpShowEnvelopeGraphMenu(ZpGraphEditor& editor, ZpEnvelopeGraph& graph, int32_t x, int32_t y,
                             std::vector<ZpEnvelopePoint*>& targets, bool offerInsert)
{
    ZpEnvelopeGraphMenu menu(editor, graph, x, y, targets, offerInsert);
    menu.ExecuteMenu();
}
