/*
 * Creates pixel memory that the compositor and this process share. A memfd of stride × height
 * bytes is mapped read-write here and handed to a wl_shm pool, and reformat cuts from that pool
 * one wl_buffer covering the whole memory. The mapping and the pool outlive the wl_buffer, so the
 * same pixels can be offered again under another format. The buffer's release event clears busy.
 */
#include "ShmBuffer.h"

#include <wayland-client-protocol.h>

#include <cerrno>
#include <limits>

#include <sys/mman.h>
#include <unistd.h>

ShmBuffer::ShmBuffer(wl_shm* shm, QSize size, qsizetype stride, std::uint32_t format)
    : size_(size), stride_(stride)
{
    // Each row must hold at least 4 bytes per pixel, and an empty size or missing wl_shm leaves
    // the buffer null.
    if (!shm || size.isEmpty() || stride < qsizetype(size.width()) * 4)
        return;
    const qint64 length = qint64(stride) * size.height();
    // wl_shm_create_pool takes an int32 size, so a larger length leaves the buffer null.
    if (length > std::numeric_limits<std::int32_t>::max())
        return;
    const int fd = memfd_create("tintwell-picker", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return;
    int result = 0;
    do {
        result = ftruncate(fd, off_t(length));
    } while (result < 0 && errno == EINTR);
    if (result == 0) {
        void* map = mmap(nullptr, std::size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            data_ = static_cast<uchar*>(map);
            length_ = std::size_t(length);
            pool_ = wl_shm_create_pool(shm, fd, std::int32_t(length));
        }
    }
    // The fd is no longer needed here: the mapping keeps the memory, and the pool was given the fd
    // when it was created.
    close(fd);
    if (pool_)
        reformat(format);
}

ShmBuffer::~ShmBuffer()
{
    if (buffer_)
        wl_buffer_destroy(buffer_);
    if (pool_)
        wl_shm_pool_destroy(pool_);
    if (data_)
        munmap(data_, length_);
}

QImage ShmBuffer::image(QImage::Format format) const
{
    if (!data_)
        return {};
    return QImage(data_, size_.width(), size_.height(), stride_, format);
}

bool ShmBuffer::reformat(std::uint32_t format)
{
    if (!pool_)
        return false;
    if (buffer_)
        wl_buffer_destroy(buffer_);
    buffer_ = wl_shm_pool_create_buffer(pool_, 0, size_.width(), size_.height(),
                                        std::int32_t(stride_), format);
    if (!buffer_)
        return false;
    static const wl_buffer_listener listener = {
        [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; },
    };
    wl_buffer_add_listener(buffer_, &listener, this);
    return true;
}
