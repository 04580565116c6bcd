/*
 * Supplies the band views' shared parts and the modal window for one band. Each view keeps its own
 * copy of the bands, and its controls are bound to fields of that copy. An edit runs from a
 * control's notification through OnChanged and ControlEdited to FieldEdited, which moves one
 * clamped field into the processor's band under the lock, then informs the host, rebuilds the
 * filters and announces the change. The announcement comes back through OnBandsChanged to Refresh,
 * which copies the bands again and repaints. Controls must therefore be both bound and connected,
 * and the copies must be filled before controls are built on them.
 */
#include "products/zp_equalizer/zp_equalizer_band_window.h"

#include "core/zp_display_text.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "graphics/zp_bitmap.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_units.h"
#include "plugin/editor/zp_editor_prompts.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <utility>

namespace {

using R = ZpEqualizerRanges;

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// The index is the stored order, so order 0 reads 12 dB/oct and order 3 reads 48 dB/oct: 12 times
// the order plus one.
const char* const kOrderTexts[8] = {"12 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct",
                                    "60 dB/oct", "72 dB/oct", "84 dB/oct", "96 dB/oct"};

// ---- the type pictures: the type's response over 20 Hz .. 20 kHz and -24 .. +24 dB.

constexpr int32_t kImageWidth = 28;
// With 18 rows the 0 dB line lies at 8.5, between rows 8 and 9, and 24 dB takes 7 pixels, which
// leaves a margin for the line's thickness.
constexpr int32_t kImageHeight = 18;

// The settings one picture is designed with. kSketches is indexed by type, so its rows must stay
// in the order of the type numbers.
struct TypeSketch
{
    // In Hz, unlike a band's x, which holds the base 10 logarithm of the frequency.
    double frequency;
    double gain;
    // A real Q as the filter design takes it, not the 0..1 value a band stores; the first row's
    // 1.4 would not even fit that range.
    double q;
};
// Where each type's curve reads best in the small picture.
const TypeSketch kSketches[kZpEqTypeCount] = {
    {630.0, 15.0, 1.4}, {160.0, 15.0, 0.7}, {2500.0, 15.0, 0.7}, {2000.0, 0.0, 0.9}, {200.0, 0.0, 0.9},
    {2000.0, 0.0, 0.7}, {200.0, 0.0, 0.7},  {630.0, 0.0, 1.2},   {630.0, 0.0, 1.2},
};

// Evaluates the section's transfer function on the unit circle at the given frequency in Hz and
// returns its magnitude in dB.
double ResponsedB(const ZpBiquadFilter& section, double frequency)
{
    // The feedback coefficients are stored negated, which is why the denominator below subtracts
    // them from 1.
    const double* c = section.GetCoefficients();
    const double w = 2.0 * 3.14159265358979323846 * frequency / section.GetSampleRate();
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
    // The designer's order: c0 = b0, c3 = b1, c1 = b2, c4 = -a1, c2 = -a2.
    const std::complex<double> h = (c[0] + c[3] * z1 + c[1] * z2) / (1.0 - c[4] * z1 - c[2] * z2);
    // The floor of 1e-12 limits the result to -240 dB, since a notch can reach zero magnitude and
    // its logarithm would be minus infinity.
    return 20.0 * std::log10(std::max(std::abs(h), 1e-12));
}

// Distance of point p from the segment a..b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    // The point is projected on the line through a and b; t is the position along it, held to 0..1
    // so that beyond an end the distance is taken to that end. A segment of zero length counts as
    // the point a, which avoids dividing by zero.
    const double dx = bx - ax, dy = by - ay;
    const double length = dx * dx + dy * dy;
    const double t = length > 0.0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Samples the response once per column, then colours each pixel by its distance from the resulting
// polyline. The type indexes kSketches unchecked, so the caller passes only valid types.
void DrawTypeImage(ZpBitmap& bitmap, int32_t type)
{
    bitmap.Create(ZpSize{kImageWidth, kImageHeight}, false);
    // Pixels that neither the line nor the area touches are skipped below and keep this
    // transparent fill.
    bitmap.Fill(ZpColor(0, 0, 0, 0));
    ZpBiquadFilter section;
    const TypeSketch& sketch = kSketches[type];
    // The fixed rate of 48 kHz keeps the pictures independent of the rate the plugin runs at, and
    // its half, 24 kHz, lies above the highest frequency drawn.
    section.Design(type, sketch.gain, sketch.frequency, 48000.0, sketch.q);
    const double middle = (kImageHeight - 1) / 2.0;
    // (9 - 2) / 24 is about 0.29 pixels per dB, so +15 dB stands 4.375 pixels above the middle, at
    // y = 4.125.
    const double perdB = (kImageHeight / 2.0 - 2.0) / 24.0;
    std::vector<double> ys(kImageWidth);
    for (int32_t x = 0; x < kImageWidth; x++)
    {
        // Columns are spaced evenly in the logarithm of the frequency: column 0 is exactly kMinX
        // and column 27 exactly kMaxX, hence the division by the width less one.
        const double logf = R::kMinX + (R::kMaxX - R::kMinX) * x / (kImageWidth - 1);
        // At 30 dB the curve is 8.75 pixels from the middle, at -0.25 or 17.25, so a deep notch
        // runs just past the edge rows instead of far outside the picture.
        const double dB = std::clamp(ResponsedB(section, std::pow(10.0, logf)), -30.0, 30.0);
        ys[static_cast<size_t>(x)] = middle - dB * perdB;
    }
    const ZpColor line(0xEB, 0xE8, 0xE6, 255); // the text colour
    const ZpColor fill(0xF5, 0xA9, 0x3F, 255); // the accent
    for (int32_t y = 0; y < kImageHeight; y++)
    {
        ZpColor* row = bitmap.GetRow(y);
        for (int32_t x = 0; x < kImageWidth; x++)
        {
            // Every segment is tried, not just those next to column x, because a steep curve can
            // pass closest to a pixel from another column. The cost is acceptable as each picture
            // is drawn once.
            double d = 1e9;
            for (int32_t i = 1; i < kImageWidth; i++)
                d = std::min(d, SegmentDistance(x, y, i - 1, ys[static_cast<size_t>(i - 1)], i, ys[static_cast<size_t>(i)]));
            // The line is opaque up to 0.25 pixels from its centre and fades to nothing at 1.25,
            // which smooths its edges.
            const double cover = std::clamp(1.25 - d, 0.0, 1.0);
            const double curve = ys[static_cast<size_t>(x)];
            // The area between 0 dB and the curve, faintly in the accent.
            const bool under = curve <= middle ? (y >= curve && y <= middle) : (y > middle && y < curve);
            const double area = under ? 0.35 : 0.0;
            if (cover <= 0.0 && area <= 0.0)
                continue;
            // The line is laid over the area: with a cover of 0.5 inside the area the alpha is 0.5
            // + 0.35 * 0.5 = 0.675.
            const double a = cover + area * (1.0 - cover);
            auto mix = [&](uint8_t l, uint8_t f) {
                // Dividing by the alpha gives a colour that is not premultiplied. The test above
                // has already skipped pixels where both parts are zero, so the divisor is above
                // zero.
                return static_cast<uint8_t>(std::lround((l * cover + f * area * (1.0 - cover)) / a));
            };
            row[x] = ZpColor(mix(line.b, fill.b), mix(line.g, fill.g), mix(line.r, fill.r),
                             static_cast<uint8_t>(std::lround(255.0 * a)));
        }
    }
}

// A framed group: margins, a bold heading, and the panel's own caption text (not drawn).
ZpPanel* AddGroup(ZpControl* window, const char* name, const char* heading)
{
    auto* panel = new ZpPanel(window, ZpString(name), true);
    panel->SetCaption(Tr(heading), 0);
    (new ZpLayoutTop(window))->AddControl(panel);
    new ZpLayoutOccupyBorder(panel, 8, 6, 8, 8);
    ZpContent content;
    // The translated heading is escaped so that a character with a meaning in the markup is shown
    // as text.
    content.Edit().SetSTML(ZpString("<b>") + ZpSTMLEscape(Tr(heading)) + ZpString("</b>"));
    auto* title = new ZpStatic(panel, ZpString(name) + ZpString("title"), content, true);
    title->SetHelpItem(false);
    (new ZpLayoutTop(panel))->AddControl(title);
    return panel;
}

// A label in the grid's first column, the control in its second.
void AddRow(ZpLayoutGrid* grid, ZpControl* control, const char* label)
{
    // The label is created in the control's own parent, so the control must already sit in the
    // panel that the grid lays out.
    auto* text = new ZpStatic(control->GetParent(), ZpString(), ZpContent(Tr(label)), false);
    text->SetHelpItem(false);
    text->SetLayoutBorder(0, 2);
    control->SetLayoutBorder(2, 2);
    // The grid is filled in the order of these calls, so the label has to be added before its
    // control to land in the first column.
    grid->AddControlDefault(text);
    grid->AddControlDefault(control);
}

} // namespace

