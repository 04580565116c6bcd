// Our own declarations of the VST 3 base layer: primitive types, result codes, 16-byte ids (TUID,
// FUID) with the platform's byte order, the root interface FUnknown and reference helpers.
//
// Interface classes have no data, no virtual destructor (it would insert vtable slots) and a
// protected destructor; every method uses PLUGIN_API (stdcall on i686 Windows).
#pragma once

#include "platform/zp_plugin_abi.h"

#include <cstdint>

namespace Vst3 {

using int8 = char;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TBool = uint8;
using TSize = int64;
using tresult = int32;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using tchar = char16;
using FIDString = const char8*;
using CString = const char8*;
using UCoord = int32;

// 16 id bytes; as a parameter it decays to a pointer to the first byte.
using TUID = char8[16];

// Result codes: COM HRESULT values on Windows, small integers elsewhere. kResultTrue equals
// kResultOk; never test a tresult as a boolean.
#if ZP_VST3_COM_COMPATIBLE
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// Byte-wise comparison of two 16-byte ids; no alignment is assumed.
bool iidEqual(const void* a, const void* b);

// A 16-byte id built from the four 32-bit words the interface definitions list. The bytes follow
// the platform rule: the COM/GUID layout on Windows (l1 little-endian, the two halves of l2
// little-endian, l3 and l4 big-endian), all four words big-endian elsewhere. The text form is the
// four words as 32 upper-case hex digits on every platform.
class FUID
{
public:
    constexpr FUID()
        : mData{}
    {
    }
    constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
        : mData{}
    {
#if ZP_VST3_COM_COMPATIBLE
        putLittle(0, l1, 4);
        putLittle(4, l2 >> 16, 2);
        putLittle(6, l2 & 0xFFFFu, 2);
#else
        putBig(0, l1);
        putBig(4, l2);
#endif
        putBig(8, l3);
        putBig(12, l4);
    }

    // The 16 bytes exactly as given (for instance a class id made of 16 characters).
    static FUID fromTUID(const char8* tuid);
    // 32 hex digits (either case); false leaves the id unchanged.
    bool fromString(const char8* text);
    // 32 upper-case hex digits and a terminating zero into text (33 bytes).
    void toString(char8* text) const;
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and a terminating zero (39 bytes).
    void toRegistryString(char8* text) const;

    uint32 getLong1() const;
    uint32 getLong2() const;
    uint32 getLong3() const;
    uint32 getLong4() const;

    bool isValid() const;
    void toTUID(TUID result) const;
    const char8* data() const
    {
        return mData;
    }
    // So that an id can be passed where the interface expects a TUID.
    operator const char8*() const
    {
        return mData;
    }

    bool operator==(const FUID& other) const
    {
        return iidEqual(mData, other.mData);
    }
    bool operator!=(const FUID& other) const
    {
        return !(*this == other);
    }
    bool equals(const char8* tuid) const
    {
        return tuid != nullptr && iidEqual(mData, tuid);
    }

private:
    constexpr void putBig(int at, uint32 v)
    {
        for (int i = 0; i < 4; ++i)
            mData[at + i] = static_cast<char8>((v >> (24 - 8 * i)) & 0xFFu);
    }
    constexpr void putLittle(int at, uint32 v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            mData[at + i] = static_cast<char8>((v >> (8 * i)) & 0xFFu);
    }

    TUID mData;
};

// Declares the id of an interface inside its class.
#define ZP_VST3_IID(l1, l2, l3, l4) static constexpr ::Vst3::FUID iid{l1, l2, l3, l4};

// The root of every interface: slots 0, 1, 2.
class FUnknown
{
public:
    // On success stores the interface pointer with one more reference and answers kResultOk;
    // otherwise stores null and answers kNoInterface.
    virtual tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) = 0;
    virtual uint32 PLUGIN_API addRef() = 0;
    virtual uint32 PLUGIN_API release() = 0;

    ZP_VST3_IID(0x00000000, 0x00000000, 0xC0000000, 0x00000046)

protected:
    ~FUnknown() = default;
};

// queryInterface helper: when iid is I's id, stores self as an I* with one more reference.
template <class I, class T>
bool queryInterfaceAs(T* self, const TUID queryIid, void** obj)
{
    if (!iidEqual(queryIid, I::iid.data()))
        return false;
    I* result = static_cast<I*>(self);
    result->addRef();
    *obj = result;
    return true;
}

// Holds one reference to an interface.
template <class I>
class IPtr
{
public:
    IPtr() = default;
    // Adds a reference to ptr.
    IPtr(I* ptr)
        : mPtr(ptr)
    {
        if (mPtr != nullptr)
            mPtr->addRef();
    }
    IPtr(const IPtr& other)
        : IPtr(other.mPtr)
    {
    }
    IPtr(IPtr&& other) noexcept
        : mPtr(other.mPtr)
    {
        other.mPtr = nullptr;
    }
    ~IPtr() { reset(); }

    IPtr& operator=(const IPtr& other)
    {
        if (this != &other)
        {
            I* old = mPtr;
            mPtr = other.mPtr;
            if (mPtr != nullptr)
                mPtr->addRef();
            if (old != nullptr)
                old->release();
        }
        return *this;
    }
    IPtr& operator=(IPtr&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            mPtr = other.mPtr;
            other.mPtr = nullptr;
        }
        return *this;
    }

    // Takes over a reference the caller already owns.
    static IPtr adopt(I* ptr)
    {
        IPtr result;
        result.mPtr = ptr;
        return result;
    }

    void reset()
    {
        if (mPtr != nullptr)
        {
            I* old = mPtr;
            mPtr = nullptr;
            old->release();
        }
    }

    I* get() const { return mPtr; }
    I* operator->() const { return mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }

protected:
    I* mPtr = nullptr;
};

// Queries an interface on any object and holds the reference that the answer carries.
template <class I>
class FUnknownPtr : public IPtr<I>
{
public:
    explicit FUnknownPtr(FUnknown* unknown)
    {
        void* obj = nullptr;
        if (unknown != nullptr && unknown->queryInterface(I::iid.data(), &obj) == kResultOk)
            this->mPtr = static_cast<I*>(obj);
    }
};

} // namespace Vst3
