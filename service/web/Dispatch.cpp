/*
 * Turns a request into a reply by looking up its method name in three tables: form posts, methods
 * that need no session, and methods that need one. The caller asks MaxBodySize for the limit,
 * reads the body, then calls Dispatch. For the form and session methods, one transaction covers
 * both the check of the token and the method itself, and it is committed before the reply is made.
 * A Refusal becomes a 4xx with its own sentence, any other standard exception a 500.
 */
#include "service/web/Dispatch.h"

#include <iostream>
#include <map>

#include "http/WebServiceClient.h"
#include "service/web/Methods.h"
#include "xUtil/text/Text.h"
#include "xUtil/text/Url.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio::service::web {
namespace {

constexpr size_t kMaxJsonSize = 512 << 10;
constexpr size_t kMaxFormSize = 96 << 20;
// ReadForm ignores fields beyond this many, so a body full of "&" costs little.
constexpr size_t kMaxFormFields = 8;
constexpr int kMaxJsonDepth = 4;

// These run before any transaction is opened here and get the caller's address in place of a
// session.
const std::map<std::string_view, Json (*)(Site&, const Arguments&, const std::string&)> kOpenMethods = {
    {"createAccount", CreateAccount},
    {"getServers", GetServers},
    {"signIn", SignIn},
};

const std::map<std::string_view, Json (*)(Call&)> kSessionMethods = {
    {"signOut", SignOut},
    {"getProfile", GetProfile},
    {"setProfile", SetProfile},
    {"getDialOut", GetDialOut},
    {"setDialOut", SetDialOut},
    {"setPicture", SetPicture},
    {"getPicture", GetPicture},
    {"deleteVideoProfile", DeleteVideoProfile},
    {"findUser", FindUser},
    {"getContacts", GetContacts},
    {"requestContact", RequestContact},
    {"answerRequest", AnswerRequest},
    {"blockContact", BlockContact},
    {"unblockContact", UnblockContact},
    {"deleteContact", DeleteContact},
    {"storeOfflineMessage", StoreOfflineMessage},
    {"listMessages", ListMessages},
    {"getVoiceMessage", GetVoiceMessage},
    {"markMessageRead", MarkMessageRead},
    {"deleteMessage", DeleteMessage},
    {"addCallLog", AddCallLog},
    {"listCallLogs", ListCallLogs},
    {"deleteCallLogs", DeleteCallLogs},
    {"getCounts", GetCounts},
    {"getCatalogue", GetCatalogue},
};

struct FormMethod {
    void (*run)(Call&);
    // The form field that has to name the same user as the session.
    const char* userField;
};

const std::map<std::string_view, FormMethod> kFormMethods = {
    {"sendMessage", {SendMessage, "loginid"}},
    {"saveVideoProfile", {SaveVideoProfile, "login"}},
};

Reply JsonReply(int status, const Json& value) {
    // The replace handler puts a substitute character for invalid UTF-8, where the default would
    // throw. RefusalReply runs inside Dispatch's catch blocks, where a throw would escape.
    return {status, "application/json",
            value.is_null() ? "{}" : value.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

Arguments ReadJson(const std::string& body) {
    // The outer object starts at depth 0 and its members are at depth 1, so a value inside five
    // nested containers is at depth 5 and refused. Throwing ends the parse at once; returning
    // false would only drop the value and read on.
    const auto shallow = [](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth) throw Refusal(Status::BadRequest, "The request is nested too deeply.");
        return true;
    };
    // With exceptions off, malformed text gives a discarded value, which is no object and so gets
    // the refusal below.
    Json values = Json::parse(body, shallow, false);
    if (!values.is_object()) throw Refusal(Status::BadRequest, "The request is not a JSON object.");
    return Arguments(std::move(values));
}

Arguments ReadForm(std::string_view body) {
    Json values = Json::object();
    for (size_t count = 0; count < kMaxFormFields && !body.empty(); ++count) {
        const std::string_view field = body.substr(0, body.find('&'));
        // For "a=1&b=2" this removes 4 characters and leaves "b=2". The last field has no "&"
        // after it, so the minimum keeps the removal at 3. A repeated name keeps its last value.
        body.remove_prefix(std::min(field.size() + 1, body.size()));
        const auto [name, value] = SplitAtFirst(field, "=");
        values[name] = UrlDecode(value);
    }
    return Arguments(std::move(values));
}

Reply RunForm(Site& site, const Request& request, const FormMethod& method) {
    const Arguments in = ReadForm(request.body);
    Transaction db(site.database);
    // An address may be shared by many users behind one NAT, so only the session's token shows who sends.
    Call call{site, db, in, Authenticate(db, request.token)};
    if (in.SipId(method.userField) != call.user) {
        throw Refusal(Status::Forbidden, "A recording can be sent only in its sender's own name.");
    }
    method.run(call);
    db.Commit();
    return {200, "text/xml",
            XmlWriter().Open("string", {{"xmlns", WebServiceClient::kServiceNamespace}}).Text("OK").Xml()};
}

Reply Run(Site& site, const Request& request) {
    // Forms are looked up first because their bodies are not JSON and ReadJson would refuse them.
    if (const auto form = kFormMethods.find(request.method); form != kFormMethods.end())
        return RunForm(site, request, form->second);

    const Arguments in = ReadJson(request.body);
    if (const auto open = kOpenMethods.find(request.method); open != kOpenMethods.end()) {
        return JsonReply(200, open->second(site, in, request.source));
    }
    const auto method = kSessionMethods.find(request.method);
    if (method == kSessionMethods.end()) throw Refusal(Status::NotFound, "The service has no such method.");
    Transaction db(site.database);
    Call call{site, db, in, Authenticate(db, request.token)};
    const Json result = method->second(call);
    // The commit comes before the reply, so a client hears of success only once the change is on
    // disk. If it throws, Dispatch answers with a 500.
    db.Commit();
    return JsonReply(200, result);
}

}  // namespace

size_t MaxBodySize(Site& site, const Request& request) {
    // Other methods are settled by name without touching the database. The temporary Transaction
    // ends with this statement, so the mutex is free again while the body is being read. RunForm
    // checks the token anew, as the session may have ended by then.
    const bool recording = kFormMethods.contains(request.method) &&
                           !Transaction(site.database)
                                .Row("SELECT 1 FROM sessions WHERE tokenHash = ?", {HashToken(request.token)})
                                .is_null();
    return recording ? kMaxFormSize : kMaxJsonSize;
}

Reply Dispatch(Site& site, const Request& request) {
    try {
        return Run(site, request);
    } catch (const Refusal& refusal) {
        return RefusalReply(refusal);
    } catch (const std::exception& error) {
        std::cerr << request.method << " failed: " << error.what() << '\n';
        return JsonReply(500, {{"error", "The service could not do that. Its disk may be full."}});
    }
}

Reply RefusalReply(const Refusal& refusal) {
    return JsonReply(static_cast<int>(refusal.status), {{"error", refusal.what()}});
}

}  // namespace ilumerio::service::web
