/*
 * Builds the equalizer's band table: a header line, then one row per band with an enable button, a
 * type button and four trackers. The controls work on the band copies that Shown returns, not on
 * the processor directly. Tracker edits and enable clicks go to ControlEdited, while a click on a
 * type button opens the band's window instead. In the other direction, the processor's
 * bands-changed event leads to Refresh, which updates the base class's views and then the button
 * faces.
 */
#include "products/zp_equalizer/zp_equalizer_band_table.h"

#include "core/zp_translation.h"
#include "graphics/zp_bitmap.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/values/zp_value_units.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using R = ZpEqualizerRanges;

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// A dot in the band's colour, as the graph draws the band's point.
ZpBitmap* BandDot(int32_t band)
{
    constexpr int32_t kSize = 12;
    // Made once, on the first call, for all bands together and then shared by every table. The
    // array owns the bitmaps, so callers must not delete the returned pointer.
    static const std::unique_ptr<ZpBitmap[]> dots = [] {
        auto made = std::make_unique<ZpBitmap[]>(ZpEqualizerBands::kBands);
        for (int32_t b = 0; b < ZpEqualizerBands::kBands; b++)
        {
            ZpBitmap& dot = made[static_cast<size_t>(b)];
            dot.Create(ZpSize{kSize, kSize}, false);
            dot.Fill(ZpColor(0, 0, 0, 0));
            ZpColor color = ZpEqualizerBandColor(b);
            const double centre = (kSize - 1) / 2.0, radius = kSize / 2.0 - 0.5;
            for (int32_t y = 0; y < kSize; y++)
                for (int32_t x = 0; x < kSize; x++)
                {
                    // Coverage falls from 1 to 0 across one pixel at the rim, which smooths the
                    // edge. Centre and radius are both 5.5: pixel (5, 5) is 0.71 away and gets 1,
                    // pixel (0, 5) is 5.52 away and gets 0.48, or alpha 122, and the corner at
                    // 7.78 gets 0.
                    const double cover = std::clamp(radius + 0.5 - std::hypot(x - centre, y - centre), 0.0, 1.0);
                    color.a = static_cast<uint8_t>(std::lround(255.0 * cover));
                    dot.GetRow(y)[x] = color;
                }
        }
        return made;
    }();
    // A band index out of range gets the nearest valid band's dot.
    return &dots[static_cast<size_t>(std::clamp(band, 0, ZpEqualizerBands::kBands - 1))];
}

// Control names count from 1 while bands count from 0: band 0 gives "enable1".
ZpString Numbered(const char* name, int32_t band)
{
    return ZpString(name) + ZpString::FromInteger(band + 1);
}

} // namespace

ZpEqualizerBandTable::ZpEqualizerBandTable(ZpControl* parent, ZpEqualizerAudioEffectPlugin& effect)
    : ZpContainer(parent, ZpString("bandtable"))
    , ZpEqualizerBandViews(effect)
{
    auto* grid = new ZpLayoutGrid(this, 6, 0);
    // Two empty cells stand above the enable and type buttons. With the four headers they make six
    // cells, the same number BuildRow adds per band, which keeps the headers above their trackers.
    grid->AddControlDefault(new ZpStatic(this, ZpString(), ZpContent(ZpString()), false));
    grid->AddControlDefault(new ZpStatic(this, ZpString(), ZpContent(ZpString()), false));
    const char* const headers[4][2] = {
        {"headerfreq", "Frequency"}, {"headerq", "Q"}, {"headergain", "Gain"}, {"headerharmonics", "Harmonics"}};
    for (const auto& header : headers)
    {
        auto* label = new ZpStatic(this, ZpString(header[0]), ZpContent(Tr(header[1])), true);
        label->SetLayoutBorder(4, 2);
        grid->AddControlDefault(label);
    }
    for (int32_t band = 0; band < ZpEqualizerBands::kBands; band++)
        BuildRow(grid, band);
    // Needs the rows built above, because it goes through each row's buttons. The event is
    // connected last for the same reason: its handler ends up in the same code.
    RefreshTypeButtons();
    effect.GetProcessor().GetBandsChangedEvent().Connect(this, &ZpEqualizerBandTable::OnBandsChanged);
}

ZpEqualizerBandTable::~ZpEqualizerBandTable()
{
    // The handlers use the copies that go with this object.
    DisconnectEvents();
}

