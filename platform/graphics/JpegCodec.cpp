/*
 * Decodes and encodes JPEG data in memory through libjpeg, turning its jump-based errors into
 * exceptions. A picture being read passes through three helpers in turn: read the header, start
 * decompression, read the rows. Each helper arms its own jump point and reports failure as false;
 * the caller, which holds the C++ objects, then throws with the message left in the shared error
 * struct. Between the helpers the caller checks the size and allocates the pixels. Encoding runs
 * in a single helper of the same kind.
 */
#include "platform/graphics/JpegCodec.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/ByteReader.h"

namespace {

constexpr const char* Format = "JPEG";
// A progressive picture can hold any number of scans; each costs a full pass.
constexpr int MaxScans = 500;
// Warnings are counted over the whole decode: 1000 are tolerated, the next one ends it.
constexpr int MaxWarnings = 1000;
constexpr long MaxLibraryMemory = 512L * 1024 * 1024;

// libjpeg reports errors by calling error_exit, which must not return. It
// jumps back into the small functions below, whose frames hold no C++ object
// with a destructor, so no destructor is skipped by the jump.
struct TJpegError {
    // Must stay the first member. The callbacks get only a pointer to this manager and cast it
    // back to the whole struct.
    jpeg_error_mgr Manager;
    jpeg_progress_mgr Progress;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    int Warnings;
};

// Jumps to the setjmp point armed last, so a libjpeg call that can fail must run while the helper
// that armed it is still active.
[[noreturn]] void ExitWith(j_common_ptr info) {
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    std::longjmp(error->Jump, 1);
}

void OnError(j_common_ptr info) {
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, error->Message);
    ExitWith(info);
}

// A truncated file is an error here, as is a flood of corrupt-data warnings.
void OnMessage(j_common_ptr info, int level) {
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    // libjpeg passes warnings with a negative level; the others are trace messages and are
    // dropped.
    if (level >= 0) return;
    if (info->err->msg_code == JWRN_JPEG_EOF || ++error->Warnings > MaxWarnings) {
        (*info->err->format_message)(info, error->Message);
        ExitWith(info);
    }
}

void OnProgress(j_common_ptr info) {
    auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
    // Stops the decode once scan 501 is reached. The message is written by hand because libjpeg
    // has raised no error of its own here.
    if (decoder->input_scan_number > MaxScans) {
        auto* error = reinterpret_cast<TJpegError*>(info->err);
        std::snprintf(error->Message, sizeof error->Message, "too many scans");
        ExitWith(info);
    }
}

void InitError(TJpegError& error) {
    // Zeroing sets the warning count to 0 and leaves the message empty, which Fail relies on to
    // choose its fallback text. The two handlers are set after jpeg_std_error, since that call
    // fills in the defaults.
    std::memset(&error, 0, sizeof error);
    jpeg_std_error(&error.Manager);
    error.Manager.error_exit = OnError;
    error.Manager.emit_message = OnMessage;
}

bool CreateDecoder(jpeg_decompress_struct* info, TJpegError* error, const uint8_t* data, size_t size) {
    info->err = &error->Manager;
    // Armed before the first libjpeg call, as even creating the decoder can report an error. The
    // other helpers arm it again because jumping into a function that has returned is undefined.
    if (setjmp(error->Jump)) return false;
    jpeg_create_decompress(info);
    // This and the progress monitor have to follow jpeg_create_decompress, which clears the struct
    // apart from its error and client pointers and creates the memory manager.
    info->mem->max_memory_to_use = MaxLibraryMemory;
    error->Progress.progress_monitor = OnProgress;
    info->progress = &error->Progress;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    return true;
}

bool StartDecoder(jpeg_decompress_struct* info, TJpegError* error) {
    if (setjmp(error->Jump)) return false;
    // libjpeg turns YCCK into CMYK but neither into RGB, so these pictures come out as CMYK and
    // are converted afterwards. Both output formats take four bytes per pixel, so the same buffer
    // serves either.
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(info);
    return true;
}

bool ReadRows(jpeg_decompress_struct* info, TJpegError* error, uint8_t* pixels, size_t stride) {
    if (setjmp(error->Jump)) return false;
    while (info->output_scanline < info->output_height) {
        // libjpeg advances output_scanline as it delivers rows, so the address is worked out anew
        // each time. At a width of 100 the stride is 400, and row 3 starts at byte 1200.
        JSAMPROW row = pixels + stride * info->output_scanline;
        jpeg_read_scanlines(info, &row, 1);
    }
    // Finishing reads on to the end-of-image marker, which is what makes the consumed count in
    // DecodeJpeg reach the end of the picture.
    jpeg_finish_decompress(info);
    return true;
}