// ---------------------------------------------------------------- shared pieces

ZpEqualizerValueQ::ZpEqualizerValueQ(const ZpValueRef<double>& storage)
    : ZpValueDouble(storage, 0.0, 1.0)
{
    // The default is a normalised value like the storage, not a Q.
    SetDefaultNumber(R::kDefaultQ);
}

ZpString ZpEqualizerValueQ::FormatValue() const
{
    return ZpFormat(ZpString("{0;.2}"), R::QFromValue(GetNumber()));
}

// Maps a position to its number first and then to a Q, so a position is shown in the same form as
// the current value.
ZpContent ZpEqualizerValueQ::GetDisplayContentFrom01(double x) const
{
    return ZpContent(ZpFormat(ZpString("{0;.2}"), R::QFromValue(NumberAt(x))));
}

// Returns false before anything is assigned, so a refused text leaves the value as it was.
// Infinite and NaN results are refused too, since they have no place in the 0..1 range.
bool ZpEqualizerValueQ::ParseDisplayText(const ZpString& text)
{
    double q = 0.0;
    if (!ZpReadLeadingNumber(text, &q) || !std::isfinite(q))
        return false;
    Assign(R::ValueFromQ(q));
    return true;
}

ZpBitmap* ZpEqualizerTypeImage(int32_t type)
{
    // A local static is initialised on the first call, and the language makes that happen once
    // even with several threads. The array keeps ownership, so callers must not delete the picture
    // they get.
    static const std::unique_ptr<ZpBitmap[]> images = [] {
        auto made = std::make_unique<ZpBitmap[]>(kZpEqTypeCount);
        for (int32_t t = 0; t < kZpEqTypeCount; t++)
            DrawTypeImage(made[static_cast<size_t>(t)], t);
        return made;
    }();
    return type >= 0 && type < kZpEqTypeCount ? &images[static_cast<size_t>(type)] : nullptr;
}

