// One-way password hashes for stored secrets: salted and deliberately slow
// (yescrypt, or SHA-512 crypt where yescrypt is missing), in the crypt(3)
// text form "$id$salt$hash" that carries its own method and salt.
#pragma once
#include <string>
#include <string_view>

// A new hash of the phrase with a fresh random salt; empty when no method
// works. Phrases longer than the library takes are cut at its limit, the
// same way for hashing and checking.
std::string HashPassword(std::string_view phrase);

// Whether the phrase hashes to the stored value. False for a value that is
// not a hash of a supported method.
bool CheckPasswordHash(std::string_view phrase, std::string_view hash);

// Whether the text has the form of a hash this module makes ("$y$..." or
// "$6$...").
bool IsPasswordHash(std::string_view text);
