// The preset buttons of the graph windows and editors through the real preset window: every
// subject saves its current settings with Add (asking for a name when its store lists by name),
// lists them by name or by the picture it draws, and applies a listed preset again with Enter. The
// modal loops run on the headless window system, driven by scripted keys and clicks, and the store
// is checked in a fresh reading of its file.
#include "gui/lists/dialogs/zp_dialogs_fixture.h"

#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "graphics/zp_bitmap.h"
#include "gui/analyzer/zp_analyzer_settings_window.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/graphs/zp_areas_editor.h"
#include "gui/graphs/zp_color_editor.h"
#include "gui/graphs/zp_graph_presets.h"
#include "gui/graphs/zp_signal_generator_editor.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/lists/zp_list_box.h"
#include "plugin/editor/presets/zp_graph_preset_controls.h"
#include "plugin/editor/presets/zp_preset_document.h"
#include "plugin/editor/presets/zp_preset_window.h"
#include "plugin/editor/zp_plugin_editor.h"
#include "gui/window/zp_caption_button.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Text goes to UTF-8 bytes so that names can be compared with plain literals and printed by the
// test framework.
std::string U8(const ZpString& text)
{
    return text.ToUTF8String();
}

// Depth-first search that tests the control itself before its children, so the first match in
// child order wins. It returns null when no name matches.
ZpControl* Find(ZpControl* control, const char* name)
{
    if (control->GetName() == ZpString(name))
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); ++i)
        if (ZpControl* found = Find(control->GetChild(i), name))
            return found;
    return nullptr;
}

// One window or editor with presets: where its preset buttons are, a change of what its presets
// hold and that state as text.
struct Subject
{
    virtual ~Subject() = default;
    virtual ZpControl* Buttons() = 0;
    virtual void Change() = 0;
    // The text has to cover whatever Change alters, since the tests judge saving and loading by
    // comparing these strings alone.
    virtual std::string State() = 0;
};

