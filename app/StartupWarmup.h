#pragma once
// Start-up work that the window needs but the main thread need not do itself, done on the
// second core while the main thread loads Qt's plugins, connects to the display and builds the
// windows: reading the font configuration (from the start) and decoding the pictures of the
// application icon (once the application object exists).
#include <QIcon>
#include <QImage>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class StartupWarmup
{
public:
    StartupWarmup();
    ~StartupWarmup();
    StartupWarmup(const StartupWarmup&) = delete;
    StartupWarmup& operator=(const StartupWarmup&) = delete;

    // The font configuration is read. Call before Qt first reads it, so that it is read once.
    void waitForFontConfiguration();
    // The application object exists: the icon's pictures may be decoded now.
    void applicationCreated();
    // The application icon, from the decoded pictures (waits for them).
    QIcon applicationIcon();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool fontsReady_ = false;
    bool applicationReady_ = false;
    bool stop_ = false; // no more work wanted
    bool done_ = false; // the icon's pictures are decoded
    std::vector<QImage> iconImages_;
    std::thread thread_;
};
