// The content filter's refusal texts, worded per caller.
#pragma once

namespace filtertexts {
// String-table entries.
constexpr unsigned kIdsDocumentRating = 214;   // "This document (%1) has a rating of %2."
constexpr unsigned kIdsSafeSurfRefused = 225;  // "SafeSurf caution level prohibits viewing this document."
constexpr const char* kMailCensored = "This mail address has been censored based on your rating.  Access denied.";
constexpr const char* kLocationCensored = "This location has been censored based on your rating. Access denied.";
constexpr const char* kNewsCensored = "This news group has been censored based on your rating.  Access denied.";
constexpr const char* kHttpCensored = "Could not connect to %s because censored";
constexpr const char* kFtpCensored = "Could not connect to %s because the site is censored.";
constexpr int kHttpCensoredError = -21003;
}  // namespace filtertexts
