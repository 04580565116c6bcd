#include "io/zp_xml_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>

#include "io/zp_encoding.h"
#include "io/zp_stream.h"
#include "io/zp_tokenizer.h"
#include "io/zp_zlib_stream.h"
#include "tests/io/zp_io_test_util.h"
#include "tests/support/zp_peak_memory.h"

using namespace ZpIoTest;

namespace {

// One line per element: depth|name|attributes sorted by name|text (line feeds in values as \n).
std::string flatten(ZpXmlItem& root)
{
    std::string out;
    // Appends only: gcc 12 at -O3 warns falsely (-Wrestrict) on chains of string additions.
    std::function<void(ZpXmlItem*, int)> visit = [&](ZpXmlItem* item, int depth) {
        out.append(std::to_string(depth));
        out.append("|");
        out.append(item->GetName().ToUTF8String());
        out.append("|");
        for (int32_t i = 0; i < item->GetAttributeCount(); ++i)
        {
            if (i > 0)
                out.append(";");
            out.append(item->GetAttributeAt(i).mName.ToUTF8String());
            out.append("=");
            for (char c : item->GetAttributeAt(i).mValue.ToUTF8String())
                out.append(c == '\n' ? "\\n" : std::string(1, c));
        }
        out.append("|");
        out.append(item->GetValue().ToUTF8String());
        out.append("\n");
        for (int32_t i = 0; i < item->GetSubItemCount(); ++i)
            visit(item->GetSubItem(i), depth + 1);
    };
    visit(&root, 0);
    return out;
}

bool loadText(ZpXmlItem& item, const std::string& text)
{
    ZpMemoryStream memory;
    memory.Write(text.data(), int32_t(text.size()));
    memory.Seek(0, kZpSeekBegin);
    return item.LoadFromStream(memory);
}

std::string saveText(ZpXmlItem& item, bool compact, const char* encoding = "utf-8")
{
    ZpMemoryStream memory;
    item.SaveToStream(memory, compact, encoding);
    const std::vector<uint8_t> bytes = StreamBytes(memory);
    return std::string(bytes.begin(), bytes.end());
}

// A settings-like document with every kind of content the writer must carry.
void buildSample(ZpXmlItem& root)
{
    root.SetName("settings");
    root.SetAttribute("version", "5.03");
    root.SetAttribute("name", U16(u"Caf\u00e9 & <Bar> \"q\" 'a'\nline\ttab  two"));
    ZpXmlItem* presets = root.AddSubItem("presets");
    for (int i = 0; i < 5; ++i)
    {
        ZpXmlItem* p = presets->AddSubItem("preset");
        p->SetAttributeInt("id", i);
        p->SetAttributeDouble("gain", i * 0.25 - 1);
        p->SetAttribute("label", U16(u"\u0141\u00f3d\u017a \u20ac \U0001F600"));
        std::string text = "text of preset ";
        text.append(std::to_string(i));
        text.append(" with <markup> & more");
        p->SetValue(ZpString::FromUTF8(text));
    }
    std::string longText;
    for (int i = 0; i < 40; ++i)
    {
        if (i > 0)
            longText.append(" ");
        longText.append("word");
        longText.append(std::to_string(i));
    }
    root.AddSubItem("long")->SetValue(ZpString::FromUTF8(longText));
    root.AddSubItem("unbroken")->SetValue(ZpString::FromUTF8(std::string(200, 'z')));
    ZpXmlItem* deep = root.AddSubItem("deep");
    for (int i = 0; i < 40; ++i)
        deep = deep->AddSubItem("level");
    deep->SetValue("bottom");
    root.AddSubItem("empty");
}

std::string pythonFlatten(const std::string& path)
{
    // Same flattening as tests/data/io/make_io_fixtures.py, over Python's own parser.
    const std::string script =
        "import sys, xml.dom.minidom\n"
        "def flatten(node, depth, out):\n"
        "    attrs = sorted(node.attributes.items(), key=lambda kv: kv[0].lower())\n"
        "    text = ' '.join(''.join(c.data for c in node.childNodes if c.nodeType in (c.TEXT_NODE, "
        "c.CDATA_SECTION_NODE)).split())\n"
        "    out.append('%d|%s|%s|%s' % (depth, node.tagName, ';'.join('%s=%s' % (k, v.replace('\\n', '\\\\n')) "
        "for k, v in attrs), text))\n"
        "    for c in node.childNodes:\n"
        "        if c.nodeType == c.ELEMENT_NODE: flatten(c, depth + 1, out)\n"
        "out = []\n"
        "flatten(xml.dom.minidom.parse(sys.argv[1]).documentElement, 0, out)\n"
        "sys.stdout.buffer.write(('\\n'.join(out) + '\\n').encode('utf-8'))\n";
    const std::string scriptPath = TempPath("flatten.py");
    WriteFileBytes(scriptPath, Bytes(script));
    return RunCommand("python3 '" + scriptPath + "' '" + path + "' 2>&1");
}

} // namespace

