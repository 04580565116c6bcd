/*
 * Checks how ZpXmlSerializer moves lists and arrays between objects and the children or attributes
 * of one element. Its first argument picks the direction, true to store and false to load, and the
 * same call serves both. For records it calls their Serialize once per child, with GetElement
 * giving that child. Most tests store first, then edit the element and load it back, so the later
 * expectations depend on those edits.
 */
#include "io/zp_xml_serializer.h"

#include "core/zp_exception.h"

#include <gtest/gtest.h>

namespace {

// The defaults are evidence: a value of -1 means that nothing was read, and "loads" tells a record
// that was visited without data from one that was not visited.
struct Record
{
    double value = -1.0;
    int loads = 0;

    void Serialize(ZpXmlSerializer& s)
    {
        if (s.IsStoring())
            s.GetElement()->SetAttributeDouble("v", value);
        else
        {
            ++loads;
            // A missing attribute keeps the present value, though the visit has already been
            // counted.
            if (s.GetElement()->HasAttribute("v"))
                value = s.GetElement()->GetFoundAttribute().ToDouble();
        }
    }
    // Chosen when SerializeList is given an extra argument; the reference lets the test count the
    // calls.
    void Serialize(ZpXmlSerializer& s, int& calls)
    {
        ++calls;
        Serialize(s);
    }
};

TEST(ZpXmlSerializer, ListStoresOneChildPerElementAndLoadsThemBack)
{
    ZpList<Record> list;
    for (int i = 0; i < 3; ++i)
        list.Add(new Record{i + 0.5});
    ZpXmlItem element("root");
    // Storing with true as the last argument leaves this unrelated child alone, so the points sit
    // at 1 to 3.
    element.AddSubItem("other");
    ZpXmlSerializer(true, &element).SerializeList(list, "point", true);
    ASSERT_EQ(element.GetSubItemCount(), 4);
    EXPECT_EQ(element.GetSubItem(3)->GetAttribute("v", ""), ZpString("2.500000000000"));

    // Names match without regard to case; other children are ignored; clearing replaces the list.
    element.GetSubItem(1)->SetName("POINT");
    ZpList<Record> loaded;
    // This element must be gone after the load, which yields three elements and not four.
    loaded.Add(new Record{9.0});
    ZpXmlSerializer(false, &element).SerializeList(loaded, "Point", true);
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded[0]->value, 0.5);
    EXPECT_EQ(loaded[2]->value, 2.5);
    EXPECT_EQ(loaded.GetCapacity(), 4);
    // Without clearing the elements are appended; the extra argument reaches every element.
    int calls = 0;
    // Three elements are already there and three more are loaded, which makes six; only the new
    // ones count as calls.
    ZpXmlSerializer(false, &element).SerializeList(loaded, "point", false, calls);
    EXPECT_EQ(loaded.GetCount(), 6);
    EXPECT_EQ(calls, 3);
    // An empty list writes nothing; a document without children leaves a cleared list.
    ZpList<Record> empty;
    ZpXmlItem bare("root");
    ZpXmlSerializer(true, &bare).SerializeList(empty, "point", true);
    EXPECT_EQ(bare.GetSubItemCount(), 0);
    ZpXmlSerializer(false, &bare).SerializeList(loaded, "point", true);
    EXPECT_EQ(loaded.GetCount(), 0);
}

TEST(ZpXmlSerializer, NumberedArrayAddsMissingChildrenWhenLoading)
{
    Record records[4] = {{1.0}, {2.0}, {3.0}, {4.0}};
    ZpXmlItem element("root");
    ZpXmlSerializer(true, &element).SerializeNumberedArray(records, 4, "Controller", 0);
    ASSERT_EQ(element.GetSubItemCount(), 4);
    EXPECT_EQ(element.GetSubItem(3)->GetName(), ZpString("Controller3"));
    // Takes out "Controller1" while the children after it keep their numbers. Loading goes by
    // name, so record 3 still gets 4.0 although its child has moved up one place.
    element.GetSubItem(1)->Remove();
    Record back[4];
    ZpXmlSerializer(false, &element).SerializeNumberedArray(back, 4, "Controller", 0);
    EXPECT_EQ(back[0].value, 1.0);
    EXPECT_EQ(back[1].value, -1.0); // read from an empty child: defaults kept
    EXPECT_EQ(back[1].loads, 1);
    EXPECT_EQ(back[3].value, 4.0);
    // Loading changed the document: the missing child was created in order to be read.
    EXPECT_NE(element.FindSubItem("Controller1"), nullptr);
}

TEST(ZpXmlSerializer, ListInPlaceKeepsTheCount)
{
    ZpList<Record> list;
    for (int i = 0; i < 3; ++i)
        list.Add(new Record{double(i)});
    ZpXmlItem element("root");
    element.AddSubItem("stale");
    ZpXmlSerializer(true, &element).SerializeListInPlace(list, "point");
    ASSERT_EQ(element.GetSubItemCount(), 3); // every other child removed first
    // Two children remain for three list elements. They are matched by position, so the first two
    // elements are loaded and the third keeps its state.
    element.GetSubItem(2)->Remove();
    element.GetSubItem(0)->SetAttributeDouble("v", 7.0);
    ZpXmlSerializer(false, &element).SerializeListInPlace(list, "point");
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0]->value, 7.0);
    EXPECT_EQ(list[2]->loads, 0); // fewer children: only the first elements are updated
}

TEST(ZpXmlSerializer, FloatArray)
{
    float values[3] = {0.0f, 1.5f, -2.25f};
    ZpXmlItem element("Step");
    // Floats become attributes of the element itself, named by prefix and index, with six
    // decimals.
    ZpXmlSerializer(true, &element).SerializeFloatArray(values, 3, "Item", 0);
    EXPECT_EQ(element.GetAttribute("Item0", ""), ZpString("0.000000")); // also when zero
    EXPECT_EQ(element.GetAttribute("Item2", ""), ZpString("-2.250000"));
    // A child of that name wins over the attribute; a value beyond the float range reads as 0.
    element.AddSubItem("Item1")->SetAttribute("value", "0.75");
    element.SetAttribute("Item2", "1e39");
    // Filled with 9 so that a 0 below proves that the entry was written, also for the missing
    // fourth one.
    float back[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    ZpXmlSerializer(false, &element).SerializeFloatArray(back, 4, "Item", 0);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_EQ(back[1], 0.75f);
    EXPECT_EQ(back[2], 0.0f);
    EXPECT_EQ(back[3], 0.0f); // missing
    // A child named "Item3" is taken as the source even without a "value" attribute, and the load
    // throws instead of falling back to 0.
    element.AddSubItem("Item3");
    EXPECT_THROW(ZpXmlSerializer(false, &element).SerializeFloatArray(back, 4, "Item", 0), ZpException);
    EXPECT_EQ(ZpXmlSerializer(false, &element).ReadString("Item0"), ZpString("0.000000"));
    EXPECT_TRUE(ZpXmlSerializer(false, &element).ReadString("none").IsEmpty());
}

} // namespace
