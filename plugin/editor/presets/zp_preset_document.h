#pragma once
// Preset documents: one XML file per preset store, a tree of "Directory" folders (attribute "Name")
// holding "preset" elements (attribute "name"). Named presets are kept packed: attributes "name" and
// "compressed" = "1", the plain element as zlib-compressed compact "utf-8" XML in upper-case
// hexadecimal as text; the exchange's "ExchangeIndex" stays outside as well. Element and attribute
// names compare ignoring case.
//
// The model needs no window: ZpPresetDocument holds a copy of the file and runs the preset commands
// on it through two small interfaces, the owner of the presets and the questions asked of the user.

#include "core/zp_string.h"
#include "io/zp_xml_item.h"

#include <cstdint>
#include <memory>
#include <vector>

// Bounds for documents and folder files that come from outside (files, other programs, servers).
struct ZpPresetLimits
{
    // Folder nesting below the root; deeper folders are dropped.
    int32_t mMaxFolderDepth = 32;
    // Element nesting inside one preset; a preset nested deeper is dropped.
    int32_t mMaxDepth = 64;
    ZpXmlLoadLimits mXml;
    // Bytes of one unpacked preset.
    int64_t mMaxInflatedSize = int64_t(16) << 20;
};

bool ZpIsPresetElement(const ZpXmlItem& item);
bool ZpIsFolderElement(const ZpXmlItem& item);

// Packs every plain named preset of the tree below element, element itself included, depth first;
// stops at the first preset without "name" (returning 0 then). Returns the number packed.
int32_t ZpPackPresetElements(ZpXmlItem* element);
// Every "preset" element below element, in document order (element itself is not listed).
void ZpCollectPresetElements(ZpXmlItem* element, std::vector<ZpXmlItem*>& list);
// The plain form of a packed preset, or null for a preset that is not packed (use it as it is).
// A packed text that is not zlib data is read as plain XML; one that is neither throws.
std::unique_ptr<ZpXmlItem> ZpUnpackPresetElement(const ZpXmlItem& element,
                                                 const ZpPresetLimits& limits = ZpPresetLimits());
// The position a step lands on among count presets (count > 0) from the current index.
int32_t ZpStepPresetIndex(int32_t current, int32_t step, int32_t count);

// What was mended in a tree from outside.
struct ZpPresetCheckReport
{
    int32_t mNamelessFolders = 0;
    int32_t mTooDeep = 0;
};
// Makes a tree from outside safe to show, merge and save: folders without "Name" are dropped with
// their content, folders nested deeper than the limit and presets whose content is nested deeper
// than the limit are dropped. Iterative.
ZpPresetCheckReport ZpCheckPresetTree(ZpXmlItem& root, const ZpPresetLimits& limits = ZpPresetLimits());

// The folder tree of a document as a tree control shows it: the root and every "Directory" below it
// (to any depth, in document order) with its caption. Built without recursion; a folder without
// "Name" throws "Could not find required attribute ({0}).".
struct ZpPresetFolderNode
{
    ZpString mCaption;
    ZpXmlItem* mElement = nullptr;
    ZpPresetFolderNode* mParent = nullptr;
    std::vector<std::unique_ptr<ZpPresetFolderNode>> mChildren;
};
std::unique_ptr<ZpPresetFolderNode> ZpBuildPresetFolderTree(ZpXmlItem* root, const ZpString& rootCaption);
// The presets listed directly in a folder, in document order.
void ZpListFolderPresets(const ZpXmlItem* folder, std::vector<ZpXmlItem*>& list);

// The owner of the presets: the object whose settings a preset holds.
class ZpPresetOwner
{
public:
    virtual ~ZpPresetOwner() = default;
    // Stores the current settings into an empty "preset" element; index is the number of presets
    // already listed in the folder, named is true when the element keeps its name (replace).
    // False when the user cancelled.
    virtual bool SaveNewPreset(ZpXmlItem& element, int32_t index, bool named) = 0;
    // Applies a plain preset element.
    virtual bool LoadPresetElement(ZpXmlItem& element) = 0;
};

// The questions a command asks. Texts arrive translated.
class ZpPresetPrompts
{
public:
    virtual ~ZpPresetPrompts() = default;
    virtual bool Confirm(const ZpString& question) = 0;
    // False on cancel; text holds the proposal and receives the answer.
    virtual bool AskText(const ZpString& prompt, ZpString& text) = 0;
};

// Names a new preset element: unchanged when named; otherwise asks with the proposal "Preset "
// followed by index + 1, again while the answer is empty. False on cancel.
bool ZpCreateNamedPreset(ZpXmlItem& element, int32_t index, bool named, ZpPresetPrompts& prompts);

