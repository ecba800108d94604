/*
 * Times a callback posted through one guarded inbox from inside another's callback against a
 * single queued Qt call, each side pumping the event loop until its callback has run.
 */
#include <QCoreApplication>

#include "Client/windows/UiInbox.h"
#include "bench/Compare.h"

using namespace ilumerio;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    UiInbox inbox;
    const GuardedInbox renderings(inbox);
    const GuardedInbox window(inbox);
    int delivered = 0;
    const auto deliver = [&] { ++delivered; };
    const auto untilDelivered = [&] {
        // The callback must run inside this loop: a count raised before it would be reset here,
        // and the loop would never end.
        for (delivered = 0; delivered == 0;)
            QCoreApplication::processEvents();
    };
    bench::Compare(
        "Engine event's two hops to a window, against a queued call", "ratio <= 3",
        [&] {
            renderings.Post([&] { window.Post(deliver); });
            untilDelivered();
        },
        [&] {
            QMetaObject::invokeMethod(&application, deliver, Qt::QueuedConnection);
            untilDelivered();
        });
}