TEST(ZpXmlParser, WritesTheIndentedLayout)
{
    ZpXmlItem root("root");
    root.SetAttribute("b", "2");
    root.SetAttribute("a", "x<y");
    ZpXmlItem* child = root.AddSubItem("child");
    child->SetValue("hello");
    child->AddSubItem("leaf");
    EXPECT_EQ(saveText(root, false), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                     "<root a=\"x&lt;y\" b=\"2\">\n"
                                     "\t<child>\n"
                                     "\t\thello\n"
                                     "\t\t<leaf/>\n"
                                     "\t</child>\n"
                                     "</root>\n");
    ZpXmlItem* grand = child->AddSubItem("g");
    grand->AddSubItem("h");
    EXPECT_EQ(saveText(root, true), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                    "<root a=\"x&lt;y\" b=\"2\"><child>hello<leaf/><g><h/></g></child>\n"
                                    "</root>\n");
}

TEST(ZpXmlParser, RoundTripsThroughBothLayouts)
{
    ZpXmlItem original;
    buildSample(original);
    const std::string expected = flatten(original);
    for (bool compact : {false, true})
    {
        ZpXmlItem loaded;
        ASSERT_TRUE(loadText(loaded, saveText(original, compact)));
        EXPECT_EQ(flatten(loaded), expected) << compact;
    }
    // Deeper than 32 levels the indentation stays at 32 tabs.
    const std::string text = saveText(original, false);
    EXPECT_NE(text.find(std::string(32, '\t') + "<level>"), std::string::npos);
    EXPECT_EQ(text.find(std::string(33, '\t') + "<level"), std::string::npos);
    EXPECT_NE(text.find(std::string(33, '\t') + "bottom"), std::string::npos);
    EXPECT_NE(text.find("\t\t" + std::string(200, 'z') + "\n"), std::string::npos);
}

TEST(ZpXmlParser, OurDocumentsAreAcceptedByXmllintAndPython)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 not available";
    ZpXmlItem original;
    buildSample(original);
    for (bool compact : {false, true})
    {
        const std::string path = TempPath(compact ? "ours_compact.xml" : "ours_indented.xml");
        WriteFileBytes(path, Bytes(saveText(original, compact)));
        if (!RunCommand("command -v xmllint").empty())
        {
            EXPECT_EQ(RunCommand("xmllint --noout '" + path + "' 2>&1; echo $?"), "0\n") << compact;
        }
        // Python collapses the text the same way and the attribute values match, except that a
        // conforming parser reads a raw tab in an attribute value as a blank (the format writes tabs
        // as they are).
        std::string expected = flatten(original);
        for (char& c : expected)
            if (c == '\t')
                c = ' ';
        EXPECT_EQ(pythonFlatten(path), expected) << compact;
    }
}

TEST(ZpXmlParser, ReadsDeclarationsAndValuesInEitherQuote)
{
    // Documents that xmllint accepts, read as Python's parser reads them: declarations in single
    // quotes, with standalone and blanks around "=", and values in either quote holding the other.
    if (!HavePython() || RunCommand("command -v xmllint").empty())
        GTEST_SKIP() << "python3 or xmllint not available";
    const std::string documents[] = {
        "<?xml version='1.0' encoding='utf-8'?>\n<a b='1'/>\n",
        "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\n<a/>\n",
        "<?xml version = \"1.0\" encoding = 'UTF-8' ?>\n<a v = 'x'/>\n",
        "<?xml version=\"1.0\" standalone=\"no\"?>\n<a>t</a>\n",
        // The declared codec applies from the next line on.
        "<?xml version='1.0' encoding='ISO-8859-2'?>\n<a v='\xA3\xF3" "d\xBC'>\xAF\xF3\xB3w</a>\n",
        "<a v='x \"y\"  z' w=\"it's\">\n<b u=''/></a>\n",
    };
    int index = 0;
    for (const std::string& text : documents)
    {
        const std::string path = TempPath("quotes_" + std::to_string(index++) + ".xml");
        WriteFileBytes(path, Bytes(text));
        EXPECT_EQ(RunCommand("xmllint --noout '" + path + "' 2>&1; echo $?"), "0\n") << text;
        ZpXmlItem item;
        std::string flat;
        try
        {
            EXPECT_TRUE(loadText(item, text)) << text;
            flat = flatten(item);
        }
        catch (const ZpException& e)
        {
            flat = e.GetMessage().ToUTF8String();
        }
        EXPECT_EQ(flat, pythonFlatten(path)) << text;
    }
}

