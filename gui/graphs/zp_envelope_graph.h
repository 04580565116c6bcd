#pragma once
// The graph of a ZpEnvelope inside a ZpGraphEditor: the curve with an optional fill, points with
// their smoothing bars, curvature handles, a selection rectangle and the pointer label of a drag,
// and every editing gesture (dragging points, handles, lines and smoothing bars, drawing,
// removing, double clicks, the wheel, Delete and Ctrl+A).

#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "gui/graphs/zp_graph_editor.h"

#include <cstdint>
#include <functional>
#include <vector>

class ZpSynchronizer;

class ZpEnvelopeGraph : public ZpGraph
{
public:
    // Flag bits above those of ZpGraph.
    static constexpr uint32_t kDragging = 1u << 4;
    static constexpr uint32_t kFill = 1u << 5;
    static constexpr uint32_t kChangePending = 1u << 7;
    static constexpr uint32_t kContinuousNotify = 1u << 10;
    static constexpr uint32_t kOwnsEnvelope = 1u << 11;

    // What a left drag changes.
    enum DragMode : int32_t
    {
        kDragRectangle = 0,
        kDragPoint = 1,
        kDragSelection = 2,
        kDragCurvature = 3,
        kDragLine = 4,
        kDragSmoothLeft = 5,
        kDragSmoothRight = 6,
    };

    using PointText = ZpString (*)(ZpEnvelopeGraph& graph, const ZpEnvelopePoint& point);
    // Opens the properties window for the targets at the position (control coordinates).
    using MenuHandler = std::function<void(ZpGraphEditor& editor, ZpEnvelopeGraph& graph, int32_t x, int32_t y,
                                           std::vector<ZpEnvelopePoint*>& targets, bool offerInsert)>;

    ZpEnvelopeGraph();
    ~ZpEnvelopeGraph() override;

    void GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum) override;
    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;
    int32_t OnEvent(ZpGraphEditor& editor, const ZpSystemEvent& event) override;
    int32_t GetCursor(ZpGraphEditor& editor, int32_t x, int32_t y, int32_t extra) override;
    void AddHelp(ZpXmlItem& help) override;
    void OnViewChanged(ZpGraphEditor& editor) override;

    ZpEnvelope* GetEnvelope() const { return mEnvelope; }
    // Deletes the previous envelope when owned.
    void SetEnvelope(ZpEnvelope* envelope, bool owned);
    // An owned empty envelope over 0..1 x 0..1.
    void CreateOwnEnvelope();

    // Pixel (control coordinates) to value, optionally snapped to the editor's grid; value to
    // unrounded pixel.
    double PixelToX(ZpGraphEditor& editor, double pixel, bool snap) const;
    double PixelToY(ZpGraphEditor& editor, double pixel, bool snap) const;
    double XToPixel(double x) const { return (x + mXOffset) * mXScale + mXOrigin; }
    double YToPixel(double y) const { return (y + mYOffset) * mYScale + mYOrigin; }

    // With continuous notification posts the change event now, else records pending.
    void MarkChanged(bool pending);
    void PostChange();

    // Hit tests in control coordinates against the curve of the last paint; -1 for none.
    int32_t HitPoint(ZpGraphEditor& editor, int32_t x, int32_t y);
    int32_t HitCurvatureHandle(ZpGraphEditor& editor, int32_t x, int32_t y);
    int32_t HitLine(ZpGraphEditor& editor, int32_t x, int32_t y);
    int32_t HitSmoothingHandle(ZpGraphEditor& editor, int32_t x, int32_t y, bool* leftSide);
    // Handle of the segment from point index to index + 1, in values.
    static void ComputeCurvatureHandle(const ZpEnvelope& envelope, ZpEnvelopeComputer& computer, int32_t index,
                                       double& x, double& y);
    void GetCurvatureHandle(int32_t index, double& x, double& y);

    // Point operations of the gestures (pixels in control coordinates).
    void InsertPointAt(ZpGraphEditor& editor, int32_t px, int32_t py, int32_t direction);
    void DrawAt(ZpGraphEditor& editor, int32_t px, int32_t py, int32_t lx);
    bool RemovePointAt(ZpGraphEditor& editor, int32_t px, int32_t py);
    void RemovePointsInColumns(ZpGraphEditor& editor, int32_t px, int32_t py, int32_t lx);
    // The selected points, or every point when none is selected.
    void CollectTargetPoints(std::vector<ZpEnvelopePoint*>& list);
    void ShowMenu(ZpGraphEditor& editor, int32_t x, int32_t y, std::vector<ZpEnvelopePoint*>& targets,
                  bool offerInsert);

    int32_t GetDragMode() const { return mDragMode; }
    int32_t GetGrabbedIndex() const { return mGrabbed; }

    int32_t mMinimumPoints = 0;
    int32_t mMaximumPoints = 2147483647;
    PointText mPointText = nullptr;
    // Guards the envelope's points; null: no locking. Taken re-entrantly.
    ZpSynchronizer* mLock = nullptr;
    double mBaseLevel = 0.0;
    // Steps of the step-sequencer window; -1: never used.
    int32_t mStepCount = -1;
    float mStepValues[32] = {};
    // Posted with the graph as sender whenever the envelope changed.
    ZpOnNotifyEvent mChangeEvent;
    // Null: the properties window (ZpEnvelopeGraphMenu).
    MenuHandler mMenuHandler;

