#include "StartupWarmup.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <locale.h>

StartupWarmup::StartupWarmup() : thread_([this] { work(); }) {}

StartupWarmup::~StartupWarmup()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void StartupWarmup::work()
{
    // Qt reads the font configuration when the first text is measured; here it is read while
    // the application object is being made. That sets the user's locale meanwhile, which in
    // Swedish writes numbers with a comma: the files' numbers ("1.2") are read in the C locale
    // of this thread alone, or one read half-way through the change fails and its rule is lost.
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const locale_t previous = cLocale ? uselocale(cLocale) : locale_t(nullptr);
    FcInit();
    if (cLocale) {
        uselocale(previous);
        freelocale(cLocale);
    }
    std::unique_lock lock(mutex_);
    fontsReady_ = true;
    changed_.notify_all();

    // QImageReader asks Qt's plugin loader, which must not run before the application object
    // has set up the library paths.
    changed_.wait(lock, [this] { return applicationReady_ || stop_; });
    if (stop_)
        return;
    lock.unlock();
    std::vector<QImage> images;
    for (const int size : {16, 32, 48}) {
        // Read as PNG outright: left to guess, the reader would first load every image format
        // plugin to ask each of them.
        QImageReader reader(QStringLiteral(":/icons/tintwell-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull())
            images.push_back(std::move(image));
    }
    lock.lock();
    iconImages_ = std::move(images);
    done_ = true;
    changed_.notify_all();
}

void StartupWarmup::waitForFontConfiguration()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return fontsReady_; });
}

void StartupWarmup::applicationCreated()
{
    {
        const std::lock_guard lock(mutex_);
        applicationReady_ = true;
    }
    changed_.notify_all();
}

QIcon StartupWarmup::applicationIcon()
{
    applicationCreated();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    // Pixmaps are made on the thread that shows them.
    QIcon icon;
    for (const QImage& image : iconImages_)
        icon.addPixmap(QPixmap::fromImage(image));
    iconImages_.clear();
    return icon;
}
