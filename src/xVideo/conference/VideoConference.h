#pragma once

#include <map>

#include "xVideo/conference/XVVideoCommunicator.h"

namespace ilumerio {

/// A conference in the engine's terms: it turns SIP ids and positions into the communicator's parties and tiles.
class VideoConference {
public:
    struct Camera {
        std::string name;
        int frameRate = 0;
        bool usable = true;
        CameraFaultHandler onFault;
    };

    /// For each party's call; the first opens the conference.
    void AddAsHost(const CallMedia& media, const std::string& partySipId, const CallRelayInfo& relay,
                   const Camera& camera);

    /// The first call opens the conference; later ones show the parties that have joined since.
    void Attend(const CallMedia& media, const std::string& ownSipId, const CallRelayInfo& relay, const Camera& camera);

    void DropParty(const std::string& sipId);
    bool IsOpen() const { return m_Communicator != nullptr; }

private:
    struct Seat {
        VideoPeer peer;
        XVVideoCommunicator::PartyHandle handle;
    };

    bool Open(const VideoCallParams& params, const std::string& firstSipId, const Camera& camera);
    void SeatParty(const std::string& sipId, const VideoPeer& peer);

    std::unique_ptr<XVVideoCommunicator> m_Communicator;
    std::map<std::string, Seat> m_Seats;
};

}  // namespace ilumerio
