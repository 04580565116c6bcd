/*
 * Checks the ZpXmlItem tree: attributes and sub-items looked up without regard to case, iterators,
 * copying, binary values and loading from text. The edits are mostly judged through shape(), which
 * turns a subtree into one string and checks its parent, depth and sibling links on the way.
 * HasAttribute and HasSubItem remember their hit for the GetFound calls, so those must follow a
 * successful lookup directly. The last two tests edit, copy and delete loaded trees while strings
 * taken from them are still held.
 */
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <cstring>

#include "io/zp_stream.h"
#include "tests/io/zp_io_test_util.h"

using namespace ZpIoTest;

TEST(ZpXmlItem, AttributesStaySortedAndKeepTheirSpelling)
{
    ZpXmlItem item("x");
    item.SetAttribute("c", "3");
    item.SetAttribute("B", "2");
    item.SetAttribute("a", "1");
    item.SetAttribute("gain", "0");
    // Names differing only in case are one attribute: the value becomes 5, but the spelling "gain"
    // from the first call stays and the count remains four.
    item.SetAttribute("Gain", "5");
    std::string order;
    for (int32_t i = 0; i < item.GetAttributeCount(); ++i)
        order += item.GetAttributeAt(i).mName.ToUTF8String() + "=" + item.GetAttributeAt(i).mValue.ToUTF8String() + " ";
    EXPECT_EQ(order, "a=1 B=2 c=3 gain=5 ");
    EXPECT_EQ(item.GetAttribute("missing", "def").ToUTF8String(), "def");
    // Removing a name that is not there does nothing.
    item.RemoveAttribute("missing");
    EXPECT_EQ(item.GetAttributeCount(), 4);
    EXPECT_EQ(Catch([&] { item.GetRequiredAttribute("id"); }),
              std::make_pair(std::string("Could not find required attribute (id)."), 0));
    // Doubles are written with twelve decimals and floats with six, so 1/3 does not come back
    // exactly from its text.
    item.SetAttributeDouble("d", 1.0 / 3);
    item.SetAttributeFloat("f", 2.5f);
    EXPECT_EQ(item.GetAttribute("d", "").ToUTF8String(), "0.333333333333");
    EXPECT_EQ(item.GetAttribute("f", "").ToUTF8String(), "2.500000");
}

TEST(ZpXmlItem, CachesNeverPointAtRemovedEntries)
{
    ZpXmlItem item("x");
    item.SetAttribute("a", "1");
    ASSERT_TRUE(item.HasAttribute("A"));
    EXPECT_EQ(item.GetFoundAttribute().ToUTF8String(), "1");
    item.RemoveAttribute("a");
    // Catch gives -1 as the code when nothing was thrown, so 0 here means that the call did throw:
    // removing the attribute also dropped the remembered hit.
    EXPECT_EQ(Catch([&] { item.GetFoundAttribute(); }).second, 0);
    item.SetAttribute("b", "2");
    ASSERT_TRUE(item.HasAttribute("b"));
    // A failed lookup forgets the earlier hit on "b" too, so a caller cannot read the value of the
    // wrong attribute.
    EXPECT_FALSE(item.HasAttribute("zz"));
    EXPECT_EQ(Catch([&] { item.GetFoundAttribute(); }).second, 0);

    ZpXmlItem* sub = item.AddSubItem("sub");
    ASSERT_TRUE(item.HasSubItem("SUB"));
    EXPECT_EQ(item.GetFoundSubItem(), sub);
    // Removal through the sub-item itself must reach the parent, which holds the remembered
    // pointer.
    sub->Remove();
    EXPECT_EQ(Catch([&] { item.GetFoundSubItem(); }).second, 0);
    // Whichever call runs first creates "x" and the other finds it. AddSubItem does not look for
    // an existing name, so it makes a second "x" and the count becomes 2.
    EXPECT_EQ(item.GetOrAddSubItem("x"), item.GetOrAddSubItem("x"));
    item.AddSubItem("x");
    EXPECT_EQ(item.GetSubItemCount(), 2);
}