ZpColor ZpEqualizerBandColor(int32_t band)
{
    static const int32_t kHSV[10][3] = {{0, 100, 120},   {31, 100, 60},  {63, 100, 120},  {95, 100, 60},
                                        {127, 100, 120}, {159, 100, 60}, {191, 100, 120}, {223, 100, 60},
                                        {0, 100, 120},   {31, 100, 60}};
    // The clamp matches the table's ten rows: band -1 takes row 0 and band 12 takes row 9. Rows 8
    // and 9 repeat the colours of rows 0 and 1.
    const int32_t* hsv = kHSV[std::clamp(band, 0, 9)];
    ZpColor color(0, 0, 0, 255);
    color.SetHSV(hsv[0], hsv[1], hsv[2]);
    return color;
}

// ---------------------------------------------------------------- the views' edit path

ZpEqualizerBandViews::ZpEqualizerBandViews(ZpEqualizerAudioEffectPlugin& effect)
    : mEffect(effect)
{
    // The qualified call states that only this base's part runs, as the derived object does not
    // exist yet. It fills the copies before a derived constructor builds controls on them; no
    // control is bound at this point, so nothing is repainted.
    ZpEqualizerBandViews::Refresh();
}

void ZpEqualizerBandViews::Refresh()
{
    ZpEqualizerPluginProcessor& processor = mEffect.GetProcessor();
    {
        // The lock covers only the copying. The flags and the repaints below work on this view's
        // own data and need no lock.
        ZpOptionalLockGuard guard(processor.GetLock(), -1);
        const std::vector<Band>& bands = processor.GetBands();
        // Bounded by both sizes: if the processor holds fewer bands, the remaining copies keep
        // what they had.
        for (size_t b = 0; b < bands.size() && b < std::size(mShown); b++)
            mShown[b] = bands[b];
    }
    // The check boxes use their own char storage, so the flags are carried over separately and any
    // non-zero flag becomes 1.
    for (size_t b = 0; b < std::size(mShown); b++)
        for (int32_t h = 0; h < R::kHarmonics; h++)
            mShownHarmonics[b][h] = mShown[b].harmonicEnabled[h] != 0 ? 1 : 0;
    // The controls refer to the copies, whose addresses never change, so a repaint is enough to
    // show the new values.
    for (const Binding& binding : mBindings)
        binding.control->Repaint();
}

