// The evaluation driver.
#pragma once

// Revision identification of the evaluation, shown in the banner.
extern const char ScoreVersion[];