// The fixture gives each test an application data folder of its own inside the base fixture's
// folder, so a store file is absent until the test or the preset window writes it.
class ZpGraphPresetWindowTest : public ZpDialogsTest
{
protected:
    void SetUp() override
    {
        ZpDialogsTest::SetUp();
        ZpRegisterListControls();
        mData = ZpString::FromUTF8((mFolder / "appdata").string());
        ZpCreatePath(mData);
        // StorePath builds its paths from the same folder, so the file that the preset window
        // writes is the one that Stored reads.
        ZpSetSystemPathOverride(kZpUserAppData, mData);
        // This runs before a test body builds its editor. TearDown clears the hook again.
        ZpRegisterGraphPresetControls();
    }
    void TearDown() override
    {
        // The hook and the path override are set through free functions and would outlive the
        // fixture, so they are undone before the base class tears down.
        ZpSetGraphPresetHook(nullptr);
        ZpSetSystemPathOverride(kZpUserAppData, ZpString());
        ZpDialogsTest::TearDown();
    }
    ZpString StorePath(const char* store) const
    {
        // The store "zpcolor" becomes "zpcolorpresets.xml" in the data folder. The same name with
        // "presets" added is also the root element that Stored expects.
        return ZpJoinPath(mData, ZpString(store).Concat(ZpString("presets.xml")));
    }
    // The result is null while a menu, a dialog or another kind of window is active, so the steps
    // assert on it before use.
    ZpPresetWindow* PresetWindow() { return dynamic_cast<ZpPresetWindow*>(ws->GetActiveWindow()); }
    // The presets menu of a store in menu mode: "Edit" (the last entry) opens the window.
    std::function<void()> ChooseEdit()
    {
        return [this] {
            auto* menu = dynamic_cast<ZpMenu*>(ws->GetActiveWindow());
            ASSERT_NE(menu, nullptr) << "no presets menu open";
            // The entry count is appended, so the text also tells how many menus were opened: one
            // menu with two entries gives "2 ".
            mMenus += std::to_string(menu->GetItemCount()) + " ";
            // One Down fewer than there are entries leads from the first entry to the last; with
            // two entries that is a single press.
            for (int32_t i = 1; i < menu->GetItemCount(); ++i)
                Key(kZpKeyDown);
            Key(kZpKeyReturn);
        };
    }
    std::function<void()> TypeName(const char* text)
    {
        // Just the pointer is captured and it is read when the step runs, so callers pass string
        // literals.
        return [this, text] {
            auto* dialog = dynamic_cast<ZpEditTextDialog*>(ws->GetActiveWindow());
            ASSERT_NE(dialog, nullptr) << "no name asked";
            // The proposed name has to be read before the next line overwrites it.
            mProposal = U8(dialog->GetEditor()->GetText());
            dialog->GetEditor()->SetText(ZpString::FromUTF8(text));
            ClickOn(dialog->GetOk());
        };
    }
    std::function<void()> ClickAdd()
    {
        return [this] {
            ZpPresetWindow* window = PresetWindow();
            ASSERT_NE(window, nullptr) << "no preset window";
            // Index 1 is the window's Add button.
            ClickOn(window->GetPresetButton(1));
        };
    }
    std::function<void()> NoteRows()
    {
        return [this] {
            ZpPresetWindow* window = PresetWindow();
            ASSERT_NE(window, nullptr) << "no preset window";
            ZpListBox* list = window->GetList();
            // The text is built afresh, so it describes the list at this step alone.
            mRows.clear();
            for (int32_t i = 0; i < list->GetItemCount(); ++i)
            {
                const ZpBitmap* picture = list->GetItem(i)->mContent->GetBitmap();
                // A row that draws a picture is noted by its size, such as "48x24", and a row
                // without one by its text, such as "Kept". The current row gets a star, which
                // shows what Enter would apply.
                mRows += picture != nullptr ? std::to_string(picture->GetWidth()) + "x" +
                                                  std::to_string(picture->GetHeight())
                                            : U8(list->GetItem(i)->GetText());
                mRows += i == list->GetCurrentItem() ? "* " : " ";
            }
        };
    }
    std::function<void()> Press(int32_t key)
    {
        // The key is sent when the step's turn comes, not when Press is called.
        return [this, key] { Key(key); };
    }
    // "Presets" of the window's caption bar: a button of the bar's own on a strip, else a caption
    // button of the window, whose button the style makes only once the window is open (these
    // windows are never opened here), so its click is raised as the button would.
    void ClickPresets(ZpControl* where)
    {
        // The search starts at the subject's own control, so in a window with several caption bars
        // the one that belongs to the subject is used.
        auto* bar = dynamic_cast<ZpEditorCaptionBar*>(Find(where, "caption"));
        ASSERT_NE(bar, nullptr);
        if (ZpButton* button = bar->FindButton(ZpString("presetbutton")))
            button->Click(1, 1);
        else
            for (int32_t i = 0; i < bar->GetButtonCount(); ++i)
                if (ZpCaptionButton* d = bar->GetDescription(i); d->GetName() == ZpString("presetbutton"))
                    d->GetClickEvent().Post(ZpGetWindows(), d, d);
        // Delivers what the click has queued. Callers check directly afterwards that the script
        // has been used up.
        Pump();
    }