void ZpEqualizerBandViews::Bind(ZpControl* control, int32_t band, ZpEqualizerBandField field, int32_t harmonic)
{
    // The pointer is not owned here. One control stands for one field, because the lookup in
    // ControlEdited stops at the first match.
    mBindings.push_back(Binding{control, band, field, harmonic});
}

void ZpEqualizerBandViews::ControlEdited(ZpControl* control)
{
    for (const Binding& binding : mBindings)
        if (binding.control == control)
        {
            FieldEdited(binding.band, binding.field, binding.harmonic);
            return;
        }
}

// Takes the value from the copy, so code that changes a band must set the copy first and then call
// this. A band outside the range ends the call without informing anyone.
void ZpEqualizerBandViews::FieldEdited(int32_t band, ZpEqualizerBandField field, int32_t harmonic)
{
    using F = ZpEqualizerBandField;
    ZpEqualizerPluginProcessor& processor = mEffect.GetProcessor();
    if (band < 0 || band >= ZpEqualizerBands::kBands)
        return;
    {
        // The lock is released at the end of this block, before the host, the filters and the
        // other views are called.
        ZpOptionalLockGuard guard(processor.GetLock(), -1);
        std::vector<Band>& bands = processor.GetBands();
        if (static_cast<size_t>(band) >= bands.size())
            return;
        // Only the edited field is written. Copying the whole band would overwrite a change made
        // elsewhere that this view has not shown yet.
        Band& to = bands[static_cast<size_t>(band)];
        const Band& from = mShown[band];
        switch (field)
        {
        case F::kEnabled:
            to.enabled = from.enabled;
            break;
        case F::kFrequency:
            // Numeric fields are clamped on the way in, so a copy outside its range never reaches
            // the filters: a q of 1.3 is stored as 1.0. The refresh that follows then shows the
            // stored value.
            to.x = std::clamp(from.x, R::kMinX, R::kMaxX);
            break;
        case F::kQ:
            to.q = std::clamp(from.q, 0.0, 1.0);
            break;
        case F::kGain:
            to.y = std::clamp(from.y, R::kMinGain, R::kMaxGain);
            break;
        case F::kType:
            to.type = std::clamp(from.type, 0, kZpEqTypeCount - 1);
            break;
        case F::kOrder:
            to.order = std::clamp(from.order, 0, R::kMaxOrder);
            break;
        case F::kDepth:
            to.harmonicsDepth = std::clamp(from.harmonicsDepth, -1.0, 1.0);
            break;
        case F::kMaxCount:
            // Zero is accepted here, although the window's own tracker starts at 1.
            to.harmonicsMaxCount = std::clamp(from.harmonicsMaxCount, 0, R::kHarmonics);
            break;
        case F::kSemitones:
            to.harmonicsSemitones = std::clamp(from.harmonicsSemitones, R::kMinSemitones, R::kMaxSemitones);
            break;
        case F::kHarmonic:
            // The flag comes from the check boxes' storage rather than from the band copy, because
            // that is where a box writes.
            if (harmonic >= 0 && harmonic < R::kHarmonics)
                to.harmonicEnabled[harmonic] = mShownHarmonics[band][harmonic] != 0 ? 1 : 0;
            break;
        }
    }
    // The host hears the values that moved before the filters change (the harmonic flags, order and
    // count are no host parameters: the rebuild tells the host that processing changed).
    processor.GetAutomation().SendBandAutomation(band);
    processor.UpdateFilters();
    // Comes last so that views refreshing on this event find the field stored and the filters
    // already rebuilt. The view that made the edit is refreshed the same way.
    processor.BandsChanged();
}

