#pragma once

#include <QImage>

class QByteArray;

namespace talvex {

// Decodes a JPEG with libjpeg. Data that libjpeg rejects, or finds damaged on
// the way, gives a null image: a half-grey picture is worse than none.
QImage decodeJpeg(const QByteArray &data);

} // namespace talvex
