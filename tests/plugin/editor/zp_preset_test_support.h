/*
 * Gives preset tests a real store on disk and scripted versions of the two parties a preset
 * document deals with, the owner of the settings and the prompts. The fixture prepares folder and
 * path before each test; tests then write the file, run a document on it and read it back as bytes
 * or through a fresh document. The owner asks for a name through the prompts it is pointed at, and
 * both record their calls for the test to check. Two helpers turn text into an element tree and
 * back.
 */
#pragma once
// A preset store in a folder of the test's own, a scripted owner and scripted questions.

#include "plugin/editor/presets/zp_preset_document.h"

#include "core/zp_file_system.h"
#include "core/zp_path.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

class ZpPresetFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The running test is asked for, not this class, so an instance held inside another
        // fixture is named after that fixture's test.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A folder of this run's own: other builds run the same tests at the same time.
        std::string name = std::string("zp_presets_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(std::random_device{}());
        // Parameterized tests have a slash in their names, which would split the folder name into
        // nested folders.
        for (char& c : name)
            if (c == '/')
                c = '_';
        mFolder = ZpJoinPath(ZpGetSystemPath(kZpTemporaryFolder), ZpString::FromUTF8(name));
        if (ZpPathExists(mFolder))
            ZpDeletePath(mFolder, false);
        ZpCreatePath(mFolder);
        ZpSetSystemPathOverride(kZpUserAppData, mFolder);
        mPath = ZpJoinPath(mFolder, "Testpresets.xml");
    }
    void TearDown() override
    {
        ZpSetSystemPathOverride(kZpUserAppData, ZpString());
        ZpDeletePath(mFolder, false);
    }
    static void WriteFile(const ZpString& path, const std::string& text)
    {
        std::ofstream out(path.ToUTF8String(), std::ios::binary);
        out << text;
    }
    static std::string ReadFile(const ZpString& path)
    {
        // Binary, so line ends arrive as stored. A file that cannot be opened yields an empty
        // text, not an error.
        std::ifstream in(path.ToUTF8String(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The document as the file holds it now.
    std::unique_ptr<ZpPresetDocument> Reload() const
    {
        auto document = std::make_unique<ZpPresetDocument>(mPath, "Testpresets");
        document->Load();
        return document;
    }
    ZpString mFolder;
    ZpString mPath;
};

// Remembers a number as its settings: "value" on store, the last applied "value" on load.
class ZpScriptedOwner : public ZpPresetOwner
{
public:
    bool SaveNewPreset(ZpXmlItem& element, int32_t index, bool named) override
    {
        // Noted before the name question, so a cancelled save shows its index as well.
        mLastIndex = index;
        if (mNamed && !ZpCreateNamedPreset(element, index, named, *mPrompts))
            return false;
        // Comes after naming: when this throws, the element may already have its name but not yet
        // its value.
        if (mThrowOnSave)
            throw ZpException("store failed", kZpErrorGeneral);
        element.SetAttribute("value", mValue);
        element.AddSubItem("Settings")->SetAttribute("Gain", mValue);
        return true;
    }
    bool LoadPresetElement(ZpXmlItem& element) override
    {
        mApplied = element.GetAttribute("value", "(none)");
        mAppliedName = element.GetAttribute("name", "(none)");
        ++mLoads;
        return true;
    }
    // Not owned. Has to be set while mNamed is true, since SaveNewPreset dereferences it.
    ZpPresetPrompts* mPrompts = nullptr;
    bool mNamed = true;
    bool mThrowOnSave = false;
    ZpString mValue = "1";
    ZpString mApplied;
    ZpString mAppliedName;
    int32_t mLastIndex = -1;
    int32_t mLoads = 0;
};

class ZpScriptedPrompts : public ZpPresetPrompts
{
public:
    bool Confirm(const ZpString& question) override
    {
        mQuestions.push_back(question.ToUTF8String());
        return mYes;
    }
    // Each answer: nullopt-like "\x01" cancels, anything else replaces the text ("=" keeps it).
    bool AskText(const ZpString& prompt, ZpString& text) override
    {
        // Recorded before the answer is looked up, so cancelled questions are listed too, with the
        // text as proposed.
        mPrompts.push_back(prompt.ToUTF8String());
        mProposals.push_back(text.ToUTF8String());
        // An unscripted question counts as cancelled instead of taking the front of an empty
        // deque.
        if (mAnswers.empty())
            return false;
        const std::string answer = mAnswers.front();
        mAnswers.pop_front();
        if (answer == "\x01")
            return false;
        if (answer != "=")
            text = ZpString::FromUTF8(answer);
        return true;
    }
    bool mYes = true;
    std::deque<std::string> mAnswers;
    std::vector<std::string> mQuestions;
    std::vector<std::string> mPrompts;
    std::vector<std::string> mProposals;
};

// A tree parsed from text.
inline std::unique_ptr<ZpXmlItem> ZpParseXml(const std::string& text)
{
    ZpMemoryStream stream;
    stream.Write(text.data(), int32_t(text.size()));
    // Writing left the position at the end, where loading would find nothing to read.
    stream.Seek(0, kZpSeekBegin);
    auto item = std::make_unique<ZpXmlItem>();
    item->LoadFromStream(stream);
    return item;
}

inline std::string ZpCompactXml(ZpXmlItem& item)
{
    ZpMemoryStream stream;
    item.SaveToStream(stream, true, "utf-8");
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}
