/*
 * Runs two HTTP servers: a TLS one for the web service's methods and a plain one for videos, both
 * of which also serve files from the data folder. A Listener binds a server's port and runs its
 * loop on a thread, and a filter there turns away unwanted callers before routing. A method call
 * goes from its route to ServeMethod, which reads the body up to the limit and hands it to
 * Dispatch. Servers owns the shared Site, which the handlers reach from the worker threads.
 */
#include "service/web/WebService.h"

#include <httplib.h>

#include <thread>

#include "platform/system/Files.h"
#include "service/web/Dispatch.h"
#include "service/web/Methods.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio::service {
namespace {

// Applies to each server, so the two together have up to 32 workers.
constexpr size_t kWorkerThreads = 16;

// The client's own requests have the whole URL in their request line.
const std::string kAnyOrigin = "(?:https?://[^/]{1,64})?";

void Send(web::Reply reply, httplib::Response& response) {
    response.status = reply.status;
    response.set_header("Content-Type", reply.contentType);
    response.body = std::move(reply.body);
}

void ServeMethod(web::Site& site, const httplib::Request& http, httplib::Response& response,
                 const httplib::ContentReader& read) {
    web::Request request{http.matches[1], http.remote_addr,
                         TextAfter(http.get_header_value("Authorization"), "Bearer ")};
    // Decided from the method and token alone, before a byte of the body is read.
    const size_t limit = web::MaxBodySize(site, request);
    // Returning false stops the reading, so the body goes over the limit by one chunk at most. A
    // broken connection also makes this false, and then the method does not run at all.
    const bool whole = !http.is_multipart_form_data() && read([&](const char* data, size_t size) {
        return request.body.append(data, size).size() <= limit;
    });
    Send(whole ? web::Dispatch(site, request)
               : web::RefusalReply({web::Status::TooLarge, "The request is too large, or was cut short."}),
         response);
}

void ServeContent(const std::optional<std::string>& content, const char* type, httplib::Response& response) {
    if (content) {
        response.set_content(*content, type);
    } else {
        Send(web::RefusalReply({web::Status::NotFound, "The service has no such file."}), response);
    }
}

/// Runs a server on a thread of its own.
class Listener {
public:
    Listener(httplib::Server& server, const AddressPolicy& policy, uint16_t port) : m_Server(server) {
        // A connection that is kept alive would hold one of the few threads.
        server.set_keep_alive_max_count(1);
        server.set_keep_alive_timeout(2);
        server.set_tcp_nodelay(true);
        // The library takes ownership of the raw pointer and deletes the pool when its loop ends.
        server.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(kWorkerThreads).release(); };
        // SO_REUSEADDR lets a restarted service bind its port while connections of the previous
        // run are still closing.
        server.set_socket_options([](int socket) {
            const int on = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        });
        // Runs before the routes. The policy is captured by reference, so it has to outlive the
        // server.
        server.set_pre_routing_handler([&policy](const httplib::Request& request, httplib::Response& response) {
            using Routing = httplib::Server::HandlerResponse;
            const bool known = request.method == "GET" || request.method == "HEAD" || request.method == "POST";
            if (known && policy.Serves(ParseIPv4(request.remote_addr).value_or(0))) return Routing::Unhandled;
            Send(web::RefusalReply({web::Status::Forbidden, "This service does not take that request from here."}),
                 response);
            return Routing::Handled;
        });
        // Binding here and not on the thread lets a port in use throw out of the constructor,
        // where the caller sees it.
        if (!server.bind_to_port(FormatIPv4(policy.Address()), port)) {
            throw StartError::FromErrno(FormatString("listen on TCP port %d", port));
        }
        m_Thread = std::jthread([&server] { server.listen_after_bind(); });
    }

    ~Listener() {
        // The library ignores a stop that comes before its loop has begun.
        while (!m_Server.is_running())
            std::this_thread::yield();
        // m_Thread is joined when the members are destroyed, after this body. Without the stop
        // that join would wait forever.
        m_Server.stop();
    }

private:
    httplib::Server& m_Server;
    std::jthread m_Thread;
};

}  // namespace

// The order of members matters: they are destroyed from the last up, so both listeners stop and
// join before the servers and the site that their handlers use go away. The handlers capture this,
// so the object must stay at one address.
struct WebService::Servers {
    Servers(const AddressPolicy& policy, const ServiceOptions& options, const std::string& certificatePath,
            const std::string& keyPath)
        : site{options.dataFolder, FormatIPv4(options.address), options.tunnelPort,
               "http://" + Endpoint{options.address, options.mediaPort}.ToString() + "/"},
          secure(certificatePath.c_str(), keyPath.c_str()) {
        // The origin part does not capture, so the method's name is matches[1]. This route is
        // added before the catch-all for POST below, which would otherwise win, as the library
        // tries routes in order.
        secure.Post(kAnyOrigin + "/(\\w{1,40})", [this](const auto& request, auto& response, const auto& read) {
            ServeMethod(site, request, response, read);
        });
        // Has to match the address that MediaUrl builds from the site's media URL, "media/" and
        // the name.
        plain.Get("/media/(\\w{1,64})", [this](const httplib::Request& request, httplib::Response& response) {
            web::Transaction db(site.database);
            ServeContent(web::FindVideo(db, request.matches[1]), "video/x-ms-asf", response);
        });
        for (httplib::Server* server : {static_cast<httplib::Server*>(&secure), &plain}) {
            // The name starts with a word character and holds no slash, so "a.txt" matches while
            // "../a.txt" and "b/a.txt" do not, and requests stay inside the files folder.
            server->Get(kAnyOrigin + "/files/(\\w[\\w.-]{0,200})",
                        [this](const httplib::Request& request, httplib::Response& response) {
                            ServeContent(ReadFile(site.folder + "files/" + request.matches[1].str()),
                                         "application/octet-stream", response);
                        });
            // Without a handler that leaves it unread, the library would take in a body of any size.
            server->Post(".*",
                         [](const auto&, httplib::Response& response, const auto&) { ServeContent({}, "", response); });
        }
        // Listening starts only after the routes are in place, since the servers' threads read
        // them from then on.
        secureListener.emplace(secure, policy, options.webPort);
        plainListener.emplace(plain, policy, options.mediaPort);
    }

    web::Site site;
    httplib::SSLServer secure;
    httplib::Server plain;
    std::optional<Listener> secureListener;
    std::optional<Listener> plainListener;
};

WebService::WebService(const AddressPolicy& policy, const ServiceOptions& options) {
    // The names are appended directly, so dataFolder has to end with a separator.
    const std::string certificatePath = options.dataFolder + "certificate.pem";
    const std::string keyPath = options.dataFolder + "certificate.key";
    // Comes before the servers, because the TLS server loads both files when it is constructed.
    m_Certificate = web::LoadOrCreateCertificate(certificatePath, keyPath, FormatIPv4(options.address));
    m_Servers = std::make_unique<Servers>(policy, options, certificatePath, keyPath);
}

// Stands here because Servers is a complete type only in this place, and deleting it needs that.
// Destroying it stops both servers.
WebService::~WebService() = default;

}  // namespace ilumerio::service
