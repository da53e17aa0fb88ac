// Addresses of the maker's website and of the user's account page.
#pragma once

#include "core/version.h"

// The maker's website, opened from the logo and the options dialog's link.
inline constexpr const char* MakerWebsiteUrl = "https://www.orrinwell.example/";
// Shown in the options dialog's link.
inline constexpr const char* MakerWebsiteCaption = "www.orrinwell.example";
// The account page on the virtual world's website; only the path is fixed.
inline constexpr const char* AccountPageUrl = "https://secondlife.com/account/";

// The program's version as the caption shows it and the update check sends it.
inline constexpr const char* ProgramVersion = QUILLANE_RELEASE;
