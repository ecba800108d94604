/*
 * Hashes passwords and session tokens, seals secrets that must be read back, and makes the TLS
 * certificate, all with OpenSSL. Passwords get a slow salted hash and tokens a fast plain one, as
 * a token's hash is looked up in the database. SecretBox encrypts under a key read once from its
 * file, and StartGcm and RunGcm serve both directions. LoadOrCreateCertificate keeps a certificate
 * as long as it fits the address, and otherwise replaces it and its key as a pair.
 */
#include "service/web/Secrets.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <array>
#include <stdexcept>

#include "platform/system/Files.h"
#include "platform/system/Handle.h"
#include "platform/system/Random.h"
#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio::service::web {
namespace {

using Bio = Handle<BIO, BIO_free>;
using Certificate = Handle<X509, X509_free>;
using Cipher = Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;

constexpr size_t kSaltLength = 22;
constexpr size_t kBoxKeySize = 32;
// OpenSSL's default nonce length for GCM; StartGcm sets no other, so this value has to stay 12.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

void Require(bool succeeded, const std::string& what) {
    if (!succeeded) throw std::runtime_error("cannot " + what);
}

std::string Scrypt(std::string_view password, const std::string& salt) {
    // scrypt needs about 128 * kCost * kBlockSize bytes, here 32 MiB, plus small buffers, which is
    // why the limit is set above that. The costs are not stored with the hash, so changing kCost,
    // kBlockSize or kLanes would make the stored passwords fail.
    constexpr uint64_t kCost = 1 << 15, kBlockSize = 8, kLanes = 1, kMaxMemory = 64 << 20;
    std::array<uint8_t, 32> hash;
    Require(EVP_PBE_scrypt(password.data(), password.size(), AsBytes(salt).data(), salt.size(), kCost, kBlockSize,
                           kLanes, kMaxMemory, hash.data(), hash.size()),
            "hash a password");
    // The salt leads the string so that IsPassword can take it out again: 22 characters, "$" and
    // 64 hex digits make 87.
    return salt + "$" + HexEncode(hash);
}

Cipher StartGcm(const std::string& key, ByteView nonce, bool encrypt) {
    Cipher cipher(EVP_CIPHER_CTX_new());
    Require(EVP_CipherInit(cipher.get(), EVP_aes_256_gcm(), AsBytes(key).data(), nonce.data(), encrypt), "start AES");
    return cipher;
}

Bytes RunGcm(const Cipher& cipher, ByteView input) {
    Bytes output(input.size());
    int size = 0;
    // GCM gives as many bytes as it takes, and the final call writes none. When deciphering, the
    // final call checks the tag, so altered data or a wrong key throws here before any text is
    // returned.
    Require(EVP_CipherUpdate(cipher.get(), output.data(), &size, input.data(), static_cast<int>(input.size())) &&
                EVP_CipherFinal(cipher.get(), output.data(), &size),
            "encipher or decipher a stored secret");
    return output;
}

template <typename Write>
std::string ToPem(Write write) {
    const Bio memory(BIO_new(BIO_s_mem()));
    Require(write(memory.get()), "write PEM");
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory.get(), &data);
    // The pointer leads into the BIO's own memory, so the string is copied out before the BIO is
    // freed.
    return {data, static_cast<size_t>(size)};
}

bool NamesAddress(const std::string& pem, const std::string& address) {
    const Bio memory(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    const Certificate certificate(PEM_read_bio_X509(memory.get(), nullptr, nullptr, nullptr));
    // Compares the address with the certificate's alternative names, not its CN. Text that is no
    // certificate gives null and counts as no match, so a new one is made.
    return certificate && X509_check_ip_asc(certificate.get(), address.c_str(), 0) == 1;
}

Certificate MakeCertificate(EVP_PKEY* key, const std::string& address) {
    constexpr long kDay = 24 * 60 * 60;
    Certificate certificate(X509_new());
    X509_set_version(certificate.get(), X509_VERSION_3);
    // The serial lies between 1 and 2^31, so it is neither zero nor negative.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), RandomUInt32() / 2 + 1);
    // Starting a day back lets in clients whose clocks are a little slow.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kDay);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 20 * 365 * kDay);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, AsBytes(address).data(), static_cast<int>(address.size()), -1,
                               0);
    X509_set_issuer_name(certificate.get(), name);
    const Handle<X509_EXTENSION, X509_EXTENSION_free> names(
        X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, ("IP:" + address).c_str()));
    // Signing comes last because the signature covers the fields and extensions set before it.
    Require(
        names && X509_add_ext(certificate.get(), names.get(), -1) && X509_sign(certificate.get(), key, EVP_sha256()),
        "make a certificate");
    return certificate;
}

}  // namespace

