/*
 * Checks how modulators are written to XML items and read back: fresh and fully changed settings,
 * values out of range, older layouts, unknown target keys, the clipboard and failing allocations.
 * The tests build an item by hand or with Store(item, true), load it with Store(item, false), and
 * then look at single fields or compare whole documents as text. ChangeEverything supplies the
 * changed modulator for the round trip, the clipboard and the failure test.
 */
#include "products/common/zp_modulator.h"

#include "core/zp_exception.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "products/common/zp_modulator_fixture.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives the whole item as one string, so that two documents can be compared in a single check. The
// size is passed along with the data, so the conversion needs no terminating zero in the stream.
ZpString TextOf(ZpXmlItem& item)
{
    ZpMemoryStream stream;
    item.SaveToStream(stream, false, "UTF-8");
    return ZpString::FromUTF8(
        std::string_view(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize())));
}

ZpXmlItem* Sub(ZpXmlItem& item, const char* name)
{
    return item.FindSubItem(name);
}

TEST(ZpLFOStore, FreshModulatorWritesOnlyWhatDiffersFromTheStorageDefaults)
{
    ZpLFO lfo;
    ZpXmlItem item("LFO0");
    lfo.Store(&item, true);
    EXPECT_EQ(item.GetAttribute("Mode", ""), ZpString("Normal"));
    EXPECT_FALSE(item.HasAttribute("Enabled"));
    EXPECT_FALSE(item.HasAttribute("Frequency"));
    ASSERT_NE(Sub(item, "Envelope"), nullptr);
    ZpXmlItem& e = *Sub(item, "Envelope");
    // Written although the modulator is fresh, because the storage default differs: a missing
    // "Project" reads as true, while a new modulator has it off. In the same way a missing pitch
    // "Threshold" reads as 0.0 and not as the 0.1 of a new one.
    EXPECT_EQ(e.GetAttribute("Project", ""), ZpString("0"));
    EXPECT_EQ(e.GetAttribute("FollowerMode", ""), ZpString("Logarithmic"));
    EXPECT_FALSE(e.HasAttribute("Attack"));
    EXPECT_FALSE(e.HasAttribute("BandPassQ"));
    ZpXmlItem& a = *Sub(item, "AudioEnvelope");
    EXPECT_EQ(a.GetAttribute("Project", ""), ZpString("0"));
    EXPECT_EQ(a.GetAttribute("RMSLength", ""), ZpString("0.01"));
    EXPECT_EQ(a.GetAttribute("Threshold", ""), ZpString("MIDI"));
    EXPECT_FALSE(a.HasAttribute("ThresholdOn"));
    EXPECT_EQ(Sub(item, "Random")->GetAttribute("Project", ""), ZpString("0"));
    EXPECT_EQ(Sub(item, "Pitch")->GetAttribute("Threshold", ""), ZpString("0.1"));
    EXPECT_FALSE(Sub(item, "Pitch")->HasAttribute("Accuracy"));
    EXPECT_EQ(Sub(item, "MIDIReset")->GetAttributeCount(), 0);
    EXPECT_NE(Sub(item, "Parameter"), nullptr);
}

