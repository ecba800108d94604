#pragma once

#include <optional>

#include "service/web/Call.h"

/// The methods of the web service, which docs/protocols.md describes. They throw a `Refusal` to refuse.
namespace ilumerio::service::web {

// Accounts.cpp. The first three need no session, and hash a password outside any transaction.
Json CreateAccount(Site& site, const Arguments& in, const std::string& source);
Json GetServers(Site& site, const Arguments& in, const std::string& source);
Json SignIn(Site& site, const Arguments& in, const std::string& source);
Json SignOut(Call& call);
Json GetProfile(Call& call);
Json SetProfile(Call& call);
Json GetDialOut(Call& call);
Json SetDialOut(Call& call);
Json SetPicture(Call& call);

/// The user whose session has this token.
std::string Authenticate(Transaction& db, std::string_view token);

// Contacts.cpp
Json FindUser(Call& call);
Json GetContacts(Call& call);
Json GetPicture(Call& call);
Json RequestContact(Call& call);
Json AnswerRequest(Call& call);
Json BlockContact(Call& call);
Json UnblockContact(Call& call);
Json DeleteContact(Call& call);

/// Whether `owner` has accepted `other` and not blocked it.
bool Accepts(Transaction& db, const std::string& owner, const std::string& other);

// Messages.cpp
Json StoreOfflineMessage(Call& call);
Json ListMessages(Call& call);
Json GetVoiceMessage(Call& call);
Json MarkMessageRead(Call& call);
Json DeleteMessage(Call& call);
Json DeleteVideoProfile(Call& call);
Json GetCounts(Call& call);

// The client's own two form posts, for which `call.user` is the user that the form names.
void SendMessage(Call& call);
void SaveVideoProfile(Call& call);

/// Empty when the user has none.
std::string VideoProfileUrl(Call& call, const std::string& user);

/// The video file behind a media URL's last component.
std::optional<std::string> FindVideo(Transaction& db, const std::string& mediaName);

// CallLogs.cpp
Json AddCallLog(Call& call);
Json ListCallLogs(Call& call);
Json DeleteCallLogs(Call& call);

// Catalogues.cpp
Json GetCatalogue(Call& call);

}  // namespace ilumerio::service::web
