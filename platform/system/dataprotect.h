// Per-user protection of stored secrets that must be turned back into clear
// text later (dial-in and mail passwords handed to a server). A random key in
// a file only the user can read, under the user's configuration directory,
// seals each value with libsodium's secret box. Protected values carry a
// marker, so a clear value written by an older version is still read.
#pragma once
#include <string>
#include <string_view>

// The protected, printable form of the secret ("VPROT1:" and base64 of nonce
// and sealed bytes). Empty stays empty. Throws nothing; on a failure to get
// the key it returns an empty string, so callers never store the clear text.
std::string ProtectSecret(std::string_view clear);

// The clear secret of a stored value. A value without the marker is taken as
// an older clear value and returned as it is; a marked value that does not
// open with this user's key gives an empty string and false.
bool UnprotectSecret(std::string_view stored, std::string& clear);

// Whether the stored value carries the protection marker.
bool IsProtectedSecret(std::string_view stored);

// The key file: $XDG_CONFIG_HOME/velnaro/secret.key, else ~/.config/velnaro/.
std::string SecretKeyPath();
