/*
 * Converts between PNG bytes held in memory and 8-bit RGBA textures with libpng. Decode checks the
 * signature, creates the libpng structs and hands them to ReadImage, which pulls bytes through
 * ReadFromMemory, checks the size, sets up the conversion to RGBA and fills the texture in the
 * caller's state. Encode mirrors this: WriteImage pushes rows into libpng, which passes the file
 * to WriteToString piece by piece. A libpng error leaves its text in the state's message buffer,
 * from which Decode and Encode build the error string for their caller.
 */
#include "engine/io/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// libpng reports fatal errors by calling our error function, which must not return: it longjmps back to
// the setjmp of the function that made the failing call. A longjmp is only well defined when it skips no
// destructor, so every libpng call that can fail is made from a function (ReadImage, WriteImage) that
// creates no object with a destructor, and all state those functions fill lives in a struct owned by
// the caller. The png structs are released by a small guard in the caller, after the jump has landed.

namespace engine {

namespace {

// Both state structs size their message buffer with this constant, because CopyMessage gets a bare
// char pointer and relies on that much room behind it.
constexpr std::size_t kMessageSize = 200;

void CopyMessage(char* dst, const char* msg) {
    std::snprintf(dst, kMessageSize, "%s", msg ? msg : "unknown error");
}

void OnPngError(png_structp png, png_const_charp msg) {
    // The error pointer is the message buffer given to the create call, so the text is already in
    // the caller's state when the jump discards these frames.
    CopyMessage(static_cast<char*>(png_get_error_ptr(png)), msg);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// ---- reading ------------------------------------------------------------------------------------------

struct ReadState {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    // Bytes already handed out; it stays at or below size, which the subtraction in ReadFromMemory
    // depends on.
    std::size_t pos = 0;
    int maxDimension = 0;
    char message[kMessageSize] = {};
    Texture texture;
    // Pointers into texture.rgba, one per row, so the pixel buffer must not be resized once they
    // are set.
    std::vector<png_bytep> rows;
};

void ReadFromMemory(png_structp png, png_bytep out, std::size_t n) {
    auto* st = static_cast<ReadState*>(png_get_io_ptr(png));
    // Comparing with the remainder avoids the overflow that pos + n could have. With size 100 and
    // pos 90, a request for 10 bytes passes and one for 11 goes to png_error, which does not
    // return, so memcpy is not reached.
    if (n > st->size - st->pos) png_error(png, "truncated data");
    std::memcpy(out, st->data + st->pos, n);
    st->pos += n;
}

struct ReadHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadHandles() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Rejected means that ReadImage wrote the message itself; LibpngError means that OnPngError did,
// and only then does Decode put "corrupt PNG: " in front.
enum class ReadResult { Ok, Rejected, LibpngError };

ReadResult ReadImage(png_structp png, png_infop info, ReadState& st) {
    if (setjmp(png_jmpbuf(png))) return ReadResult::LibpngError;

    png_set_read_fn(png, &st, ReadFromMemory);
    // Our own size checks below give the clearer message; libpng's default limits would come first.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Text chunks are of no use here: skip them instead of inflating them.
    static const png_byte kSkipped[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 3);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (st.maxDimension > 0 && (width > static_cast<png_uint_32>(st.maxDimension) ||
                                height > static_cast<png_uint_32>(st.maxDimension))) {
        std::snprintf(st.message, kMessageSize, "image too large: %ux%u exceeds the limit of %d pixels",
                      static_cast<unsigned>(width), static_cast<unsigned>(height), st.maxDimension);
        return ReadResult::Rejected;
    }
    // Dividing the cap by four bytes per pixel gives 67108864 pixels: 8192x8192 just passes and
    // 8193x8192 is refused. The test runs before the resize below, so a small file that claims
    // huge dimensions causes no large allocation.
    if (static_cast<std::size_t>(width) * height > Png::kMaxDecodedBytes / 4) {
        std::snprintf(st.message, kMessageSize, "image too large: %ux%u", static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        return ReadResult::Rejected;
    }

    // Everything becomes 8-bit RGBA.
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // A plain RGB image has three channels at this point and gets an opaque fourth; images with an
    // alpha channel or tRNS data already end up with four.
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transformations registered above to the info struct. Before this call
    // png_get_rowbytes would still report the row size of the file, for example 3 bytes per pixel
    // for 8-bit RGB.
    png_read_update_info(png, info);

    std::size_t stride = static_cast<std::size_t>(width) * 4;
    // The row pointers below are spaced width * 4 bytes apart, so a longer row would make libpng
    // write past its slot.
    if (png_get_rowbytes(png, info) != stride) {
        std::snprintf(st.message, kMessageSize, "unsupported PNG layout");
        return ReadResult::Rejected;
    }
    st.texture.width = static_cast<int>(width);
    st.texture.height = static_cast<int>(height);
    st.texture.rgba.resize(stride * height);
    st.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) st.rows[y] = st.texture.rgba.data() + stride * y;
    png_read_image(png, st.rows.data());
    png_read_end(png, nullptr);
    return ReadResult::Ok;
}

// ---- writing ------------------------------------------------------------------------------------------

struct WriteState {
    std::string out;
    char message[kMessageSize] = {};
};

void WriteToString(png_structp png, png_bytep data, std::size_t n) {
    auto* st = static_cast<WriteState*>(png_get_io_ptr(png));
    bool stored = true;
    // An exception must not travel through libpng's C frames, so it is stopped here and turned
    // into a libpng error.
    try {
        st->out.append(reinterpret_cast<const char*>(data), n);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    // Outside the handler: jumping out of a catch block would skip the exception's cleanup.
    if (!stored) png_error(png, "out of memory");
}

// A null flush function would make libpng use its stdio one, which takes the io pointer for a
// FILE.
void FlushNothing(png_structp) {}

struct WriteHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteHandles() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

bool WriteImage(png_structp png, png_infop info, WriteState& st, const Texture& tex) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_write_fn(png, &st, WriteToString, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(tex.width), static_cast<png_uint_32>(tex.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::size_t stride = static_cast<std::size_t>(tex.width) * 4;
    for (int y = 0; y < tex.height; ++y)
        png_write_row(png, const_cast<png_bytep>(tex.rgba.data() + stride * static_cast<std::size_t>(y)));
    png_write_end(png, nullptr);
    return true;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

} // namespace

std::optional<Texture> Png::Decode(std::string_view bytes, int maxDimension, std::string* error) {
    constexpr std::size_t kSignature = 8;
    if (bytes.size() < kSignature ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, kSignature) != 0) {
        SetError(error, "not a PNG image");
        return std::nullopt;
    }
    try {
        ReadState st;
        st.data = reinterpret_cast<const unsigned char*>(bytes.data());
        st.size = bytes.size();
        st.maxDimension = maxDimension;

        // Declared after st so that it is destroyed first: libpng holds pointers to st and its
        // message buffer until the structs are gone.
        ReadHandles h;
        h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st.message, OnPngError, OnPngWarning);
        if (h.png) h.info = png_create_info_struct(h.png);
        if (!h.png || !h.info) {
            SetError(error, "out of memory");
            return std::nullopt;
        }
        switch (ReadImage(h.png, h.info, st)) {
        case ReadResult::Ok:
            return std::move(st.texture);
        case ReadResult::Rejected:
            SetError(error, st.message);
            return std::nullopt;
        case ReadResult::LibpngError:
            SetError(error, std::string("corrupt PNG: ") + st.message);
            return std::nullopt;
        }
    } catch (const std::bad_alloc&) {
        SetError(error, "out of memory");
    }
    return std::nullopt;
}

std::string Png::Encode(const Texture& texture, std::string* error) {
    if (!texture.IsValid()) {
        SetError(error, "invalid texture: size and pixel bytes do not match");
        return {};
    }
    try {
        WriteState st;
        WriteHandles h;
        h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, st.message, OnPngError, OnPngWarning);
        if (h.png) h.info = png_create_info_struct(h.png);
        // When only the info struct could not be created, the guard still releases png on this
        // return.
        if (!h.png || !h.info) {
            SetError(error, "out of memory");
            return {};
        }
        if (!WriteImage(h.png, h.info, st, texture)) {
            SetError(error, std::string("PNG encoding failed: ") + st.message);
            return {};
        }
        return std::move(st.out);
    } catch (const std::bad_alloc&) {
        SetError(error, "out of memory");
    }
    return {};
}

} // namespace engine