// Creates one band's controls and adds them to the grid. The values hold references into the
// band's shown copy, so that copy must stay at its address as long as the controls live. Each
// control is also passed to Bind with its band and field, since the edit handlers hand over
// nothing but the sender.
void ZpEqualizerBandTable::BuildRow(ZpLayoutGrid* grid, int32_t band)
{
    using F = ZpEqualizerBandField;
    Row& row = mRows[band];
    Band& shown = Shown(band);

    static const char* const kNumbers[ZpEqualizerBands::kBands] = {"1", "2", "3", "4", "5", "6"};
    row.enable = new ZpButton(this, Numbered("enable", band), ZpContent(kNumbers[band], BandDot(band), 1), this,
                              &ZpEqualizerBandTable::OnEnableClick);
    row.enable->SetSwitchable(true);
    row.enable->SetSwitchedRef(ZpStorageRef<bool>(&shown.enabled));
    Bind(row.enable, band, F::kEnabled);

    // Starts without a face; RefreshTypeButtons puts in the image of the band's type.
    row.type = new ZpButton(this, Numbered("type", band), ZpContent(), this, &ZpEqualizerBandTable::OnTypeClick);
    Bind(row.type, band, F::kType);

    auto* frequency = new ZpValueFrequencyLog(ZpValueRef<double>::Of(shown.x), R::kMinX, R::kMaxX);
    // Spreads the defaults over the range in steps of an eighth: band 0 starts 1/8 of the way up,
    // band 5 starts 6/8 of the way.
    frequency->SetDefaultNumber(R::kMinX + (R::kMaxX - R::kMinX) * (band + 1) * 0.125);
    row.frequency = new ZpTracker(this, Numbered("freq", band), frequency, true);
    Bind(row.frequency, band, F::kFrequency);

    row.q = new ZpTracker(this, Numbered("q", band), new ZpEqualizerValueQ(ZpValueRef<double>::Of(shown.q)), true);
    Bind(row.q, band, F::kQ);

    auto* gain = new ZpValueDouble(ZpValueRef<double>::Of(shown.y), R::kMinGain, R::kMaxGain);
    gain->SetDisplayPattern(ZpString("{+0.2} dB"));
    gain->SetDefaultNumber(0.0);
    row.gain = new ZpTracker(this, Numbered("gain", band), gain, true);
    Bind(row.gain, band, F::kGain);

    auto* depth = new ZpValuePercents(ZpValueRef<double>::Of(shown.harmonicsDepth), -1.0, 1.0);
    depth->SetDefaultNumber(0.0);
    row.harmonics = new ZpTracker(this, Numbered("harmonics", band), depth, true);
    Bind(row.harmonics, band, F::kDepth);

    // The order of these two loops sets the columns: buttons first, then the trackers in header
    // order. Only the trackers are connected here, as the buttons got their click handlers when
    // they were created.
    for (ZpControl* control : {static_cast<ZpControl*>(row.enable), static_cast<ZpControl*>(row.type)})
    {
        control->SetLayoutBorder(2, 2);
        grid->AddControlDefault(control);
    }
    for (ZpTracker* tracker : {row.frequency, row.q, row.gain, row.harmonics})
    {
        tracker->GetNotifyEvent().Connect(this, &ZpEqualizerBandTable::OnChanged);
        tracker->SetLayoutBorder(2, 2);
        grid->AddControlDefault(tracker);
    }
}

void ZpEqualizerBandTable::RefreshTypeButtons()
{
    // shownEnabled and shownType remember what each button displays, so a refresh that changes
    // nothing sets no new content. Code that sets a face elsewhere would have to keep them in
    // step.
    for (int32_t band = 0; band < ZpEqualizerBands::kBands; band++)
    {
        Row& row = mRows[band];
        // A band that is off shows its dot and number faded.
        const bool on = Shown(band).enabled;
        if (row.shownEnabled != static_cast<int32_t>(on))
        {
            // Edits the button's present content rather than building a new one, so the dot and
            // number are kept and only their opacity changes.
            ZpContent face = row.enable->GetContent();
            face.Edit().mImageOpacity = on ? 255 : 80;
            face.Edit().mTextOpacity = on ? 255 : 128;
            row.enable->SetContent(face);
            row.shownEnabled = on;
        }
        const int32_t type = Shown(band).type;
        // Skips the rest of the loop body, so anything that must run for every band belongs above
        // this test.
        if (row.shownType == type)
            continue;
        row.type->SetContent(ZpContent(nullptr, ZpEqualizerTypeImage(type), 1));
        row.shownType = type;
    }
}

void ZpEqualizerBandTable::Refresh()
{
    // The base class goes first, so that the button faces are chosen from the state it leaves
    // behind.
    ZpEqualizerBandViews::Refresh();
    RefreshTypeButtons();
}

void ZpEqualizerBandTable::OpenBandWindow(int32_t band)
{
    ZpEqualizerBandWindow::Open(mEffect, band, GetRoot());
}

void ZpEqualizerBandTable::OnChanged(const ZpOnNotifyParams& params)
{
    ControlEdited(dynamic_cast<ZpControl*>(params.sender));
}

void ZpEqualizerBandTable::OnEnableClick(const ZpOnClickParams& params)
{
    ControlEdited(dynamic_cast<ZpControl*>(params.sender));
}

void ZpEqualizerBandTable::OnTypeClick(const ZpOnClickParams& params)
{
    // Finds the band by comparing the sender with each row's type button; a sender that matches
    // none does nothing.
    for (int32_t band = 0; band < ZpEqualizerBands::kBands; band++)
        if (params.sender == mRows[band].type)
        {
            OpenBandWindow(band);
            return;
        }
}

void ZpEqualizerBandTable::OnBandsChanged(const ZpOnNotifyParams&)
{
    // The event's parameters are not used: the whole table is refreshed, whichever band changed.
    Refresh();
}