TEST(ZpXmlParser, EveryWrittenDocumentIsWellFormed)
{
    // Random trees whose names and values hold every kind of UTF-16 unit, controls, lone
    // surrogates and U+FFFE/U+FFFF included, in both layouts and three encodings: xmllint accepts
    // every document, and our reader gives back the values less what XML cannot carry.
    if (RunCommand("command -v xmllint").empty())
        GTEST_SKIP() << "xmllint not available";
    std::mt19937 random(7);
    auto unit = [&]() -> std::u16string {
        switch (random() % 8)
        {
        case 0:
            return std::u16string(1, char16_t(random() % 0x20));
        case 1:
            return std::u16string(1, char16_t(0xD800 + random() % 0x800)); // lone surrogate
        case 2:
            return std::u16string(1, random() % 2 ? u'\xFFFE' : u'\xFFFF');
        case 3:
            return u"\U0001F600";
        case 4:
            return std::u16string(1, char16_t(0x7F + random() % 0x80));
        case 5:
            return std::u16string(1, char16_t(0x100 + random() % 0xD700));
        default:
            return std::u16string(1, char16_t(0x20 + random() % 0x5F));
        }
    };
    auto text = [&](int n) {
        std::u16string out;
        for (int i = 0; i < n; ++i)
            out += unit();
        return out;
    };
    // What an XML reader can give back of a value: the allowed units, without carriage returns
    // (our UTF-8 reader drops them).
    auto readable = [](const std::u16string& value) {
        std::u16string out;
        for (size_t i = 0; i < value.size(); ++i)
        {
            const char16_t c = value[i];
            const bool high = c >= 0xD800 && c <= 0xDBFF;
            const bool low = c >= 0xDC00 && c <= 0xDFFF;
            if ((c < 0x20 && c != 9 && c != 10) || c == 0xFFFE || c == 0xFFFF ||
                (high && !(i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF)) ||
                (low && !(i > 0 && value[i - 1] >= 0xD800 && value[i - 1] <= 0xDBFF)))
                continue;
            out += c;
        }
        return out;
    };
    std::string files;
    for (int doc = 0; doc < 12; ++doc)
    {
        ZpXmlItem root(U16(u"root\u0001"));
        std::vector<std::u16string> values;
        for (int i = 0; i < 6; ++i)
        {
            ZpXmlItem* item = root.AddSubItem(U16(u"item" + std::u16string(1, char16_t(random() % 0x20))));
            values.push_back(text(int(random() % 40)));
            item->SetAttribute("v", U16(values.back()));
            item->SetValue(U16(text(int(random() % 80))));
        }
        const char* encoding = doc % 3 == 0 ? "utf-8" : doc % 3 == 1 ? "utf-16" : "windows-1252";
        const std::string saved = saveText(root, doc % 2 == 0, encoding);
        const std::string path = TempPath("wellformed_" + std::to_string(doc) + ".xml");
        WriteFileBytes(path, Bytes(saved));
        files += " '" + path + "'";
        if (doc % 3 != 0)
            continue;
        ZpXmlItem loaded;
        ASSERT_TRUE(loadText(loaded, saved));
        EXPECT_EQ(Std(loaded.GetName()), u"root");
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Std(loaded.GetSubItem(i)->GetAttribute("v", "")), readable(values[size_t(i)])) << doc;
    }
    EXPECT_EQ(RunCommand("xmllint --noout" + files + " 2>&1; echo $?"), "0\n");
    // A name of nothing but such characters is an empty name.
    ZpXmlItem unnamed(U16(u"\u0001\uFFFF"));
    EXPECT_EQ(Catch([&] { saveText(unnamed, true); }),
              std::make_pair(std::string("XML entity cannot have empty name."), 0));
}

TEST(ZpXmlParser, ReadsWhatPythonWrote)
{
    ZpXmlItem item;
    const std::vector<uint8_t> bytes = ReadFileBytes(DataPath("xml_python.xml"));
    ASSERT_TRUE(loadText(item, std::string(bytes.begin(), bytes.end())));
    const std::vector<uint8_t> reference = ReadFileBytes(DataPath("xml_python.txt"));
    EXPECT_EQ(flatten(item), std::string(reference.begin(), reference.end()));
}