// Moves settings of every source away from their initial values, so that one lost on the way shows
// up later. The two targets end up with the keys "p2" and "p3", so the plug-in of the modulator
// that loads them needs at least four parameters for both to resolve.
void ChangeEverything(ZpLFO& lfo)
{
    lfo.Enabled.mBoolean.mValue = 1;
    lfo.Frequency.mReal.mValue = 0.37;
    lfo.HiSpeed = true;
    lfo.SideChain = true;
    lfo.mode = kZpLFOPitch;
    lfo.midiReset = ZpLFO::MIDIReset{ZpRelaxed<bool>{true}, 0.2, 0.9, 0.3, 5};
    lfo.follower.LFOModulation.mReal.mValue = 0.1;
    lfo.follower.Attack.mReal.mValue = 0.2;
    lfo.follower.Release.mReal.mValue = 0.3;
    lfo.follower.Project = true;
    lfo.follower.Maximize = true;
    lfo.follower.FollowerMode = kZpFollowerSquared;
    lfo.follower.LevelMin.mReal.mValue = -70;
    lfo.follower.LevelMax.mReal.mValue = -3;
    lfo.follower.BandPassMin.mReal.mValue = 2.5;
    lfo.follower.BandPassQ.mReal.mValue = 3.25;
    lfo.envelope.adsr.settings[ZpADSR::kAttack] = 0.5;
    lfo.envelope.TriggerMode = kZpEnvelopeTriggerAudio;
    lfo.envelope.ThresholdOn.mReal.mValue = 0.7;
    lfo.envelope.RMSLength.mReal.mValue = 0.05;
    lfo.random.Speed.mReal.mValue = -3.5;
    lfo.random.Smoothness.mReal.mValue = 0.25;
    lfo.pitch.ShiftOctaves.mInteger.mValue = -2;
    lfo.pitch.ShiftSemitones.mInteger.mValue = 7;
    lfo.pitch.Accuracy.mReal.mValue = 0.1;
    lfo.pitch.AutoTuneEnable = true;
    lfo.shape.value = 3.0;
    // Setting the value alone does not render the shape's table; Update does.
    lfo.shape.Update();
    lfo.sync.SetEnabled(true);
    lfo.sync.SetLength(4);
    ZpLFOParameter& t = lfo.GetTarget(0);
    // Only the key changes here. The index follows when keys are resolved, which the round trip
    // checks after its load.
    t.mKey = "p2";
    t.mRangeMode = kZpRangeDownOnly;
    t.Value.mReal.mValue = 0.1 + 0.2; // no short decimal form
    t.Invert = true;
    t.ValueBackup = 0.625;
    lfo.AddTarget(0, 1);
    lfo.GetTarget(1).mKey = "p3";
    lfo.GetTarget(1).UseFirstRange = true;
    lfo.GetTarget(1).ShapeEnabled = true;
    lfo.GetTarget(1).Shape.AddPoint(0.5, 0.8);
    lfo.GetTarget(1).Shape.Sort();
}

TEST(ZpLFOStore, RoundTripReproducesEverySettingAndTarget)
{
    ZpModulatorTestPlugin plugin(4);
    ZpLFO lfo(&plugin);
    ChangeEverything(lfo);
    ZpXmlItem first("LFO0");
    lfo.Store(&first, true);
    ZpLFO back(&plugin);
    back.Store(&first, false);
    ZpXmlItem second("LFO0");
    back.Store(&second, true);
    // Equal texts show that the load dropped nothing the first document held. A setting that was
    // never written would be missing from both and pass unnoticed, which is why single fields are
    // checked below as well.
    EXPECT_EQ(TextOf(first), TextOf(second));
    EXPECT_EQ(back.mode, kZpLFOPitch);
    EXPECT_EQ(back.GetTargetCount(), 2);
    EXPECT_EQ(back.GetTarget(0).mIndex, 2); // keys resolved after the load
    EXPECT_EQ(back.GetTarget(1).mIndex, 3);
    // Compared exactly: 0.1 + 0.2 is 0.30000000000000004 as a double, so a text rounded to fewer
    // digits would read back as 0.3 and fail here.
    EXPECT_EQ(back.GetTarget(0).GetValue(), 0.1 + 0.2);
    EXPECT_EQ(back.GetTarget(0).ValueBackup, 0.625);
    EXPECT_TRUE(back.mEnabledSwitch);
    EXPECT_EQ(back.follower.FollowerMode, kZpFollowerSquared);
    EXPECT_EQ(back.envelope.adsr.settings[ZpADSR::kAttack], 0.5);
    EXPECT_EQ(back.pitch.ShiftSemitones.mInteger.mValue, 7);
    EXPECT_EQ(back.sync.GetLength(), 4);
    EXPECT_EQ(back.shape.value, 3.0);
    EXPECT_EQ(back.midiReset.channel, 5);

    // The copy operator gives the same document.
    ZpLFO copy(&plugin);
    copy = lfo;
    ZpXmlItem third("LFO0");
    copy.Store(&third, true);
    EXPECT_EQ(TextOf(first), TextOf(third));
}

