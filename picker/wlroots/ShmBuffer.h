#pragma once
// A wl_shm buffer in memory of our own (a memfd, mapped here), that the compositor reads or
// writes: a screencopy target, a frozen output shown, the loupe's picture, the cursor.
#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>

struct wl_buffer;
struct wl_shm;
struct wl_shm_pool;

class ShmBuffer
{
public:
    // Null (check with isNull) when the memory or the buffer cannot be had.
    ShmBuffer(wl_shm* shm, QSize size, qsizetype stride, std::uint32_t format);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    [[nodiscard]] bool isNull() const { return !buffer_; }
    [[nodiscard]] wl_buffer* buffer() const { return buffer_; }
    [[nodiscard]] uchar* data() const { return data_; }
    [[nodiscard]] QSize size() const { return size_; }
    [[nodiscard]] qsizetype stride() const { return stride_; }
    // The memory as a Format_RGB32 (or ARGB32_Premultiplied) picture, without a copy; valid as
    // long as this buffer is.
    [[nodiscard]] QImage image(QImage::Format format = QImage::Format_RGB32) const;
    // The same memory as a buffer of another format (after its pixels were converted where they
    // lie); the former buffer is destroyed.
    bool reformat(std::uint32_t format);

    // Between an attach and the compositor's release of the buffer.
    [[nodiscard]] bool busy() const { return busy_; }
    void setBusy() { busy_ = true; }

private:
    wl_shm_pool* pool_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    uchar* data_ = nullptr;
    std::size_t length_ = 0;
    QSize size_;
    qsizetype stride_ = 0;
    bool busy_ = false;
};
