// EPD test suites and game annotation.
#pragma once

// Searches every position of an EPD file under the current time control,
// scores the answers and copies the unsolved lines to nsolved.epd.
void RunTestSuite(const char* fileName);