private:
    struct Colors;
    bool IsMovable(const ZpEnvelopePoint& p) const;
    void StartDrag(ZpGraphEditor& editor, const ZpSystemEvent& event, int32_t x, int32_t y);
    void DragStep(ZpGraphEditor& editor, const ZpSystemEvent& event, int32_t x, int32_t y);
    void MovePoints(ZpGraphEditor& editor, bool fine, int32_t x, int32_t y);
    void ApplyRectangle(bool add);
    void OpenMenu(ZpGraphEditor& editor, int32_t x, int32_t y);
    void DoubleClick(ZpGraphEditor& editor, int32_t x, int32_t y);
    void WheelStep(int32_t index, int32_t notches);
    ZpString PointLabel(ZpGraphEditor& editor, const ZpEnvelopePoint& p);
    // Truncated pixel column of a value.
    int32_t ColumnOf(double x) const;

    ZpEnvelope* mEnvelope = nullptr;
    ZpEnvelopeComputer mComputer;
    double mXOffset = 0.0, mXScale = 1.0, mXInverse = 1.0, mXOrigin = 0.0;
    double mYOffset = 0.0, mYScale = -1.0, mYInverse = -1.0, mYOrigin = 0.0;
    double mXRangeInverse = 1.0, mYRangeInverse = 1.0;
    double mRanges[4] = {0.0, 1.0, 0.0, 1.0};
    int32_t mDragMode = 0;
    int32_t mGrabbed = -1;
    ZpEnvelopePoint* mLineA = nullptr;
    ZpEnvelopePoint* mLineB = nullptr;
    int32_t mLastX = 0, mLastY = 0;
    double mRectX1 = 0.0, mRectY1 = 0.0, mRectX2 = 0.0, mRectY2 = 0.0;
};

// What the properties window of an envelope graph offers and does, without the window: the
// caption, which commands are offered and enabled, the initial states of its boxes, each control's
// action on the target points and the two results that close it (insert, clear).
class ZpEnvelopeGraphMenuActions
{
public:
    static constexpr int32_t kResultInsert = 10;
    static constexpr int32_t kResultClear = 12;

    // targets: in envelope order, owned by the caller. x, y: where the menu was asked for (control
    // coordinates).
    ZpEnvelopeGraphMenuActions(ZpGraphEditor& editor, ZpEnvelopeGraph& graph, int32_t x, int32_t y,
                               std::vector<ZpEnvelopePoint*>& targets, bool offerInsert);

    ZpString GetCaption() const;
    bool HasInsert() const { return mOfferInsert; }
    bool IsInsertEnabled() const;
    bool IsClearEnabled() const;
    bool HasDistribute() const { return mTargets.size() > 2; }
    // The point rows (distribute, randomize, clear, curvature, smoothing).
    bool HasPointRows() const { return !mTargets.empty(); }
    // On when every target is locked.
    bool IsLockedInitially() const;
    // The first target's fields (defaults without targets).
    int32_t GetInitialType() const;
    bool IsLockSidesInitially() const;
    bool IsProportionalInitially() const;
    bool IsFasterSmoothingInitially() const;

    // Envelope-wide boxes: a repaint, no change event.
    void SetDrawingMode(bool on);
    void SetSnapToGridX(bool on);
    void SetSnapToGridY(bool on);
    // Target changes under the graph's lock, then the change event and a repaint.
    void SetLocked(bool on);
    void SetType(int32_t type);
    void ClearCurvature();
    void SetLockSides(bool on);
    void SetProportional(bool on);
    void SetFasterSmoothing(bool on);
    void ClearSmoothing();
    void Distribute();
    void Randomize();
    // Rebuilds the envelope as stairs from the graph's steps (the step sequencer's OK); a graph that
    // never used the steps starts with 8 at its base level.
    void ApplySteps();
    static void PrepareSteps(ZpEnvelopeGraph& graph);
    // Carries out the result that closed the window.
    void Execute(int32_t result);
    // Posts the graph's change event and repaints the editor.
    void Notify();

private:
    template <class F>
    void ForTargets(F&& change);

    ZpGraphEditor& mEditor;
    ZpEnvelopeGraph& mGraph;
    int32_t mX, mY;
    std::vector<ZpEnvelopePoint*>& mTargets;
    bool mOfferInsert;
};

// Spaces the inner targets evenly in x between the first and the last (more than two targets).
void ZpDistributeEnvelopePoints(std::vector<ZpEnvelopePoint*>& targets);
// Moves each target's level by up to a tenth of the Y range from the library's shared random
// sequence, then normalises the envelope.
void ZpRandomizeEnvelopePoints(ZpEnvelope& envelope, std::vector<ZpEnvelopePoint*>& targets);
