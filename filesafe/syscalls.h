// The system calls through which the file layer touches the disk, gathered in one table so that a test can
// answer one of them with what a real disk answers only now and then: a full disk at a write, at the sync or
// at the close, a rename the file system does not know, a file that grows while it is read, a name swapped
// for a FIFO right before it is opened. Nothing but the tests changes the table.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

namespace filesafe::sys {

struct Calls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* into, size_t bytes);
    ssize_t (*writev)(int fd, const iovec* iov, int count);
    ssize_t (*pwrite)(int fd, const void* data, size_t bytes, off_t at);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    // Fails (EEXIST) when `to` exists; EINVAL or ENOSYS where the file system or kernel has no such rename.
    int (*renameNoReplace)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
    int (*unlink)(const char* path);
};

// The real calls.
const Calls& real();
// The calls the layer makes: the real ones unless a test swapped some.
Calls& calls();

}  // namespace filesafe::sys
