/*
 * Checks ZpTokenizer over plain strings and over a ZpTextReader on a memory stream. The reads on
 * one tokenizer share its position, so an expectation holds only after the reads above it.
 * ReadToken returns a word or shows the delimiter in its way, ReadDelimiter takes that delimiter,
 * and the reads up to a stop consume the stop as well. Reads that require their stop throw when
 * the text ends first.
 */
#include "io/zp_tokenizer.h"

#include <gtest/gtest.h>

#include "io/zp_encoding.h"
#include "tests/io/zp_io_test_util.h"

using namespace ZpIoTest;

namespace {

// Passed as the second set of SetCharClasses: these characters end a word and are what
// ReadDelimiter takes.
constexpr const char* kMarkup = "<>\"/!=";

} // namespace

TEST(ZpTokenizer, TokensAndDelimiters)
{
    ZpTokenizer tokenizer(ZpString("   name=\"x\""));
    tokenizer.SetCharClasses(nullptr, kMarkup);
    EXPECT_EQ(tokenizer.ReadToken().ToUTF8String(), "name");
    EXPECT_EQ(tokenizer.ReadDelimiter(), u'=');
    EXPECT_EQ(tokenizer.ReadToken().ToUTF8String(), "\"");
    EXPECT_EQ(tokenizer.ReadToken().ToUTF8String(), "\""); // left in place
    EXPECT_EQ(tokenizer.ReadDelimiter(), u'"');
    EXPECT_EQ(tokenizer.ReadDelimiter(), 0); // a word character stays
    EXPECT_EQ(tokenizer.ReadToken().ToUTF8String(), "x");
    EXPECT_EQ(tokenizer.ReadDelimiter(), u'"');
    // At the end of the text ReadToken gives an empty string and does not throw.
    EXPECT_EQ(tokenizer.ReadToken().ToUTF8String(), "");
    EXPECT_TRUE(tokenizer.IsEnd());
}

TEST(ZpTokenizer, WordsUntilCollapseBlanks)
{
    ZpTokenizer tokenizer(ZpString(" \n\tHello   World <rest"));
    tokenizer.SetCharClasses(nullptr, kMarkup);
    // The leading blank, line feed and tab shrink to one blank, as do the three blanks between the
    // words. The stop is consumed, so the next token is "rest" and not "<".
    EXPECT_EQ(tokenizer.ReadWordsUntil(u'<').ToUTF8String(), " Hello World ");
    EXPECT_EQ(tokenizer.ReadToken().ToUTF8String(), "rest");
}

// Runs read one after the other, across lines: a lone blank or nothing before stop must not
// bring back the words of an earlier run.
TEST(ZpTokenizer, WordsUntilInSequenceAcrossLines)
{
    // There are six stops but seven expected runs: the last read starts at the end of the text and
    // gives an empty string. The run "x\n y " shows a line break and the blank after it merging
    // into one.
    const char text[] = "Hello   World<  <<\n<x\n y <\t<";
    const char* expected[] = {"Hello World", " ", "", " ", "x y ", " ", ""};
    for (bool view : {false, true})
    {
        SCOPED_TRACE(view);
        ZpMemoryStream memory;
        memory.Write(text, int32_t(sizeof(text) - 1));
        memory.Seek(0, kZpSeekBegin);
        ZpTextReader reader(memory, "utf-8", 4);
        ZpTokenizer tokenizer(reader);
        tokenizer.SetCharClasses(nullptr, kMarkup);
        for (const char* words : expected)
            EXPECT_EQ((view ? tokenizer.ReadWordsUntilView(u'<') : tokenizer.ReadWordsUntil(u'<')).ToUTF8String(),
                      words);
        EXPECT_TRUE(tokenizer.IsEnd());
    }
}

TEST(ZpTokenizer, RawRunsJoinLinesAndKeepInnerBlanks)
{
    ZpMemoryStream memory;
    // The length is counted by hand and leaves out the terminating zero; it must change with the
    // text.
    memory.Write("a  \tb\nc\" tail\n\nlast", 19);
    memory.Seek(0, kZpSeekBegin);
    ZpTextReader reader(memory, "utf-8", 4);
    ZpTokenizer tokenizer(reader);
    tokenizer.SetCharClasses(nullptr, kMarkup);
    // With false, blanks stay as written, but the line break vanishes without leaving a blank, so
    // "b" and "c" join.
    EXPECT_EQ(tokenizer.ReadUntilChar(u'"', false).ToUTF8String(), "a  \tbc");
    EXPECT_EQ(tokenizer.ReadToken().ToUTF8String(), "tail");
    // The empty line: data is there, the next read sees only its end.
    EXPECT_TRUE(tokenizer.HasData());
    EXPECT_EQ(tokenizer.ReadToken().ToUTF8String(), "last");
    EXPECT_FALSE(tokenizer.HasData());
}

TEST(ZpTokenizer, UntilTextAndMissingEnds)
{
    ZpTokenizer comment(ZpString("a b\n c--> after"));
    EXPECT_EQ(comment.ReadUntilText("-->").ToUTF8String(), "a b c");
    ZpTokenizer glued(ZpString("-->x"));
    // A stop at the very start gives an empty run and is still consumed.
    EXPECT_EQ(glued.ReadUntilText("-->").ToUTF8String(), "");
    EXPECT_EQ(glued.ReadToken().ToUTF8String(), "x");

    const std::string noEnd = "Invalid file contents. No ending delimiter found.";
    ZpTokenizer quoted(ZpString("value without end"));
    EXPECT_EQ(Catch([&] { quoted.ReadUntilChar(u'"', false); }), std::make_pair(noEnd, 256));
    ZpTokenizer collapsed(ZpString("value without end"));
    EXPECT_EQ(Catch([&] { collapsed.ReadUntilChar(u'>', true); }), std::make_pair(noEnd, 256));
    ZpTokenizer text(ZpString("a b c"));
    EXPECT_EQ(Catch([&] { text.ReadUntilText("]]>"); }), std::make_pair(noEnd, 256));
    ZpTokenizer empty(ZpString(""));
    // Unlike the reads above, ReadWordsUntil accepts a missing stop, and ReadNonBlank reports the
    // end as 0.
    EXPECT_EQ(empty.ReadWordsUntil(u'<').ToUTF8String(), "");
    EXPECT_EQ(empty.ReadNonBlank(), 0);
}
