// A stream must give the same messages in one piece as in many.

#include <cstdlib>
#include <vector>

#include "xSip/message/SipStreamFramer.h"
#include "xUtil/Bytes.h"

using namespace ilumerio;

namespace {

// The constructor does all the work: the framer calls OnDatagram while it is being fed, so the
// texts are complete once the object exists.
struct Messages : DatagramSocketListener {
    Messages(std::string_view stream, size_t piece) {
        SipStreamFramer framer(this);
        for (size_t at = 0; at < stream.size(); at += piece)
            framer.AddData(stream.substr(at, piece));
    }

    void OnDatagram(std::string_view message) override { texts.emplace_back(message); }

    std::vector<std::string> texts;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view stream = AsText({data, size});
    // Ten bytes go in once whole and once as 4, 4 and 2. With no bytes the piece size of 0 does no
    // harm, as the loop never starts.
    if (Messages(stream, size).texts != Messages(stream, 1 + size % 7).texts) std::abort();
    return 0;
}
