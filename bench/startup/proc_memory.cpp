/*
 * Reads the kernel's memory summary of a process line by line, tries each line for both figures,
 * and succeeds only if both were found.
 */
#include "proc_memory.h"

#include <cstdio>
#include <cstring>

namespace probe {

namespace {

// Sets *value when `line` is "<key>: <number> kB".
void takeField(const char* line, const char* key, long* value) {
    const std::size_t length = std::strlen(key);
    // The colon must follow at once, so Pss does not match a line such as Pss_Anon.
    if (std::strncmp(line, key, length) != 0 || line[length] != ':') {
        return;
    }
    long number = 0;
    if (std::sscanf(line + length + 1, "%ld", &number) == 1) {
        *value = number;
    }
}

} // namespace

bool readMemoryUse(pid_t pid, MemoryUse* use) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/smaps_rollup", static_cast<long>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return false;
    }
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        takeField(line, "Pss", &use->pssKib);
        takeField(line, "Rss", &use->rssKib);
    }
    std::fclose(file);
    // A figure that was not found keeps its initial -1 from MemoryUse, which makes this false.
    return use->pssKib >= 0 && use->rssKib >= 0;
}

} // namespace probe
