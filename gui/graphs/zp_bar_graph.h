#pragma once
// A row of up to 32 vertical bars over the full X axis of a graph editor, one per step, each a
// value between a minimum and a maximum drawn from a base line. Clicking or dragging with the left
// button sets the bars under the pointer. The values and their count belong to the owner.

#include "gui/graphs/zp_graph_editor.h"

class ZpStepSequencerGraphBase : public ZpGraph
{
public:
    ZpStepSequencerGraphBase() = default;

    // The owner's step values and the number in use (both may be null: nothing is drawn).
    float* mValues = nullptr;
    int32_t* mCount = nullptr;
    double mMinimum = 0.0;
    double mMaximum = 1.0;
    // Bars grow up or down from it.
    double mBase = 0.0;
    // Posted (delivered later on the GUI thread) after the user changed a value.
    ZpOnNotifyEvent mChangeEvent;
};

template <class Base>
class ZpBarGraph : public Base
{
public:
    ZpBarGraph() = default;
    ~ZpBarGraph() override = default;

    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;
    int32_t OnEvent(ZpGraphEditor& editor, const ZpSystemEvent& event) override;

    // The bar geometry of the editor's current view; false when the graph draws nothing (no steps,
    // bars narrower than 4 pixels, an empty value range).
    struct Geometry
    {
        int32_t count;
        double kx, ky, kv, width;
    };
    bool GetGeometry(const ZpGraphEditor& editor, Geometry& g) const;
    // The row of a value and the value of a row.
    int32_t RowOf(const ZpGraphEditor& editor, const Geometry& g, double value) const;
    double ValueAt(const ZpGraphEditor& editor, const Geometry& g, int32_t row) const;
};

using ZpStepSequencerBarGraph = ZpBarGraph<ZpStepSequencerGraphBase>;
extern template class ZpBarGraph<ZpStepSequencerGraphBase>;
