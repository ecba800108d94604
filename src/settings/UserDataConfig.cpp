#include "settings/UserDataConfig.h"

#include <algorithm>
#include <utility>

#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "settings/MasterConfig.h"
#include "settings/SettingsFile.h"

namespace ilumerio {
namespace {

constexpr std::string_view kRoot = "SystemDataConfig";
constexpr std::string_view kPreferencesFile = ".config";
constexpr std::string_view kWeatherFile = ".weather";
constexpr std::string_view kRingTonesFile = ".ringtone";

constexpr SettingsKey<UserPrefsBlock> kPreferenceKeys[] = {
    {"ClickOnContactAction", &UserPrefsBlock::ClickOnContactAction},
    {"PlaySoundWhenContactSendsMessage", &UserPrefsBlock::PlaySoundWhenContactSendsMessage},
    {"AlertWhenContactComesOnline", &UserPrefsBlock::AlertWhenContactComesOnline},
    {"SetIdlePresence", &UserPrefsBlock::SetIdlePresence},
    {"SetIdlePresenceValue", &UserPrefsBlock::SetIdlePresenceValue},
    {"SetIdlePresenceTimeout", &UserPrefsBlock::SetIdlePresenceTimeout},
    {"FileTransferStore", &UserPrefsBlock::FileTransferStore},
    {"FunTone", &UserPrefsBlock::FunTone},
    {"HideOfflineContacts", &UserPrefsBlock::HideOfflineContacts},
    {"Sweeping", &UserPrefsBlock::Sweeping},
};

/// The login is whatever was typed, and must not lead out of the folder.
std::string BaseNameOfLogin(const std::string& login) {
    std::string name = SipIdOfLogin(login);
    std::ranges::replace_if(
        name, [](char c) { return c == '/' || c == '\\' || c == '\0'; }, '_');
    return name;
}

/// Calls `read` for every section of that name in the file.
template <typename Reader>
void ForEachSection(const std::string& path, std::string_view name, Reader read) {
    if (const auto document = ReadSettingsFile(path)) std::ranges::for_each(document->Root().Children(name), read);
}

}  // namespace

UserDataConfig::UserDataConfig() : UserDataConfig(GetUserFolder()) {}

UserDataConfig::UserDataConfig(std::string folder) : m_Folder(std::move(folder)) {
    m_Preferences.FileTransferStore = ReceivedFilesFolder();
    CreateFolder(ReceivedFilesFolder());
}

bool UserDataConfig::SetUser(const std::string& login) {
    const std::lock_guard lock(m_Mutex);
    std::string baseName = BaseNameOfLogin(login);
    if (!m_BaseName.empty() && baseName == m_BaseName) {
        // The same account signs in again (each sign-in sets it, and so does the start of the peers' one). What is
        // held is newer than the files, which lack any choice that could not be written.
        if (m_SavePending) m_SavePending = !WritePreferences();
        return !m_SavePending;
    }
    if (!std::exchange(m_BaseName, std::move(baseName)).empty()) {
        // After a refused login another account may sign in, and must not inherit the first one's choices.
        m_Preferences = {.FileTransferStore = ReceivedFilesFolder()};
        m_SavePending = false;
        m_WeatherCode.clear();
        m_RingTones.clear();
    }
    if (m_SavePending) m_SavePending = !WritePreferences();
    LoadWeather();
    LoadRingTones();
    // What is stored would otherwise replace the user's choice that it lacks.
    if (!m_SavePending) LoadPreferences();
    return !m_SavePending;
}

UserPrefsBlock UserDataConfig::GetPreferences() const {
    const std::lock_guard lock(m_Mutex);
    return m_Preferences;
}

bool UserDataConfig::SavePreferences(UserPrefsBlock preferences) {
    if (preferences.FileTransferStore.empty()) preferences.FileTransferStore = ReceivedFilesFolder();
    const std::lock_guard lock(m_Mutex);
    m_Preferences = std::move(preferences);
    // Before the sign-in there is no file yet: the account's own is written when it is known.
    m_SavePending = m_BaseName.empty() || !WritePreferences();
    return m_BaseName.empty() || !m_SavePending;
}

std::string UserDataConfig::GetWeather() const {
    const std::lock_guard lock(m_Mutex);
    return m_WeatherCode;
}

bool UserDataConfig::StoreWeather(const std::string& code) {
    const std::lock_guard lock(m_Mutex);
    m_WeatherCode = code;
    return WriteSettingsFile(Path(kWeatherFile), XmlWriter().Open(kRoot).Open("Weather").Element("Code", code).Xml());
}

std::string UserDataConfig::GetRingTone(const std::string& sipId) const {
    const std::lock_guard lock(m_Mutex);
    const auto found = m_RingTones.find(sipId);
    return found == m_RingTones.end() ? "" : found->second;
}

bool UserDataConfig::SetRingTone(const std::string& sipId, const std::string& path) {
    const std::lock_guard lock(m_Mutex);
    m_RingTones.erase(sipId);
    if (!path.empty()) m_RingTones.emplace(sipId, path);
    return WriteRingTones();
}

bool UserDataConfig::SaveRingTones() const {
    const std::lock_guard lock(m_Mutex);
    return WriteRingTones();
}

std::string UserDataConfig::Path(std::string_view extension) const {
    return m_Folder + m_BaseName + std::string(extension);
}

void UserDataConfig::LoadPreferences() {
    ForEachSection(Path(kPreferencesFile), "OTHER",
                   [this](const XmlElement& other) { ReadSection(other, kPreferenceKeys, m_Preferences); });
    // Received files would otherwise be written to the root of the file system.
    if (m_Preferences.FileTransferStore.empty()) m_Preferences.FileTransferStore = ReceivedFilesFolder();
}

void UserDataConfig::LoadWeather() {
    ForEachSection(Path(kWeatherFile), "Weather", [this](const XmlElement& weather) {
        for (const XmlElement& code : weather.Children("Code"))
            m_WeatherCode = Trimmed(code.Text());
    });
}

void UserDataConfig::LoadRingTones() {
    ForEachSection(Path(kRingTonesFile), "TONE", [this](const XmlElement& tone) {
        m_RingTones.emplace(Trimmed(tone.ChildText("Id")), Trimmed(tone.ChildText("Path")));
    });
}

bool UserDataConfig::WritePreferences() const {
    XmlWriter writer;
    writer.Open(kRoot).Raw("\n");
    WriteSection(writer, "OTHER", kPreferenceKeys, m_Preferences);
    return WriteSettingsFile(Path(kPreferencesFile), writer.Xml());
}

bool UserDataConfig::WriteRingTones() const {
    XmlWriter writer;
    writer.Open(kRoot);
    for (const auto& [sipId, path] : m_RingTones)
        writer.Raw("\t").Open("TONE").Element("Id", sipId).Element("Path", path).Close().Raw("\n");
    return WriteSettingsFile(Path(kRingTonesFile), writer.Xml());
}

}  // namespace ilumerio
