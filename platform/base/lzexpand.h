// Expansion of the compressed update files: the SZDD form ("SZDD" header,
// LZSS in a 4096-byte window). Files without the header pass unchanged.
#pragma once
#include <cstdint>
#include <string>

// TRUE when the bytes begin with the SZDD header.
bool IsLzCompressed(const std::string& data);
// The expanded bytes of data, or data itself when it is not compressed.
// FALSE (out untouched) for a compressed text that is cut short or whose
// expansion does not give the length its header names.
bool LzExpand(const std::string& data, std::string& out);