// ---------------------------------------------------------------- the band window

ZpEqualizerBandWindow::ZpEqualizerBandWindow(ZpEqualizerAudioEffectPlugin& effect, int32_t band, ZpControl* owner)
    : ZpControl(nullptr, ZpString("EqSettings"))
    , ZpEqualizerBandViews(effect)
    , mBand(std::clamp(band, 0, ZpEqualizerBands::kBands - 1))
{
    // Bands count from 0 and the title from 1, so band 0 opens as "Band 1 settings".
    CreateWindow(owner, ZpFormat(Tr("Band {0} settings"), mBand + 1), false, ZpPoint{0, 0}, ZpSize{1, 1});
    SetFlag(kCloseOnEscape, true);
    SetMinimalClientSize(340, 0);
    new ZpLayoutOccupyBorder(this, 8, 8, 8, 8);
    BuildTypeButtons();
    BuildGeneral();
    BuildHarmonics();
    // Needs the buttons from BuildTypeButtons, which are created empty and get their captions,
    // pictures and pressed state here.
    RefreshTypeButtons();
    // The keys start on the band's own type.
    mTypeButtons[Shown(mBand).type]->SetFocus();
    // Connected last, because a refresh writes to the type buttons and those pointers are null
    // until they are built.
    effect.GetProcessor().GetBandsChangedEvent().Connect(this, &ZpEqualizerBandWindow::OnBandsChanged);
}

// Bases are destroyed in reverse order, so the copies and bindings go before the ZpControl part.
// Events must be cut in this body, while both are still whole.
ZpEqualizerBandWindow::~ZpEqualizerBandWindow()
{
    // The handlers use the copies that go with this object.
    DisconnectEvents();
}

int32_t ZpEqualizerBandWindow::Open(ZpEqualizerAudioEffectPlugin& effect, int32_t band, ZpControl* owner)
{
    // The window lives until the modal run returns; the result is taken before the pointer
    // destroys it.
    auto window = std::make_unique<ZpEqualizerBandWindow>(effect, band, owner);
    return ZpGetEditorPrompts().RunModal(*window, owner);
}

void ZpEqualizerBandWindow::BuildTypeButtons()
{
    ZpPanel* panel = AddGroup(this, "bandtype", "Filter type");
    auto* grid = new ZpLayoutGrid(panel, 2, 0);
    for (int32_t type = 0; type < kZpEqTypeCount; type++)
    {
        auto* button = new ZpButton(panel, ZpString("type") + ZpString::FromInteger(type), ZpContent(), this,
                                    &ZpEqualizerBandWindow::OnTypeClick);
        button->SetSwitchable(true);
        button->SetLayoutBorder(2, 2);
        grid->AddControlDefault(button);
        // The first type gets the space of both columns, so that the other eight pair up in four
        // rows.
        if (type == 0)
            grid->SetControlSpace(button, 2, true);
        // The array index is the type number, which OnTypeClick relies on to turn a button back
        // into a type.
        mTypeButtons[type] = button;
    }
}

