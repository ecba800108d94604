#pragma once

#include <memory>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/support/Waiting.h"
#include "xEngine/xEngine.h"

namespace ilumerio::test {

/// An engine that has not signed in, and so has no component. Its user plays the SIP stack.
class EngineUnderTest {
public:
    EngineUnderTest() { engine.Init(&m_Sink); }

    StackCallback& Stack() { return engine.GetStackCallback(); }

    /// Waits for what is queued, and for what that queues. Returns what the UI has been sent since the last time.
    std::vector<std::unique_ptr<EngineEvent>> Settle() {
        std::vector<std::unique_ptr<EngineEvent>> shown;
        for (int round = 0; round < 3; ++round) {
            engine.OnChannelEvent("marker", ChannelEventCode::AlbumPictureStored);
            while (auto event = m_Sink.shown.Next().value()) {
                if (event->Type<EngineEventType>() == EngineEventType::AlbumShareStatus) break;
                shown.push_back(std::move(event));
            }
        }
        return shown;
    }

private:
    /// Not the fixture itself: a class derived from it would rewrite its virtual table on the way out, while the
    /// engine's thread may still be reporting.
    struct Sink final : UiSink {
        void PostEngineEvent(std::unique_ptr<EngineEvent> event) override { shown.Push(std::move(event)); }

        Inbox<std::unique_ptr<EngineEvent>> shown;
    };

    TempHome m_Home;
    Sink m_Sink;

public:
    xEngine engine{m_Home.Path(), {}};  // Last, so that it stops first.
};

}  // namespace ilumerio::test
