// What a disk answers only now and then, on demand: the file layer's system calls swapped for a scope.
#pragma once

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "filesafe/syscalls.h"

namespace filefaults {

// Swaps some of the file layer's calls for the scope; the real ones come back after it.
class Swap {
public:
    Swap() : m_saved(filesafe::sys::calls()) {}
    ~Swap() { filesafe::sys::calls() = m_saved; }
    Swap(const Swap&) = delete;
    Swap& operator=(const Swap&) = delete;
    filesafe::sys::Calls& calls() { return filesafe::sys::calls(); }

private:
    filesafe::sys::Calls m_saved;
};

// A disk with room for `room` more bytes: writes take what fits (a short write), then fail with ENOSPC.
class FullDisk : public Swap {
public:
    explicit FullDisk(size_t room = 0) { install(*this, room); }
    static void install(Swap& swap, size_t room) {
        left() = room;
        swap.calls().writev = [](int fd, const iovec* iov, int count) -> ssize_t {
            size_t asked = 0;
            for (int i = 0; i < count; ++i) asked += iov[i].iov_len;
            if (asked > 0 && left() == 0) return errno = ENOSPC, -1;
            if (count == 0 || asked <= left()) {
                const ssize_t n = filesafe::sys::real().writev(fd, iov, count);
                if (n > 0) left() -= static_cast<size_t>(n);
                return n;
            }
            // The first vector, cut to the room left.
            iovec part = iov[0];
            if (part.iov_len > left()) part.iov_len = left();
            const ssize_t n = filesafe::sys::real().writev(fd, &part, 1);
            if (n > 0) left() -= static_cast<size_t>(n);
            return n;
        };
    }
    static size_t& left() {
        static size_t bytes = 0;
        return bytes;
    }
};

}  // namespace filefaults
