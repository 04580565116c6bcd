#pragma once
// A strip of equally sized items, side by side or stacked, of which one is selected. Its items may
// come from a typed value, whose index it then edits. The selected index lives in an int32 that may
// belong to the caller.

#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_control.h"

#include <cstdint>
#include <vector>

class ZpValue;

// How a control holding an index is told what to hold: re-bound to a caller's variable, back to its
// own field, or given an index through its present binding.
struct ZpIndexBinding
{
    int32_t index = 0;
    // The caller's variable; null stands for the control's own field.
    int32_t* pointer = nullptr;
    // With the own field: assign index through the present binding (else re-bind to the own field,
    // which takes index).
    bool assign = false;

    static ZpIndexBinding Assign(int32_t index) { return ZpIndexBinding{index, nullptr, true}; }
    static ZpIndexBinding To(int32_t& variable) { return ZpIndexBinding{0, &variable, false}; }
    static ZpIndexBinding Own(int32_t index) { return ZpIndexBinding{index, nullptr, false}; }
};

class ZpSelector : public ZpControl
{
public:
    // Values with more entries than this give no items: a numeric range never builds a strip of
    // millions of items.
    static constexpr int32_t kMaxItems = 256;

    // owns: the value is deleted with the selector or when replaced.
    ZpSelector(ZpControl* parent, const ZpString& name, ZpValue* value, bool owns);
    ~ZpSelector() override;

    void GetMinimalSize(int32_t& width, int32_t& height) override;
    void UpdateVisibleRect() override;
    void DrawContent(ZpDrawer& drawer) override;
    int32_t OnEvent(const ZpSystemEvent& event) override;
    // Always "link".
    int32_t GetCursor(int32_t x, int32_t y) override;
    bool SaveState(ZpXmlItem& item) override;
    // "selected", clamped to the items, assigned without notifying.
    void LoadState(ZpXmlItem& item) override;

    // The items of every index of the value (null: none), the selection at the value's position.
    // A value with more than kMaxItems entries (or none) is refused: false, and the selector keeps
    // its items and value (the caller keeps a refused value).
    bool SetItems(ZpValue* value);
    // Appends a private copy of the content, centred.
    void AddItem(const ZpContent& content);
    void SetSelection(const ZpIndexBinding& request, bool notify);
    int32_t GetSelection() const { return *mSelection; }
    // Control coordinates; {0, 0, -1, -1} outside 0..count - 1.
    ZpRect GetItemRect(int32_t index);
    // The item under a point in control coordinates, or -1.
    int32_t HitTestItem(int32_t x, int32_t y);
    // Repaints and takes the value's present index (no notify).
    virtual void Refresh();

    int32_t GetItemCount() const { return int32_t(mItems.size()); }
    const ZpContent& GetItem(int32_t index) const { return mItems[size_t(index)]; }
    ZpValue* GetValue() const { return mValue; }
    int32_t GetHover() const { return mHover; }
    void SetVertical(bool on) { mVertical = on; }
    void SetGradientHighlight(bool on) { mGradientHighlight = on; }
    void SetBackground(bool on) { mBackground = on; }

    // The second colour of the gradient highlight.
    static ZpColor HighlightColor(ZpColor color);

private:
    // The index of the value's position (halves up), 0 for fewer than two entries.
    int32_t ValueIndex() const;
    // Clamps the bound index to the items and passes it to the value.
    void ApplySelection();

    std::vector<ZpContent> mItems;
    int32_t mOwnSelection = 0;
    int32_t* mSelection = &mOwnSelection;
    int32_t mHover = -1;
    ZpValue* mValue = nullptr;
    bool mOwnsValue = false;
    bool mVertical = false;
    bool mGradientHighlight = false;
    bool mBackground = false;
};
