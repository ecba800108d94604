// Offers, statuses and the user's commands in any order. Once everybody has been hung up on, nothing may be left.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <functional>

#include "tests/xEngine/calls/EngineUnderTest.h"
#include "tests/xEngine/calls/Offers.h"
#include "xEngine/calls/Availability.h"

using namespace ilumerio;

namespace {

SessionDescription AnyDescription(FuzzedDataProvider& input) {
    const auto service = static_cast<CodecId>(input.ConsumeIntegralInRange(12, 19));
    // The whole list is built before one value is picked, so each call draws the service, the
    // boolean and the pick from the input, whichever description comes out.
    return input.PickValueInArray({test::AudioOffer(), test::AudioOffer("carol"), test::VideoOffer(),
                                   test::VideoOffer("a:1|b:2|"), test::SessionOffer(service, input.ConsumeBool())});
}

void AnyStep(test::EngineUnderTest& subject, FuzzedDataProvider& input) {
    xEngine& engine = subject.engine;
    // So few names make the steps meet: a call that arrived as "a" is likely to be accepted,
    // merged or ended by a later step.
    const std::string id = input.PickValueInArray({"a", "b", "c", "conference"});
    const bool flag = input.ConsumeBool();
    // The steps are only stored here. Drawing input inside a lambda means that just the step that
    // runs uses up bytes for its own arguments.
    const std::function<void()> steps[] = {
        [&] { subject.Stack().OnCallArrived(id, AnyDescription(input)); },
        [&] {
            const auto status = static_cast<CallStatusCode>(input.ConsumeIntegralInRange(0, 17));
            subject.Stack().OnCallStatus(id, status, flag ? std::optional(AnyDescription(input)) : std::nullopt);
        },
        [&] { subject.Stack().OnVideoRemoved(id); },
        [&] { engine.OnChannelEvent(id, static_cast<ChannelEventCode>(input.ConsumeIntegralInRange(0, 60))); },
        [&] { engine.AcceptCall(id); },
        [&] { engine.AcceptSession(id, {}, flag); },
        [&] { engine.MediaAssist(id); },
        [&] { engine.EndSession(id, flag); },
        [&] { engine.EndSharingOfApplication({}); },
        [&] { engine.EndSessionsWithContact("bob"); },
        [&] { engine.TransferCall(id, "dave"); },
        [&] { engine.MergeCall(id); },
        [&] {
            engine.AddPartyToCall({"bob", id}, {"dave", "c"}, "conference");
        },
        [&] { engine.MuteConference(id, flag); },
        [&] { engine.EndConference(id); },
        [&] { engine.AudioCallRecord(id, flag ? RecordingOperation::Start : RecordingOperation::Pause); },
    };
    // Once the input has run out, the provider returns the lower bound, so the step is then the
    // first one, an arriving call.
    steps[input.ConsumeIntegralInRange<size_t>(0, std::size(steps) - 1)]();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine is kept between runs, so whatever one run left behind would be met by the next.
    // The check at the end of each run guards against that.
    static test::EngineUnderTest subject;
    FuzzedDataProvider input(data, size);
    // This ends because each step draws at least its name from the input.
    while (input.remaining_bytes() > 0) {
        AnyStep(subject, input);
        subject.Settle();
    }

    subject.engine.EndSessionsWithContact("");
    subject.Settle();
    // The features of the used engine must read the same as those computed from nothing at all; a
    // call that was left over would show here as a difference.
    if (subject.engine.QueryAllowFeature().ToXml() != ComputeFeatures({}, false).ToXml()) std::abort();
    return 0;
}
