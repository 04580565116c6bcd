#include "core/zp_memory.h"

#include "core/zp_exception.h"
#include "core/zp_object.h"
#include "core/zp_translation.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Installs a translation table for one test and removes it again.
struct TranslationFixture
{
    ZpTranslationTable mTable;
    TranslationFixture() { ZpSetTranslationTable(&mTable); }
    ~TranslationFixture() { ZpSetTranslationTable(nullptr); }
};

struct Probe : ZpObject
{
    static inline int sConstructed = 0;
    static inline int sDestroyed = 0;
    ZpString mName;
    explicit Probe(const char16_t* name)
        : mName(name)
    {
        ++sConstructed;
    }
    ~Probe() override { ++sDestroyed; }
};

} // namespace

TEST(ZpAllocatorHooks, DefaultRecordHoldsFiveEntriesInOrder)
{
    EXPECT_EQ(ZpHooks.Allocate, &ZpAllocate);
    EXPECT_EQ(ZpHooks.Free, &ZpFree);
    EXPECT_EQ(ZpHooks.Reallocate, &ZpReallocate);
    EXPECT_EQ(ZpHooks.Reserved1, &ZpIgnore);
    EXPECT_EQ(ZpHooks.Reserved2, &ZpIgnore);
    // Five pointer-sized entries, as exchanged between modules.
    EXPECT_EQ(sizeof(ZpAllocatorHooks), 5 * sizeof(void (*)()));
}

TEST(ZpAllocatorHooks, ReallocateEdgeCases)
{
    ZpCountingHooks hooks;
    // Null pointer and size 0: null, no hook called.
    EXPECT_EQ(ZpReallocate(nullptr, 0), nullptr);
    EXPECT_EQ(hooks.GetAllocations(), 0);
    EXPECT_EQ(hooks.GetFrees(), 0);
    // Null pointer and a size: a fresh block from the Allocate hook.
    void* p = ZpReallocate(nullptr, 24);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hooks.GetAllocations(), 1);
    EXPECT_EQ(hooks.GetLive(), 1);
    // Size 0: released through the Free hook, result null.
    EXPECT_EQ(ZpReallocate(p, 0), nullptr);
    EXPECT_EQ(hooks.GetFrees(), 1);
    EXPECT_EQ(hooks.GetLive(), 0);
}

TEST(ZpAllocatorHooks, FailedReallocateKeepsTheOldBlock)
{
    ZpCountingHooks hooks;
    auto* p = static_cast<char*>(ZpHookAllocate(8));
    p[0] = 'k';
    hooks.FailAt(1);
    EXPECT_THROW(ZpHookReallocate(p, 4096), ZpException);
    hooks.FailAt(0);
    EXPECT_EQ(p[0], 'k');
    EXPECT_EQ(hooks.GetLive(), 1);
    ZpHookFree(p);
    EXPECT_EQ(hooks.GetLive(), 0);
}

TEST(ZpAllocatorHooks, NullReleases)
{
    // Releasing null is a no-op on every path that destructors and Clear use.
    EXPECT_NO_THROW(ZpFree(nullptr));
    EXPECT_NO_THROW(ZpHookFree(nullptr));
    Probe* none = nullptr;
    EXPECT_NO_THROW(delete none);
    // The explicit form reports it, untranslated even when a table translates the text.
    TranslationFixture fixture;
    fixture.mTable.Add("NULL cannot be released.", "", "Übersetzt");
    try
    {
        ZpFreeChecked(nullptr);
        FAIL() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "NULL cannot be released.");
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
}

TEST(ZpAllocatorHooks, OutOfMemoryIsTranslated)
{
    TranslationFixture fixture;
    fixture.mTable.Add("Out of memory.", "", ZpString::FromUTF8("M\xC3\xA9moire insuffisante."));
    ZpException caught(ZpString("none"), -1);
    {
        ZpCountingHooks hooks;
        hooks.FailAt(1);
        try
        {
            (void)ZpHookAllocate(16);
        }
        catch (const ZpException& e)
        {
            caught = e;
        }
    }
    EXPECT_EQ(caught.GetMessage().ToUTF8String(), "M\xC3\xA9moire insuffisante.");
    EXPECT_EQ(caught.GetCode(), 0);
    EXPECT_TRUE(caught.GetContext().IsEmpty());
}

