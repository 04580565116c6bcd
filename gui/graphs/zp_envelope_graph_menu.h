#pragma once
// The properties window of an envelope graph, opened by a right-button release over the graph: check
// boxes, buttons and a point-type selector that edit the envelope as a whole (drawing mode,
// snapping) or the target points (lock, type, curvature, smoothing), and commands (insert a point,
// the step sequencer, distribute, randomize, clear). Boxes and the selector act at once; "Insert
// point" and "Clear points" close the window with a result that ExecuteMenu carries out.

#include "gui/graphs/zp_envelope_graph.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/menus/zp_menu_bar.h"

#include <memory>
#include <vector>

class ZpBitmap;
class ZpCheckBox;
class ZpSelector;

class ZpEnvelopeGraphMenu : public ZpWindowMenu
{
public:
    // targets: in envelope order, owned by the caller, outliving the menu. x, y: where the menu was
    // asked for (control coordinates of the editor).
    ZpEnvelopeGraphMenu(ZpGraphEditor& editor, ZpEnvelopeGraph& graph, int32_t x, int32_t y,
                        std::vector<ZpEnvelopePoint*>& targets, bool offerInsert);
    ~ZpEnvelopeGraphMenu() override;

    // Shows the window modally at the mouse pointer, then carries out its result.
    void ExecuteMenu();
    // Posts the graph's change event and repaints the editor.
    void Notify();

    ZpEnvelopeGraphMenuActions& GetActions() { return mActions; }
    // The 64 x 64 icon of a point type (0..7), null without point rows.
    ZpBitmap* GetTypeIcon(int32_t type) const;
    // Draws the eight icons in the colour.
    static void DrawTypeIcons(ZpBitmap* icons[8], ZpColor color);

private:
    ZpCheckBox* AddBox(ZpControl* parent, const char* name, const char* title, const char* info, bool on,
                       void (ZpEnvelopeGraphMenu::*handler)(const ZpOnNotifyParams&));
    ZpButton* AddButton(ZpControl* parent, const char* name, const char* title, const char* info, int32_t icon,
                        void (ZpEnvelopeGraphMenu::*handler)(const ZpOnClickParams&));
    static bool On(ZpCheckBox* box);

    void OnGlobalChange(const ZpOnNotifyParams&);
    void OnLockChange(const ZpOnNotifyParams&);
    void OnCurvatureChange(const ZpOnNotifyParams&);
    void OnLockSidesChange(const ZpOnNotifyParams&);
    void OnProportionalChange(const ZpOnNotifyParams&);
    void OnSmoothnessCheckChange(const ZpOnNotifyParams&);
    void OnClearCurvature(const ZpOnClickParams&);
    void OnClearSmoothing(const ZpOnClickParams&);
    void OnDistribute(const ZpOnClickParams&);
    void OnRandomize(const ZpOnClickParams&);
    void OnInsert(const ZpOnClickParams&) { EndModal(ZpEnvelopeGraphMenuActions::kResultInsert); }
    void OnClear(const ZpOnClickParams&) { EndModal(ZpEnvelopeGraphMenuActions::kResultClear); }
    void OnStepSequencer(const ZpOnClickParams&);

    ZpGraphEditor& mEditor;
    ZpEnvelopeGraph& mGraph;
    ZpEnvelopeGraphMenuActions mActions;
    ZpCheckBox* mDrawingMode = nullptr;
    ZpCheckBox* mSnapX = nullptr;
    ZpCheckBox* mSnapY = nullptr;
    ZpCheckBox* mLocked = nullptr;
    ZpCheckBox* mLockSides = nullptr;
    ZpCheckBox* mProportional = nullptr;
    ZpCheckBox* mFasterSmoothness = nullptr;
    ZpSelector* mType = nullptr;
    std::unique_ptr<ZpBitmap> mIcons[8];
    ZpOkCancelRow mRow;
};

// The graph's menu handler that runs ZpEnvelopeGraphMenu (the default of every envelope graph).
void ZpShowEnvelopeGraphMenu(ZpGraphEditor& editor, ZpEnvelopeGraph& graph, int32_t x, int32_t y,
                             std::vector<ZpEnvelopePoint*>& targets, bool offerInsert);
