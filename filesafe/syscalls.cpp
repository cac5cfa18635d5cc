// The real system calls behind the file layer's table.
#include "filesafe/syscalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace filesafe::sys {
namespace {

int openFile(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
int renameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// Entries are listed in the order of Calls' fields, because aggregate initialisation assigns each
// pointer to its member by position.
const Calls kReal{&openFile, &::read,   &::writev,        &::pwrite, &::fsync,
                  &::close,  &::rename, &renameNoReplace, &::link,   &::unlink};

}  // namespace

const Calls& real() {
    return kReal;
}

Calls& calls() {
    // A copy made on the first call: a test may change its entries, while real() still returns the
    // unchanged system calls.
    static Calls current = kReal;
    return current;
}

}  // namespace filesafe::sys
