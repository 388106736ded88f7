#include "platform/system/passwordhash.h"

#include <crypt.h>

#include <cstring>
#include <memory>

namespace {

// crypt_r's work area is 32 KB: keep it off the stack.
struct CryptArea {
    crypt_data data;
    CryptArea() { std::memset(&data, 0, sizeof data); }
    ~CryptArea() { explicit_bzero(&data, sizeof data); }
};

std::string Phrase(std::string_view phrase)
{
    // A NUL would end the phrase early in the C interface; cut there
    // explicitly, and at the library's length limit.
    std::string s(phrase.substr(0, phrase.find('\0')));
    if (s.size() >= CRYPT_MAX_PASSPHRASE_SIZE)
        s.resize(CRYPT_MAX_PASSPHRASE_SIZE - 1);
    return s;
}

std::string HashWith(const char* prefix, const std::string& phrase)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // Null random source and count 0: the library's own entropy and its
    // default cost.
    if (!crypt_gensalt_rn(prefix, 0, nullptr, 0, setting, sizeof setting))
        return {};
    auto area = std::make_unique<CryptArea>();
    const char* out = crypt_r(phrase.c_str(), setting, &area->data);
    if (!out || out[0] == '*' || std::strncmp(out, prefix, std::strlen(prefix)) != 0)
        return {};
    return out;
}

}  // namespace

bool IsPasswordHash(std::string_view text)
{
    if (!(text.starts_with("$y$") || text.starts_with("$6$")))
        return false;
    // Method, salt (and parameters) and the hash itself are all present.
    size_t nDollars = 0;
    for (char ch : text) {
        if (ch == '$')
            ++nDollars;
        else if (static_cast<unsigned char>(ch) < 0x21 || static_cast<unsigned char>(ch) > 0x7E)
            return false;
    }
    return nDollars >= 3 && text.back() != '$';
}

std::string HashPassword(std::string_view phrase)
{
    const std::string s = Phrase(phrase);
    std::string hash = HashWith("$y$", s);
    if (hash.empty())
        hash = HashWith("$6$", s);
    return hash;
}

bool CheckPasswordHash(std::string_view phrase, std::string_view hash)
{
    if (!IsPasswordHash(hash))
        return false;
    const std::string s = Phrase(phrase);
    const std::string setting(hash);
    auto area = std::make_unique<CryptArea>();
    const char* out = crypt_r(s.c_str(), setting.c_str(), &area->data);
    if (!out || out[0] == '*')
        return false;
    // Constant-time comparison: the time taken says nothing of where the
    // hashes differ.
    const size_t n = std::strlen(out);
    if (n != setting.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(out[i] ^ setting[i]);
    return diff == 0;
}
