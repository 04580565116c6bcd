#pragma once
// The tuner product: the audio passes unchanged; the first channel's pitch becomes a note name,
// its deviation in cents, the frequency and a history of the last 20 notes, as the page that the
// editor's display shows.

#include "core/zp_lock.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/common/zp_pitch_detector.h"

#include <vector>

class ZpTunerAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    static constexpr int32_t kHistoryLength = 20;

    struct Note
    {
        int32_t index; // 60 is the reference pitch
        int32_t cents; // -50 to 50
        const char* name;
    };

    ZpTunerAudioEffectPlugin();

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void ProcessUpdate() override;
    // The display: a static "Log" that fills the panel and shows the page.
    void CreateEditor(void* panel) override;
    void EditorClosed(void* panel) override;

    // Note index (nearest, halves upwards) and cents of a frequency above 0.
    static Note NoteOf(double frequency);
    // From the current estimate (nothing while it is 0), the history and the page, which becomes
    // the display's styled-text content; true when the page was rebuilt. Under the display lock,
    // never the processing lock: the estimate is published atomically, and a block would wait for
    // the formatting.
    bool Refresh();
    // Sets or clears the display the page goes to (the editor's); under the display lock.
    void SetDisplay(void* display);
    const ZpString& GetPage() const { return mPage; }
    const std::vector<ZpString>& GetHistory() const { return mHistory; }
    ZpPitchDetectorFFT& GetDetector() { return mDetector; }

private:
    int32_t mChannels = 0;
    int32_t mRate = 0;
    ZpPitchDetectorFFT mDetector;
    // The display, the history and the page, for the editor's threads; the audio thread reads none.
    ZpLock mDisplayLock;
    void* mDisplay = nullptr;
    std::vector<ZpString> mHistory;
    ZpString mPage;
};

// The product's interface function.
extern "C" intptr_t ZpTunerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
