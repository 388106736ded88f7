// The content filter's refusal texts, worded per caller.
#pragma once

namespace filtertexts {
// Also IDS_DOCUMENT_RATING and IDS_SAFESURF_REFUSED in the string table.
constexpr const char* kMailCensored = "This mail address has been censored based on your rating.  Access denied.";
constexpr const char* kLocationCensored = "This location has been censored based on your rating. Access denied.";
constexpr const char* kNewsCensored = "This news group has been censored based on your rating.  Access denied.";
constexpr const char* kHttpCensored = "Could not connect to %s because censored";
// The FTP and Telnet windows' status line when a site's address is refused
// after its look-up.
constexpr const char* kSiteCensored = "Could not connect to %s because the site is censored.";
constexpr int kHttpCensoredError = -21003;
// A page refused because it has no rating at all (IDS_SAFESURF_REFUSED is
// for a rating above the user's level).
constexpr const char* kUnratedRefused =
    "This document has no SafeSurf rating, and the content filter shows only rated documents.";
}  // namespace filtertexts
