/*
 * Seals short secrets into printable text and opens them again, using one random key per user kept
 * in a file. Both directions go through LoadKey, which has ReadKey check and read the file; only
 * sealing may create a missing key, since a new key could not open an old value. Refused or
 * missing keys are reported to the user and the call fails, leaving the key file untouched. The
 * key is loaded afresh for each call and wiped from the caller's stack after use.
 */
#include "platform/system/dataprotect.h"

#include "platform/ui/app.h"
#include "platform/ui/msgbox.h"
#include "platform/base/str.h"

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <vector>

namespace {

constexpr std::string_view kMarker = "VPROT1:";

// Succeeds only with exactly len bytes: short reads are continued, an interrupted call is retried,
// and an early end of file counts as failure.
bool ReadAll(int fd, unsigned char* out, size_t len)
{
    size_t got = 0;
    while (got < len) {
        ssize_t n = ::read(fd, out + got, len - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* data, size_t len)
{
    size_t put = 0;
    while (put < len) {
        ssize_t n = ::write(fd, data + put, len - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        put += size_t(n);
    }
    return true;
}

// Makes each parent in turn, so "/a/b" gives "/a" and then "/a/b". Results are ignored because
// most parents usually exist already; a real failure shows up when the key file is opened for
// writing.
void MakeDirs(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

const char kMissingKeyFormat[] =
    "The key that protects the stored passwords (%s) is missing. The stored passwords are kept as they are; put the "
    "key back and start Velnaro again, or type the passwords again.";
const char kDamagedKeyFormat[] =
    "The key that protects the stored passwords (%s) is damaged and is not used. The stored passwords are kept as "
    "they are; put the key back and start Velnaro again, or type the passwords again.";
const char kLinkKeyFormat[] =
    "The key that protects the stored passwords (%s) is a link and is not used. The stored passwords are kept as "
    "they are.";
const char kOpenKeyFormat[] =
    "The key that protects the stored passwords (%s) can be read by other users and is not used. The stored "
    "passwords are kept as they are; make the file readable by you alone and start Velnaro again.";

// Told once per run and key file.
void TellOnce(const char* format, const std::string& path)
{
    // Keyed by path alone, so a second, different problem with the same file stays silent until
    // the next run.
    static std::set<std::string> told;
    if (!told.insert(path).second)
        return;
    CString text;
    text.Format(format, path.c_str());
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

enum class KeyRead { ok, missing, refused };

// The key file is used only as a regular file of its own (not a link) of
// exactly the key's size that nobody but its owner can read.
KeyRead ReadKey(const std::string& path, unsigned char key[crypto_secretbox_KEYBYTES])
{
    // O_NOFOLLOW makes a link at the last path component fail with ELOOP, and O_NONBLOCK keeps the
    // open from hanging on a named pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        struct stat st;
        // Missing means that lstat finds nothing under the name either. Anything else, such as a
        // denied open, is refused, so LoadKey does not go on to make a new key.
        if ((err == ENOENT || err == ENOTDIR) && ::lstat(path.c_str(), &st) != 0)
            return KeyRead::missing;
        TellOnce(err == ELOOP ? kLinkKeyFormat : kDamagedKeyFormat, path);
        return KeyRead::refused;
    }
    struct stat st;
    const char* problem = nullptr;
    // The checks use the open descriptor, so they apply to the very file that is read. Any group
    // or other permission bit refuses it: 0640 & 077 leaves 040, while 0600 leaves 0.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != off_t(crypto_secretbox_KEYBYTES))
        problem = kDamagedKeyFormat;
    else if (st.st_mode & 077)
        problem = kOpenKeyFormat;
    else if (!ReadAll(fd, key, crypto_secretbox_KEYBYTES))
        problem = kDamagedKeyFormat;
    ::close(fd);
    if (problem) {
        TellOnce(problem, path);
        return KeyRead::refused;
    }
    return KeyRead::ok;
}

// Reads the key; a missing one is made when asked (for sealing: a value
// sealed before cannot exist without it). The file is made with owner-only
// permissions and with O_EXCL, so two processes racing agree on one key.
bool LoadKey(unsigned char key[crypto_secretbox_KEYBYTES], bool bCreate)
{
    if (sodium_init() < 0)
        return false;
    const std::string path = SecretKeyPath();
    // The second pass is for a lost race: link() failed because the path now exists, so ReadKey
    // gets another try at it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (ReadKey(path, key)) {
        case KeyRead::ok: return true;
        case KeyRead::refused: return false;
        case KeyRead::missing: break;
        }
        if (!bCreate) {
            TellOnce(kMissingKeyFormat, path);
            return false;
        }
        MakeDirs(path.substr(0, path.rfind('/')));
        // Written and synced under a temporary name first, so an interrupted write leaves its
        // partial bytes there and not at the real path. link() is used because, unlike rename(),
        // it does not replace an existing key.
        const std::string temp = path + ".new";
        ::unlink(temp.c_str());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        crypto_secretbox_keygen(key);
        bool ok = WriteAll(fd, key, crypto_secretbox_KEYBYTES) && ::fsync(fd) == 0;
        ::close(fd);
        // link() fails when another process got there first; then read theirs.
        if (ok && ::link(temp.c_str(), path.c_str()) == 0) {
            ::unlink(temp.c_str());
            return true;
        }
        ::unlink(temp.c_str());
    }
    return false;
}

}  // namespace

std::string SecretKeyPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string dir;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask.
    if (config && *config == '/')
        dir = config;
    else {
        const char* home = std::getenv("HOME");
        dir = std::string(home ? home : "") + "/.config";
    }
    return dir + "/velnaro/secret.key";
}

// substr clamps to the text's length, so a value shorter than the marker simply compares unequal.
bool IsProtectedSecret(std::string_view stored) { return stored.substr(0, kMarker.size()) == kMarker; }

std::string ProtectSecret(std::string_view clear)
{
    if (clear.empty())
        return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, true))
        return {};
    // Layout: nonce, then authentication tag and sealed bytes. A 10-byte secret takes 24 + 16 + 10
    // = 50 bytes, which become 68 base64 characters, or 75 with the marker.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size());
    unsigned char* nonce = box.data();
    // A nonce must not repeat under the same key. Drawing a fresh one each time also makes equal
    // secrets give different stored texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(clear.data()),
                          clear.size(), nonce, key);
    sodium_memzero(key, sizeof key);
    std::string out(kMarker);
    std::vector<char> text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    // The encoder ends its output with a NUL, which ENCODED_LEN counts, so appending it as a C
    // string is correct.
    out += text.data();
    return out;
}