TEST(ZpAllocatorHooks, DefaultAllocateFailureThrows)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer aborts on impossible requests instead of returning null";
#endif
    // The C heap itself refusing: a request far beyond any address space.
    try
    {
        (void)ZpAllocate(static_cast<size_t>(-1) / 2);
        FAIL() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Out of memory.");
    }
    void* p = ZpAllocate(0); // a zero-byte request still gets a block
    EXPECT_NE(p, nullptr);
    ZpFree(p);
}

TEST(ZpObject, NewAndDeleteGoThroughTheHooks)
{
    ZpCountingHooks hooks;
    Probe* probe = new Probe(u"probe");
    EXPECT_EQ(hooks.GetAllocations(), 2); // the object and its string block
    delete probe;
    EXPECT_EQ(hooks.GetLive(), 0);
    auto array = std::make_unique<int[]>(10);
    EXPECT_EQ(hooks.GetLive(), 1);
    array.reset();
    EXPECT_EQ(hooks.GetLive(), 0);
}

namespace {

bool aligned(const void* p, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

// Hooks whose blocks sit 8 bytes past a 16-byte boundary, as the 32-bit C runtime's heap may
// hand them out.
struct MisalignedHooks
{
    static void* Allocate(size_t size)
    {
        // The C heap's own block is remembered just below the one handed out.
        auto* raw = static_cast<unsigned char*>(std::malloc(size + 32));
        if (raw == nullptr)
            ZpThrowOutOfMemory();
        const uintptr_t boundary = (reinterpret_cast<uintptr_t>(raw) + 15) & ~uintptr_t(15);
        unsigned char* block = raw + (boundary - reinterpret_cast<uintptr_t>(raw)) + 8;
        std::memcpy(block - sizeof raw, &raw, sizeof raw);
        return block;
    }
    static void Free(void* p)
    {
        if (p == nullptr)
            return;
        unsigned char* raw;
        std::memcpy(&raw, static_cast<unsigned char*>(p) - sizeof raw, sizeof raw);
        std::free(raw);
    }
    MisalignedHooks()
        : mSaved(ZpHooks)
    {
        ZpHooks.Allocate = &Allocate;
        ZpHooks.Free = &Free;
    }
    ~MisalignedHooks() { ZpHooks = mSaved; }
    ZpAllocatorHooks mSaved;
};

struct alignas(64) Wide
{
    unsigned char bytes[100];
};

// new, new[], the nothrow forms and over-aligned types give blocks aligned as the compiler
// assumes, for every size; each block is writable to its end and goes back through the hooks.
void expectAlignedNew()
{
    std::vector<void*> blocks;
    for (size_t size = 0; size <= 260; ++size)
    {
        auto* object = static_cast<unsigned char*>(::operator new(size));
        auto* array = new unsigned char[size + 1];
        auto* quiet = static_cast<unsigned char*>(::operator new(size, std::nothrow));
        EXPECT_TRUE(aligned(object, __STDCPP_DEFAULT_NEW_ALIGNMENT__)) << size;
        EXPECT_TRUE(aligned(array, __STDCPP_DEFAULT_NEW_ALIGNMENT__)) << size;
        EXPECT_TRUE(aligned(quiet, __STDCPP_DEFAULT_NEW_ALIGNMENT__)) << size;
        for (size_t i = 0; i < size; ++i)
            object[i] = quiet[i] = array[i] = static_cast<unsigned char>(i);
        array[size] = 1;
        blocks.push_back(object);
        delete[] array;
        ::operator delete(quiet, std::nothrow);
    }
    for (void* block : blocks)
        ::operator delete(block);
    for (int i = 0; i < 20; ++i)
    {
        auto wide = std::make_unique<Wide>();
        auto wides = std::make_unique<Wide[]>(static_cast<size_t>(i + 1));
        EXPECT_TRUE(aligned(wide.get(), 64)) << i;
        EXPECT_TRUE(aligned(wides.get(), 64)) << i;
    }
    void* page = ::operator new(10, std::align_val_t(4096));
    EXPECT_TRUE(aligned(page, 4096));
    ::operator delete(page, std::align_val_t(4096));
}

} // namespace

TEST(ZpObject, NewIsAlignedAsTheCompilerAssumes)
{
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);
    expectAlignedNew(); // the default hooks: the C runtime's heap
    {
        MisalignedHooks misaligned;
        expectAlignedNew();
    }
    // Counted through the hooks as before: one block per new, none left.
    int64_t allocations = 0;
    int64_t live = 0;
    {
        ZpCountingHooks hooks;
        Wide* volatile wide = new Wide();
        int* volatile numbers = new int[3];
        allocations = hooks.GetAllocations();
        delete wide;
        delete[] numbers;
        live = hooks.GetLive();
    }
    EXPECT_EQ(allocations, 2);
    EXPECT_EQ(live, 0);
}

