#pragma once

namespace ilumerio {

/// Qt's own workers at the background priority: QML's loader, each network manager's thread, the proxy library's and
/// the thread pool's. The UI thread is the one that a person waits for; a sign-in has Qt's network thread shake hands
/// with the service and QML's loader read screens while the window builds the home screen, and on a busy machine every
/// thread of ours that can run takes from the share that the window would have. Qt starts each at the priority of the
/// thread that asks for it, mostly the UI thread's, and gives us no way to reach them: call this on the UI thread where
/// Qt may have started one.
void LowerQtWorkerThreads();

}  // namespace ilumerio