TEST(ZpLFOStore, ReadValuesAreHeldInTheirRanges)
{
    ZpXmlItem item("LFO0");
    item.SetAttribute("Frequency", "-4");
    // Mode names are matched without regard to case.
    item.SetAttribute("Mode", "pItCh");
    ZpXmlItem* reset = item.AddSubItem("MIDIReset");
    reset->SetAttribute("Phase", "-0.5");
    reset->SetAttribute("MinVelocity", "7");
    reset->SetAttribute("Channel", "99");
    ZpXmlItem* env = item.AddSubItem("Envelope");
    env->SetAttribute("BandPassQ", "0");
    env->SetAttribute("Attack", "nan");
    env->SetAttribute("LevelMin", "-1e308");
    // An unknown name falls back to the linear follower, not to the logarithmic one a fresh
    // modulator starts with.
    env->SetAttribute("FollowerMode", "sideways");
    ZpXmlItem* random = item.AddSubItem("Random");
    random->SetAttribute("Speed", "1e300");
    ZpXmlItem* pitch = item.AddSubItem("Pitch");
    pitch->SetAttribute("Accuracy", "-3");
    // Too large for 32 bits. Cut down to them it would become -1097262572 and could not end at the
    // upper limit, so the 10 expected below shows that the number is limited before it is
    // narrowed.
    pitch->SetAttribute("ShiftOctaves", "123456789012");
    pitch->SetAttribute("MinFrequency", "inf");
    ZpXmlItem* audio = item.AddSubItem("AudioEnvelope");
    audio->SetAttribute("PhaseShift", "-2");

    ZpLFO lfo;
    lfo.Store(&item, false);
    EXPECT_EQ(lfo.mode, kZpLFOPitch);
    EXPECT_EQ(lfo.Frequency.mReal.mValue, 0.001);
    EXPECT_EQ(lfo.midiReset.phase, 0.0);
    EXPECT_EQ(lfo.midiReset.minVelocity, 1.0);
    EXPECT_EQ(lfo.midiReset.channel, 16);
    EXPECT_EQ(lfo.follower.BandPassQ.mReal.mValue, 0.05);
    EXPECT_EQ(lfo.follower.Attack.mReal.mValue, 0.0); // no number reads as 0
    EXPECT_EQ(lfo.follower.LevelMin.mReal.mValue, -120.0);
    EXPECT_EQ(lfo.follower.FollowerMode, kZpFollowerLinear);
    EXPECT_EQ(lfo.random.Speed.mReal.mValue, 10.0);
    EXPECT_EQ(lfo.pitch.Accuracy.mReal.mValue, 0.0);
    EXPECT_EQ(lfo.pitch.ShiftOctaves.mInteger.mValue, 10);
    // Frequencies are kept as log10 of hertz, so 20 Hz is about 1.301. The text "inf" ends there
    // and not at the top of the range.
    EXPECT_EQ(lfo.pitch.MinFrequency.mReal.mValue, std::log10(20.0));
    EXPECT_EQ(lfo.envelope.PhaseShift.mReal.mValue, 0.0);
    // Storage defaults that differ from the construction ones: RMSLength 0.5 is held at 0.1.
    EXPECT_EQ(lfo.envelope.RMSLength.mReal.mValue, 0.1);
    EXPECT_EQ(lfo.pitch.Threshold.mReal.mValue, 0.0);
    EXPECT_TRUE(lfo.follower.Project && lfo.envelope.Project && lfo.random.Project);
    // The overlap the pitch source gives stays within 0.7 .. 0.999 and the block runs finite.
    ZpHostTimeInfo t;
    // The random source multiplies the position by 2^Speed, a factor of 1024 at the Speed of 10
    // held above, so this tries a huge product as well as a huge position.
    t.mSongPosition = 1e300;
    float zero[256] = {};
    // Two main channels share the silent buffer; the other 14 slots, the side chain's among them,
    // are null.
    float* in[16] = {zero, zero};
    for (int32_t m = kZpLFONormal; m <= kZpLFOPitch; ++m)
    {
        lfo.mode = m;
        EXPECT_TRUE(std::isfinite(lfo.Process(&t, in, 256, 2, false))) << m;
    }
    // Accuracy was held at 0, which gives 0.999 - 0.299 x 1 = 0.7, the lower end. The unlimited -3
    // would have given 0.999 - 0.299 x 16 = -3.785.
    EXPECT_GE(lfo.pitch.detector.GetOverlap(), 0.7);
}