TEST(ZpXmlParser, ReadsEveryDeclaredEncoding)
{
    // A single-byte document written by Python's codecs.
    ZpXmlItem latin2;
    ZpStdFileStream file(ZpString::FromUTF8(DataPath("xml_latin2.xml")), 1);
    ASSERT_TRUE(latin2.LoadFromStream(file));
    EXPECT_EQ(Std(latin2.GetAttribute("city", "")), u"\u0141\u00f3d\u017a");
    EXPECT_EQ(Std(latin2.GetValue()), u"\u017b\u00f3\u0142w \u0105\u0119");

    // Every table codec: the upper half of the table (less its undefined bytes), saved and loaded.
    const char* encodings[] = {"KOI8-R",       "KOI8-U",       "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",
                               "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",
                               "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-14",  "ISO-8859-16",  "IBM850",
                               "IBM874",       "IBM866",       "windows-1250", "windows-1251", "windows-1252",
                               "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257",
                               "windows-1258", "Apple Roman",  "roman8",       "utf-8",        "cp1252"};
    for (const char* name : encodings)
    {
        const ZpEncoding::Codec* codec = &ZpEncoding::FindCodec(name);
        std::u16string text;
        for (int b = 0xA1; b < 0x100; ++b)
        {
            ZpMemoryBlock one;
            one.AllocateData(1);
            one.GetData()[0] = uint8_t(b);
            const std::u16string c = Std(codec->Decode(one));
            if (std::string(name) == "utf-8")
            {
                text += char16_t(0x100 + b);
                continue;
            }
            if (c[0] != 0xFFFD && c[0] > 32 && c[0] != 0xA0 && c[0] != 0xAD)
                text += c;
        }
        ZpXmlItem item("doc");
        item.SetAttribute("chars", U16(text));
        item.SetValue(U16(text));
        ZpXmlItem loaded;
        ASSERT_TRUE(loadText(loaded, saveText(item, false, name))) << name;
        EXPECT_EQ(Std(loaded.GetAttribute("chars", "")), text) << name;
        EXPECT_EQ(Std(loaded.GetValue()), text) << name;
    }
}

// A parser that leaves the records in the list and keeps copies of what it saw: the reader refills
// and reuses those records (their values shared with the copies) from tag to tag.
TEST(ZpXmlParser, EventsOfRefilledRecordsAreThoseOfTheText)
{
    class Recorder : public ZpMarkupParser
    {
    public:
        bool ProcessElement(const ZpString& name, ZpAttributeList& attributes, int32_t closing) override
        {
            // Appended piece by piece (GCC 12 warns wrongly about chains of + on strings).
            seen += std::to_string(closing);
            seen += '|';
            seen += name.ToUTF8String();
            for (int32_t i = 0; closing == 0 && i < attributes.GetCount(); ++i)
            {
                kept.push_back(attributes[i]->mValue);
                seen += '|';
                seen += attributes[i]->mName.ToUTF8String();
                seen += '=';
                seen += attributes[i]->mValue.ToUTF8String();
            }
            seen += '\n';
            return false;
        }
        std::string seen;
        std::vector<ZpString> kept;
    };
    const char text[] = "<r a=\"1\" b=\"x &amp; y\" c=\"three\">\n"
                        "<s d=\"&lt;&lt;\"/><t/>\n"
                        "<u e=\"longer than any value before it\" f=\"&quot;q&quot;\"/>\n"
                        "<v g=\"\" h=\"&gt;\" i=\"9\" j=\"10\"/></r>";
    ZpMemoryStream memory;
    memory.Write(text, int32_t(sizeof(text) - 1));
    memory.Seek(0, kZpSeekBegin);
    ZpTextReader reader(memory, "utf-8", 16);
    ZpTokenizer tokenizer(reader);
    Recorder recorder;
    EXPECT_TRUE(ZpParseMarkup(recorder, tokenizer));
    EXPECT_EQ(recorder.seen, "0|r|a=1|b=x & y|c=three\n"
                             "0|s|d=<<\n1|s\n"
                             "0|t\n1|t\n"
                             "0|u|e=longer than any value before it|f=\"q\"\n1|u\n"
                             "0|v|g=|h=>|i=9|j=10\n1|v\n1|r\n");
    // The copies kept their text while the records were refilled.
    ASSERT_EQ(recorder.kept.size(), 10u);
    EXPECT_EQ(recorder.kept[1].ToUTF8String(), "x & y");
    EXPECT_EQ(recorder.kept[3].ToUTF8String(), "<<");
}

