// Configuration: the bytes up to the first NUL are the configuration file,
// the NUL-separated rest the command line.
#include <cstring>
#include <vector>

#include "frontend/config.h"
#include "frontend/engine.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzWorkInScratchDirectory();
    std::string text = FuzzText(data, size);
    size_t end = text.find('\0');
    FuzzWriteFile(".kivrc", data, end == std::string::npos ? size : end);
    Engine engine;
    ReadConfigFile(engine);
    std::vector<std::string> words{"kiv"};
    for (size_t at = end; at != std::string::npos && at < text.size();) {
        size_t next = text.find('\0', at + 1);
        words.push_back(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    std::vector<char*> argv;
    for (std::string& w : words)
        // These two print and end the process, as they should.
        if (w != "--help" && w != "--version") argv.push_back(w.data());
    ReadCommandLine(engine, static_cast<int>(argv.size()), argv.data());
    if (HashTableBytes(engine.hash) <= 0) abort();
    return 0;
}
