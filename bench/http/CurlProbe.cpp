// The HTTP rows' reference: libcurl in a process that stays, as the HTTP probe does, so that neither side's timer holds
// a program's start, its first page faults or its loading of libraries. Reads lines of the probe's own form and
// answers as the probe does once "timed":
//   get ID URL | post ID URL SIZE   ->   ID STATUS authenticated MICROSECONDS
// Each request is an easy handle of its own on a new connection, which it closes, reading as much at a time as the curl
// program does, and is timed by libcurl's own total, from the start of its transfer. A body is copied once into memory
// reserved for its declared length, advised to take 2 MiB pages where whole ones fit, as ours is, and freed before the
// answer is printed; a form's value is made before the request.

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <span>
#include <string>

#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

constexpr std::uintptr_t kLargePage = 2 << 20;
// What the curl program reads at a time, which it sets where no rate is limited.
constexpr long kReadSize = 100 << 10;

/// Room for a body, as ours takes it: the declared length reserved from the heap, or grown by doubling where none was
/// declared, with large pages asked for where whole ones fit. A short body then takes no fresh 2 MiB page of its own.
class Body {
public:
    bool Append(std::span<const char> bytes) {
        if (bytes_.size() + bytes.size() > bytes_.capacity())
            Reserve(std::max(bytes_.size() + bytes.size(), 2 * bytes_.capacity()));
        bytes_.append(bytes.data(), bytes.size());
        return true;
    }

    void Reserve(std::size_t wanted) {
        std::string room;
        room.reserve(wanted);
        const auto start = reinterpret_cast<std::uintptr_t>(room.data());
        const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
        const std::uintptr_t to = (start + room.capacity()) & ~(kLargePage - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        room += bytes_;
        bytes_.swap(room);
    }

    void Free() { std::string().swap(bytes_); }

private:
    std::string bytes_;
};

struct Transfer {
    CURL* handle;
    Body body;
    bool reserved = false;
};

std::size_t Write(char* bytes, std::size_t, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (!transfer.reserved) {
        transfer.reserved = true;
        curl_off_t length = -1;
        curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0) transfer.body.Reserve(static_cast<std::size_t>(length));
    }
    return transfer.body.Append({bytes, count}) ? count : 0;
}

/// Makes the request and prints its answer; the form's value, when there is one, is posted as it stands.
void Request(const std::string& id, const std::string& url, const std::string* form) {
    Transfer transfer{curl_easy_init()};
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(transfer.handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(transfer.handle, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(transfer.handle, CURLOPT_BUFFERSIZE, kReadSize);
    curl_easy_setopt(transfer.handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(transfer.handle, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(transfer.handle, CURLOPT_WRITEDATA, &transfer);
    if (form) {
        curl_easy_setopt(transfer.handle, CURLOPT_POSTFIELDS, form->data());
        curl_easy_setopt(transfer.handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form->size()));
    }
    const CURLcode result = curl_easy_perform(transfer.handle);
    long status = 0;
    curl_off_t micros = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(transfer.handle, CURLINFO_TOTAL_TIME_T, &micros);
    curl_easy_cleanup(transfer.handle);
    curl_slist_free_all(headers);
    transfer.body.Free();
    if (result != CURLE_OK) {
        std::cout << id << " broken " << curl_easy_strerror(result) << std::endl;
        return;
    }
    std::cout << id << ' ' << status << " authenticated " << micros << std::endl;
}

}  // namespace

int main() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (std::string line; std::getline(std::cin, line);) {
        auto word = Split(line, ' ');
        word.resize(4);
        if (word[0] == "get") Request(word[1], word[2], nullptr);
        if (word[0] == "post") {
            const std::string form = "a=" + std::string(ToInt(word[3]), 'x');
            Request(word[1], word[2], &form);
        }
    }
    curl_global_cleanup();
}
