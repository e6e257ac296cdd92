#pragma once

#include <functional>

namespace morvane {

// Runs `work` on a thread of its own while the calling (GUI) thread goes on
// handling its events, as a modal dialog's loop does: the windows repaint,
// timers fire, a close can be asked for. Returns once the work is done; an
// exception of the work is thrown again here. The work must not touch
// widgets: it hands its results back through what it captured.
void RunInBackground(const std::function<void()>& work);

}  // namespace morvane
