/*
 * Keeps the application's settings in memory and moves them between there and an XML file. Tables
 * of keys for the sections drive both directions through ReadSection and WriteSection, so a member
 * outside its table is not stored. Load deciphers the password with the folder's UserKeys, and
 * Save enciphers it again. One mutex guards the values, and a second one, taken first, spans a
 * whole save.
 */
#include "settings/MasterConfig.h"

#include "platform/system/Folders.h"
#include "settings/SettingsFile.h"
#include "settings/UserKeys.h"
#include "xUtil/Log.h"
#include "xUtil/crypto/Rijndael.h"

namespace ilumerio {
namespace {

using Sip = MasterConfigSipSettings;
using Av = MasterConfigAvSettings;
using Sys = MasterConfigSysSettings;
using P2p = MasterConfigP2pSettings;
using Misc = MasterConfigMiscSettings;
using Qos = MasterConfigQosSettings;

constexpr SettingsKey<Sip> kSipKeys[] = {
    {"Domain", &Sip::Domain},
    {"ProxyAddress", &Sip::ProxyAddress},
    {"ProxyPort", &Sip::ProxyPort},
    {"OutboundAddress", &Sip::OutboundAddress},
    {"OutboundPort", &Sip::OutboundPort},
    {"ConnectionType", &Sip::ConnectionType},
};
constexpr SettingsKey<MasterConfigServer> kServerKeys[] = {
    {"ServerAddress", &MasterConfigServer::ServerAddress},
    {"ServerPort", &MasterConfigServer::ServerPort, "0"},
};
constexpr SettingsKey<Av> kAvKeys[] = {
    {"Speaker", &Av::Speaker},     {"SpeakerVolume", &Av::SpeakerVolume},    {"Mic", &Av::Mic},
    {"MicVolume", &Av::MicVolume}, {"MicAttribute", &Av::MicAttribute, "2"}, {"VideoCamera", &Av::VideoCamera},
};
constexpr SettingsKey<Sys> kSysKeys[] = {{"Login", &Sys::Login}, {"Password", &Sys::Password}};
constexpr SettingsKey<Misc> kMiscKeys[] = {{"DebugMode", &Misc::DebugMode}, {"Skin", &Misc::Skin}};
// An empty element gives -1, while a missing one leaves the member as it was, which is 0 in a new
// object.
constexpr SettingsKey<Qos, int16_t> kQosKeys[] = {
    {"SG", &Qos::SG, "-1"}, {"FT", &Qos::FT, "-1"}, {"SH", &Qos::SH, "-1"}, {"AS", &Qos::AS, "-1"},
    {"VS", &Qos::VS, "-1"}, {"AC", &Qos::AC, "-1"}, {"VC", &Qos::VC, "-1"},
};
constexpr SettingsKey<P2p> kP2pTextKeys[] = {
    {"Stun", &P2p::Stun},         {"Link", &P2p::Link},         {"LocalIp", &P2p::LocalIp},
    {"PublicIp", &P2p::PublicIp}, {"TunnelIp", &P2p::TunnelIp},
};
constexpr SettingsKey<P2p, int32_t> kP2pNumberKeys[] = {
    {"LocalPort", &P2p::LocalPort},
    {"PublicPort", &P2p::PublicPort},
    {"Nat", &P2p::Nat},
    {"TunnelPort", &P2p::TunnelPort},
};

}  // namespace

std::string SipIdOfLogin(std::string login) {
    ReplaceAll(login, "@", "_");
    return login;
}

MasterConfig::MasterConfig() : MasterConfig(GetUserFolder()) {}

MasterConfig::MasterConfig(std::string folder) : m_Folder(std::move(folder)) {}

std::string MasterConfig::Path() const {
    return m_Folder + kApplicationName + ".cfg";
}

bool MasterConfig::Load() {
    // A missing or damaged file ends the call here, before any value has changed.
    const auto document = ReadSettingsFile(Path());
    if (!document) return false;

    const std::lock_guard lock(m_Mutex);
    const auto read = [&](std::string_view name, const auto& keys, auto& section) {
        for (const XmlElement& element : document->Root().Children(name))
            ReadSection(element, keys, section);
    };
    // ReadSection leaves a member alone when its element is missing, so a plain password from an
    // earlier sign-in would otherwise be deciphered below as if it came from the file.
    m_Sys.Password.clear();
    read("SIP", kSipKeys, m_Sip);
    read("STUN", kServerKeys, m_Stun);
    read("XCAP", kServerKeys, m_Xcap);
    read("AV", kAvKeys, m_Av);
    read("SYS", kSysKeys, m_Sys);
    read("MISC", kMiscKeys, m_Misc);
    read("QOS", kQosKeys, m_Qos);
    // One table holds one value type, so the section is read twice, first for the texts and then
    // for the numbers.
    read("P2P", kP2pTextKeys, m_P2p);
    read("P2P", kP2pNumberKeys, m_P2p);

    // The id is not in the table, so it is derived again from the login: "ann@home" gives
    // "ann_home".
    m_Sys.UserId = SipIdOfLogin(m_Sys.Login);
    if (!m_Sys.Password.empty()) {
        // Keys that did not come from their file are new, and cannot read what was stored under the lost ones.
        if (const UserKeys keys = UserKeys::LoadOrCreate(m_Folder); keys.storage == UserKeys::Storage::Read) {
            m_RememberPassword = true;
            m_Sys.Password = DecryptConfigValue(m_Sys.Password, keys.configurationKey);
        } else {
            m_Sys.Password.clear();
        }
    }
    Log(LogModule::Engine, "MasterConfig Loaded MasterConfig SYS Username (%s)", m_Sys.UserId);
    return true;
}

bool MasterConfig::Save() const {
    // Covers the snapshot as well as the write; otherwise a slow save could put its older text
    // over that of a later one.
    const std::lock_guard lock(m_SaveMutex);
    return WriteSettingsFile(Path(), ToXml());
}

std::string MasterConfig::ToXml() const {
    const std::lock_guard lock(m_Mutex);
    Log(LogModule::Engine, "MasterConfig Saving MasterConfig SYS Username (%s)", m_Sys.UserId);
    // Only the login is copied, so the password element stays empty unless auto-login is on and
    // the key is saved. The plain password is not handed to the writer.
    Sys stored{.Login = m_Sys.Login};
    if (m_RememberPassword && !m_Sys.Password.empty()) {
        // Under a key that is not saved it could never be read again.
        if (const UserKeys keys = UserKeys::LoadOrCreate(m_Folder); keys.Saved())
            stored.Password = EncryptConfigValue(m_Sys.Password, keys.configurationKey);
    }

    XmlWriter writer;
    writer.Open("Config").Raw("\n");
    if (m_WriteSip) WriteSection(writer, "SIP", kSipKeys, m_Sip);
    WriteSection(writer, "AV", kAvKeys, m_Av);
    WriteSection(writer, "SYS", kSysKeys, stored);
    WriteSection(writer, "MISC", kMiscKeys, m_Misc);
    WriteSection(writer, "QOS", kQosKeys, m_Qos);
    return writer.Xml();
}

void MasterConfig::SetAuthParams(MasterConfigSipSettings sip) {
    if (sip.Expiry.empty()) sip.Expiry = Sip{}.Expiry;
    Assign(m_Sip, sip);
}

void MasterConfig::SetSipCredentials(const std::string& user, const std::string& password) {
    Log(LogModule::Engine, "MasterConfig Updating SIP Username (%s)", user);
    const std::lock_guard lock(m_Mutex);
    m_Sip.UserName = m_Sip.AuthName = user;
    m_Sip.Password = password;
}

void MasterConfig::SetSysCredentials(const std::string& user, const std::string& password) {
    Log(LogModule::Engine, "MasterConfig Updating SYS Username (%s)", user);
    const std::lock_guard lock(m_Mutex);
    m_Sys.UserId = SipIdOfLogin(user);
    m_Sys.Password = password;
    // An automatic sign-in gives the user id, which must not replace the login as it was typed.
    if (m_Sys.UserId != SipIdOfLogin(m_Sys.Login)) m_Sys.Login = user;
}

void MasterConfig::SetAutoLogin(bool on) {
    const std::lock_guard lock(m_Mutex);
    m_RememberPassword = on;
    // The file keeps its enciphered copy until the next Save writes the section without it.
    if (!on) m_Sys.Password.clear();
}

}  // namespace ilumerio