TEST(ZpXmlParser, MarkupCases)
{
    struct Case
    {
        const char* text;
        const char* flat;
    };
    const Case cases[] = {
        {"<a/>", "0|a||\n"},
        {"<a></a>", "0|a||\n"},
        {"<A>  one \n\t two  <b/> three </a>", "0|A||one two three\n1|b||\n"},
        {"<a v=\" x \t y \"/>", "0|a|v= x \t y |\n"},
        {"<a v=plain w=\"1\"/>", "0|a|v=plain;w=1|\n"},
        {"<a v=\"&lt;&AMP;&ampx&#13;&#10;\"/>", "0|a|v=<&&&#13;\\n|\n"},
        {"<a v=\"&amp;lt;\"/>", "0|a|v=&lt;|\n"},
        {"<?xml version=\"1.0\"?><!DOCTYPE a [x]><!-- c -- d --><a><![CDATA[ <raw> & ]]></a>", "0|a||<raw> &\n"},
        {"<a><b></B></a><after/>trailing", "0|a||\n1|b||\n"},
        {"<a x=\"2\" x=\"1\"/>", "0|a|x=1;x=2|\n"},
        // An overlong "<" (C0 BC) is a malformed byte pair, not a tag.
        {"<a>x\xC0\xBC"
         "b/></a>",
         "0|a||x b/>\n"},
        // Names lose the characters that XML does not allow (U+FFFF, U+FFFE), as the writer drops
        // them; what is left of one may be an instruction, ended here the wrong way.
        {"<\xEF\xBF\xBF?xml version=\"1.0\"/><a\xEF\xBF\xBE"
         "b c\xEF\xBF\xBF=\"1\"></ab>",
         "0|ab|c=1|\n"},
    };
    for (const Case& c : cases)
    {
        ZpXmlItem item;
        ASSERT_TRUE(loadText(item, c.text)) << c.text;
        EXPECT_EQ(flatten(item), c.flat) << c.text;
    }
}

TEST(ZpXmlParser, BadDocumentsFail)
{
    const std::string prefix = "Invalid file contents. ";
    const std::pair<const char*, std::pair<std::string, int32_t>> cases[] = {
        {"<?xml version=\"1.0\"?>", {"The XML does not contain any elements.", 0}},
        {"word <a/>", {"Text outside of any element.", 0}},
        {"<a></b>", {prefix + "Invalid closing element name.", 256}},
        {"</a>", {prefix + "Invalid closing element name.", 256}},
        {"<a><b>", {prefix + "The document ends inside an element.", 256}},
        {"<a><b/>", {prefix + "The document ends inside an element.", 256}},
        {"<a v=\"open", {prefix + "No ending delimiter found.", 256}},
        {"<a><!-- open", {prefix + "No ending delimiter found.", 256}},
        {"<a/x>", {prefix + "Invalid element finishing sequence.", 256}},
        {"<a =\"1\"/>", {prefix + "Special character found where attribute expected.", 256}},
        {"<a b c/>", {prefix + "Invalid character found where attribute expected.", 256}},
        // Names are read without the characters that XML does not allow (here U+FFFE), as they
        // are written: one of nothing else is no name.
        {"<a \xEF\xBF\xBE=\"1\"/>", {prefix + "Invalid character found where attribute expected.", 256}},
        {"<\xEF\xBF\xBE/>", {prefix + "No element name found.", 256}},
        {"<a></\xEF\xBF\xBE>", {prefix + "Invalid closing element name.", 256}},
        {"<a ? x>", {prefix + "Invalid special element sequence.", 256}},
        {"<", {prefix + "No element name found.", 256}},
        {"<a></a b>", {prefix + "Invalid closing element syntax.", 256}},
        {"<?xml encoding=\"klingon\"?><a/>", {"No codec found for encoding klingon.", 0}},
    };
    for (const auto& [text, error] : cases)
    {
        ZpXmlItem item;
        EXPECT_EQ(Catch([&] { loadText(item, text); }), error) << text;
    }
    ZpXmlItem empty("kept");
    EXPECT_FALSE(loadText(empty, ""));
    EXPECT_EQ(empty.GetName().ToUTF8String(), "kept");
    ZpXmlItem named("kept");
    EXPECT_TRUE(loadText(named, "<?xml version=\"1.0\"?>"));
}

