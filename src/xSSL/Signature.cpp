/*
 * Checks a SHA-256 signature over some content against a PEM public key, using wolfSSL's
 * OpenSSL-style calls. The handles free what they own on every way out.
 */
#include "xSSL/Signature.h"

#include <wolfssl/options.h>
// The build options above decide what the library's other headers declare.
#include <wolfssl/openssl/evp.h>
#include <wolfssl/openssl/pem.h>
#include <wolfssl/ssl.h>

#include "platform/system/Handle.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

bool VerifySignature(std::string_view content, std::string_view signature, std::string_view publicKey) {
    // Runs on the first call only, and its outcome is kept: after a failed set-up, each later call
    // returns false as well.
    static const bool ready = wolfSSL_Init() == WOLFSSL_SUCCESS;
    if (!ready || signature.empty() || publicKey.empty()) return false;

    const Handle<WOLFSSL_BIO, wolfSSL_BIO_free> pem(
        wolfSSL_BIO_new_mem_buf(publicKey.data(), static_cast<int>(publicKey.size())));
    const Handle<WOLFSSL_EVP_PKEY, wolfSSL_EVP_PKEY_free> key(
        wolfSSL_PEM_read_bio_PUBKEY(pem.get(), nullptr, nullptr, nullptr));
    const Handle<WOLFSSL_EVP_MD_CTX, wolfSSL_EVP_MD_CTX_free> digest(wolfSSL_EVP_MD_CTX_new());
    // The chain stops at the first failure, so the digest calls are reached only with a parsed key
    // and a context.
    return key && digest &&
           wolfSSL_EVP_DigestVerifyInit(digest.get(), nullptr, wolfSSL_EVP_sha256(), nullptr, key.get()) ==
               WOLFSSL_SUCCESS &&
           wolfSSL_EVP_DigestVerifyUpdate(digest.get(), content.data(), content.size()) == WOLFSSL_SUCCESS &&
           wolfSSL_EVP_DigestVerifyFinal(digest.get(), AsBytes(signature).data(), signature.size()) == WOLFSSL_SUCCESS;
}

}  // namespace ilumerio
