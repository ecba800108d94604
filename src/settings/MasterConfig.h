#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "settings/UserKeys.h"

namespace ilumerio {

struct MasterConfigSipSettings {
    std::string Domain;
    std::string ProxyAddress;
    std::string ProxyPort = "0";
    std::string OutboundAddress;
    std::string OutboundPort = "0";
    std::string ConnectionType = "0";  ///< "0" is UDP, "2" TLS.

    // Never stored.
    std::string UserName;  ///< Once signed in, the user's own SIP id.
    std::string AuthName;
    std::string Password;
    std::string Expiry = "3600";
    std::string Voicemail;
};

/// An empty name is the default device. Volumes go from 0 to 100; an empty one is one the user has not saved, and the
/// system's own level stands.
struct MasterConfigAvSettings {
    std::string Speaker;
    std::string SpeakerVolume;
    std::string Mic;
    std::string MicVolume;
    std::string MicAttribute = "2";
    std::string VideoCamera;
};

/// The last sign-in.
struct MasterConfigSysSettings {
    std::string UserId;  ///< The login with "_" for every "@".
    std::string Password;
    std::string Login;
};

struct MasterConfigP2pSettings {
    std::string Stun;  ///< The reflector's host.
    std::string Link;  ///< The relay's host.
    std::string LocalIp;
    int32_t LocalPort = 0;
    std::string PublicIp;
    int32_t PublicPort = 0;
    int32_t Nat = 0;
    std::string TunnelIp;
    int32_t TunnelPort = 0;
};

struct MasterConfigServer {
    std::string ServerAddress;
    std::string ServerPort = "0";
};

struct MasterConfigMiscSettings {
    std::string DebugMode = "0";
    std::string Skin = "DEFAULT";
};

/// Only shown back in the preferences; -1 is a value left empty.
struct MasterConfigQosSettings {
    int16_t SG = 0, FT = 0, SH = 0, AS = 0, VS = 0, AC = 0, VC = 0;
};

/// "iLumerio.cfg": the account, network, device and display settings. Any thread may call; getters return copies, and
/// a change reaches the file only through `Save`.
class MasterConfig {
public:
    /// In the user's folder.
    MasterConfig();

    /// `folder` ends in "/".
    explicit MasterConfig(std::string folder);

    /// False when the file is missing or damaged; the values then stay, and a damaged file is set aside.
    bool Load();

    /// Never writes the STUN, XCAP and P2P sections, and the password only enciphered and with auto-login.
    bool Save() const;

    MasterConfigSipSettings GetSip() const { return Copy(m_Sip); }
    MasterConfigAvSettings GetAV() const { return Copy(m_Av); }
    MasterConfigSysSettings GetUserId() const { return Copy(m_Sys); }
    MasterConfigP2pSettings GetP2P() const { return Copy(m_P2p); }
    MasterConfigServer GetStun() const { return Copy(m_Stun); }
    MasterConfigServer GetXcap() const { return Copy(m_Xcap); }
    MasterConfigMiscSettings GetMISC() const { return Copy(m_Misc); }
    MasterConfigQosSettings GetQos() const { return Copy(m_Qos); }
    bool IsAutoLogin() const { return Copy(m_RememberPassword); }

    /// An empty expiry becomes the default.
    void SetAuthParams(MasterConfigSipSettings sip);
    void SetSipCredentials(const std::string& user, const std::string& password);
    void SetSysCredentials(const std::string& user, const std::string& password);
    void SetDevices(const MasterConfigAvSettings& av) { Assign(m_Av, av); }
    void SetP2PParams(const MasterConfigP2pSettings& p2p) { Assign(m_P2p, p2p); }
    void SetMisc(const MasterConfigMiscSettings& misc) { Assign(m_Misc, misc); }
    void SetQos(const MasterConfigQosSettings& qos) { Assign(m_Qos, qos); }

    /// Switching it off forgets the stored password at once.
    void SetAutoLogin(bool on);

    /// Whether the key that the password is stored under is saved. Each call tries again to write it, and until then
    /// `Save` stores no password, which the next start could not read.
    UserKeys::Storage KeyStorage() const { return UserKeys::LoadOrCreate(m_Folder).storage; }

    /// Whether `Save` writes the SIP section.
    void SetWriteSip(bool on) { Assign(m_WriteSip, on); }

private:
    template <typename Section>
    Section Copy(const Section& section) const {
        const std::lock_guard lock(m_Mutex);
        return section;
    }

    template <typename Section>
    void Assign(Section& section, const Section& value) {
        const std::lock_guard lock(m_Mutex);
        section = value;
    }

    std::string Path() const;
    std::string ToXml() const;

    const std::string m_Folder;
    mutable std::mutex m_SaveMutex;  ///< Keeps saves in order; taken before `m_Mutex`, which never waits for a save.
    mutable std::mutex m_Mutex;
    MasterConfigSipSettings m_Sip;
    MasterConfigAvSettings m_Av;
    MasterConfigSysSettings m_Sys;
    MasterConfigP2pSettings m_P2p;
    MasterConfigServer m_Stun;
    MasterConfigServer m_Xcap;
    MasterConfigMiscSettings m_Misc;
    MasterConfigQosSettings m_Qos;
    bool m_WriteSip = true;
    bool m_RememberPassword = false;
};

/// The SIP id of a login: "_" stands for every "@".
std::string SipIdOfLogin(std::string login);

}  // namespace ilumerio