TEST(ZpXmlItem, IteratorsAndSiblingLinks)
{
    ZpXmlItem root("root");
    ZpXmlItem* preset = root.AddSubItem("preset");
    root.AddSubItem("folder");
    ZpXmlItem* preset2 = root.AddSubItem("Preset");
    // The name filter ignores case, so "Preset" matches and "folder" is passed over.
    ZpXmlItem::Iterator it(&root, "preset");
    EXPECT_EQ(it.Next(), preset);
    EXPECT_EQ(it.Next(), preset2);
    EXPECT_EQ(it.Next(), nullptr);
    // Once Next has returned null there is no current item, and GetCurrent throws.
    EXPECT_EQ(Catch([&] { it.GetCurrent(); }).first, "XML item iterator has not been initialized.");
    // Sibling links know nothing of the iterator's filter: the way from one preset to the other
    // leads through "folder".
    EXPECT_EQ(preset->GetNextSibling()->GetNextSibling(), preset2);
    EXPECT_EQ(preset2->GetPreviousSibling()->GetName().ToUTF8String(), "folder");

    ZpXmlItem pack("p");
    for (const char* name : {"resource", "xresource", "resourceEq", "Resources"})
        pack.AddSubItem(name);
    // The name must begin with the prefix, in any case: "xresource" only contains it and is left
    // out.
    ZpXmlItem::PrefixIterator prefix(&pack, "resource");
    std::string names;
    while (ZpXmlItem* item = prefix.Next())
        names += item->GetName().ToUTF8String() + " ";
    EXPECT_EQ(names, "resource resourceEq Resources ");

    ZpXmlItem tree("root");
    ZpXmlItem* a = tree.AddSubItem("a");
    a->AddSubItem("a1");
    a->AddSubItem("a2");
    tree.AddSubItem("b");
    // The walk visits an item before its children and its children before its next sibling; the
    // starting item itself is not returned.
    ZpXmlItem::TreeIterator walk(&tree);
    names.clear();
    while (ZpXmlItem* item = walk.Next())
        names += item->GetName().ToUTF8String() + " ";
    EXPECT_EQ(names, "a a1 a2 b ");
}

namespace {

// The item's subtree as name[attributes](value){children}, with each item's depth and links checked.
// Appends only: gcc 12 at -O3 warns falsely (-Wrestrict) on chains of string additions.
void appendShape(const ZpXmlItem& item, std::string& out)
{
    out.append(item.GetName().ToUTF8String());
    for (int32_t i = 0; i < item.GetAttributeCount(); ++i)
    {
        out.append("[");
        out.append(item.GetAttributeAt(i).mName.ToUTF8String());
        out.append("=");
        out.append(item.GetAttributeAt(i).mValue.ToUTF8String());
        out.append("]");
    }
    // An empty value leaves no parentheses, so shape() cannot tell an empty value from one never
    // set.
    if (item.GetValue().GetLength() != 0)
    {
        out.append("(");
        out.append(item.GetValue().ToUTF8String());
        out.append(")");
    }
    // Returning here keeps "{}" off the leaves: an item without children is just its name,
    // attributes and value.
    if (item.GetSubItemCount() == 0)
        return;
    out.append("{");
    for (int32_t i = 0; i < item.GetSubItemCount(); ++i)
    {
        const ZpXmlItem* sub = item.GetSubItem(i);
        // The links are checked at each level of the recursion, so a call to shape() also fails
        // when the text is right but a parent, depth or sibling link is stale.
        EXPECT_EQ(sub->GetParent(), &item);
        EXPECT_EQ(sub->GetDepth(), item.GetDepth() + 1);
        EXPECT_EQ(sub->GetPreviousSibling(), i > 0 ? item.GetSubItem(i - 1) : nullptr);
        if (i > 0)
            out.append(",");
        appendShape(*sub, out);
    }
    out.append("}");
}

std::string shape(const ZpXmlItem& item)
{
    std::string out;
    appendShape(item, out);
    return out;
}

// Builds root{a[k=1]{b(vb){c[x=y]},d}} under a root that the caller names; the expected strings
// below derive from it.
void buildABC(ZpXmlItem& root)
{
    ZpXmlItem* a = root.AddSubItem("a");
    a->SetAttribute("k", "1");
    ZpXmlItem* b = a->AddSubItem("b");
    b->SetValue("vb");
    b->AddSubItem("c")->SetAttribute("x", "y");
    a->AddSubItem("d");
}

} // namespace

TEST(ZpXmlItem, CopyFromOwnDescendantOrAncestor)
{
    // From a descendant: the copy is taken before the descendant goes with the old content.
    ZpXmlItem root("root");
    buildABC(root);
    ZpXmlItem* a = root.GetSubItem(0);
    // The item takes over the name, value, attributes and children of the source: "a" turns into
    // "b", and k and "d" are gone. The source was part of the replaced content, so pointers to it
    // are no longer usable.
    a->CopyFrom(*a->GetSubItem(0));
    EXPECT_EQ(shape(root), "root{b(vb){c[x=y]}}");
    root.CopyFrom(*root.GetSubItem(0)->GetSubItem(0));
    EXPECT_EQ(shape(root), "c[x=y]");

    // From an ancestor: the item takes the ancestor's content as it was before the copy.
    ZpXmlItem tree("root");
    buildABC(tree);
    ZpXmlItem* b = tree.GetSubItem(0)->GetSubItem(0);
    b->CopyFrom(tree);
    // The inner "root" is the item b after the copy. It holds the tree with the old b(vb), so the
    // copy did not run into its own result.
    EXPECT_EQ(shape(tree), "root{a[k=1]{root{a[k=1]{b(vb){c[x=y]},d}},d}}");
    // Only the content is replaced: b keeps its place, with its parent at depth 1 and itself at
    // depth 2.
    EXPECT_EQ(b->GetParent(), tree.GetSubItem(0));
    EXPECT_EQ(b->GetDepth(), 2);
}