TEST(ZpLFOStore, OlderDocuments)
{
    // "Envelope" Enabled without "Mode" chooses the follower, or Normal when 0.
    for (const char* flag : {"1", "0"})
    {
        ZpXmlItem item("LFO0");
        item.AddSubItem("Envelope")->SetAttribute("Enabled", flag);
        ZpLFO lfo;
        // Starts from a mode that neither flag leads to, so both passes have to change it.
        lfo.mode = kZpLFORandom;
        lfo.Store(&item, false);
        EXPECT_EQ(lfo.mode, flag[0] == '1' ? kZpLFOEnvelope : kZpLFONormal);
    }
    // Without "Parameter" elements the single target is read from the element itself.
    ZpModulatorTestPlugin plugin(4);
    ZpLFO lfo(&plugin);
    // A second target beforehand shows that the load replaces the list and does not add to it.
    lfo.AddTarget(0, 2);
    ZpXmlItem item("LFO0");
    item.SetAttribute("ParameterName", "p3");
    item.SetAttribute("Value", "0.25");
    // Despite its name, this attribute holds the number of the range mode; 4 is the interval mode.
    item.SetAttribute("FullRange", "4");
    lfo.learning = true;
    lfo.Store(&item, false);
    ASSERT_EQ(lfo.GetTargetCount(), 1);
    EXPECT_EQ(lfo.GetTarget(0).mIndex, 3);
    EXPECT_EQ(lfo.GetTarget(0).GetValue(), 0.25);
    EXPECT_EQ(lfo.GetTarget(0).mRangeMode, kZpRangeInterval);
    EXPECT_FALSE(lfo.learning);
}

TEST(ZpLFOStore, UnknownTargetKeysAreKeptButSkipped)
{
    ZpModulatorTestPlugin plugin(4);
    ZpLFO lfo(&plugin);
    ZpXmlItem item("LFO0");
    item.SetAttribute("Enabled", "1");
    item.AddSubItem("Parameter")->SetAttribute("ParameterName", "elsewhere");
    item.AddSubItem("Parameter")->SetAttribute("ParameterName", "p1");
    lfo.Store(&item, false);
    ASSERT_EQ(lfo.GetTargetCount(), 2);
    EXPECT_EQ(lfo.GetTarget(0).mIndex, -1);
    EXPECT_EQ(lfo.GetTarget(1).mIndex, 1);
    // Runs with neither host time nor audio buffers. The single write in the log belongs to "p1";
    // the target with index -1 was passed over without stopping the one after it.
    lfo.Process(nullptr, nullptr, 64, 2, false);
    ASSERT_EQ(plugin.mValues->mWrites.size(), 1u);
    EXPECT_EQ(plugin.mValues->mWrites[0].index, 1);
    // Stored again unchanged, so that the key resolves where the parameter exists.
    ZpXmlItem again("LFO0");
    lfo.Store(&again, true);
    EXPECT_EQ(again.FindSubItem("Parameter")->GetAttribute("ParameterName", ""), ZpString("elsewhere"));
}

