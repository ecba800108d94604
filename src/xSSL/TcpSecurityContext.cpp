#include "xSSL/TcpSecurityContext.h"

#include <sys/socket.h>
#include <wolfssl/options.h>
// The build options above decide what the library's other headers declare.
#include <wolfssl/error-ssl.h>
#include <wolfssl/ssl.h>
#include <wolfssl/wolfcrypt/ecc.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/system/Handle.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr int kNoSession = -1;
constexpr size_t kMaxRecord = 16384;
constexpr char kSystemRoots[] = "/etc/ssl/certs/ca-certificates.crt";

/// The library keeps up to a megabyte of curve points for each thread, which the thread's end would leak.
void FreeThreadCache() {
    wc_ecc_fp_free();
}

/// The library's global state, and a context for each extra certificate: reading the system's roots takes far longer
/// than a handshake, so connections share them.
class Library {
public:
    static Library& Instance() {
        static Library library;
        return library;
    }

    /// Null on failure.
    std::shared_ptr<WOLFSSL_CTX> ContextTrusting(const std::string& certificate) {
        const std::lock_guard lock(m_Mutex);
        if (!m_Initialised) m_Initialised = wolfSSL_Init() == WOLFSSL_SUCCESS;
        auto& context = m_Contexts[certificate];
        if (!context && m_Initialised) context = MakeContext(certificate);
        return context;
    }

    void CleanUp() {
        const std::lock_guard lock(m_Mutex);
        std::erase_if(m_Contexts, [](const auto& entry) { return entry.second.use_count() <= 1; });
        if (m_Contexts.empty() && std::exchange(m_Initialised, false)) wolfSSL_Cleanup();
    }

private:
    static Handle<WOLFSSL_CTX, wolfSSL_CTX_free> MakeContext(const std::string& certificate) {
        Handle<WOLFSSL_CTX, wolfSSL_CTX_free> context(wolfSSL_CTX_new(wolfSSLv23_client_method()));
        if (!context || wolfSSL_CTX_SetMinVersion(context.get(), WOLFSSL_TLSV1_2) != WOLFSSL_SUCCESS) return nullptr;
        wolfSSL_CTX_set_verify(context.get(), WOLFSSL_VERIFY_PEER, nullptr);
        wolfSSL_CTX_set_session_cache_mode(context.get(), WOLFSSL_SESS_CACHE_OFF);
        // One root that the library cannot read must not cost the others.
        wolfSSL_CTX_load_verify_locations_ex(context.get(), kSystemRoots, nullptr, WOLFSSL_LOAD_FLAG_IGNORE_ERR);
        if (!certificate.empty()) {
            wolfSSL_CTX_load_verify_buffer(context.get(), reinterpret_cast<const unsigned char*>(certificate.data()),
                                           static_cast<long>(certificate.size()), WOLFSSL_FILETYPE_PEM);
        }
        wolfSSL_ERR_clear_error();
        FreeThreadCache();
        return context;
    }

    std::mutex m_Mutex;
    bool m_Initialised = false;
    std::map<std::string, std::shared_ptr<WOLFSSL_CTX>> m_Contexts;
};

int RecordSize(size_t size) {
    return static_cast<int>(std::min(size, kMaxRecord));
}

}  // namespace

struct TcpSecurityContext::Session {
    std::shared_ptr<WOLFSSL_CTX> context;
    Handle<WOLFSSL, wolfSSL_free> connection;
    std::string serverName;
    bool verified = false;
    bool wrongName = false;

    bool CertificateNamesServer() const {
        const Handle<WOLFSSL_X509, wolfSSL_X509_free> certificate(wolfSSL_get_peer_certificate(connection.get()));
        if (!certificate) return false;
        const int result =
            IsDottedDecimal(serverName)
                ? wolfSSL_X509_check_ip_asc(certificate.get(), serverName.c_str(), 0)
                : wolfSSL_X509_check_host(certificate.get(), serverName.c_str(), serverName.size(), 0, nullptr);
        return result == WOLFSSL_SUCCESS;
    }
};

TcpSecurityContext::TcpSecurityContext() = default;
TcpSecurityContext::~TcpSecurityContext() = default;

bool TcpSecurityContext::Init(const TlsOptions& options) {
    Free();
    const std::string& name = options.serverName;
    if (name.empty() || (options.method != "TLSV1" && options.method != "SSLV3" && options.method != "SSLV23"))
        return false;

    auto session = std::make_unique<Session>();
    session->context = Library::Instance().ContextTrusting(options.trustedCertificate);
    if (session->context) session->connection.reset(wolfSSL_new(session->context.get()));
    if (!session->connection) return false;
    session->serverName = name;
    if (!IsDottedDecimal(name))
        wolfSSL_UseSNI(session->connection.get(), WOLFSSL_SNI_HOST_NAME, name.data(), static_cast<word16>(name.size()));
    m_Session = std::move(session);
    return true;
}

void TcpSecurityContext::SetFd(int socket) {
    if (!m_Session) return;
    wolfSSL_set_fd(m_Session->connection.get(), socket);
    wolfSSL_SetIOWriteFlags(m_Session->connection.get(), MSG_NOSIGNAL);
}

int TcpSecurityContext::Connect() {
    if (!m_Session) return kNoSession;
    const int result = wolfSSL_connect(m_Session->connection.get());
    FreeThreadCache();
    if (result != WOLFSSL_SUCCESS) return result;
    m_Session->verified = m_Session->CertificateNamesServer();
    m_Session->wrongName = !m_Session->verified;
    return m_Session->verified ? WOLFSSL_SUCCESS : WOLFSSL_FAILURE;
}

int TcpSecurityContext::Read(std::span<uint8_t> buffer, bool peek) {
    if (!IsSecured()) return kNoSession;
    return (peek ? wolfSSL_peek : wolfSSL_read)(m_Session->connection.get(), buffer.data(), RecordSize(buffer.size()));
}

int TcpSecurityContext::Write(std::span<const uint8_t> bytes) {
    if (!IsSecured()) return kNoSession;
    return wolfSSL_write(m_Session->connection.get(), bytes.data(), RecordSize(bytes.size()));
}

bool TcpSecurityContext::IsSecured() const {
    return m_Session && m_Session->verified;
}

int TcpSecurityContext::GetError(int result) const {
    if (!m_Session) return kNoSession;
    if (result > 0) return kNoError;
    const int error =
        m_Session->wrongName ? DOMAIN_NAME_MISMATCH : wolfSSL_get_error(m_Session->connection.get(), result);
    switch (error) {
    case WOLFSSL_ERROR_NONE:
        return result == 0 ? kNoError : kNoSession;
    case WOLFSSL_ERROR_WANT_READ:
        return kWantRead;
    case WOLFSSL_ERROR_WANT_WRITE:
        return kWantWrite;
    case WOLFSSL_ERROR_ZERO_RETURN:
    case SOCKET_PEER_CLOSED_E:
        return kClosed;
    case WOLFSSL_ERROR_SYSCALL:
        // This is how the library reports a server that hangs up without saying so first, as many do.
        if (result == 0) return kClosed;
        [[fallthrough]];
    default:
        Log(LogModule::Tls, "SecurityContext: Error:[%d -- %s]", error, ErrorName(error));
        return error;
    }
}

std::string TcpSecurityContext::ErrorName(int error) {
    return wolfSSL_ERR_reason_error_string(static_cast<unsigned long>(error));
}

void TcpSecurityContext::Free() {
    m_Session.reset();
}

void TcpSecurityContext::CleanUp() {
    Library::Instance().CleanUp();
}

}  // namespace ilumerio