void ZpEqualizerBandWindow::BuildGeneral()
{
    ZpPanel* panel = AddGroup(this, "settings", "General");
    // This has to be a reference: the values below are bound to these fields, and a local copy
    // would be gone when the method returns.
    Band& shown = Shown(mBand);

    auto* frequency = new ZpValueFrequencyLog(ZpValueRef<double>::Of(shown.x), R::kMinX, R::kMaxX);
    // Spreads the defaults over the logarithmic range in eighths. Between 20 Hz and 20 kHz band 0
    // gets about 47 Hz, and band 3, at one half, about 632 Hz.
    frequency->SetDefaultNumber(R::kMinX + (R::kMaxX - R::kMinX) * (mBand + 1) * 0.125);
    mFrequency = new ZpTracker(panel, ZpString("freq"), frequency, true);
    mFrequency->SetHelpText(Tr("<name>Frequency</name> defines band central frequency, which has different meaning "
                               "depending of filter type."));
    Bind(mFrequency, mBand, ZpEqualizerBandField::kFrequency);

    mQ = new ZpTracker(panel, ZpString("Q"), new ZpEqualizerValueQ(ZpValueRef<double>::Of(shown.q)), true);
    mQ->SetHelpText(Tr("<name>Q</name> defines bandwidth. Note that Q is an engineering term and the higher it is, "
                       "the lower the bandwidth. Therefore our implementation is trying to be more user-friendly, "
                       "and by increasing the value (thus to the right), the bandwidth is increased as well. The "
                       "editor still displays the Q value correctly."));
    Bind(mQ, mBand, ZpEqualizerBandField::kQ);

    auto* gain = new ZpValueDouble(ZpValueRef<double>::Of(shown.y), R::kMinGain, R::kMaxGain);
    gain->SetDisplayPattern(ZpString("{+0.2} dB"));
    gain->SetDefaultNumber(0.0);
    mGain = new ZpTracker(panel, ZpString("Gain"), gain, true);
    mGain->SetHelpText(Tr("<name>Gain</name> defines how the particular frequencies are amplified or attenuated. "
                          "This parameter is used only by peak and shelf filters."));
    Bind(mGain, mBand, ZpEqualizerBandField::kGain);

    auto* order = new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(shown.order), kOrderTexts, 8);
    mOrder = new ZpSwitcher(panel, ZpString("Order"), order, true);
    mOrder->SetHelpText(Tr("<name>Order</name> can potentially duplicate some of the filters creating steeper ones. "
                           "By default, the order is 12 dB/oct using 2-pole filters. By specifying 24 dB/oct the "
                           "plugin uses 4-pole filters instead etc."));
    Bind(mOrder, mBand, ZpEqualizerBandField::kOrder);

    auto* grid = new ZpLayoutGrid(panel, 2, 0);
    const std::pair<ZpControl*, const char*> rows[] = {
        {mFrequency, "Frequency"}, {mQ, "Q"}, {mGain, "Gain"}, {mOrder, "Order"}};
    for (const auto& [control, label] : rows)
    {
        // The connection brings the edit to OnChanged, and the earlier Bind tells which field it
        // belongs to. With either one missing the edit would stay in the copy.
        control->GetNotifyEvent().Connect(this, &ZpEqualizerBandWindow::OnChanged);
        AddRow(grid, control, label);
    }
}

void ZpEqualizerBandWindow::BuildHarmonics()
{
    ZpPanel* panel = AddGroup(this, "Harmonics", "Harmonics");
    panel->SetHelpText(Tr("<name>Harmonics panel</name> contains parameters of harmonics - cloned bands created at "
                          "defined higher frequencies. This is often useful to remove natural noises, which usually "
                          "bring some harmonics with them etc."));
    Band& shown = Shown(mBand);

    auto* depth = new ZpValueDouble(ZpValueRef<double>::Of(shown.harmonicsDepth), -1.0, 1.0);
    depth->SetDisplayPattern(ZpString("{0;.2}"));
    depth->SetDefaultNumber(0.0);
    mDepth = new ZpTracker(panel, ZpString("Depth"), depth, true);
    mDepth->SetHelpText(Tr("<name>Depth</name> defines gain of the created harmonics. With maximum depth, all "
                           "harmonics will have the same gain as the original band. Lower value makes higher "
                           "harmonics have lower gain. Negative depth may even make one have positive and the other "
                           "negative gain and is particulary useful for creative effects."));
    Bind(mDepth, mBand, ZpEqualizerBandField::kDepth);

    // The stored count is bound directly, so the number shown is the number of harmonics, from 1
    // up to kHarmonics, which is also the default.
    auto* count = new ZpValueInt(ZpValueRef<int32_t>::Of(shown.harmonicsMaxCount), 1, R::kHarmonics);
    count->SetDefaultNumber(R::kHarmonics);
    mMaxCount = new ZpTracker(panel, ZpString("maxcount"), count, true);
    mMaxCount->SetHelpText(Tr("<name>Maximal count</name> defines maximum number of harmonics created."));
    Bind(mMaxCount, mBand, ZpEqualizerBandField::kMaxCount);

    auto* semitones = new ZpValueDouble(ZpValueRef<double>::Of(shown.harmonicsSemitones), R::kMinSemitones,
                                        R::kMaxSemitones);
    semitones->SetDisplayPattern(ZpString("{0;.2}"));
    semitones->SetDefaultNumber(12.0);
    mSemitones = new ZpTracker(panel, ZpString("Semitones"), semitones, true);
    mSemitones->SetHelpText(Tr("<name>Semitones</name> defines frequency of the harmonics. For example if the band "
                               "is at 100Hz and number of semitones is 12 (default), then the first harmonic will be "
                               "at 200Hz (12 semitones higher), second at 400Hz etc."));
    Bind(mSemitones, mBand, ZpEqualizerBandField::kSemitones);

    auto* grid = new ZpLayoutGrid(panel, 2, 0);
    const std::pair<ZpTracker*, const char*> rows[] = {
        {mDepth, "Depth"}, {mMaxCount, "Maximal count"}, {mSemitones, "Semitones"}};
    for (const auto& [tracker, label] : rows)
    {
        tracker->GetNotifyEvent().Connect(this, &ZpEqualizerBandWindow::OnChanged);
        AddRow(grid, tracker, label);
    }

    auto* boxes = new ZpContainer(panel, ZpString("Harmonics"));
    (new ZpLayoutTop(panel))->AddControl(boxes);
    for (int32_t h = 0; h < R::kHarmonics; h++)
    {
        // Label, control name and flag index are all h, counted from 0. The box writes to
        // mShownHarmonics, which FieldEdited reads for kHarmonic.
        auto* box = new ZpCheckBox(boxes, ZpString::FromInteger(h), ZpContent(ZpString::FromInteger(h)),
                                   ZpStorageRef<char>(&mShownHarmonics[mBand][h]));
        if (h == 0)
            box->SetHelpText(Tr("<name>Harmonics checkboxes</name> are useful to manually turn on/off particular "
                                "harmonics."));
        box->GetNotifyEvent().Connect(this, &ZpEqualizerBandWindow::OnChanged);
        (new ZpLayoutLeft(boxes))->AddControl(box);
        Bind(box, mBand, ZpEqualizerBandField::kHarmonic, h);
        mHarmonics[h] = box;
    }
}

