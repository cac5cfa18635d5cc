/* A disk that fails to read part of one file, for the tools' tests: preloaded into a tool, it makes every
 * read of the regular file whose inode is ORVANE_READFAULT_INODE fail with EIO once the file's offset has
 * reached ORVANE_READFAULT_AFTER bytes. Every other read is the system's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static int faulty(int fd) {
    const char* inode = getenv("ORVANE_READFAULT_INODE");
    const char* after = getenv("ORVANE_READFAULT_AFTER");
    struct stat st;
    if (!inode || !after || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    if ((unsigned long long)st.st_ino != strtoull(inode, NULL, 10)) return 0;
    return lseek(fd, 0, SEEK_CUR) >= (off_t)strtoll(after, NULL, 10);
}

ssize_t read(int fd, void* into, size_t bytes) {
    static ssize_t (*real)(int, void*, size_t);
    if (!real) real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    if (faulty(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, into, bytes);
}

ssize_t __read_chk(int fd, void* into, size_t bytes, size_t room) {
    (void)room;
    return read(fd, into, bytes);
}