TEST(ZpObject, FailingAllocationLeavesNoPartObject)
{
    Probe::sConstructed = Probe::sDestroyed = 0;
    {
        ZpCountingHooks hooks;
        hooks.FailAt(1); // the object's own memory
        EXPECT_THROW((void)new Probe(u"x"), ZpException);
        EXPECT_EQ(Probe::sConstructed, 0);
    }
    {
        ZpCountingHooks hooks;
        hooks.FailAt(2); // the string inside the constructor
        EXPECT_THROW((void)new Probe(u"x"), ZpException);
        EXPECT_EQ(Probe::sConstructed, 0);
        EXPECT_EQ(Probe::sDestroyed, 0);
        EXPECT_EQ(hooks.GetLive(), 0); // the object's memory went back
    }
    // The nothrow form gives null instead.
    {
        ZpCountingHooks hooks;
        hooks.FailAt(1);
        EXPECT_EQ(new (std::nothrow) int(5), nullptr);
    }
}

TEST(ZpException, CopiesShareStrings)
{
    const ZpString message = ZpString::FromU16(u"failure text");
    const ZpString context = ZpString::FromU16(u"Reader");
    {
        ZpException e(context, message, 256);
        EXPECT_EQ(message.GetReferenceCount(), 2);
        ZpException copy = e;
        EXPECT_EQ(message.GetReferenceCount(), 3);
        EXPECT_EQ(context.GetReferenceCount(), 3);
        EXPECT_EQ(copy.GetCode(), 256);
        EXPECT_EQ(copy.GetMessage(), message);
        EXPECT_EQ(copy.GetContext(), context);
    }
    EXPECT_EQ(message.GetReferenceCount(), 1);
    EXPECT_EQ(context.GetReferenceCount(), 1);
}

TEST(ZpException, ThrowHelpersTranslateThenFormat)
{
    TranslationFixture fixture;
    fixture.mTable.Add("Service \"{0}\" is not implemented.", "", "Dienst \"{0}\" fehlt.");
    try
    {
        ZpThrowFormat(kZpErrorNotImplemented, "Service \"{0}\" is not implemented.", "Seek");
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Dienst \"Seek\" fehlt.");
        EXPECT_EQ(e.GetCode(), 1);
    }
    fixture.mTable.Add("Invalid seek origin.", "", "Falscher Ursprung.");
    try
    {
        ZpThrow("Invalid seek origin.", kZpErrorInvalidArgument);
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Falscher Ursprung.");
        EXPECT_EQ(e.GetCode(), 2);
    }
    try
    {
        ZpThrowUntranslated("Invalid seek origin.");
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Invalid seek origin.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    EXPECT_EQ(ZpCountingHooks::RunWithFailures([] {
                  try
                  {
                      ZpThrowFormat(kZpErrorOpen, "Could not open \"{0}\" ({1}).", ZpString::FromU16(u"a.xml"), 5);
                  }
                  catch (const ZpException& e)
                  {
                      if (e.GetCode() != kZpErrorOpen)
                          throw;
                  }
              }) > 0,
              true);
}

TEST(ZpException, EntryPointsSwallowEverything)
{
    EXPECT_EQ(ZpGuardEntry("Test::Result", -1, [] { return 7; }), 7);
    EXPECT_EQ(
        ZpGuardEntry("Test::ZpException", -1, []() -> int { throw ZpException(ZpString("x"), kZpErrorStreamContent); }),
        -1);
    EXPECT_EQ(ZpGuardEntry("Test::Foreign", -1, []() -> int { throw std::runtime_error("boom"); }), -1);
    EXPECT_EQ(ZpGuardEntry("Test::Int", false, []() -> bool { throw 42; }), false);
    bool ran = false;
    ZpGuardEntry("Test::Void", [&] {
        ran = true;
        throw std::logic_error("x");
    });
    EXPECT_TRUE(ran);
    // The report is built even when memory runs out while building it.
    ZpCountingHooks hooks;
    hooks.FailAt(1);
    EXPECT_EQ(ZpGuardEntry("Test::NoMemory", 0, []() -> int { throw std::runtime_error("x"); }), 0);
    EXPECT_GT(hooks.GetFailures(), 0);
    EXPECT_EQ(hooks.GetLive(), 0);
}