std::string HashPassword(std::string_view password) {
    return Scrypt(password, RandomText(kSaltLength));
}

bool IsPassword(std::string_view password, std::string_view stored) {
    const std::string hash = Scrypt(password, TextBefore(stored, "$"));
    // The sizes are compared first, so the comparison stays within both strings; an empty stored
    // value fails there, after the scrypt run. CRYPTO_memcmp takes the same time wherever the
    // strings differ.
    return hash.size() == stored.size() && CRYPTO_memcmp(hash.data(), stored.data(), hash.size()) == 0;
}

// Has no salt, so a token gives the same hash each time and its session can be found by an
// equality query.
std::string HashToken(std::string_view token) {
    std::array<uint8_t, SHA256_DIGEST_LENGTH> hash;
    SHA256(AsBytes(token).data(), token.size(), hash.data());
    return HexEncode(hash);
}

SecretBox::SecretBox(const std::string& keyPath) {
    // Making a key for a missing file means that secrets sealed under the lost one can no longer
    // be opened.
    if (!FileExists(keyPath)) WriteFileAtomically(keyPath, RandomText(kBoxKeySize), FileAccess::OwnerOnly);
    m_Key = ReadFile(keyPath).value_or("");
    // A failed write or a cut file shows up here as a wrong size, so no short key reaches the
    // cipher.
    Require(m_Key.size() == kBoxKeySize, "read " + keyPath);
}

std::string SecretBox::Seal(std::string_view plain) const {
    std::array<uint8_t, kNonceSize> nonce;
    // Each call needs a new nonce, because using one twice under the same key breaks GCM. Sealing
    // the same text twice thus gives different results.
    FillRandom(nonce);
    const Cipher cipher = StartGcm(m_Key, nonce, true);
    const Bytes hidden = RunGcm(cipher, AsBytes(plain));
    std::array<uint8_t, kTagSize> tag;
    // The tag exists only once RunGcm has finished. The layout is nonce, tag, ciphertext: 5 bytes
    // of text make 12 + 16 + 5 = 33 bytes, or 44 characters of base64.
    EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_AEAD_GET_TAG, tag.size(), tag.data());
    return Base64Encode(ByteWriter().Append(nonce).Append(tag).Append(hidden).View());
}

std::string SecretBox::Open(std::string_view sealed) const {
    const std::string bytes = Base64Decode(sealed);
    ByteReader reader(AsBytes(bytes));
    const ByteView nonce = reader.Take(kNonceSize);
    Bytes tag = ToBytes(reader.Take(kTagSize));
    Require(reader.Ok(), "read a stored secret");
    const Cipher cipher = StartGcm(m_Key, nonce, false);
    // The tag has to be set before RunGcm, whose final call checks it.
    EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_AEAD_SET_TAG, kTagSize, tag.data());
    return std::string(AsText(RunGcm(cipher, reader.Rest())));
}

std::string LoadOrCreateCertificate(const std::string& certificatePath, const std::string& keyPath,
                                    const std::string& address) {
    // Reuse needs the certificate, its key file and the right address together, so a service moved
    // to another address gets a new pair.
    if (auto pem = ReadFile(certificatePath); pem && FileExists(keyPath) && NamesAddress(*pem, address)) return *pem;

    const Handle<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    Require(key != nullptr, "make a key");
    const Certificate certificate = MakeCertificate(key.get(), address);
    const std::string keyPem = ToPem(
        [&](BIO* out) { return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    std::string pem = ToPem([&](BIO* out) { return PEM_write_bio_X509(out, certificate.get()); });
    RemoveFile(certificatePath);  // So that a crash cannot leave it beside another's key.
    Require(WriteFileAtomically(keyPath, keyPem, FileAccess::OwnerOnly) && WriteFileAtomically(certificatePath, pem),
            "write " + certificatePath);
    return pem;
}

}  // namespace ilumerio::service::web