bool UnprotectSecret(std::string_view stored, std::string& clear)
{
    // Emptied before anything can fail, so each false return leaves it empty. For the same reason
    // stored must not be a view into clear.
    clear.clear();
    if (!IsProtectedSecret(stored)) {
        clear.assign(stored);
        return true;
    }
    if (sodium_init() < 0)
        return false;
    std::string_view text = stored.substr(kMarker.size());
    if (text.empty())
        return false;
    // Decoded base64 is shorter than its text, so the text's length is always room enough.
    std::vector<unsigned char> box(text.size());
    size_t len = 0;
    // With no end pointer passed, any character left over after the base64 makes the decoding
    // fail.
    if (sodium_base642bin(box.data(), box.size(), text.data(), text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    // Keeps the subtraction for clearLen below from wrapping around: at least 24 + 16 = 40 bytes
    // are needed.
    if (len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, false))
        return false;
    const size_t clearLen = len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    std::string out(clearLen, '\0');
    // Opening verifies the tag, so a changed value or another key yields an error instead of
    // garbage. The result reaches clear only after that check.
    int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                        box.data() + crypto_secretbox_NONCEBYTES, len - crypto_secretbox_NONCEBYTES,
                                        box.data(), key);
    sodium_memzero(key, sizeof key);
    if (rc != 0)
        return false;
    clear = std::move(out);
    return true;
}
