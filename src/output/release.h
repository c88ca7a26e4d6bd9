// The release of the library, as the release text shows it.
#pragma once

constexpr const char ZV_RELEASE_NUMBER[] = "15.0.1";
constexpr const char ZV_RELEASE_TEXT[] = "Zorvan 15.0.1";
