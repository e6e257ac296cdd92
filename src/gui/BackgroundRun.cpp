#include "gui/BackgroundRun.h"

#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <exception>
#include <thread>

namespace morvane {

void RunInBackground(const std::function<void()>& work) {
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        // Queued: the loop ends on its own thread, even when the work ends
        // before the loop has started. Called by name, the call carries
        // nothing that both threads would share.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // The program being told to leave (QCoreApplication::exit) ends every
    // running loop; the work is still waited for, events and all, as it may
    // hold a file half-treated.
    while (!done) loop.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace morvane