// Rebuilds all captions, not just the pressed state, because the slope in them changes with the
// band's order.
void ZpEqualizerBandWindow::RefreshTypeButtons()
{
    const Band& shown = Shown(mBand);
    const ZpString separator("<p><i>");
    for (int32_t type = 0; type < kZpEqTypeCount; type++)
    {
        // The slope, where the type has one, stands in italics below the name.
        mTypeCaptions[type] = ZpString("<tr><td autosize=1><img number=0><td><b>") +
                              ZpFormatFilterTypeName(type, shown.order + 1, separator);
        ZpContent content;
        content.Edit().SetSTML(mTypeCaptions[type]);
        // Image 0 here is the one the caption's img tag refers to by number, so the two must
        // agree.
        ZpAddSTMLContentImage(content.Edit(), 0, ZpEqualizerTypeImage(type));
        mTypeButtons[type]->SetContent(content);
        mTypeButtons[type]->SetSwitched(type == shown.type);
    }
}

void ZpEqualizerBandWindow::Refresh()
{
    // The copies must be renewed first, since the captions and the pressed button are read from
    // them.
    ZpEqualizerBandViews::Refresh();
    RefreshTypeButtons();
}

void ZpEqualizerBandWindow::ChooseType(int32_t type)
{
    // The copy is set first because FieldEdited reads the type from it. Choosing the type the band
    // already has takes the same path and also closes the window.
    Shown(mBand).type = std::clamp(type, 0, kZpEqTypeCount - 1);
    FieldEdited(mBand, ZpEqualizerBandField::kType);
    EndModal(1);
}

void ZpEqualizerBandWindow::OnChanged(const ZpOnNotifyParams& params)
{
    // A sender that is not a control becomes null, matches no binding and is ignored.
    ControlEdited(dynamic_cast<ZpControl*>(params.sender));
}

void ZpEqualizerBandWindow::OnBandsChanged(const ZpOnNotifyParams&)
{
    Refresh();
}

void ZpEqualizerBandWindow::OnTypeClick(const ZpOnClickParams& params)
{
    for (int32_t type = 0; type < kZpEqTypeCount; type++)
        if (params.sender == mTypeButtons[type])
        {
            ChooseType(type);
            // ChooseType has already ended the modal run, so nothing more is done with the window
            // here.
            return;
        }
}
