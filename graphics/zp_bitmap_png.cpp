// PNG reading and writing through libpng and the library's streams.
//
// libpng reports errors by longjmp to the setjmp point of the function that drives it. Those
// functions (readImage, writeImage) therefore hold no object with a destructor: everything that
// must be released lives in a context object of the caller, whose destructor runs on every path.
// Stream callbacks never let a C++ exception pass through libpng's C frames: they catch it, keep a
// copy and raise libpng's error after leaving the handler.
#include "graphics/zp_bitmap.h"

#include "core/zp_exception.h"
#include "core/zp_memory.h"
#include "io/zp_stream.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <optional>

namespace {

struct PngContext
{
    ZpStream* stream = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool writing = false;
    // The stream's own failure, raised again once libpng is left.
    std::optional<ZpException> streamError;
    bool shortRead = false;
    bool badPalette = false;

    ~PngContext()
    {
        if (!png)
            return;
        if (writing)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        else
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

PngContext* contextOf(png_structp png)
{
    return static_cast<PngContext*>(png_get_io_ptr(png));
}

// Runs a stream step of a callback: false when it failed, its ZpException kept in the context.
template <class Step>
bool streamStep(PngContext* context, Step step)
{
    try
    {
        return step();
    }
    catch (const ZpException& e)
    {
        context->streamError = e;
    }
    catch (...)
    {
    }
    return false;
}

void pngReadData(png_structp png, png_bytep data, size_t count)
{
    PngContext* context = contextOf(png);
    const bool read = streamStep(context, [&] {
        size_t done = 0;
        while (done < count)
        {
            const size_t chunk = count - done > 0x40000000u ? 0x40000000u : count - done;
            const int32_t n = context->stream->Read(data + done, int32_t(chunk));
            if (n <= 0)
                break;
            done += size_t(n);
        }
        if (done == count)
            return true;
        context->shortRead = true;
        return false;
    });
    if (!read)
        png_error(png, "read error");
}

void pngWriteData(png_structp png, png_bytep data, size_t count)
{
    PngContext* context = contextOf(png);
    const bool written = streamStep(context, [&] {
        size_t done = 0;
        while (done < count)
        {
            const size_t chunk = count - done > 0x40000000u ? 0x40000000u : count - done;
            context->stream->Write(data + done, int32_t(chunk));
            done += chunk;
        }
        return true;
    });
    if (!written)
        png_error(png, "write error");
}

void pngFlushData(png_structp png)
{
    PngContext* context = contextOf(png);
    if (!streamStep(context, [&] {
            context->stream->Flush();
            return true;
        }))
        png_error(png, "write error");
}

// libpng's messages go nowhere: the caller turns every failure into its own exception.
void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp)
{
}

// Sets up the transformations and reads every row into the bitmap. Returns false after a libpng
// error. C++ exceptions of the bitmap's creation pass through (no libpng frame is active then).
bool readImage(PngContext& context, ZpBitmap& bitmap)
{
    png_structp png = context.png;
    png_infop info = context.info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        png_error(png, "size");

    // Palette images of any depth and grey images of up to 8 bits become palette bitmaps of one
    // index byte per pixel; everything else is turned into 8-bit blue, green, red, alpha.
    const bool paletteForm = colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && bitDepth <= 8);
    ZpColor palette[256];
    if (paletteForm)
    {
        if (bitDepth < 8)
        {
            if (colorType == PNG_COLOR_TYPE_GRAY)
                png_set_expand_gray_1_2_4_to_8(png);
            else
                png_set_packing(png);
        }
        if (colorType == PNG_COLOR_TYPE_PALETTE)
        {
            png_colorp entries = nullptr;
            int count = 0;
            if (!png_get_PLTE(png, info, &entries, &count) || !entries)
                png_error(png, "palette");
            if (count > 256)
            {
                context.badPalette = true;
                return false;
            }
            for (int i = 0; i < 256; ++i)
                palette[i] = ZpColor(0, 0, 0, 255);
            for (int i = 0; i < count; ++i)
                palette[i] = ZpColor(entries[i].blue, entries[i].green, entries[i].red, 255);
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) && alphas)
                for (int i = 0; i < alphaCount && i < 256; ++i)
                    palette[i].a = alphas[i];
        }
        else
        {
            for (int i = 0; i < 256; ++i)
                palette[i] = ZpColor(uint8_t(i), uint8_t(i), uint8_t(i), 255);
            // A transparent grey level becomes a transparent palette entry, scaled like the
            // samples to 8 bits.
            png_color_16p transparent = nullptr;
            if (png_get_tRNS(png, info, nullptr, nullptr, &transparent) && transparent)
            {
                const uint32_t maxValue = (1u << bitDepth) - 1;
                const uint32_t grey = transparent->gray & maxValue;
                palette[(grey * 255) / maxValue].a = 0;
            }
        }
    }
    else
    {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Whatever the file declares, a row must now be exactly what the bitmap holds.
    const size_t expected = size_t(width) * (paletteForm ? 1u : 4u);
    if (png_get_rowbytes(png, info) != expected)
        png_error(png, "row size");

    // Rows are read straight into the bitmap's storage (BGRA order from libpng), so no row buffer
    // exists to leak; an error after this point leaves the rows read so far.
    if (paletteForm)
        bitmap.CreatePalette(ZpSize{int32_t(width), int32_t(height)}, palette);
    else
        bitmap.Create(ZpSize{int32_t(width), int32_t(height)}, true);
    uint8_t* base = paletteForm ? bitmap.GetPaletteBlock()->indices : reinterpret_cast<uint8_t*>(bitmap.GetPixels());
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, base + size_t(y) * expected, nullptr);
    return true;
}

