#include "platform/backing_store_warm_up.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace tavo {

std::thread warmUpBackingStore(QWidget* window)
{
    if (!window || !window->isWindow() || !window->isVisible())
        return {};
    QBackingStore* store = window->backingStore();
    if (!store)
        return {};
    // The size the first paint would give it; it keeps this buffer when the size still holds.
    if (store->size() != window->size())
        store->resize(window->size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    const auto* image = static_cast<const QImage*>(device);
    const auto page = static_cast<quintptr>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<quintptr>(image->constBits()) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<quintptr>(image->constBits()) + quintptr(image->sizeInBytes())) & ~(page - 1);
    if (end <= begin)
        return {};
    // Populating only maps pages (as a write would) and never changes their contents, so it may
    // run beside the painting, and fails harmlessly if the buffer is replaced meanwhile.
    // Its own thread: the shared pool is busy with the first frame's other images by now.
    return std::thread([begin, end] {
        // In slices: each call holds the address-space lock, which the painting thread needs to map
        // anything (fonts, large images) meanwhile.
        constexpr quintptr kSlice = 256 * 1024;
        for (quintptr at = begin; at < end; at += kSlice)
            if (madvise(reinterpret_cast<void*>(at), std::min(kSlice, end - at), MADV_POPULATE_WRITE) != 0)
                return;
    });
}

} // namespace tavo