TEST(ZpXmlParser, NestingIsCappedAndDeepTreesAreSafe)
{
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<n>";
        for (int i = 0; i < depth; ++i)
            text += "</n>";
        return text;
    };
    ZpXmlItem ok;
    EXPECT_TRUE(loadText(ok, nested(1000)));
    ZpXmlItem tooDeep;
    EXPECT_EQ(Catch([&] { loadText(tooDeep, nested(1001)); }).first,
              "Invalid file contents. Elements are nested too deeply.");
    // A programmatic tree far deeper than the stack allows is copied, written and destroyed.
    auto* root = new ZpXmlItem("root");
    ZpXmlItem* node = root;
    for (int i = 0; i < 200000; ++i)
        node = node->AddSubItem("n");
    ZpXmlItem copy;
    copy.CopyFrom(*root);
    ZpXmlItem::TreeIterator it(&copy);
    int count = 0;
    while (it.Next() != nullptr)
        ++count;
    EXPECT_EQ(count, 200000);
    ZpMemoryStream sink;
    root->SaveToStream(sink, true, "utf-8");
    EXPECT_GT(sink.GetSize(), 200000 * 7);
    delete root;
}

TEST(ZpXmlParser, HostileShapesParseInLinearTime)
{
    // About 100 kB each, on one line unless said otherwise. Each parses (or fails) in time linear
    // in its length: four times the text takes about four times as long (a quadratic parse would
    // take sixteen), measured against the same shape at a quarter of the size so that the
    // machine's load reaches both.
    auto repeat = [](const std::string& piece, size_t bytes) {
        std::string text;
        while (text.size() < bytes)
            text.append(piece);
        return text;
    };
    struct Case
    {
        std::string text;
        bool loads;
    };
    auto makeCases = [&](size_t n) { return std::vector<Case>{
        {"<a" + repeat(" x=\"1\"", n) + "/>", true},                       // equal-named attributes
        {"<a" + repeat(" X=1", n) + "/>", true},                             // equal names, unquoted
        {"<a>" + repeat("<!--c-->", n) + "</a>", true},                     // comments in one word
        {"<a>" + repeat("<!-- c -->", n) + "</a>", true},                   // comments with blanks
        {"<a>" + repeat("<![CDATA[x]]>", n) + "</a>", true},                // CDATA sections
        {"<a>" + repeat("t<b/>", n) + "</a>", true},                        // text between elements
        {"<a v=\"" + repeat("&amp;&lt;", n) + "\">" + repeat("&gt;", n) + "</a>", true}, // entities
        {"<a>" + repeat("<!DOCTYPE x>", n) + "</a>", true},                 // declarations
        {"<a>" + repeat("<b></b>", n) + "</a>", true},                      // siblings
        {"<a><!--" + repeat("x-", n) + "</a>", false},                     // unterminated comment
        {"<a><![CDATA[" + repeat("]]", n) + "</a>", false},                // unterminated CDATA
        {"<a v=\"" + repeat("x", n) + "</a>", false},                      // unterminated value
        {repeat("<a>", n), false},                                          // too deep
    }; };
    // The best of three runs.
    auto timed = [&](const Case& c) {
        auto best = std::chrono::steady_clock::duration::max();
        for (int run = 0; run < 3; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            ZpXmlItem item;
            bool loaded = false;
            const auto failure = Catch([&] { loaded = loadText(item, c.text); });
            best = std::min(best, std::chrono::steady_clock::now() - start);
            EXPECT_EQ(loaded && failure.second == -1, c.loads) << c.text.substr(0, 40) << " " << failure.first;
        }
        return best;
    };
    const std::vector<Case> large = makeCases(100000), small = makeCases(25000);
    for (size_t i = 0; i < large.size(); ++i)
    {
        const auto quarter = timed(small[i]);
        const auto whole = timed(large[i]);
        // Four times the text: a quadratic parse takes 16 times as long; a busy machine (Wine on a
        // loaded CI host) stretches linear runs to about 10.
#if !defined(__SANITIZE_THREAD__) // ThreadSanitizer's shadow memory makes the larger runs slower
        EXPECT_LT(whole, 12 * quarter + std::chrono::milliseconds(20)) << large[i].text.substr(0, 40);
#endif
        EXPECT_LT(whole, std::chrono::seconds(5)) << large[i].text.substr(0, 40);
    }
    // The equal names keep the later value first, as one by one insertion does.
    ZpXmlItem item;
    ASSERT_TRUE(loadText(item, "<a b=1 x=\"1\" a=0 x=\"2\" B=2 x=\"3\"/>"));
    EXPECT_EQ(flatten(item), "0|a|a=0;B=2;b=1;x=3;x=2;x=1|\n");
}