TEST(ZpXmlItem, BinaryValuesRoundTrip)
{
    ZpXmlItem item("bin");
    ZpMemoryStream source;
    const uint8_t bytes[] = {0x00, 0xFF, 0x10};
    source.Write(bytes, 3);
    // The source is not rewound after the write, yet its three bytes are stored. With false the
    // value is two upper-case hexadecimal digits per byte.
    item.SetBinaryValue(source, false);
    EXPECT_EQ(item.GetValue().ToUTF8String(), "00FF10");
    // An odd digit at the end is dropped: "00FF1" gives the bytes 00 and FF.
    item.SetValue("00FF1");
    ZpMemoryStream target;
    item.GetBinaryValue(target, false);
    EXPECT_EQ(StreamBytes(target), (std::vector<uint8_t>{0x00, 0xFF}));

    std::vector<uint8_t> big(5000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7 % 13);
    ZpMemoryStream bigSource;
    bigSource.Write(big.data(), int32_t(big.size()));
    // A value stored with true must be read back with true, as below.
    item.SetBinaryValue(bigSource, true);
    ZpMemoryStream bigTarget;
    bigTarget.Write("head", 4);
    item.GetBinaryValue(bigTarget, true);
    // The bytes go in at the target's position, after "head", and the position then returns to
    // where they start, so a caller can read them at once.
    EXPECT_EQ(bigTarget.GetPosition(), 4);
    std::vector<uint8_t> back = StreamBytes(bigTarget);
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 4, back.end()), big);
}

TEST(ZpXmlItem, FindAllSubItemsWalksInDocumentOrderAndRemoveSubItemsKeepsTheRest)
{
    ZpXmlItem root(ZpString("files"));
    ZpXmlItem* first = root.AddSubItem(ZpString("file"));
    ZpXmlItem* dir = root.AddSubItem(ZpString("dir"));
    ZpXmlItem* nested = dir->AddSubItem(ZpString("FILE"));
    ZpXmlItem* inner = nested->AddSubItem(ZpString("file"));
    ZpXmlItem* last = root.AddSubItem(ZpString("File"));
    root.AddSubItem(ZpString("copy"));
    // The vector starts with an entry to show that FindAllSubItems appends to it. The search goes
    // on below a match: "inner" lies inside the matching "nested". "files" as a name would not
    // match, since whole names are compared.
    std::vector<ZpXmlItem*> found{&root};
    root.FindAllSubItems(ZpString("file"), found);
    EXPECT_EQ(found, (std::vector<ZpXmlItem*>{&root, first, nested, inner, last}));

    // "first" and "last" go and are counted; the match inside "dir" stays, and the remaining items
    // keep their order.
    EXPECT_EQ(root.RemoveSubItems(ZpString("FILE")), 2);
    ASSERT_EQ(root.GetSubItemCount(), 2);
    EXPECT_EQ(root.GetSubItem(0), dir);
    EXPECT_EQ(root.GetSubItem(1)->GetName().ToUTF8String(), "copy");
    // Only direct sub-items go.
    EXPECT_EQ(dir->GetSubItemCount(), 1);
}

namespace {

// Replaces the item's content, name included, with the parsed text. The stream ends with this
// function, so the tree is used after its source is gone.
void loadText(ZpXmlItem& item, const char* text)
{
    ZpMemoryStream stream;
    stream.Write(text, int32_t(std::strlen(text)));
    stream.Seek(0, kZpSeekBegin);
    item.LoadFromStream(stream);
}

} // namespace

