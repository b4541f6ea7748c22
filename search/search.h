// The root search.
#pragma once

// Revision identification of the search, shown in the banner.
extern const char SearchVersion[];