bool writeImage(PngContext& context, const ZpBitmap& bitmap)
{
    png_structp png = context.png;
    png_infop info = context.info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    const png_uint_32 width = png_uint_32(bitmap.GetWidth());
    const png_uint_32 height = png_uint_32(bitmap.GetHeight());
    png_set_compression_level(png, 9);
    const bool palette = bitmap.IsPalette();
    png_set_IHDR(png, info, width, height, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const uint8_t* base;
    size_t rowBytes;
    if (palette)
    {
        const ZpPaletteBlock* block = bitmap.GetPaletteBlock();
        png_color entries[256];
        png_byte alphas[256];
        bool anyAlpha = false;
        for (int i = 0; i < 256; ++i)
        {
            entries[i].red = block->palette[i].r;
            entries[i].green = block->palette[i].g;
            entries[i].blue = block->palette[i].b;
            alphas[i] = block->palette[i].a;
            anyAlpha = anyAlpha || alphas[i] != 255;
        }
        png_set_PLTE(png, info, entries, 256);
        if (anyAlpha)
            png_set_tRNS(png, info, alphas, 256, nullptr);
        base = block->indices;
        rowBytes = width;
    }
    else
    {
        base = reinterpret_cast<const uint8_t*>(bitmap.GetPixels());
        rowBytes = size_t(width) * 4;
    }
    png_write_info(png, info);
    if (!palette)
        png_set_bgr(png);
    for (png_uint_32 y = 0; y < height; ++y)
        png_write_row(png, base + size_t(y) * rowBytes);
    png_write_end(png, info);
    return true;
}

} // namespace

void ZpBitmap::LoadPNG(ZpStream& stream)
{
    Free();
    PngContext context;
    context.stream = &stream;
    context.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!context.png)
        ZpThrow("Could not initialize libpng.");
    context.info = png_create_info_struct(context.png);
    if (!context.info)
        ZpThrow("Could not initialize libpng info structure.");
    png_set_read_fn(context.png, &context, pngReadData);
    // PNG files come from outside: bounded sizes, and the ancillary chunks this library never
    // uses (texts, colour profiles, suggested palettes) are skipped instead of being inflated.
    png_set_user_limits(context.png, 65536, 65536);
    png_set_chunk_cache_max(context.png, 256);
    png_set_chunk_malloc_max(context.png, png_alloc_size_t(8) << 20);
    static const png_byte kSkipped[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                        'i', 'C', 'C', 'P', 0, 's', 'P', 'L', 'T', 0};
    png_set_keep_unknown_chunks(context.png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 5);
    if (!readImage(context, *this))
        ZpThrow(context.badPalette ? "Error loading PNG palette." : "Error loading a PNG file.");
}

void ZpBitmap::SavePNG(ZpStream& stream) const
{
    const bool hasStorage = mPalette ? (mPixels && GetPaletteBlock()->indices) : mPixels != nullptr;
    if (mWidth < 1 || mHeight < 1 || !hasStorage)
        ZpThrow("Empty image cannot be saved to PNG.");
    PngContext context;
    context.writing = true;
    context.stream = &stream;
    context.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!context.png)
        ZpThrow("Could not initialize libpng.");
    context.info = png_create_info_struct(context.png);
    if (!context.info)
        ZpThrow("Could not initialize libpng info structure.");
    png_set_write_fn(context.png, &context, pngWriteData, pngFlushData);
    if (!writeImage(context, *this))
    {
        // The stream's own message says what went wrong with the bytes.
        if (context.streamError)
            throw ZpException(*context.streamError);
        ZpThrow("Error saving a PNG file.");
    }
}

void ZpBitmap::LoadPNGFile(const ZpString& path)
{
    ZpStdFileStream file(path, ZpStdFileStream::kRead);
    LoadPNG(file);
}

void ZpBitmap::SavePNGFile(const ZpString& path) const
{
    ZpSafeFileStream file(path);
    SavePNG(file);
    file.Commit();
}