TEST(ZpLFOStore, ClipboardCopyAndPaste)
{
    ZpModulatorTestPlugin plugin(4);
    ZpLFO a(&plugin), b(&plugin);
    ChangeEverything(a);
    a.phase = 0.4;
    a.CopyToClipboard();
    b.phase = 0.9;
    // Gives b a sample rate of its own before the paste; a never gets one here. The follower's
    // coefficient can then be checked against b's rate.
    b.InitProcessing(48000.0);
    b.envelope.held = 1;
    b.envelope.play.position = 123.0;
    b.follower.level = 0.3;
    const ZpLFOParameter* first = &b.GetTarget(0);
    b.PasteFromClipboard();
    // The pasted settings were swapped in: the first target object stays, host adapters read it.
    EXPECT_EQ(&b.GetTarget(0), first);
    // Settings, not the running state.
    EXPECT_EQ(b.envelope.held, 1);
    EXPECT_EQ(b.envelope.play.position, 123.0);
    EXPECT_EQ(b.follower.level, 0.3);
    // 0.2 s at 48000 Hz is 9600 samples, so the coefficient is exp(-1/9600), about 0.999896. It
    // has to be worked out again during the paste, as no InitProcessing follows it.
    EXPECT_NEAR(b.follower.attackCoefficient, std::exp(-1.0 / (48000.0 * 0.2)), 1e-12); // the pasted attack
    // Both items carry the same name, so the texts can differ only through the settings.
    ZpXmlItem x("Modulator"), y("Modulator");
    a.Store(&x, true);
    b.Store(&y, true);
    EXPECT_EQ(TextOf(x), TextOf(y));
    EXPECT_EQ(b.phase, 0.9); // settings, not the running state
    EXPECT_EQ(b.GetTarget(1).mIndex, 3);
}

TEST(ZpLFOStore, AFailedStoreFailsTheSave)
{
    ZpModulatorTestPlugin plugin(4);
    ZpLFO a(&plugin), b(&plugin);
    ChangeEverything(a);
    ZpLFO* lfos[2] = {&a, &b};
    ZpXmlItem good("settings");
    ZpStoreLFOs(lfos, 2, &good, true);
    const ZpString goodText = TextOf(good);
    ASSERT_NE(good.FindSubItem("LFOs"), nullptr);
    ASSERT_NE(good.FindSubItem("LFOs")->FindSubItem("LFO1"), nullptr);

    // Every allocation failure on the way throws and leaves the previous modulators in place; the
    // store never returns with the state half made.
    const int64_t allocations = ZpCountingHooks::RunWithFailures([&]() {
        ZpXmlItem settings("settings");
        // The attribute marks the old element, so that it can be told from a newly stored one of
        // the same name.
        settings.AddSubItem("LFOs")->SetAttribute("previous", "1");
        try
        {
            ZpStoreLFOs(lfos, 2, &settings, true);
        }
        catch (const ZpException&)
        {
            ZpXmlItem* kept = settings.FindSubItem("LFOs");
            if (kept == nullptr || !kept->HasAttribute("previous") || settings.GetSubItemCount() != 1)
                ADD_FAILURE() << "a failed store changed the settings";
            // Passed on after the check, so that the surrounding run still sees the failure.
            throw;
        }
        ZpXmlItem* all = settings.FindSubItem("LFOs");
        // After a success the new element must have taken the old one's place: one "LFOs" in the
        // settings, two modulators in it and no mark. This stands outside the try block, so its
        // own exception is not taken for a failed store.
        if (all == nullptr || all->GetSubItemCount() != 2 || all->HasAttribute("previous") ||
            settings.GetSubItemCount() != 1)
            ZpThrow("the store reported success without the modulators");
    });
    // With a count of zero no failure would have been tried, and the checks above would prove
    // nothing.
    EXPECT_GT(allocations, 0);

    // Loading the settings back gives both modulators as they were.
    ZpLFO c(&plugin), d(&plugin);
    ZpLFO* back[2] = {&c, &d};
    ZpStoreLFOs(back, 2, &good, false);
    ZpXmlItem again("settings");
    ZpStoreLFOs(back, 2, &again, true);
    EXPECT_EQ(TextOf(again), goodText);
}

} // namespace
