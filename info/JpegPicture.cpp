#include "info/JpegPicture.h"

#include <QByteArray>

#include <csetjmp>
#include <cstdio> // jpeglib.h uses FILE and size_t without including their headers

#include <jpeglib.h>

namespace talvex {

namespace {

// libjpeg reports failures by calling back; the way out of a failing call is a
// longjmp. The frames it jumps over are the two small functions below, which
// hold no object with a destructor.
struct Decoder
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf escape;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Decoder *>(info->client_data)->escape, 1);
}

// Warnings are damaged data (a cut-off file, bytes out of place) that libjpeg
// would paper over with grey; anything else it says is for tracing only.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        leave(info);
}

bool startDecoding(Decoder &d, const QByteArray &data)
{
    if (setjmp(d.escape))
        return false;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.info, TRUE);
    d.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.info);
    return d.info.output_components == 3;
}

bool readRows(Decoder &d, uchar *bits, qsizetype bytesPerLine)
{
    if (setjmp(d.escape))
        return false;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = bits + d.info.output_scanline * bytesPerLine;
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray &data)
{
    Decoder d;
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = leave;
    d.errors.emit_message = onMessage;
    d.info.client_data = &d;
    jpeg_create_decompress(&d.info);

    QImage image;
    if (startDecoding(d, data)) {
        image = QImage(static_cast<int>(d.info.output_width),
                       static_cast<int>(d.info.output_height), QImage::Format_RGB888);
        // A damaged header can claim a size that cannot be had.
        if (!image.isNull() && !readRows(d, image.bits(), image.bytesPerLine()))
            image = QImage();
    }
    jpeg_destroy_decompress(&d.info);
    return image;
}

} // namespace talvex