    // Add, a change, then the stored preset applied again from the window; the state after each.
    void SaveChangeAndLoad(Subject& subject, bool named, bool menu)
    {
        // Without a store file the presets menu has nothing to offer: the window opens at once.
        std::vector<std::function<void()>> save;
        // Each step acts on whichever window is active at its turn: Add comes first, and the name
        // dialog it raises is the one that TypeName finds.
        save.push_back(ClickAdd());
        if (named)
            save.push_back(TypeName("Kept"));
        // The script has to be ready before the click, because the modal loop that the click
        // starts is what consumes it.
        Script(save);
        // The state is taken before the window opens, so it is what Add is expected to store.
        mSaved = subject.State();
        ClickPresets(subject.Buttons());
        // A step left over means that a window it was waiting for did not come up.
        EXPECT_TRUE(mSteps.empty()) << "the save did not run to its end";
        // The change has to differ from the saved state, or a load that did nothing would pass as
        // well.
        subject.Change();
        Pump();
        mChanged = subject.State();
        std::vector<std::function<void()>> load;
        // The store now holds a preset, so a subject in menu mode meets its presets menu first and
        // has to go through "Edit" to reach the window.
        if (menu)
            load.push_back(ChooseEdit());
        // The rows are noted before Enter, while the list is as the window opened it, current row
        // included.
        load.push_back(NoteRows());
        load.push_back(Press(kZpKeyReturn));
        // Enter applies the preset and leaves the window open, so Escape is needed to end the
        // modal run.
        load.push_back(Press(kZpKeyEscape));
        Script(load);
        ClickPresets(subject.Buttons());
        EXPECT_TRUE(mSteps.empty()) << "the load did not run to its end";
        mLoaded = subject.State();
    }
    // The presets of the store's file, unpacked, as "name|key=value ..." of the keys given.
    std::string Stored(const char* store, const std::vector<const char*>& keys)
    {
        // A new document object reads the file from disk, so the result does not depend on what
        // the preset window holds in memory.
        ZpPresetDocument document(StorePath(store), ZpString(store).Concat(ZpString("presets")));
        // Every state other than loaded gives this one text, which none of the expectations match.
        if (document.Load() != ZpPresetDocument::State::kLoaded)
            return "(no file)";
        std::vector<ZpXmlItem*> presets;
        ZpCollectPresetElements(document.GetRoot(), presets);
        std::string out;
        for (ZpXmlItem* preset : presets)
        {
            // A null result falls back to the element as it stands. The copy is owned by this
            // local, so the reference p is good for the current round of the loop only.
            std::unique_ptr<ZpXmlItem> plain = ZpUnpackPresetElement(*preset);
            ZpXmlItem& p = plain != nullptr ? *plain : *preset;
            // HasAttribute has to run first: GetFoundAttribute hands back the attribute which that
            // call has just found.
            out += p.HasAttribute(ZpString("name")) ? U8(p.GetFoundAttribute()) : std::string("(no name)");
            out += "|";
            // A key that is not in the element reads as "?", which lets a test tell an unwritten
            // default from a written value.
            for (const char* key : keys)
                out += std::string(key) + "=" + U8(p.GetAttribute(ZpString(key), ZpString("?"))) + " ";
            out += std::to_string(p.GetSubItemCount()) + " children; ";
        }
        return out;
    }

    ZpString mData;
    // The steps and SaveChangeAndLoad leave their findings here. The menu text grows with each
    // menu, while the others hold the latest result.
    std::string mMenus, mProposal, mRows, mSaved, mChanged, mLoaded;
};

// Three decimals are kept, so a value that changes by less than half a thousandth on its way
// through the file usually still gives the same text.
std::string EnvelopeText(const ZpEnvelope& e)
{
    std::string out;
    char line[48];
    for (int32_t i = 0; i < e.GetCount(); ++i)
    {
        // snprintf cuts off at the buffer's size. The points used here are short, as in "(1.301
        // -12.000)".
        std::snprintf(line, sizeof line, "(%.3f %.3f)", e[i].x, e[i].y);
        out += line;
    }
    return out;
}