class ZpPresetDocument
{
public:
    enum class State
    {
        kMissing, // no file yet: an empty document named after the store
        kLoaded,
        kDamaged, // the file exists but cannot be read: nothing is ever written over it
    };

    // path: the presets file; rootName: the root's name for a new document (store name + "presets").
    ZpPresetDocument(const ZpString& path, const ZpString& rootName);

    // Reads the file into the copy; a damaged file leaves an empty copy and records the reason.
    State Load();
    State GetState() const { return mState; }
    const ZpString& GetError() const { return mError; }
    const ZpString& GetPath() const { return mPath; }
    ZpXmlItem* GetRoot() const { return mRoot.get(); }

    // Renames a damaged file aside ("...presets.damaged-yyyy-mm-dd-hhmmss.xml", a number added when
    // taken) and starts an empty document; returns the new name of the damaged file.
    ZpString KeepDamagedAside();

    // Packs the copy and writes it safely (temporary file in the same folder, flushed, renamed over
    // the old one). Throws without writing when the file is damaged, or when it was changed (its
    // size or modification time) since the copy was read.
    void Save();
    // Packs the copy and writes it only when something was packed; the count packed.
    int32_t PackAndSaveIfNeeded();

    // The position of a preset among all presets of the copy, -1 when it is not in it.
    int32_t GetPresetPosition(const ZpXmlItem* preset) const;

    // Commands. Elements are elements of the copy. Each command that changes the document reads the
    // file again first and applies the change to that fresh reading, so that changes another
    // program made since are kept; the fresh reading becomes the copy once it was saved. A target
    // that is no longer found there throws (the copy is then the fresh reading).
    // Load: applies a preset (no change, no save).
    bool LoadPreset(const ZpXmlItem* preset, ZpPresetOwner& owner);
    // Add: the new preset, appended to the folder, or null when the owner cancelled.
    ZpXmlItem* AddPreset(const ZpXmlItem* folder, int32_t rowCount, ZpPresetOwner& owner);
    // Replace: the replaced preset (keeps its name), or null when not confirmed.
    ZpXmlItem* ReplacePreset(const ZpXmlItem* preset, int32_t rowCount, ZpPresetOwner& owner,
                             ZpPresetPrompts& prompts);
    bool DeletePreset(const ZpXmlItem* preset, ZpPresetPrompts& prompts);
    // New folder: the new folder, or null when cancelled.
    ZpXmlItem* NewFolder(const ZpXmlItem* folder, ZpPresetPrompts& prompts);
    // Rename: the renamed folder, or null when cancelled. Not for the root.
    ZpXmlItem* RenameFolder(const ZpXmlItem* folder, ZpPresetPrompts& prompts);
    // Delete folder: its parent, or null when not confirmed. Not for the root.
    ZpXmlItem* DeleteFolder(const ZpXmlItem* folder, ZpPresetPrompts& prompts);
    // Export: writes the folder (the root for the whole document) as indented "utf-8" XML.
    void ExportFolder(const ZpXmlItem* folder, const ZpString& path) const;
    // Import: replaces the folder's content by the children of the file's root, checked first.
    // False when not confirmed. The folder (in the new copy) is found again through FindFolder.
    bool ImportFolder(const ZpXmlItem* folder, const ZpString& path, ZpPresetPrompts& prompts,
                      const ZpPresetLimits& limits = ZpPresetLimits());

    // Where an element of the copy stands: the child index at each level below the root.
    std::vector<int32_t> GetAddress(const ZpXmlItem* element) const;
    ZpXmlItem* Resolve(const std::vector<int32_t>& address) const;

private:
    std::unique_ptr<ZpXmlItem> Read(State& state, ZpString& error) const;
    // A fresh reading of the file and the element at the same place in it (checked by name).
    std::unique_ptr<ZpXmlItem> ReadForChange(const ZpXmlItem* element, ZpXmlItem*& target);
    void Commit(std::unique_ptr<ZpXmlItem> fresh);
    void CheckWritable() const;

    // The file as the copy was read from it or last written: existence, size, modification time.
    struct Stamp
    {
        bool mExists = false;
        int64_t mSize = 0;
        int64_t mModified = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp GetStamp() const;
    void Write(ZpXmlItem& root);

    ZpString mPath;
    ZpString mRootName;
    Stamp mStamp;
    State mState = State::kMissing;
    ZpString mError;
    std::unique_ptr<ZpXmlItem> mRoot;
};