TEST(ZpXmlParser, LoadedTreesAreBounded)
{
    const std::pair<std::string, int32_t> tooLarge{"Invalid file contents. The document is too large.", 256};
    auto elements = [](int n) {
        std::string text = "<r>";
        for (int i = 0; i < n; ++i)
            text.append("<a/>");
        return text + "</r>";
    };
    // 2.4 MB of empty elements would build a tree of some 100 MB: the default limits refuse it.
    ZpXmlItem big;
    EXPECT_EQ(Catch([&] { loadText(big, elements(600000)); }), tooLarge);
    EXPECT_LE(big.GetSubItemCount(), ZpXmlLoadLimits().mMaxNodes);

    // Limits by nodes and by bytes, at their boundaries.
    auto load = [](const std::string& text, const ZpXmlLoadLimits& limits) {
        return Catch([&] {
            ZpMemoryStream memory;
            memory.Write(text.data(), int32_t(text.size()));
            memory.Seek(0, kZpSeekBegin);
            ZpXmlItem item;
            item.LoadFromStream(memory, limits);
        });
    };
    ZpXmlLoadLimits three;
    three.mMaxNodes = 3;
    EXPECT_EQ(load(elements(2), three).second, -1);
    EXPECT_EQ(load(elements(3), three), tooLarge);
    ZpXmlLoadLimits small;
    small.mMaxBytes = 20000;
    EXPECT_EQ(load("<r>" + std::string(5000, 't') + "</r>", small).second, -1);
    EXPECT_EQ(load("<r>" + std::string(12000, 't') + "</r>", small), tooLarge);
    EXPECT_EQ(load("<r v=\"" + std::string(12000, 'v') + "\"/>", small), tooLarge);

    // A compressed document inflates no further than the tree could grow.
    ZpXmlItem wide("r");
    wide.SetValue(ZpString::FromUTF8(std::string(30000, 'w')));
    ZpMemoryStream packed;
    wide.SaveCompressed(packed, "utf-8");
    packed.Seek(0, kZpSeekBegin);
    ZpXmlItem inflated;
    EXPECT_NE(Catch([&] { inflated.LoadCompressed(packed, small); }).second, -1);
    EXPECT_EQ(inflated.GetValue().GetLength(), 0);

    // Refused while read, plain or compressed: long text, values across lines, comments, and blanks
    // that build nothing but fill the inflated text.
    const std::string longRun(12000, 'x');
    const std::string spread = [] {
        std::string lines;
        for (int i = 0; i < 3000; ++i)
            lines.append("word\n");
        return lines;
    }();
    for (const std::string& text :
         {"<r>" + spread + "</r>", "<r v=\"" + spread + "\"/>", "<r><!-- " + spread + " --></r>",
          "<r" + std::string(30000, ' ') + "/>", "<r" + std::string(300, ' ') + "a=\"" + longRun + "\"/>"})
    {
        ZpMemoryStream deflated;
        {
            ZpZLibStream zlib(&deflated, true, 100);
            zlib.Write(text.data(), int32_t(text.size()));
            zlib.Finish();
        }
        deflated.Seek(0, kZpSeekBegin);
        ZpXmlItem item;
        EXPECT_EQ(Catch([&] { item.LoadCompressed(deflated, small); }), tooLarge) << text.substr(0, 12);
        if (text.size() < 20000)
        {
            EXPECT_EQ(load(text, small), tooLarge) << text.substr(0, 12);
        }
    }
}

// One tag with 4,000,000 attributes (20 MB of text, on one line): the limits refuse it while the
// tag is read, plain or deflated (to some 95 kB), before its attributes fill the memory. Measured:
// every block the load takes through the library's allocator, at its highest.
TEST(ZpXmlParser, OneHugeTagStaysWithinTheLimits)
{
    constexpr int32_t kAttributes = 4000000;
    std::string text = "<r";
    text.reserve(size_t(kAttributes) * 5 + 8);
    for (int32_t i = 0; i < kAttributes; ++i)
    {
        const char name[6] = {' ', char('a' + i % 26), char('a' + i / 26 % 26), '=', '1', 0};
        text.append(name);
    }
    text.append("/>");
    ZpMemoryStream plain;
    plain.Write(text.data(), int32_t(text.size()));
    ZpMemoryStream packed;
    {
        ZpZLibStream zlib(&packed, true, 100);
        zlib.Write(text.data(), int32_t(text.size()));
        zlib.Finish();
    }
    const std::pair<std::string, int32_t> tooLarge{"Invalid file contents. The document is too large.", 256};
    // What the limits let the tree hold, plus the line being read (UTF-16 in a block of a power of
    // two: at most twice its characters' bytes) and 8 MB for the reader and the lists. Before the
    // attributes were counted as read, 480 MB.
    const int64_t bound = ZpXmlLoadLimits().mMaxBytes + 4 * int64_t(text.size()) + (int64_t(8) << 20);
    for (ZpMemoryStream* source : {&plain, &packed})
    {
        source->Seek(0, kZpSeekBegin);
        int64_t peak = 0;
        std::pair<std::string, int32_t> failure;
        {
            ZpPeakMemoryHooks hooks;
            ZpXmlItem item;
            failure = Catch([&] { item.LoadCompressed(*source); });
            peak = hooks.GetPeak();
        }
        EXPECT_EQ(failure, tooLarge) << (source == &plain ? "plain" : "deflated");
        EXPECT_LT(peak, bound) << (source == &plain ? "plain" : "deflated") << ": " << (peak >> 20) << " MB";
    }
}