TEST_F(ZpGraphPresetWindowTest, TheAreasWindowSavesANamedAreaSetAndLoadsItAgain)
{
    struct Areas : Subject
    {
        Areas()
        {
            auto* item = new ZpAreasGraphT<ZpValueFrequencyLog>::Item;
            item->mName = ZpString("Kick");
            item->mRow = 1;
            graph.mItems.Add(item);
            // The editor's name doubles as the name of its store: the presets are looked up below
            // under "ZpEqualizerAreasEditor".
            editor = std::make_unique<ZpAreasGraphT<ZpValueFrequencyLog>::Editor>(
                nullptr, ZpString("ZpEqualizerAreasEditor"), &graph);
        }
        ZpControl* Buttons() override { return editor.get(); }
        void Change() override
        {
            // Both a property of an item and one of the whole graph are altered, so the load has
            // to bring back both kinds.
            graph.mItems.Get(0)->mName = ZpString("Snare");
            graph.mFromTop = true;
        }
        std::string State() override
        {
            std::string out = graph.mFromTop ? "top:" : "bottom:";
            for (int32_t i = 0; i < graph.mItems.GetCount(); ++i)
                out += U8(graph.mItems.Get(i)->mName) + "/" + std::to_string(graph.mItems.Get(i)->mRow) + " ";
            return out;
        }
        // The graph is declared before the editor that points at it, so it is destroyed after the
        // editor.
        ZpAreasGraphT<ZpValueFrequencyLog> graph;
        std::unique_ptr<ZpAreasGraphT<ZpValueFrequencyLog>::Editor> editor;
    } areas;
    // This store lists by name and opens its window straight away, even once it holds a preset.
    SaveChangeAndLoad(areas, true, false);
    // An empty store proposes the number 1.
    EXPECT_EQ(mProposal, "Preset 1");
    // A default attribute is not written.
    EXPECT_EQ(Stored("ZpEqualizerAreasEditor", {"FromTop"}), "Kept|FromTop=? 1 children; ");
    EXPECT_EQ(mRows, "Kept* ");
    EXPECT_EQ(mSaved, "bottom:Kick/1 ");
    EXPECT_EQ(mChanged, "top:Snare/1 ");
    EXPECT_EQ(mLoaded, mSaved);
}

TEST_F(ZpGraphPresetWindowTest, TheStepSequencerSavesANamedSequenceAndLoadsItAgain)
{
    struct Steps : Subject
    {
        // The editor works directly on count and values through pointers, so both are declared
        // before it and outlive it.
        Steps() { editor = std::make_unique<ZpStepSequencerEditor>(ZpString("steps"), ZpString("Steps"), &count, values); }
        ZpControl* Buttons() override { return editor.get(); }
        void Change() override
        {
            // The first and the last step stay as they were, which shows that the load does not
            // depend on every step having changed.
            count = 5;
            values[1] = -1.0f;
        }
        std::string State() override
        {
            char text[64];
            std::snprintf(text, sizeof text, "%d: %.2f %.2f %.2f", count, values[0], values[1], values[31]);
            return text;
        }
        int32_t count = 3;
        // The 29 values after the third start at zero.
        float values[32] = {0.5f, 0.25f, 1.0f};
        std::unique_ptr<ZpStepSequencerEditor> editor;
    } steps;
    // The last of the 32 steps lies far beyond the count of 3. It is stored all the same, so
    // raising the count later brings back what was there.
    steps.values[31] = -0.75f;
    SaveChangeAndLoad(steps, true, false);
    EXPECT_EQ(Stored("StepSequence", {"Count", "Item1", "Item31"}),
              "Kept|Count=3 Item1=0.250000 Item31=-0.750000 0 children; ");
    EXPECT_EQ(mRows, "Kept* ");
    EXPECT_EQ(mChanged, "5: 0.50 -1.00 -0.75");
    EXPECT_EQ(mLoaded, "3: 0.50 0.25 -0.75");
}

