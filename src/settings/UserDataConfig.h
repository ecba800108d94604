#pragma once

#include <map>
#include <mutex>
#include <string>

namespace ilumerio {

struct UserPrefsBlock {
    std::string ClickOnContactAction = "0";  ///< "0" opens a chat; anything else calls.
    std::string PlaySoundWhenContactSendsMessage = "1";
    std::string AlertWhenContactComesOnline = "0";  ///< "0" plays the tone.
    std::string SetIdlePresence = "0";
    std::string SetIdlePresenceValue = "Away";
    std::string SetIdlePresenceTimeout = "20";  ///< Minutes.
    std::string FileTransferStore;              ///< The folder for received files.
    std::string FunTone = "0";                  ///< "1" once a ring-back tone has been chosen.
    std::string HideOfflineContacts = "0";
    std::string Sweeping = "1";
};

/// What belongs to one account: preferences, weather station and ring tones, in the files "<login>.config", ".weather"
/// and ".ringtone". A change is written at once. Any thread may call; getters return copies.
class UserDataConfig {
public:
    /// In the user's folder.
    UserDataConfig();

    /// `folder` ends in "/". Creates "ReceivedFiles" in it.
    explicit UserDataConfig(std::string folder);

    /// Loads that account's files. Preferences saved before the first call replace the stored ones; false when they
    /// could not be written, and then they apply all the same. The account that is set already keeps what it holds,
    /// and only has preferences that could not be written tried again.
    bool SetUser(const std::string& login);

    UserPrefsBlock GetPreferences() const;

    /// An empty `FileTransferStore` becomes the default folder. False when the file could not be written; the
    /// preferences apply all the same.
    bool SavePreferences(UserPrefsBlock preferences);

    /// The ICAO code of the station.
    std::string GetWeather() const;
    /// False when the file could not be written; the station applies all the same. So for the tones below.
    bool StoreWeather(const std::string& code);

    /// Empty when the contact has none.
    std::string GetRingTone(const std::string& sipId) const;

    /// An empty path removes the contact's tone.
    bool SetRingTone(const std::string& sipId, const std::string& path);
    bool SaveRingTones() const;

    /// The default of `FileTransferStore`; it ends in "/".
    std::string ReceivedFilesFolder() const { return m_Folder + "ReceivedFiles/"; }

private:
    // Under the lock.
    std::string Path(std::string_view extension) const;
    void LoadPreferences();
    void LoadWeather();
    void LoadRingTones();
    bool WritePreferences() const;
    bool WriteRingTones() const;

    const std::string m_Folder;
    mutable std::mutex m_Mutex;
    std::string m_BaseName;
    UserPrefsBlock m_Preferences;
    bool m_SavePending = false;  ///< The preferences held are not those in the file, which could not be written.
    std::string m_WeatherCode;
    std::map<std::string, std::string> m_RingTones;
};

}  // namespace ilumerio