// A loaded tree keeps its records together; every edit of it still works, a sub-item can be loaded
// again inside it, and strings taken from it outlive it (under AddressSanitizer a record that
// outlived its memory would be a use after free).
TEST(ZpXmlItem, LoadedTreesStayEditableAndOutliveNothing)
{
    auto* root = new ZpXmlItem();
    loadText(*root, "<a x=\"1\" y=\"two\"><b z=\"3\"/><c>text<d w=\"4\"/></c><e/></a>");
    // Held as a string by value: its element is removed on the next line and the whole tree is
    // deleted before the text is checked.
    const ZpString kept = root->FindSubItem("b")->GetAttribute("z", "");
    root->FindSubItem("b")->Remove();
    root->RemoveAttribute("x");
    root->SetAttribute("added", "5");
    root->FindSubItem("c")->AddSubItem("f")->SetAttribute("v", "6");
    ZpXmlItem* e = root->FindSubItem("e");
    // The loaded root element takes over the existing item: "e" is renamed "e2" but stays the last
    // child, and the pointer remains valid for the second load.
    loadText(*e, "<e2 q=\"7\"><g/></e2>");
    EXPECT_EQ(shape(*root), "a[added=5][y=two]{c(text){d[w=4],f[v=6]},e2[q=7]{g}}");
    // Loading again replaces the nested tree; clearing the root lets go of both loads.
    loadText(*e, "<e3/>");
    // Must be taken before ClearContent, which destroys the item that "e" points to.
    const ZpString nested = e->GetName();
    ZpXmlItem copy;
    copy.CopyFrom(*root);
    root->ClearContent();
    EXPECT_EQ(root->GetSubItemCount(), 0);
    // A cleared item can be loaded again; the delete below then has to free only this last load.
    loadText(*root, "<h i=\"8\"/>");
    delete root;
    EXPECT_EQ(shape(copy), "a[added=5][y=two]{c(text){d[w=4],f[v=6]},e3}");
    EXPECT_EQ(kept.ToUTF8String(), "3");
    EXPECT_EQ(nested.ToUTF8String(), "e3");
}

TEST(ZpXmlItem, EachChangeToALoadedTreeKeepsItWholeAndFreed)
{
    // A loaded tree is freed with its arena while unchanged, and item by item once any change
    // reached it: every kind of change, applied to a loaded tree and to a copy built item by item,
    // gives the same tree; strings read out of the loaded tree outlive it (the sanitizers report
    // any leak or use after free).
    const char* text = "<r a=\"1\"><s b=\"x &amp; y\" c=\"two\nlines\">one <u/> two</s><t><v w=\"3\"/></t></r>";
    using Change = void (*)(ZpXmlItem&);
    // The changes rely on the layout of the text: sub-item 0 is "s", sub-item 1 is "t", and "v" is
    // the only child of "t". They reach the root, its children and a grandchild, since a change at
    // any of these depths has to be noticed when the tree is freed.
    const std::pair<const char*, Change> changes[] = {
        {"none", [](ZpXmlItem&) {}},
        {"value", [](ZpXmlItem& r) { r.GetSubItem(0)->SetValue(ZpString::FromUTF8("new")); }},
        {"name", [](ZpXmlItem& r) { r.GetSubItem(1)->GetSubItem(0)->SetName(ZpString::FromUTF8("renamed")); }},
        {"attribute", [](ZpXmlItem& r) { r.GetSubItem(1)->GetSubItem(0)->SetAttributeInt("n", 5); }},
        {"removed attribute", [](ZpXmlItem& r) { r.GetSubItem(0)->RemoveAttribute("b"); }},
        {"sub-item", [](ZpXmlItem& r) { r.GetSubItem(1)->AddSubItem("x")->SetValue("added"); }},
        {"root's sub-item", [](ZpXmlItem& r) { r.AddSubItem("y"); }},
        {"root's attribute", [](ZpXmlItem& r) { r.SetAttribute("z", "9"); }},
        {"removed", [](ZpXmlItem& r) { r.GetSubItem(0)->Remove(); }},
        {"cleared", [](ZpXmlItem& r) { r.GetSubItem(1)->ClearContent(); }},
        {"appended", [](ZpXmlItem& r) { r.GetSubItem(0)->AppendValue("three"); }},
        {"copied", [](ZpXmlItem& r) { r.GetSubItem(0)->CopyFrom(*r.GetSubItem(1)); }},
        {"user data", [](ZpXmlItem& r) { r.GetSubItem(1)->GetUserData() = ZpHeldPointer::Owned(new ZpObject()); }},
        {"loaded inside", [](ZpXmlItem& r) { loadText(*r.GetSubItem(1), "<t2 q=\"7\"><g/></t2>"); }},
    };
    for (const auto& [what, change] : changes)
    {
        auto* loaded = new ZpXmlItem();
        loadText(*loaded, text);
        ZpXmlItem built;
        built.CopyFrom(*loaded);
        // Read before the change, because some changes remove or replace the items that these
        // strings come from.
        const ZpString value = loaded->GetSubItem(0)->GetAttribute("b", "");
        const ZpString name = loaded->GetSubItem(1)->GetSubItem(0)->GetName();
        const ZpString content = loaded->GetSubItem(0)->GetValue();
        change(*loaded);
        change(built);
        EXPECT_EQ(shape(*loaded), shape(built)) << what;
        // The tree goes before the strings are compared, so a string that still pointed into the
        // tree's memory would be caught here. The "none" case does this for a tree that was not
        // edited.
        delete loaded;
        EXPECT_EQ(value.ToUTF8String(), "x & y") << what;
        EXPECT_EQ(name.ToUTF8String(), "v") << what;
        EXPECT_EQ(content.ToUTF8String(), "one two") << what;
    }
}