TEST_F(ZpGraphPresetWindowTest, TheEnvelopeEditorListsItsOwnRangesAsPictures)
{
    // A preset of a graph with another Y range is not this graph's: not listed.
    {
        // The file is written before the editor exists, so the store already holds a preset when
        // Add appends to it.
        ZpXmlItem root(ZpString("zpenvelopepresets"));
        ZpXmlItem* foreign = root.AddSubItem(ZpString("preset"));
        foreign->SetAttributeDouble(ZpString("miny"), 0.0);
        foreign->SetAttributeDouble(ZpString("maxy"), 2.0);
        root.SaveToFile(StorePath("zpenvelope"), false, ZpString("utf-8"));
    }
    struct Shape : Subject
    {
        // The graph keeps its default range, which is stored as a maxy of 1 and so differs from
        // the 2 above.
        Shape()
        {
            envelope.AddPoint(0.0, 0.25);
            envelope.AddPoint(0.5, 1.0);
            envelope.AddPoint(1.0, 0.0);
            editor = std::make_unique<ZpEnvelopeEditor>(ZpString("shape"), ZpString("Shape"), &envelope);
        }
        ZpControl* Buttons() override { return editor.get(); }
        void Change() override
        {
            // Two points at one height replace three, so the load has to restore the number of
            // points as well.
            envelope.points.Clear();
            envelope.AddPoint(0.0, 0.5);
            envelope.AddPoint(1.0, 0.5);
        }
        std::string State() override { return EnvelopeText(envelope); }
        ZpEnvelope envelope;
        std::unique_ptr<ZpEnvelopeEditor> editor;
    } shape;
    SaveChangeAndLoad(shape, false, false);
    // Adding keeps the preset that is not listed: it is still first in the file, and the new one
    // follows with a child per point.
    EXPECT_EQ(Stored("zpenvelope", {"maxy"}),
              "(no name)|maxy=2.000000000000 0 children; (no name)|maxy=1.000000000000 3 children; ");
    EXPECT_EQ(mRows, "48x48* ") << "the foreign preset is not listed";
    EXPECT_EQ(mChanged, "(0.000 0.500)(1.000 0.500)");
    EXPECT_EQ(mLoaded, "(0.000 0.250)(0.500 1.000)(1.000 0.000)");
}

TEST_F(ZpGraphPresetWindowTest, TheColourEditorSavesSwatchesAndLoadsThemAgain)
{
    struct Colour : Subject
    {
        explicit Colour(ZpControl* main)
        {
            editor = new ZpColorEditor(main, ZpString("color"));
            // The first three arguments come out in reverse in the text: 0x30, 0x20, 0x10 and 0x80
            // read as "10203080".
            editor->SetColor(ZpColor(0x30, 0x20, 0x10, 0x80), true);
        }
        ZpControl* Buttons() override { return editor; }
        void Change() override { editor->SetColor(ZpColor(255, 255, 255, 255), true); }
        std::string State() override { return U8(ZpColorButton::FormatColor(editor->GetColor())); }
        ZpColorEditor* editor;
    } colour(main.get());
    SaveChangeAndLoad(colour, false, false);
    // This store asks for no name, so the element is written without one.
    EXPECT_EQ(Stored("zpcolor", {"value"}), "(no name)|value=10203080 0 children; ");
    EXPECT_EQ(mRows, "48x24* ");
    EXPECT_EQ(mChanged, "ffffffff");
    EXPECT_EQ(mLoaded, "10203080");
}

// The analyzer belongs to the fixture and so outlives the settings windows, which the test bodies
// hold as locals and which refer to it.
class ZpAnalyzerPresetWindowTest : public ZpGraphPresetWindowTest
{
protected:
    ZpSpectralAnalyzerAdvanced analyzer;
};

