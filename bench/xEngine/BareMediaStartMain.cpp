// What a sign-in's start of the media costs at the least: the milliseconds to start libsrtp, which runs its
// self-tests, and to open and start a PortAudio stream of the default microphone and speaker, as a call has it.
// NSS, which Debian's libsrtp ciphers through, is held up around libsrtp's start as the engine does, so that its
// self-tests do not set NSS up and down for each cipher. NSS's own start and PortAudio's set-up come before the clock,
// as an engine has each done once for its process.

#include <nss.h>
#include <srtp2/srtp.h>

#include "bench/xEngine/CallStream.h"

namespace {

int Silent(const void*, void*, unsigned long, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*) {
    return paContinue;
}

}  // namespace

int main() {
    NSSInitContext* const nss = NSS_InitContext("", "", "", "", nullptr,
                                                NSS_INIT_READONLY | NSS_INIT_NOCERTDB | NSS_INIT_NOMODDB |
                                                    NSS_INIT_FORCEOPEN | NSS_INIT_NOROOTINIT | NSS_INIT_OPTIMIZESPACE);
    if (!nss) return 1;
    const int status = ilumerio::bench::TimeCallStreamStart(
        Silent, [] { return srtp_init() == srtp_err_status_ok; }, false);
    if (status == 0) srtp_shutdown();
    NSS_ShutdownContext(nss);
    return status;
}
