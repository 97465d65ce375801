#pragma once
// Writing the --screenshot picture: the image format comes from the file name's suffix, "-" is
// the standard output, an existing regular file is replaced atomically, and a pipe, terminal or
// other character device is written through, never replaced by a file.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class QImage;

namespace Screenshot {

// The formats Qt can write here, in lower case ("bmp", "jpeg", "jpg", "png"...).
[[nodiscard]] QByteArrayList writableFormats();

// The suffix of the file name in `path`, in lower case; empty when it has none.
[[nodiscard]] QString suffixOf(const QString& path);

// The image format for `path`: the one its suffix names, "png" for "-" and for a name without a
// suffix; empty when the suffix names no format that can be written here.
[[nodiscard]] QByteArray formatFor(const QString& path);

// Writes `image` to `path` in `format`. Returns one error line, or nothing on success.
[[nodiscard]] QString write(const QImage& image, const QString& path, const QByteArray& format);

} // namespace Screenshot