TEST(ZpXmlParser, CompressedDocuments)
{
    ZpXmlItem original;
    buildSample(original);
    ZpMemoryStream packed;
    original.SaveCompressed(packed, "utf-8");
    packed.Seek(0, kZpSeekBegin);
    ZpXmlItem fromPacked;
    fromPacked.LoadCompressed(packed);
    EXPECT_EQ(flatten(fromPacked), flatten(original));

    ZpMemoryStream plain;
    original.SaveToStream(plain, false, "utf-8");
    plain.Seek(0, kZpSeekBegin);
    ZpXmlItem fromPlain;
    fromPlain.LoadCompressed(plain);
    EXPECT_EQ(flatten(fromPlain), flatten(original));

    // Compressed data cut short is an error, not a shorter document.
    std::vector<uint8_t> bytes = StreamBytes(packed);
    bytes.resize(bytes.size() / 2);
    ZpMemoryStream cut;
    cut.Write(bytes.data(), int32_t(bytes.size()));
    cut.Seek(0, kZpSeekBegin);
    ZpXmlItem broken;
    EXPECT_NE(Catch([&] { broken.LoadCompressed(cut); }).second, -1);
}

TEST(ZpXmlParser, SaveToFileKeepsThePreviousFileOnFailure)
{
    const std::string path = TempPath("saved.xml");
    ZpXmlItem good("good");
    good.SaveToFile(ZpString::FromUTF8(path), false, "utf-8");
    const std::vector<uint8_t> before = ReadFileBytes(path);
    ZpXmlItem bad("bad");
    bad.AddSubItem(ZpString()); // a nameless element cannot be written
    EXPECT_EQ(Catch([&] { bad.SaveToFile(ZpString::FromUTF8(path), false, "utf-8"); }),
              std::make_pair(std::string("XML entity cannot have empty name."), 0));
    EXPECT_EQ(ReadFileBytes(path), before);
    ZpXmlItem loaded;
    loaded.LoadFromFile(ZpString::FromUTF8(path));
    EXPECT_EQ(loaded.GetName().ToUTF8String(), "good");
}

// Names are shared through a cache of a few slots: the names of 2000 attributes (far more than the
// slots) never take the place of their element's name, and every record holds its own name and
// value, also when a parser reads the next element into the same records.
TEST(ZpXmlParser, ManyAttributeNamesLeaveTheElementNamesAlone)
{
    // Appends only (gcc 12 at -O3 warns falsely on chains of string additions).
    std::string text = "<root>";
    for (const char* element : {"first", "second"})
    {
        text.append("<").append(element);
        for (int i = 0; i < 2000; ++i)
            text.append(" n").append(std::to_string(i)).append("=\"").append(element).append(std::to_string(i)).append("\"");
        text.append("><inner/></").append(element).append(">");
    }
    text.append("</root>");
    ZpXmlItem root;
    ASSERT_TRUE(loadText(root, text));
    ASSERT_EQ(root.GetSubItemCount(), 2);
    for (int32_t k = 0; k < 2; ++k)
    {
        const ZpXmlItem* item = root.GetSubItem(k);
        const std::string element = k == 0 ? "first" : "second";
        EXPECT_EQ(item->GetName().ToUTF8String(), element);
        ASSERT_EQ(item->GetAttributeCount(), 2000);
        for (int i = 0; i < 2000; i += 37)
        {
            std::string name = "n";
            name.append(std::to_string(i));
            std::string value = element;
            value.append(std::to_string(i));
            EXPECT_EQ(item->GetAttribute(ZpString::FromUTF8(name), "").ToUTF8String(), value);
        }
    }
}
