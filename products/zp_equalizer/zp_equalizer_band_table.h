#pragma once
// The band table below the equalizer's graph: one row per band with an on/off button (the band's
// colour and number), a type button that opens the band window, and trackers for the frequency,
// the Q, the gain and the harmonics depth. It edits and follows the bands as the band window does.

#include "gui/controls/zp_statics.h"
#include "products/zp_equalizer/zp_equalizer_band_window.h"

class ZpLayoutGrid;

class ZpEqualizerBandTable : public ZpContainer, public ZpEqualizerBandViews
{
public:
    // The table inside parent (the editor's "Bands" panel), named "bandtable"; the caller places it.
    ZpEqualizerBandTable(ZpControl* parent, ZpEqualizerAudioEffectPlugin& effect);
    ~ZpEqualizerBandTable() override;

    ZpButton* GetEnableButton(int32_t band) const { return mRows[band].enable; }
    ZpButton* GetTypeButton(int32_t band) const { return mRows[band].type; }
    ZpTracker* GetFrequencyTracker(int32_t band) const { return mRows[band].frequency; }
    ZpTracker* GetQTracker(int32_t band) const { return mRows[band].q; }
    ZpTracker* GetGainTracker(int32_t band) const { return mRows[band].gain; }
    ZpTracker* GetHarmonicsTracker(int32_t band) const { return mRows[band].harmonics; }
    // The type each type button shows.
    int32_t GetShownType(int32_t band) const { return mRows[band].shownType; }

    // The copies, the controls and the type buttons' pictures.
    void Refresh() override;
    // The band window of a band over this table's window (what a type button does).
    void OpenBandWindow(int32_t band);

private:
    struct Row
    {
        ZpButton* enable = nullptr;
        ZpButton* type = nullptr;
        ZpTracker* frequency = nullptr;
        ZpTracker* q = nullptr;
        ZpTracker* gain = nullptr;
        ZpTracker* harmonics = nullptr;
        int32_t shownType = -1;
        int32_t shownEnabled = -1;
    };
    void BuildRow(ZpLayoutGrid* grid, int32_t band);
    void RefreshTypeButtons();
    void OnChanged(const ZpOnNotifyParams& params);
    void OnEnableClick(const ZpOnClickParams& params);
    void OnTypeClick(const ZpOnClickParams& params);
    void OnBandsChanged(const ZpOnNotifyParams& params);

    Row mRows[ZpEqualizerBands::kBands];
};