TEST_F(ZpAnalyzerPresetWindowTest, ThePrefilterCurveIsANamedPresetBehindThePresetsMenu)
{
    struct Prefilter : Subject
    {
        Prefilter(ZpSpectralAnalyzerAdvanced& a, ZpControl* main)
            : analyzer(a)
        {
            analyzer.prefilter.points.Clear();
            // The horizontal axis is the base ten logarithm of the frequency: 20 gives 1.301, the
            // 3.0 on the next line is 1000 and 20000 gives 4.301.
            analyzer.prefilter.AddPoint(std::log10(20.0), -12.0);
            analyzer.prefilter.AddPoint(3.0, 6.0);
            analyzer.prefilter.AddPoint(std::log10(20000.0), 0.0);
            window = std::make_unique<ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings>(main, analyzer, true);
        }
        // The settings window holds more than one preset strip, so the search is narrowed to the
        // part named "Prefilter".
        ZpControl* Buttons() override { return Find(window.get(), "Prefilter"); }
        void Change() override
        {
            analyzer.prefilter.points.Clear();
            // Both ends are set to 0, which makes a flat curve. The test requires just that it
            // differs from the saved one.
            analyzer.prefilter.Reset(0.0, 0.0);
        }
        std::string State() override { return EnvelopeText(analyzer.prefilter); }
        ZpSpectralAnalyzerAdvanced& analyzer;
        std::unique_ptr<ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings> window;
    } prefilter(analyzer, main.get());
    SaveChangeAndLoad(prefilter, true, true);
    // A single number also shows that the first click, made on an empty store, opened no menu.
    EXPECT_EQ(mMenus, "2 ") << "the saved preset and \"Edit\"";
    EXPECT_EQ(Stored("ZpSpectralAnalyzerPrefilter", {"minx"}), "Kept|minx=? 3 children; ");
    EXPECT_EQ(mRows, "Kept* ");
    EXPECT_EQ(mSaved, "(1.301 -12.000)(3.000 6.000)(4.301 0.000)");
    EXPECT_NE(mChanged, mSaved);
    EXPECT_EQ(mLoaded, mSaved);
}

TEST_F(ZpAnalyzerPresetWindowTest, TheSonogramColourMapIsListedAsGradientsAndReachesTheSettings)
{
    struct ColourMap : Subject
    {
        ColourMap(ZpSpectralAnalyzerAdvanced& a, ZpControl* main)
            : analyzer(a)
        {
            // The product and the shift bind before the or: index 0 gives FF110000 and index 4
            // gives FF550000, so each entry can be told apart.
            for (int32_t i = 0; i < 5; ++i)
                analyzer.settings.colors[i] = 0xFF000000u | uint32_t(0x11 * (i + 1)) << 16;
            window = std::make_unique<ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings>(main, analyzer, true);
        }
        ZpControl* Buttons() override { return Find(window.get(), "ColorsPresets"); }
        void Change() override
        {
            // As the colour buttons do: the map, then the editor's notification.
            auto& map = const_cast<ZpValueToColor<5>&>(window->GetColorMap());
            for (ZpColor& c : map.points)
                c = ZpColor(0, 0, 0, 0);
            // Without the notification the analyzer's settings would keep the old colours, and
            // State reads those settings.
            window->GetColorMapEditor()->PostNotify();
        }
        std::string State() override
        {
            std::string out;
            char text[12];
            // The state comes from the analyzer and not from the window's map, so a load counts
            // only once it has passed through the window to the settings.
            for (uint32_t argb : analyzer.settings.colors)
            {
                std::snprintf(text, sizeof text, "%08X ", unsigned(argb));
                out += text;
            }
            return out;
        }
        ZpSpectralAnalyzerAdvanced& analyzer;
        std::unique_ptr<ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings> window;
    } colours(analyzer, main.get());
    SaveChangeAndLoad(colours, false, false);
    // The file puts alpha last: the setting FF110000 is written as 110000FF.
    EXPECT_EQ(Stored("ZpValueToColor5", {"Color0", "Color4"}), "(no name)|Color0=110000FF Color4=550000FF 0 children; ");
    EXPECT_EQ(mRows, "200x24* ");
    EXPECT_EQ(mChanged, "00000000 00000000 00000000 00000000 00000000 ");
    EXPECT_EQ(mLoaded, "FF110000 FF220000 FF330000 FF440000 FF550000 ");
}