struct TDecoderGuard {
    jpeg_decompress_struct* Info;
    ~TDecoderGuard() { jpeg_destroy_decompress(Info); }
};

// Adobe writers store CMYK inverted; others store it plainly.
void CmykToBgra(TDecodedImage& image, bool inverted) {
    for (uint32_t& p : image.Pixels) {
        // The four ink bytes lie in memory as C, M, Y, K, so a little-endian word has C lowest and
        // K highest.
        uint32_t c = p & 0xFF, m = (p >> 8) & 0xFF, y = (p >> 16) & 0xFF, k = p >> 24;
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // By now 255 means no ink in either storage form, so each product is the light left over.
        // For c 255, m 128, y 0 and k 128 this gives red 128, green 64 and blue 0.
        uint32_t r = c * k / 255, g = m * k / 255, b = y * k / 255;
        p = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

[[noreturn]] void Fail(const TJpegError& error) {
    InvalidImage(Format, error.Message[0] ? error.Message : "decoding failed");
}

// Compression side, same jump discipline.
// libjpeg grows `*buffer` with malloc; the caller frees it whatever happens.
bool Compress(jpeg_compress_struct* info, TJpegError* error, unsigned char** buffer, unsigned long* size,
              const TDecodedImage* image, int quality) {
    info->err = &error->Manager;
    if (setjmp(error->Jump)) return false;
    jpeg_create_compress(info);
    jpeg_mem_dest(info, buffer, size);
    info->image_width = static_cast<JDIMENSION>(image->Width);
    info->image_height = static_cast<JDIMENSION>(image->Height);
    // Four bytes per pixel are read and the fourth is ignored, so alpha does not reach the file.
    info->input_components = 4;
    info->in_color_space = JCS_EXT_BGRX;
    // The defaults depend on the input colour space set above, and the quality call replaces the
    // quantisation tables they install, so the order matters.
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        auto* row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(image->Pixels.data()) +
                                               static_cast<size_t>(info->next_scanline) * image->Width);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

struct TCompressorGuard {
    jpeg_compress_struct* Info;
    ~TCompressorGuard() { jpeg_destroy_compress(Info); }
};

}  // namespace

bool IsJpegSignature(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

TDecodedImage DecodeJpeg(std::span<const uint8_t> bytes, size_t* consumed) {
    if (!IsJpegSignature(bytes)) InvalidImage(Format, "no JPEG signature");
    TJpegError error;
    InitError(error);
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    // Destroying a decoder that was never created is harmless: it holds no memory manager yet.
    TDecoderGuard guard{&info};
    if (!CreateDecoder(&info, &error, bytes.data(), bytes.size())) Fail(error);
    // Checked once the header has given the size, but before decompression starts and sets aside
    // working memory for it.
    CheckImageSize(info.image_width, info.image_height, Format);
    if (!StartDecoder(&info, &error)) Fail(error);
    if (info.output_components != 4) InvalidImage(Format, "unsupported colour space");

    TDecodedImage image;
    image.BitsPerPixel = 24;
    AllocateImage(image, info.output_width, info.output_height, Format);
    if (!ReadRows(&info, &error, reinterpret_cast<uint8_t*>(image.Pixels.data()),
                  static_cast<size_t>(image.Width) * 4))
        Fail(error);
    if (info.out_color_space == JCS_CMYK) CmykToBgra(image, info.saw_Adobe_marker);
    // 10000/254 is the number of inches in a metre, kept in integers: 96 dots per inch gives 3779
    // per metre. With other units the resolution fields are left as they were.
    if (info.density_unit == 1) {  // dots per inch
        image.XPelsPerMeter = static_cast<int>(info.X_density * 10000L / 254);
        image.YPelsPerMeter = static_cast<int>(info.Y_density * 10000L / 254);
    } else if (info.density_unit == 2) {  // dots per centimetre
        image.XPelsPerMeter = info.X_density * 100;
        image.YPelsPerMeter = info.Y_density * 100;
    }
    if (consumed) *consumed = bytes.size() - info.src->bytes_in_buffer;
    return image;
}

std::vector<uint8_t> EncodeJpeg(const TDecodedImage& image, int quality) {
    if (image.Empty()) InvalidImage(Format, "nothing to write");
    TJpegError error;
    InitError(error);
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool done;
    {
        TCompressorGuard guard{&info};
        done = Compress(&info, &error, &buffer, &size, &image, quality);
    }
    std::vector<uint8_t> out;
    // The size is final only after jpeg_finish_compress, so the bytes are copied on success alone.
    if (done) out.assign(buffer, buffer + size);
    std::free(buffer);
    if (!done) Fail(error);
    return out;
}