// The preset strips in the settings window (above the sonogram's colour map and the prefilter
// graph) and in the colour dialog, and the preset window's rows of colour-map gradients and of
// envelope curves.
TEST_F(ZpAnalyzerPresetWindowTest, PresetStripsAndPictureRowsMatchTheGoldens)
{
    ZpSpectralAnalyzerAdvanced::ZpAdvancedSettings window(main.get(), analyzer, true);
    window.ShowWindowTree();
    Pump();
    ZpBitmap buffer;
    ASSERT_TRUE(ws->CopyWindowBitmap(&window, buffer));
    ZpExpectGoldenIn(buffer, "presets", "analyzer_settings_presets");
    // The second page holds the prefilter graph. It is laid out and pumped again before the next
    // bitmap is taken.
    window.GetTabs()->SetSelection(ZpStorageRef<int32_t>(1), true);
    window.RelayoutWindow();
    Pump();
    ASSERT_TRUE(ws->CopyWindowBitmap(&window, buffer));
    ZpExpectGoldenIn(buffer, "presets", "analyzer_prefilter_presets");

    // Two colour maps and two envelopes in their stores, then their windows.
    const auto store = [&](const char* name, const std::vector<std::vector<std::pair<const char*, const char*>>>& presets,
                           bool points) {
        // The root is the store's name with "presets" added, matching the file name that StorePath
        // makes.
        ZpXmlItem root(ZpString(name).Concat(ZpString("presets")));
        for (const auto& attributes : presets)
        {
            ZpXmlItem* preset = root.AddSubItem(ZpString("preset"));
            for (const auto& [key, value] : attributes)
                preset->SetAttribute(ZpString(key), ZpString(value));
            // The points follow the square of x, so 0.3 gives 0.09 and 0.6 gives 0.36, a bent
            // curve that is easy to tell from a straight line.
            if (points)
                for (double x : {0.0, 0.3, 0.6, 1.0})
                {
                    ZpXmlItem* point = preset->AddSubItem(ZpString("Point"));
                    point->SetAttributeDouble(ZpString("x"), x);
                    point->SetAttributeDouble(ZpString("y"), x * x);
                }
        }
        root.SaveToFile(StorePath(name), false, ZpString("utf-8"));
    };
    // Each map leaves some of its five colours out, so the pictures also cover colours that are
    // absent from the file.
    store("ZpValueToColor5",
          {{{"Color0", "000000FF"}, {"Color2", "FF0000FF"}, {"Color4", "FFFF00FF"}},
           {{"Color0", "00000000"}, {"Color1", "0000FF80"}, {"Color3", "00FF00FF"}}},
          false);
    // The first envelope has no attributes and the second just its maxx, yet both have their four
    // points.
    store("zpenvelope", {{}, {{"maxx", "1"}}}, true);
    const auto shot = [&](const char* name) {
        return [this, name] {
            // The step runs inside the preset window's modal loop, so pending painting is
            // delivered before the screen is copied.
            Pump();
            ZpBitmap screen;
            ASSERT_TRUE(ws->GetScreenCopy(ws->GetActiveWindow(), screen));
            ZpExpectGoldenIn(screen, "presets", name);
            // Escape ends the modal run, which lets ClickPresets return.
            Key(kZpKeyEscape);
        };
    };
    Script({shot("color_map_preset_rows")});
    ClickPresets(Find(&window, "ColorsPresets"));
    ZpEnvelope envelope;
    ZpEnvelopeEditor shape(ZpString("shape"), ZpString("Shape"), &envelope);
    Script({shot("envelope_preset_rows")});
    ClickPresets(&shape);
    EXPECT_TRUE(mSteps.empty());
}

} // namespace
